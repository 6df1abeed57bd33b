#include "platform/window/window_manager.h"

#include <QCloseEvent>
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
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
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
    m_closing = true;
    m_window->close();
    m_closing = false;
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close && !m_closing && m_preventClose) {
        event->ignore();
        Q_EMIT closeRequested();
        if (m_listenerOwner && m_onClose)
            m_onClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
