#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace kv {

class AppSettings;
class MainWindow;
class ProviderContainer;
class Router;
class SessionData;

struct StartOptions
{
    QString preferencesFolder; // empty: the working folder
    QString databaseFolder; // empty: beside the executable
    QString backupFolder; // empty: "backup" beside the executable
    QString updaterFolder; // empty: beside the executable
    // Builds the server client, watches the connection and reads the application
    // information; tests of the shell alone leave the server out.
    bool contactServer = true;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Ends the run with an exit code when the local database, opened after the first frame,
    // cannot be opened; empty: QCoreApplication::exit.
    std::function<void(int code)> endRun;
};

// Everything start-up made that lives for the run.
struct StartedApp
{
    std::unique_ptr<AppSettings> settings;
    // The one provider scope of the run: the loaded preferences store as its override, and the
    // logger's observer with every event kind switched off.
    std::unique_ptr<ProviderContainer> scope;
    Router *router = nullptr; // owned by the window
    std::unique_ptr<MainWindow> window;
    bool updaterStarted = false;
    // The preload after each sign-in and the work it starts, until sign-out.
    std::unique_ptr<SessionData> session;
    // Closes the local database: the next start of this process opens it anew.
    ~StartedApp();
};

// The updater beside the executable, started by its absolute path with " start " when the
// file is there; false when there is none.
bool startUpdater(const QStringList &arguments, const QString &folder = {});

// Start-up in its fixed order, up to the window shown at its first route. Needs a
// QApplication.
std::unique_ptr<StartedApp> startApplication(const StartOptions &options = {});

// Runs start-up and then the interface; returns the exit code.
int runApplication(int argc, char **argv);

} // namespace kv
