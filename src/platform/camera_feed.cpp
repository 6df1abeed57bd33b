/*
 * Opens camera feeds through a function looked up by name in a separate module. The lookup runs
 * once and its result is kept, even a null one, so a failed load is not tried again.
 */
#include "platform/camera_feed.h"

#include "platform/module_loader.h"

namespace kv {

namespace {
KvOpenCameraFeed cameraModuleEntry()
{
    static const auto entry
        = reinterpret_cast<KvOpenCameraFeed>(moduleEntry("kv_camera", "kvOpenCameraFeed"));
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
