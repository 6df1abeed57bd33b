#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace kv::test {

// Runs `act` on the next modal dialog once it shows (the fields block in its exec()).
inline void onNextDialog(std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

} // namespace kv::test
