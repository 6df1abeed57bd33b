#include "widgets/swipe_detector.h"

#include "widgets/widget_style.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

namespace kv {

namespace {
// Only the last tenth of a second tells the speed at release; a pointer that has not moved
// for 40 ms is taken to have stopped.
constexpr quint64 kHorizonMs = 100;
constexpr quint64 kStoppedMs = 40;
} // namespace

void SwipeTracker::press(QPointF position, quint64 timestampMs)
{
    m_tracking = true;
    m_start = position;
    m_latest = position;
    m_moved = false;
    m_samples = {{timestampMs, position.y()}};
}

void SwipeTracker::move(QPointF position, quint64 timestampMs)
{
    if (!m_tracking)
        return;
    m_latest = position;
    m_moved = true;
    m_samples.append({timestampMs, position.y()});
    while (m_samples.size() > 2 && m_samples.first().time + kHorizonMs < timestampMs)
        m_samples.removeFirst();
}

double SwipeTracker::verticalVelocity(quint64 atMs) const
{
    if (m_samples.size() < 2)
        return 0;
    const Sample &last = m_samples.last();
    if (atMs > last.time + kStoppedMs)
        return 0;
    const Sample *first = nullptr;
    for (const Sample &s : m_samples) {
        if (s.time + kHorizonMs >= last.time) {
            first = &s;
            break;
        }
    }
    if (!first || first->time == last.time)
        return 0;
    return (last.y - first->y) * 1000.0 / double(last.time - first->time);
}

SwipeTracker::Swipe SwipeTracker::release(quint64 timestampMs)
{
    if (!m_tracking)
        return Swipe::None;
    m_tracking = false;
    if (!m_moved)
        return Swipe::None;
    const double dx = std::abs(m_latest.x() - m_start.x());
    const double dy = std::abs(m_latest.y() - m_start.y());
    if (dx > kMaxDrift || dy < kMinDistance)
        return Swipe::None;
    // No minimum speed: any upward speed is a swipe up, anything else a swipe down.
    return verticalVelocity(timestampMs) < 0 ? Swipe::Up : Swipe::Down;
}

SwipeDetector::SwipeDetector(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    watch(this);
}

void SwipeDetector::setChild(QWidget *child)
{
    // Taking the child over sends the child event that has it watched.
    replaceChild(m_child, child, static_cast<QBoxLayout *>(layout()));
}

void SwipeDetector::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *c : object->children()) {
        if (c->isWidgetType())
            watch(c);
    }
}

bool SwipeDetector::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *added = static_cast<QChildEvent *>(event)->child();
        if (added->isWidgetType())
            watch(added);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A press reaches every widget that passes it on to its parent: take only the first.
        if (e->button() == Qt::LeftButton && !m_tracker.isTracking())
            m_tracker.press(e->globalPosition(), e->timestamp());
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->buttons() & Qt::LeftButton)
            m_tracker.move(e->globalPosition(), e->timestamp());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_tracker.isTracking())
            break;
        switch (m_tracker.release(e->timestamp())) {
        case SwipeTracker::Swipe::Up:
            Q_EMIT swipedUp();
            break;
        case SwipeTracker::Swipe::Down:
            Q_EMIT swipedDown();
            break;
        case SwipeTracker::Swipe::None:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
