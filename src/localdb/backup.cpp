/*
 * Copies the local database into a dated file and, on request, empties the database after such a
 * copy. The short overloads check that the database is open and pass it on with the current time;
 * the long ones do the work on whatever database and time they are given. Clearing runs in a fixed
 * order: confirm unsent rows, back up, clear, reset the cache marks. Each step can stop the ones
 * after it, and exceptions derived from std::exception come back as an outcome with a logged
 * error.
 */
#include "localdb/backup.h"

#include "core/app_settings.h"

#include "localdb/local_database.h"
#include "platform/log/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

namespace kv {

using namespace Qt::StringLiterals;

// A name ending in "b:80" gives the tail "b80". The day comes before the month and the month has
// no leading zero, so the fifth of March reads "05-3" and sorting by name does not sort by time.
QString backupFileName(const QString &name, const QDateTime &localTime)
{
    if (name.size() < 4)
        return {};
    QString tail;
    for (const QChar c : name.right(4)) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-')
            tail += c;
    }
    return tail + u"--"_s + localTime.toString(u"yyyy-dd-M--HH-mm-ss"_s) + u".bak"_s;
}

// The number goes before the suffix: "x.bak" with 2 becomes "x-2.bak". A name without the suffix
// gets it added.
QString numberedBackupName(const QString &fileName, int number)
{
    const QString suffix = u".bak"_s;
    const QString stem = fileName.endsWith(suffix) ? fileName.chopped(suffix.size()) : fileName;
    return stem + u'-' + QString::number(number) + suffix;
}

namespace {

// Backups hold every record of the shop: their folder is the owner's alone, like the files.
bool createOwnerOnlyFolder(const QString &path)
{
    const QFileInfo info(path);
    // Only the parents are made here, with default permissions; the owner-only permissions go to
    // the last folder alone.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // mkdir also fails when the folder already exists, for instance when it was created since the
    // caller looked. That counts as success, and its permissions are left as they are.
    return QDir().mkdir(path,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(path).isDir();
}

} // namespace

BackupOutcome backupLocalDatabase(LocalDatabase &db, const QString &name,
                                  const std::optional<QString> &folder, const QDateTime &localTime)
{
    BackupOutcome outcome;
    try {
        const QString fileName = backupFileName(name, localTime);
        if (fileName.isEmpty())
            throw std::runtime_error("the backup name needs four characters");
        QDir dir(folder.value_or(QDir(executableFolder()).filePath(u"backup"_s)));
        if (!dir.exists() && !createOwnerOnlyFolder(dir.absolutePath()))
            throw std::runtime_error(
                ("cannot create the backup folder " + dir.path().toStdString()));
        QString path = QDir::cleanPath(dir.absoluteFilePath(fileName));
        // The file must lie directly in the folder. Both sides are cleaned first, so that
        // differences such as a doubled slash do not matter.
        if (QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
            throw std::runtime_error("the backup name leaves its folder");
        // Two backups in one second, or the hour the clocks go back, give the same name: a
        // backup never replaces another, the later one takes the next free number.
        for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
            path = QDir::cleanPath(dir.absoluteFilePath(numberedBackupName(fileName, n)));
        // Nothing exists at this path by now, not even a broken link, which exists() alone would
        // miss because it follows links. The outcome is filled in only after the copy returns, so
        // a throw leaves written false and the path empty.
        db.copyTo(path);
        outcome.written = true;
        outcome.path = path;
    } catch (const std::exception &e) {
        outcome.error = u"backup failed: "_s + QString::fromUtf8(e.what());
        logError(outcome.error);
    }
    return outcome;
}

BackupOutcome backupLocalDatabase(const QString &serverAddress, std::optional<QString> folder)
{
    if (!hasLocalDatabase()) {
        BackupOutcome outcome;
        outcome.error = u"backup failed: the local database is not open"_s;
        logError(outcome.error);
        return outcome;
    }
    return backupLocalDatabase(localDatabase(), serverAddress, folder,
                               QDateTime::currentDateTime());
}

ClearResult clearLocalDatabase(LocalDatabase &db, const QString &name, AppSettings *settings,
                               const std::function<bool(qint64)> &confirmPending,
                               const std::optional<QString> &folder, const QDateTime &localTime)
{
    ClearResult result;
    try {
        const qint64 waiting = db.rowsWaitingToBeSent();
        // With rows waiting and no callback given, the answer counts as no. With none waiting, the
        // callback is not called.
        if (waiting > 0 && !(confirmPending && confirmPending(waiting))) {
            result.outcome = ClearOutcome::NotConfirmed;
            return result;
        }
        // The copy must come before clearAll, as it is what remains of the rows afterwards. Its
        // outcome stays in the result even if clearing then fails, so the caller can still find
        // the file.
        result.backup = backupLocalDatabase(db, name, folder, localTime);
        if (!result.backup.written) {
            result.outcome = ClearOutcome::BackupFailed;
            result.error = result.backup.error;
            return result;
        }
        db.clearAll();
    } catch (const std::exception &e) {
        result.outcome = ClearOutcome::Failed;
        result.error = u"clearing failed: "_s + QString::fromUtf8(e.what());
        logError(result.error);
        return result;
    }
    // Reached only once the rows are gone. Resetting the marks after a failed clearing would make
    // the caches start over on top of rows that are still there.
    if (settings) {
        const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
        settings->setCustomerLastCacheDate(epoch);
        settings->setProductLastCacheDate(epoch);
        settings->resetTransLastCacheId();
    }
    result.outcome = ClearOutcome::Cleared;
    return result;
}

ClearResult clearLocalDatabase(const QString &name, AppSettings *settings,
                               const std::function<bool(qint64)> &confirmPending)
{
    // The outcome is not set here because a new ClearResult already starts as Failed.
    if (!hasLocalDatabase()) {
        ClearResult result;
        result.error = u"clearing failed: the local database is not open"_s;
        logError(result.error);
        return result;
    }
    return clearLocalDatabase(localDatabase(), name, settings, confirmPending, std::nullopt,
                              QDateTime::currentDateTime());
}

} // namespace kv
