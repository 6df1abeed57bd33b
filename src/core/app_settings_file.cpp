#include "core/app_settings_file.h"

#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString folderOrWorking(const QString &folder)
{
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

QByteArray readWhole(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

QString preferencesFilePath(const QString &folder)
{
    return QDir(folderOrWorking(folder)).filePath(u"kelvoran_preferences.json"_s);
}

QString preferencesBackupPath(const QString &folder)
{
    return QDir(folderOrWorking(folder)).filePath(u"kelvoran_preferences.backup.json"_s);
}

void backupPreferences(const QString &folder)
{
    const QString file = preferencesFilePath(folder);
    if (!QFile::exists(file)) {
        QFile::remove(preferencesBackupPath(folder));
        return;
    }
    bool ok = false;
    const QByteArray data = readWhole(file, &ok);
    // Replaced in one step rather than deleted and copied, so a failure half-way keeps the
    // previous backup instead of leaving none.
    if (ok)
        writePrivateFile(preferencesBackupPath(folder), data);
}

bool restorePreferencesBackup(const QString &folder)
{
    const QString file = preferencesFilePath(folder);
    const QString backup = preferencesBackupPath(folder);
    if (QFile::exists(file) && !QFile::remove(file))
        return false;
    if (!QFile::exists(backup))
        return false;
    bool ok = false;
    const QByteArray data = readWhole(backup, &ok);
    if (!ok)
        return false;
    const QString text = QString::fromUtf8(data);
    static const QRegularExpression letter(u"[A-z]"_s);
    if (!text.contains(u'"') || !text.contains(letter))
        return false;
    return writePrivateFile(file, data);
}

AppSettings loadPreferencesSafely(const QString &folder)
{
    const QString file = preferencesFilePath(folder);
    QString error;
    if (auto store = PreferencesStore::open(file, &error)) {
        backupPreferences(folder);
        return AppSettings(store);
    }
    logError(u"Preferences file unreadable (%1), restoring the backup"_s.arg(error));
    restorePreferencesBackup(folder);
    if (auto store = PreferencesStore::open(file, &error))
        return AppSettings(store);
    logError(u"Preferences backup unreadable too (%1), starting with defaults"_s.arg(error));
    return AppSettings(PreferencesStore::createEmpty(file));
}

} // namespace kv
