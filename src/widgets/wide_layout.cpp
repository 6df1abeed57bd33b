/*
 * Decides between wide and narrow layout from the width of the outermost window above a widget.
 * The watcher finds that window when its field is shown or reparented, then listens for its
 * resizes.
 */
#include "widgets/wide_layout.h"

#include <QEvent>
#include <QWidget>

namespace kv {

QWidget *mediaWindow(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // A 400 pixel dialog over a 1200 pixel window yields the 1200 pixel one, so its fields count
    // as wide.
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

bool isWideLayout(const QWidget *context)
{
    const QWidget *window = mediaWindow(context);
    return window && isWideLayout(window->width());
}

LayoutModeWatcher::LayoutModeWatcher(QWidget *field)
    : QObject(field)
    , m_field(field)
{
    field->installEventFilter(this);
}

bool LayoutModeWatcher::isWide() const
{
    return isWideLayout(m_field);
}

bool LayoutModeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field
        && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        QWidget *window = mediaWindow(m_field);
        if (window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            if (m_window && m_window != m_field)
                m_window->installEventFilter(this);
        }
        // Sent even if the window is the same, so receivers must ask isWide() again and accept an
        // unchanged answer.
        Q_EMIT changed();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        Q_EMIT changed();
    }
    return false;
}

} // namespace kv
