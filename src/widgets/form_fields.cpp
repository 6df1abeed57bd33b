/*
 * Builds a form field's message line and the box that stacks the field, and optionally a widget
 * beside it, above that line.
 */
#include "widgets/form_fields.h"

#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QLabel *errorLabel()
{
    auto *label = new QLabel;
    label->setObjectName(u"fieldError"_s);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colourRoles().negative);
    label->setPalette(p);
    // Hidden until there is a message, so it takes no room in the column.
    label->hide();
    return label;
}

// A field with its message line below it.
QWidget *withError(QWidget *field, QLabel *error, QWidget *beside)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (beside) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch gives spare width to the field.
        row->addWidget(field, 1);
        row->addWidget(beside);
        column->addLayout(row);
    } else {
        column->addWidget(field);
    }
    column->addWidget(error);
    // Through the layouts the box becomes parent of the widgets passed in and deletes them with
    // itself.
    return box;
}

} // namespace kv
