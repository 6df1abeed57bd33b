#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace kv {

// Follows one vertical drag: where it started, its latest position and the speed at its end,
// measured on the events' own time stamps.
class SwipeTracker
{
public:
    enum class Swipe { None, Up, Down };

    // A sideways drift beyond this, or a vertical distance below the other, is no swipe.
    static constexpr double kMaxDrift = 300;
    static constexpr double kMinDistance = 50;

    void press(QPointF position, quint64 timestampMs);
    void move(QPointF position, quint64 timestampMs);
    // The swipe the drag made, if any; the tracker is then idle again.
    Swipe release(quint64 timestampMs);

    // The vertical speed (logical pixels per second, negative upwards) at the given time:
    // zero when the pointer had come to rest before it.
    double verticalVelocity(quint64 atMs) const;
    bool isTracking() const { return m_tracking; }

private:
    struct Sample
    {
        quint64 time;
        double y;
    };
    bool m_tracking = false;
    QPointF m_start;
    QPointF m_latest;
    bool m_moved = false;
    QList<Sample> m_samples;
};

// Wraps a widget and turns vertical swipes over it into `swipedUp` and `swipedDown`. It only
// watches the events: the widget and its children keep working as before.
class SwipeDetector : public QWidget
{
    Q_OBJECT

public:
    explicit SwipeDetector(QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Takes the child over, in place of the one before.
    void setChild(QWidget *child);

Q_SIGNALS:
    void swipedUp();
    void swipedDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QPointer<QWidget> m_child;
    SwipeTracker m_tracker;
};

} // namespace kv
