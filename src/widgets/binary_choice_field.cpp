/*
 * Draws two buttons as one choice and keeps the selected value in m_value. A click on the
 * unselected button stores its value, redraws and then emits valueCommitted; setValue and
 * setChoices only store and redraw. Selection is not stored by position: redraw compares each
 * option's value with m_value, so a value that matches neither option leaves both unchecked.
 */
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
    setStyleSheet(u"#binaryChoice{border:1px solid palette(mid);border-radius:12px;}"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        auto *option = new QPushButton(this);
        option->setFont(fontOfSize(14, 600));
        row->addWidget(option, 1);
        m_options.append(option);
        connect(option, &QPushButton::clicked, this, [this, i] {
            // A click on the chosen option is no change and commits nothing.
            if (isSelected(i))
                return;
            m_value = m_choices.at(i).value;
            // Redrawn before the signal, so a receiver that looks at the field finds the new
            // selection.
            redraw();
            Q_EMIT valueCommitted(m_value);
        });
    }
    // Works before setChoices is called because m_choices starts with two empty options, which
    // keeps at(0) and at(1) in range.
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

// Icon and style sheet take fixed colours from the palette at the time of this call, so they
// change only with the next redraw.
void BinaryChoiceField::redraw()
{
    for (int i = 0; i < 2; ++i) {
        QPushButton *option = m_options.at(i);
        const bool selected = isSelected(i);
        option->setText(m_choices.at(i).label);
        // The primary colour marks the chosen one; its faint tint behind keeps the text legible.
        const QColor primary = palette().color(QPalette::Highlight);
        QColor faintOutline = palette().color(QPalette::WindowText);
        faintOutline.setAlphaF(0.3f);
        // The container surface, on which the theme keeps the primary colour legible.
        const QColor tint = palette().color(QPalette::AlternateBase);
        option->setIcon(selected ? tintedIcon(IconCode::CheckCircle, primary, 18)
                                 : tintedIcon(IconCode::EmptyCircle, faintOutline, 18));
        option->setStyleSheet(
            selected
                ? u"QPushButton{background:%1;color:%2;border:none;border-radius:10px;padding:6px;text-align:center;}"_s
                      .arg(tint.name(QColor::HexArgb), primary.name())
                : u"QPushButton{background:transparent;color:palette(window-text);border:none;padding:6px;text-align:center;}"_s);
        option->setProperty("iconIdentity", iconIdentity(i));
    }
}

bool BinaryChoiceField::isSelected(int option) const
{
    // An unset option and an unset m_value are both invalid variants and compare equal; without
    // the validity check both options would look selected before any value is given.
    return m_choices.at(option).value.isValid() && m_choices.at(option).value == m_value;
}

QString BinaryChoiceField::iconIdentity(int option) const
{
    return m_choices.at(option).value.toString()
        + (isSelected(option) ? u"_checked"_s : u"_unchecked"_s);
}

} // namespace kv
