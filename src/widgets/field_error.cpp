/*
 * Keeps a field's refused state as a dynamic property on the widget itself, so it can be asked for
 * without the label.
 */
#include "widgets/field_error.h"

#include "widgets/widget_style.h"

#include <QLabel>
#include <QStyle>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

void showFieldError(QWidget *field, QLabel *label, const QString &message)
{
    // Field and label are each optional.
    if (field) {
        field->setProperty("kvError", !message.isEmpty());
        field->setToolTip(message);
        // The property picks the theme's rule only once the style looks again.
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
    if (label) {
        label->setText(message);
        label->setVisible(!message.isEmpty());
    }
}

bool hasFieldError(const QWidget *field)
{
    // A field never marked has no such property, which reads as false.
    return field && field->property("kvError").toBool();
}

QLabel *newFieldErrorLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // The colour is fixed at creation.
    label->setStyleSheet(u"QLabel { color: %1; }"_s.arg(colourRoles().negative.name()));
    label->hide();
    return label;
}

} // namespace kv
