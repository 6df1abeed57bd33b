#include "widgets/binary_choice_field.h"

#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {

BinaryChoiceField::BinaryChoiceField(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"binaryChoice"_s);
    setStyleSheet(u"#binaryChoice{border:1px solid rgba(33,150,243,0.15);border-radius:12px;}"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        auto *option = new QPushButton(this);
        option->setFont(fontOfSize(14, 600));
        row->addWidget(option, 1);
        m_options.append(option);
        connect(option, &QPushButton::clicked, this, [this, i] {
            if (isSelected(i))
                return;
            m_value = m_choices.at(i).value;
            redraw();
            Q_EMIT valueCommitted(m_value);
        });
    }
    redraw();
}

void BinaryChoiceField::setChoices(const ChoiceOption &first, const ChoiceOption &second)
{
    m_choices = {first, second};
    redraw();
}

void BinaryChoiceField::setValue(const QVariant &value)
{
    m_value = value;
    redraw();
}

void BinaryChoiceField::redraw()
{
    for (int i = 0; i < 2; ++i) {
        QPushButton *option = m_options.at(i);
        const bool selected = isSelected(i);
        option->setText(m_choices.at(i).label);
        option->setIcon(selected ? tintedIcon(IconCode::CheckCircle, Colours::blue, 18)
                                 : tintedIcon(IconCode::EmptyCircle, QColor(0, 0, 0, 77), 18));
        option->setStyleSheet(
            selected
                ? u"QPushButton{background:rgba(33,150,243,0.10);color:#2196F3;border:none;border-radius:10px;padding:6px;text-align:center;}"_s
                : u"QPushButton{background:transparent;color:rgba(0,0,0,0.8);border:none;padding:6px;text-align:center;}"_s);
        option->setProperty("iconIdentity", iconIdentity(i));
    }
}

bool BinaryChoiceField::isSelected(int option) const
{
    return m_choices.at(option).value.isValid() && m_choices.at(option).value == m_value;
}

QString BinaryChoiceField::iconIdentity(int option) const
{
    return m_choices.at(option).value.toString()
        + (isSelected(option) ? u"_checked"_s : u"_unchecked"_s);
}

} // namespace kv
