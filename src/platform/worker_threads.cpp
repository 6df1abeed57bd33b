/*
 * Creates one pool at the first call and returns it thereafter.
 */
#include "worker_threads.h"

#include <QThreadPool>

namespace kv {

QThreadPool &workerThreads()
{
    static QThreadPool pool;
    return pool;
}

} // namespace kv
