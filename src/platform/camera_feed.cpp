#include "platform/camera_feed.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>

namespace kv {

namespace {
Q_LOGGING_CATEGORY(cameraLog, "kv.camera")

KvOpenCameraFeed cameraModuleEntry()
{
    static const KvOpenCameraFeed entry = [] {
        // Beside the program first (an installed copy), then where this build put it.
        const QStringList places {QCoreApplication::applicationDirPath(),
                                  QStringLiteral(KV_MODULE_DIR)};
        for (const QString &dir : places) {
            QLibrary module(dir + QStringLiteral("/kv_camera"));
            if (!module.load())
                continue;
            if (auto open = reinterpret_cast<KvOpenCameraFeed>(module.resolve("kvOpenCameraFeed")))
                return open;
            qCWarning(cameraLog) << "The camera module has no entry:" << module.fileName();
        }
        qCWarning(cameraLog) << "No camera module could be loaded";
        return KvOpenCameraFeed(nullptr);
    }();
    return entry;
}
} // namespace

bool cameraModuleLoaded()
{
    return cameraModuleEntry() != nullptr;
}

std::unique_ptr<CameraFeed> openCameraFeed(QWidget *parent)
{
    const KvOpenCameraFeed open = cameraModuleEntry();
    return std::unique_ptr<CameraFeed>(open ? open(parent) : nullptr);
}

} // namespace kv
