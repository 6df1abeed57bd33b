/*
 * Keeps the logging, full-database check and user message outside the LocalStore template, whose
 * guard turns a full database into that message.
 */
#include "localdb/local_store.h"

#include "core/texts.h"
#include "platform/log/logger.h"

#include <sqlite3.h>

namespace kv {

void logLocalStoreError(const QString &message)
{
    logError(message);
}

bool isStorageFull(const SqliteError &error)
{
    // The low byte holds SQLite's primary code, so extended codes match too: 778 & 0xff is 10, not
    // 13 (full).
    return (error.code() & 0xff) == SQLITE_FULL;
}

QString storageFullText()
{
    using namespace Qt::StringLiterals;
    // Order matters: Kurdish, Persian, English.
    return Tr {u"بنکەی زانیاریی ناوخۆیی پڕ بووە؛ ئەم بەڵگەیە پاشەکەوت نەکرا. پێش "
               "دووبارەکردنەوە هاوکاتی بکە یان بنکەکە بسڕەوە."_s,
               u"پایگاه داده محلی پر شده است؛ این سند ذخیره نشد. پیش از تلاش دوباره "
               "همگام‌سازی کنید یا پایگاه را پاک کنید."_s,
               u"The local database is full; this document was not saved. Synchronise or clear "
               "the database before trying again."_s}
        .str();
}

} // namespace kv
