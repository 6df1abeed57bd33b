#include "localdb/local_database.h"

namespace kv {

// Every collection of the local database, in the order the opening hands them over. Adding a
// collection is one line here.
QList<CollectionInfo> localCollectionSchemas()
{
    return {
    };
}

} // namespace kv
