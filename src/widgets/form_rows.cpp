#include "widgets/form_rows.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayout>

using namespace Qt::StringLiterals;

namespace kv {

void addFieldRow(QFormLayout *form, QWidget *field)
{
    auto *caption = field->findChild<QLabel *>(u"kvCaption"_s, Qt::FindDirectChildrenOnly);
    if (!caption || caption->text().isEmpty()) {
        form->addRow(field);
        return;
    }
    // Taken out of the control's own row; the form owns it from now on.
    if (QLayout *own = field->layout())
        own->removeWidget(caption);
    for (QLayout *inner : field->findChildren<QLayout *>())
        inner->removeWidget(caption);
    caption->setParent(form->parentWidget());
    if (field->focusProxy())
        caption->setBuddy(field->focusProxy());
    caption->setVisible(true);
    form->addRow(caption, field);
}

} // namespace kv
