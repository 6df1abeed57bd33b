#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

namespace kv {

// Runs `onReady` with the future's result on the context's thread once the future finishes,
// and never if the context is gone first. QFuture::then with a context asserts when the context
// dies before the work ends (a pane closed while its search runs); a watcher owned by the
// context goes with it instead.
template<typename T, typename F>
void whenReady(QObject *context, QFuture<T> future, F onReady)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onReady = std::move(onReady)]() mutable {
                         watcher->deleteLater();
                         onReady(watcher->result());
                     });
    watcher->setFuture(std::move(future));
}

} // namespace kv
