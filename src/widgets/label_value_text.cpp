/*
 * Shows a caption and a value in one bordered row. The two labels hold the texts themselves, so
 * the getters read them back, while setOptions keeps the options and turns them into style sheets
 * and fonts.
 */
#include "widgets/label_value_text.h"

#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace kv {

LabelValueText::LabelValueText(QWidget *parent)
    : QFrame(parent)
{
    // The border rule selects this name, so the two labels, which are frames as well, get no
    // border from it.
    setObjectName(u"labelValue"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_caption = plainLabel(this);
    m_value = plainLabel(this);
    // An amount ends at the trailing edge, as the number columns do.
    m_value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_caption);
    row->addStretch();
    row->addWidget(m_value);
    // Applies the default options, so the border and fonts are there before a caller sets any.
    setOptions(m_options);
}

QString LabelValueText::label() const
{
    return m_caption->text();
}

void LabelValueText::setLabel(const QString &label)
{
    m_caption->setText(label);
}

QString LabelValueText::value() const
{
    return m_value->text();
}

void LabelValueText::setValue(const QString &value)
{
    m_value->setText(value);
}

void LabelValueText::setOptions(const Options &options)
{
    m_options = options;
    setStyleSheet(
        u"#labelValue{border:1px solid %1;border-radius:5px;}"_s.arg(options.borderColour.name()));
    m_caption->setFont(fontOfSize(options.fontSize));
    m_value->setFont(fontOfSize(options.fontSize, 700));
    m_value->setStyleSheet(options.valueColour.isValid()
                               ? u"color:%1;"_s.arg(options.valueColour.name())
                               : QString());
}

} // namespace kv
