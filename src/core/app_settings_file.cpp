#include "core/app_settings_file.h"

#include "core/app_settings_auth.h"
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString folderOrWorking(const QString &folder)
{
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// The backup's content when it is fit to restore: a regular file holding a double quote and a
// letter between "A" and "z".
std::optional<QByteArray> usableBackup(const QString &folder, QString *error = nullptr)
{
    std::optional<QByteArray> data
        = readRegularFile(preferencesBackupPath(folder), PreferencesStore::maxFileBytes, error);
    if (!data)
        return std::nullopt;
    const QString text = QString::fromUtf8(*data);
    static const QRegularExpression letter(u"[A-z]"_s);
    if (!text.contains(u'"') || !text.contains(letter)) {
        if (error)
            *error = u"the backup holds no preferences"_s;
        return std::nullopt;
    }
    return data;
}

// The token an older version kept in the file goes before any copy of the file is made.
void dropLegacyToken(PreferencesStore &store)
{
    if (store.contains(AuthPreferences::legacyTokenKey())) {
        store.remove(AuthPreferences::legacyTokenKey());
        store.flush(); // the copy is made from the file
    }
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
    // Replaced in one step rather than deleted and copied, so a failure half-way keeps the
    // previous backup instead of leaving none; a missing or unreadable file leaves it alone.
    const auto data = readRegularFile(preferencesFilePath(folder), PreferencesStore::maxFileBytes);
    if (!data)
        return;
    // A backup that holds these bytes already, readable by the owner alone, stays: most starts
    // find the preferences as the last one left them, and a rewrite waits for the disk.
    const QString backup = preferencesBackupPath(folder);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    if (!(QFileInfo(backup).permissions() & others)
        && readRegularFile(backup, PreferencesStore::maxFileBytes) == data)
        return;
    writePrivateFile(backup, *data);
}

bool restorePreferencesBackup(const QString &folder)
{
    const std::optional<QByteArray> data = usableBackup(folder);
    // The damaged file stays until the copy replaces it.
    return data && writePrivateFile(preferencesFilePath(folder), *data);
}

AppSettings loadPreferencesSafely(const QString &folder)
{
    const QString file = preferencesFilePath(folder);
    const QFileInfo info(file);
    const bool missing = !info.exists() && !info.isSymLink();
    QString error;
    if (!missing || !QFileInfo(preferencesBackupPath(folder)).isFile()) {
        if (auto store = PreferencesStore::open(file, &error)) {
            dropLegacyToken(*store);
            backupPreferences(folder);
            return AppSettings(store);
        }
        logError(u"Preferences file unreadable (%1), restoring the backup"_s.arg(error));
    } else {
        logError(u"Preferences file missing, restoring the backup"_s);
    }
    if (const auto data = usableBackup(folder, &error)) {
        if (auto store = PreferencesStore::fromJson(file, *data, &error)) {
            // What cannot be written back (a directory in the file's place) is still used.
            QString writeError;
            if (!writePrivateFile(file, *data, &writeError))
                logError(u"Preferences restored in memory only: %1"_s.arg(writeError));
            dropLegacyToken(*store);
            backupPreferences(folder);
            return AppSettings(store);
        }
    }
    logError(u"Preferences backup unreadable too (%1), starting with defaults"_s.arg(error));
    return AppSettings(PreferencesStore::createEmpty(file));
}

} // namespace kv
