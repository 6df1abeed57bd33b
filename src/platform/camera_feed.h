#pragma once

// The camera picture of a code scanner. The camera lives in a module of its own, loaded the
// first time a scanner opens: Qt Multimedia and the sound libraries under it would otherwise
// be loaded by every start of the application.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace kv {

class CameraFeed
{
public:
    virtual ~CameraFeed() = default;
    // The live picture, a child of the parent the feed was opened with.
    virtual QWidget *view() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool torchOn() const = 0;
    // Switches the torch where the camera has one.
    virtual void toggleTorch() = 0;
    // The next camera of the machine, when it has more than one.
    virtual void nextCamera() = 0;
    // "back", "front" or the camera's own description.
    virtual QString cameraName() const = 0;

    // Every picture of the camera while it runs.
    std::function<void(const QImage &)> frameReceived;
};

// The first camera of the machine, showing in a view under `parent`; none when the machine
// has no camera or the camera module cannot be loaded.
std::unique_ptr<CameraFeed> openCameraFeed(QWidget *parent);
// Whether the camera module could be loaded (loading it on first call).
bool cameraModuleLoaded();

} // namespace kv

// What the module exports: a new feed, or null without a camera.
using KvOpenCameraFeed = kv::CameraFeed *(*)(QWidget *parent);
