/*
 * Shows the desk's messages through the window's or the application's messenger, and narrows the
 * entries inside compound fields.
 */
#include "features/invoices/screens/desk_messages.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace kv {

void showMessageSnackBar(const QWidget *context, const QString &message, int durationMs)
{
    // The application's messenger serves calls without a context; when no messenger is found, the
    // message is dropped.
    Messenger *messenger = context ? Messenger::of(context) : Messenger::app();
    if (!messenger)
        return;
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(messageIcon(MessageIcon::CheckCircle), message, durationMs, true,
                            Messenger::Placement::ReplaceCurrent);
}

void letEntriesNarrow(QWidget *field, int width)
{
    // The search goes through all levels below the field, but leaves out the field itself.
    for (QLineEdit *entry : field->findChildren<QLineEdit *>())
        entry->setMinimumWidth(width);
}

} // namespace kv
