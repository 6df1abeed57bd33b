// The application's start-up, run as its own process, ending at its first painted frame. Its
// files go to the folder given as the one argument. The server it is built for is http, so
// it must not have loaded TLS by then: it ends with code 3 if it did.
#include "app/startup.h"
#include "first_paint_exit.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvoran"));
    kv::StartOptions options;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    options.preferencesFolder = options.databaseFolder = options.updaterFolder = folder;
    options.backupFolder = folder + QStringLiteral("/backup");
    kv::bench::FirstPaintExit exitOnPaint(true);
    auto started = kv::startApplication(options);
    if (!started)
        return 1;
    return QApplication::exec();
}
