#pragma once

#include "core/app_settings.h"

#include <QString>

namespace kv {

// The preferences file and its backup copy, side by side in one folder. An empty folder
// means the process's working folder.
QString preferencesFilePath(const QString &folder = {});
QString preferencesBackupPath(const QString &folder = {});

// Copies the preferences file over the backup copy; every error is swallowed.
void backupPreferences(const QString &folder = {});

// Deletes the preferences file and puts the backup copy in its place when the backup holds a
// double quote and a letter between "A" and "z"; true when it did.
bool restorePreferencesBackup(const QString &folder = {});

// Loads the preferences of the run: a file that loads refreshes the backup copy; one that
// does not is restored from the backup copy and loaded once more. Should that fail too, the
// run starts with empty preferences (logged) that replace the file at the first change.
AppSettings loadPreferencesSafely(const QString &folder = {});

} // namespace kv
