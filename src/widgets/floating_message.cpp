/*
 * Shows a notice as a child of a window, kept in place when the window resizes. The constructor
 * does the whole job, from building the row to showing it and starting the timer, so creating the
 * object is enough. The close button and the timer both end in a queued deletion, and
 * showFloatingMessage() retires the current notice before it creates the next.
 */
#include "widgets/floating_message.h"

#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

FloatingMessage::FloatingMessage(const QString &text, QWidget *window)
    : QFrame(window)
{
    setObjectName(u"floatingMessage"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setStyleSheet(u"#floatingMessage { border-radius: 5px; }"_s);
    auto *row = new QHBoxLayout(this);
    m_text = new QLabel(text);
    m_text->setWordWrap(true);
    m_text->setForegroundRole(QPalette::ToolTipText);
    QFont small = m_text->font();
    // Gives 16 pixels.
    small.setPixelSize(12 * 4 / 3); // 12 points of the texts' 96 dpi
    m_text->setFont(small);
    m_close = new QToolButton;
    m_close->setObjectName(u"closeFloatingMessage"_s);
    m_close->setIcon(namedIcon(u"window-close"_s));
    m_close->setAccessibleName(u"close"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &QObject::deleteLater);
    row->addWidget(m_text, 1);
    row->addWidget(m_close);
    m_life = new QTimer(this);
    m_life->setSingleShot(true);
    m_life->setTimerType(Qt::PreciseTimer);
    m_life->setInterval(durationMs);
    connect(m_life, &QTimer::timeout, this, &QObject::deleteLater);
    // The window must not be null; Qt drops the filter when this object is destroyed.
    window->installEventFilter(this);
    // Placed before it is shown, so it doesn't appear at a default position first.
    place();
    show();
    raise();
    m_life->start();
}

QString FloatingMessage::text() const
{
    return m_text->text();
}

int FloatingMessage::remainingMs() const
{
    return m_life->remainingTime();
}

FloatingMessage *FloatingMessage::shownOver(const QWidget *window)
{
    for (FloatingMessage *m : window->findChildren<FloatingMessage *>(Qt::FindDirectChildrenOnly)) {
        // A retired message stays a child until the event loop deletes it, so it has to be
        // skipped.
        if (!m->property("kvDismissed").toBool())
            return m;
    }
    return nullptr;
}

bool FloatingMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

// 20 above and 100 below; at the sides 20 on a window at least as high as wide, else a
// quarter of its width.
void FloatingMessage::place()
{
    const QWidget *window = parentWidget();
    // A 400 by 800 window gives sides of 20 and a width of 360; 1200 by 800 gives 300 and 600.
    const int side = window->height() >= window->width() ? 20 : window->width() / 4;
    const int width = qMax(120, window->width() - 2 * side);
    // The cap of 120 is the two margins together: at full height the top edge lands exactly at 20.
    const int height = qMin(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(),
                            window->height() - 120);
    setGeometry(side, qMax(20, window->height() - 100 - height), width, height);
}

FloatingMessage *showFloatingMessage(QWidget *context, const QString &text)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    if (FloatingMessage *shown = FloatingMessage::shownOver(window)) {
        // Deletion is only queued, so the flag keeps shownOver() from finding this one again.
        shown->setProperty("kvDismissed", true);
        shown->hide();
        shown->deleteLater();
    }
    return new FloatingMessage(text, window);
}

} // namespace kv
