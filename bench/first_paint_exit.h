#pragma once

// Ends the process once the first window has been painted: what the start-up benchmark times
// is the whole run of a program up to its first frame.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdlib>

namespace kv::bench {

// Whether a TLS library is mapped into this process (Linux).
inline bool tlsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return all.contains("libssl") || all.contains("libqopensslbackend")
        || all.contains("libgnutls");
}

class FirstPaintExit : public QObject
{
public:
    // With `refuseTls`, the process ends with code 3 when TLS was loaded by the first frame.
    explicit FirstPaintExit(bool refuseTls = false, QObject *parent = nullptr)
        : QObject(parent)
        , m_refuseTls(refuseTls)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            m_seen = true;
            // Queued: the paint itself finishes first.
            const int code = m_refuseTls && tlsLoaded() ? 3 : 0;
            // Ends at once, without tearing anything down: the time to the first frame is
            // what is measured, for both programs alike.
            QMetaObject::invokeMethod(qApp, [code] { std::_Exit(code); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_refuseTls;
    bool m_seen = false;
};

} // namespace kv::bench
