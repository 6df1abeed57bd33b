#pragma once

#include "core/app_settings.h"

#include <QString>

namespace kv {

// The preferences file and its backup copy, side by side in one folder. An empty folder
// means the process's working folder.
QString preferencesFilePath(const QString &folder = {});
QString preferencesBackupPath(const QString &folder = {});

// Copies the preferences file over the backup copy; every error is swallowed, and a missing
// or unreadable file leaves the backup as it is.
void backupPreferences(const QString &folder = {});

// Puts the backup copy in the preferences file's place, in one step, when the backup is a
// regular file holding a double quote and a letter between "A" and "z"; true when it did.
// Otherwise the file stays as it is.
bool restorePreferencesBackup(const QString &folder = {});

// Loads the preferences of the run: a file that loads refreshes the backup copy; one that is
// missing, is not a regular file (a link, a directory, a FIFO, a device) or does not load is
// restored from the backup copy, whose values the run starts with even where they cannot be
// written back. Should that fail too, the run starts with empty preferences (logged) that
// replace the file at the first change. A token left by an older version is removed before
// the backup is refreshed.
AppSettings loadPreferencesSafely(const QString &folder = {});

} // namespace kv
