#pragma once

class QThreadPool;

namespace kv {

// The threads for the program's own work away from the interface (a large answer decoded, a
// catalogue sorted, a picture or a sheet read), apart from Qt's global pool: Qt's painter splits
// large fills over the global pool's threads and waits for them, so a long job there held the
// paint behind it (on one core that pool has a single thread). As many threads as cores.
QThreadPool &workerThreads();

} // namespace kv
