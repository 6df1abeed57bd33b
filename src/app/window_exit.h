#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include <QWidget>

namespace kv {

// What the exit question and the backup are made of; start-up fills them, tests may too.
struct WindowExitHooks
{
    // Asks "Exit"; 1 for Yes, 0 for No, nothing when dismissed.
    std::function<QCoro::Task<std::optional<int>>(QWidget *context)> askExit;
    // Backs up the local database for the server address; false when no backup was written.
    std::function<QCoro::Task<bool>(QString serverAddress)> backup;
    std::function<QString()> serverAddress;
};

WindowExitHooks &windowExitHooks();

// The close handler of the home page: asks "Exit"; only Yes backs up the local database and
// closes the window. A failed backup is logged and the window still closes.
QCoro::Task<void> confirmWindowClose(QPointer<QWidget> context);

// Turns close interception on while it lives and registers confirmWindowClose as the close
// listener; when it goes, both go, so the sign-in screen after a sign-out closes at once.
class CloseInterception : public QObject
{
    Q_OBJECT

public:
    explicit CloseInterception(QWidget *context);
    ~CloseInterception() override;

private:
    QPointer<QWidget> m_context;
};

} // namespace kv
