#pragma once

#include "platform/camera_feed.h"
#include "platform/code_reader.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace kv {

// The frame over the camera picture: a centred square scan window with corner marks in the
// theme's error colour.
class QrScanOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cornerLength = 30;
    static constexpr int borderWidth = 10;
    // 300 when the screen is at least 400 wide and 400 high, else 150.
    static int scanWindowFor(const QSize &screen);

    explicit QrScanOverlay(QWidget *parent = nullptr);
    // The square drawn, for the page's current screen.
    int scanWindow() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The full-screen scanner: the camera picture (when the machine has a camera) over a row of
// flash and camera buttons and the pause, resume and close buttons. The first code read
// closes the page with its text; "close" closes it without one.
class QrScanPage : public QWidget
{
    Q_OBJECT
public:
    explicit QrScanPage(QWidget *parent = nullptr);
    ~QrScanPage() override;

    // A picture to read, from the camera or from an image file.
    void feedImage(const QImage &image);
    bool scanImageFile(const QString &path);

    bool isPaused() const { return m_paused; }
    bool hasCamera() const { return m_camera != nullptr; }
    QPushButton *flashButton() const { return m_flash; }
    QPushButton *cameraButton() const { return m_cameraButton; }
    QPushButton *pauseButton() const { return m_pause; }
    QPushButton *resumeButton() const { return m_resume; }
    QPushButton *closeButton() const { return m_close; }
    QrScanOverlay *overlay() const { return m_overlay; }

Q_SIGNALS:
    void codeScanned(const QString &text);
    void closed();

private:
    void finish(std::optional<QString> text);
    void refreshButtons();

    std::unique_ptr<CameraFeed> m_camera;
    QrScanOverlay *m_overlay = nullptr;
    QPushButton *m_flash = nullptr;
    QPushButton *m_cameraButton = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_resume = nullptr;
    QPushButton *m_close = nullptr;
    bool m_paused = false;
    bool m_done = false;
};

// Pushes the scanner page as a full-screen window and completes with the code it was closed
// with, or none.
QCoro::Task<std::optional<QString>> openQrScanPage(QWidget *context);

} // namespace kv
