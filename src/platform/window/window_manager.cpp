/*
 * Follows one window through an event filter, which notes its first paint and can hold back its
 * close. Coroutines waiting in firstFrameShown resume on firstFramePainted, which is sent after
 * the paint or when the window is replaced or destroyed unpainted.
 */
#include "platform/window/window_manager.h"

#include <QCloseEvent>
#include <QCoroSignal>
#include <QWidget>

namespace kv {

WindowManager &WindowManager::instance()
{
    static WindowManager manager;
    return manager;
}

void WindowManager::initialise(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    // Whoever waited for the frame of the window before does not wait for ever.
    if (m_window && !m_painted)
        QMetaObject::invokeMethod(this, &WindowManager::firstFramePainted, Qt::QueuedConnection);
    m_painted = false;
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        // Connections to earlier windows remain, so the null check keeps the end of an old window
        // from marking the current one as painted.
        connect(m_window, &QObject::destroyed, this, [this] {
            if (m_window.isNull()) {
                if (!m_painted)
                    Q_EMIT firstFramePainted();
                m_painted = true;
            }
        });
    }
}

void WindowManager::setTitle(const QString &title)
{
    if (m_window)
        m_window->setWindowTitle(title);
}

QString WindowManager::title() const
{
    return m_window ? m_window->windowTitle() : QString();
}

void WindowManager::setCloseListener(QObject *owner, std::function<void()> onClose)
{
    m_listenerOwner = owner;
    m_onClose = std::move(onClose);
}

void WindowManager::removeCloseListener(QObject *owner)
{
    if (m_listenerOwner == owner) {
        m_listenerOwner = nullptr;
        m_onClose = {};
    }
}

void WindowManager::close()
{
    if (!m_window)
        return;
    // QWidget::close delivers its event before returning, so the flag covers just this call and
    // lets the event past the filter.
    m_closing = true;
    m_window->close();
    m_closing = false;
}

bool WindowManager::awaitsFirstFrame() const
{
    return m_window && m_window->isVisible() && !m_painted;
}

QCoro::Task<void> WindowManager::firstFrameShown()
{
    if (!awaitsFirstFrame())
        co_return;
    // The signal is queued after a paint, so it cannot slip in between the check and this wait.
    co_await qCoro(this, &WindowManager::firstFramePainted);
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(this, &WindowManager::firstFramePainted, Qt::QueuedConnection);
    }
    if (watched == m_window && event->type() == QEvent::Close && !m_closing && m_preventClose) {
        // Ignoring the event keeps the window open, and returning true keeps the window from
        // handling it.
        event->ignore();
        Q_EMIT closeRequested();
        if (m_listenerOwner && m_onClose)
            m_onClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
