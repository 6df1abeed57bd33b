// The camera feed over Qt Multimedia, built as a module the application loads when a scanner
// first opens.
#include "platform/camera_feed.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// Ties one QCamera to a video widget through a capture session, and hands frames reaching the
// widget's sink on as images. The view is a child of the given parent and may be destroyed before
// the feed, hence the QPointer.
class QtCameraFeed final : public kv::CameraFeed
{
public:
    QtCameraFeed(const QCameraDevice &device, QWidget *parent)
        : m_camera(std::make_unique<QCamera>(device))
        , m_view(new QVideoWidget(parent))
    {
        m_session.setCamera(m_camera.get());
        m_session.setVideoOutput(m_view.data());
        QObject::connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, m_view.data(),
                         [this](const QVideoFrame &frame) {
                             // Checked on each frame, so the callback may be set after opening;
                             // while it is empty, the image conversion is skipped.
                             if (frameReceived)
                                 frameReceived(frame.toImage());
                         });
    }
    // The frame handler holds a bare `this` with the view as its context, so a view that outlives
    // the feed would call into a destroyed object if it stayed connected.
    ~QtCameraFeed() override
    {
        m_camera->stop();
        // The view belongs to the page; it stops hearing the camera here.
        if (m_view)
            QObject::disconnect(m_view->videoSink(), nullptr, m_view.data(), nullptr);
    }

    QWidget *view() const override { return m_view.data(); }
    void start() override { m_camera->start(); }
    void stop() override { m_camera->stop(); }
    bool torchOn() const override { return m_camera->torchMode() == QCamera::TorchOn; }
    void toggleTorch() override
    {
        if (m_camera->isTorchModeSupported(QCamera::TorchOn))
            m_camera->setTorchMode(torchOn() ? QCamera::TorchOff : QCamera::TorchOn);
    }
    void nextCamera() override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.size() < 2)
            return;
        // Wraps round: with two cameras the index goes 0, 1, 0. It starts at 0 because
        // kvOpenCameraFeed opens the first device of the same list.
        m_index = (m_index + 1) % int(devices.size());
        m_camera->setCameraDevice(devices.at(m_index));
    }
    QString cameraName() const override
    {
        // The form "<kind>.<name>", cut after the ".".
        QString full;
        switch (m_camera->cameraDevice().position()) {
        case QCameraDevice::BackFace:
            full = QStringLiteral("CameraFacing.back");
            break;
        case QCameraDevice::FrontFace:
            full = QStringLiteral("CameraFacing.front");
            break;
        default:
            full = QStringLiteral("CameraFacing.") + m_camera->cameraDevice().description();
            break;
        }
        // Cuts at the first ".", which is the prefix's own, so a description such as "Cam 1.2"
        // comes through whole.
        return full.mid(full.indexOf(u'.') + 1);
    }

private:
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QPointer<QVideoWidget> m_view;
    int m_index = 0;
};

} // namespace

// C linkage keeps the exported name unmangled, so that it can be looked up by its text. The caller
// owns the feed.
extern "C" Q_DECL_EXPORT kv::CameraFeed *kvOpenCameraFeed(QWidget *parent)
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty())
        return nullptr;
    return new QtCameraFeed(cameras.first(), parent);
}
