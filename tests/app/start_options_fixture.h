#pragma once

#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"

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

// Start-up options of a run whose saved server is the given address, the server contacted.
inline StartOptions serverStartOptions(const QTemporaryDir &dir, const QString &server)
{
    {
        AppSettings settings = loadPreferencesSafely(dir.path());
        settings.writeString(QStringLiteral("server"), server);
    }
    StartOptions options = temporaryStartOptions(dir);
    options.contactServer = true;
    return options;
}

} // namespace kv
