#include "widgets/after_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kv {

namespace {

class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> step)
        : QObject(widget)
        , m_step(std::move(step))
    {
        widget->installEventFilter(this);
    }

    void fire()
    {
        if (!m_step)
            return;
        // A timer rather than a posted call: Qt runs the timers that fall due behind posted
        // calls, so a posted step would hold them as long as it takes.
        QTimer::singleShot(1, parent(), std::exchange(m_step, {}));
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            fire();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_step;
};

} // namespace

void afterFirstPaint(QWidget *widget, int latestMs, std::function<void()> step)
{
    auto *watch = new PaintWatch(widget, std::move(step));
    QTimer::singleShot(latestMs, watch, [watch] { watch->fire(); });
}

} // namespace kv
