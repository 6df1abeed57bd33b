#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

namespace kv::test {

// Runs `atFirstFrame` when the first window paints its first frame: what the process holds then.
class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(std::function<void()> atFirstFrame)
        : m_atFirstFrame(std::move(atFirstFrame))
    {
        qApp->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            painted = true;
            m_atFirstFrame();
        }
        return false;
    }

private:
    std::function<void()> m_atFirstFrame;
};

} // namespace kv::test
