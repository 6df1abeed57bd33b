/*
 * Puts a question and a backup between a request to close the window and the close itself.
 * CloseInterception registers a listener that starts confirmWindowClose, which awaits the shared
 * hooks in turn and then closes through the window manager.
 */
#include "app/window_exit.h"

#include "platform/log/logger.h"
#include "platform/window/window_manager.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

WindowExitHooks &windowExitHooks()
{
    static WindowExitHooks hooks;
    return hooks;
}

QCoro::Task<void> confirmWindowClose(QPointer<QWidget> context)
{
    WindowExitHooks &hooks = windowExitHooks();
    std::optional<int> answer;
    // Tasks are named: g++ 12 mishandles temporaries inside a co_await expression.
    if (hooks.askExit) {
        auto question = hooks.askExit(context);
        answer = co_await question;
    }
    // An empty optional also differs from 1, so No, a dismissed question and an unset askExit hook
    // keep the window open.
    if (answer != 1)
        co_return;
    const QString server = hooks.serverAddress ? hooks.serverAddress() : QString();
    bool backedUp = false;
    if (hooks.backup) {
        auto backup = hooks.backup(server);
        backedUp = co_await backup;
    }
    if (!backedUp)
        logError(u"The local database was not backed up before the exit."_s);
    // Prevention goes off before close(), so the interception that CloseInterception set up no
    // longer holds the window.
    WindowManager::instance().setPreventClose(false);
    WindowManager::instance().close();
}

CloseInterception::CloseInterception(QWidget *context)
    : QObject(context)
    , m_context(context)
{
    WindowManager &wm = WindowManager::instance();
    wm.setPreventClose(true);
    wm.setCloseListener(this, [this] { confirmWindowClose(m_context); });
}

CloseInterception::~CloseInterception()
{
    // Only while it still holds the interception: a later owner keeps its own.
    WindowManager &wm = WindowManager::instance();
    if (!wm.isCloseListener(this))
        return;
    wm.removeCloseListener(this);
    wm.setPreventClose(false);
}

} // namespace kv
