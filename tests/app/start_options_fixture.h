#pragma once

#include "app/startup.h"

#include <QTemporaryDir>

namespace kv {

// Start-up options that keep every file of the run in the test's temporary folder.
inline StartOptions temporaryStartOptions(const QTemporaryDir &dir)
{
    StartOptions options;
    options.preferencesFolder = dir.path();
    options.updaterFolder = dir.path();
    options.databaseFolder = dir.path();
    options.backupFolder = dir.filePath(QStringLiteral("backup"));
    options.contactServer = false;
    return options;
}

} // namespace kv
