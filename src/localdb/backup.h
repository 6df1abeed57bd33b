#pragma once

// Backups of the local database and its clearing.

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace kv {

class AppSettings;
class LocalDatabase;

struct BackupOutcome
{
    bool written = false;
    QString path; // the file written, when written
    QString error; // why not, when not
};

// "<last four characters of the name>--yyyy-dd-M--HH-mm-ss.bak", keeping of the four only
// letters, digits, "_" and "-" so a server address cannot lead the file out of its folder.
// Empty when the name has fewer than four characters.
QString backupFileName(const QString &name, const QDateTime &localTime);
// The name with "-<number>" before ".bak", for a backup whose name is taken.
QString numberedBackupName(const QString &fileName, int number);

// Copies the open database into the folder ("backup" beside the executable when none is
// given, created owner-only when missing), never over an earlier backup. The copy is whole or
// absent; a failure is logged and returned.
BackupOutcome backupLocalDatabase(const QString &serverAddress, std::optional<QString> folder = {});
BackupOutcome backupLocalDatabase(LocalDatabase &db, const QString &name,
                                  const std::optional<QString> &folder, const QDateTime &localTime);

enum class ClearOutcome { Cleared, NotConfirmed, BackupFailed, Failed };

struct ClearResult
{
    ClearOutcome outcome = ClearOutcome::Failed;
    BackupOutcome backup;
    QString error;
};

// Backs up under the name (default folder), then empties every collection in one write
// transaction and resets the cache marks of the settings object: customerLastCacheDate and
// productLastCacheDate to the epoch (stored 0) and transLastCacheId to 0, so that the caches
// start over. Without a settings object (a database on its own) only the rows go. When rows still wait for the synchronisation, `confirmPending` is asked first with
// their number and a clearing it does not confirm does not happen; a backup that was not
// written stops the clearing too.
ClearResult clearLocalDatabase(const QString &name, AppSettings *settings,
                               const std::function<bool(qint64 waitingRows)> &confirmPending = {});
ClearResult clearLocalDatabase(LocalDatabase &db, const QString &name,
                               AppSettings *settings,
                               const std::function<bool(qint64 waitingRows)> &confirmPending,
                               const std::optional<QString> &folder, const QDateTime &localTime);

} // namespace kv
