#pragma once

// The program's message line, as its window installs it, for the life of a test.

#include "widgets/messages.h"

#include <QString>
#include <QWidget>

namespace kv::test {

struct AppMessenger
{
    Messenger messenger;
    explicit AppMessenger(QWidget *window)
        : messenger(window)
    {
        Messenger::setApp(&messenger);
    }
    ~AppMessenger() { Messenger::setApp(nullptr); }
    // The text of the snack bar shown now, empty when none.
    QString text() const
    {
        SnackBar *bar = messenger.currentSnackBar();
        return bar ? bar->text() : QString();
    }
};

} // namespace kv::test
