/*
 * Reads a code from camera frames or from a picture file and ends with the first text found. Both
 * sources go through feedImage(), which hands a decoded text to finish(); finish() stops the
 * camera and emits codeScanned() and then closed(). The overlay only draws the corner marks of the
 * scan window and takes no part in decoding. openQrScanPage() puts the page in a modal dialog,
 * keeps the text from codeScanned() and returns it once the dialog has finished.
 */
#include "widgets/code_scanner_page.h"
#include "widgets/signal_answer.h"

#include "widgets/widget_style.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QPushButton *pageButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(fontOfSize(18));
    return button;
}

} // namespace

int QrScanOverlay::scanWindowFor(const QSize &screen)
{
    // Both sides must reach 400: a 400 by 400 screen gives 300, an 800 by 399 one gives 150.
    return screen.width() >= 400 && screen.height() >= 400 ? 300 : 150;
}

QrScanOverlay::QrScanOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"scanOverlay"_s);
    // The overlay lies on top of the view area, so presses must pass through it to reach the
    // widgets beneath, such as the "Open image" button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int QrScanOverlay::scanWindow() const
{
    // The screen is the page's window (the scanner fills it).
    const QWidget *screen = window();
    return scanWindowFor(screen ? screen->size() : size());
}

void QrScanOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The square never exceeds the overlay: an overlay of 640 by 240 with a scan window of 300
    // gets a side of 240.
    const int side = qMin(scanWindow(), qMin(width(), height()));
    // Centred with whole numbers: for 640 by 480 and a side of 300 the corner is at 320 - 150 =
    // 170 and 240 - 150 = 90.
    const QRect square(width() / 2 - side / 2, height() / 2 - side / 2, side, side);
    painter.setPen(QPen(colourRoles().negative, borderWidth, Qt::SolidLine, Qt::SquareCap));
    // Two arms start at each corner and run inwards along the sides. The square cap lengthens them
    // by half the pen width, 5, which fills the outer corner where they meet.
    const int c = cornerLength;
    const QPoint tl = square.topLeft(), tr = square.topRight(), bl = square.bottomLeft(),
                 br = square.bottomRight();
    painter.drawLine(tl, tl + QPoint(c, 0));
    painter.drawLine(tl, tl + QPoint(0, c));
    painter.drawLine(tr, tr - QPoint(c, 0));
    painter.drawLine(tr, tr + QPoint(0, c));
    painter.drawLine(bl, bl + QPoint(c, 0));
    painter.drawLine(bl, bl - QPoint(0, c));
    painter.drawLine(br, br - QPoint(c, 0));
    painter.drawLine(br, br - QPoint(0, c));
}

QrScanPage::QrScanPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"QR"_s);
    auto *card = new QVBoxLayout(this);
    // The camera picture (four fifths of the height) with the scan window over it.
    auto *viewArea = new QWidget(this);
    auto *stack = new QStackedLayout(viewArea);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *viewBox = new QWidget(viewArea);
    auto *viewLayout = new QVBoxLayout(viewBox);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_overlay = new QrScanOverlay(viewArea);
    // StackAll shows all the widgets with the current one on top, and the first one added becomes
    // current. The overlay therefore has to go in before viewBox.
    stack->addWidget(m_overlay);
    stack->addWidget(viewBox);
    m_camera = openCameraFeed(viewBox);
    if (m_camera) {
        m_camera->frameReceived = [this](const QImage &frame) {
            if (!m_paused)
                feedImage(frame);
        };
        viewLayout->addWidget(m_camera->view());
        m_camera->start();
    } else {
        // Without a camera a picture file of the code serves.
        auto *open = pageButton(u"Open image"_s, viewBox);
        connect(open, &QPushButton::clicked, this, [this] {
            const QString path = QFileDialog::getOpenFileName(
                this, {}, {}, u"Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"_s);
            if (!path.isEmpty())
                scanImageFile(path);
        });
        viewLayout->addStretch();
        viewLayout->addWidget(open, 0, Qt::AlignCenter);
        viewLayout->addStretch();
    }
    card->addWidget(viewArea, 4);

    auto *controls = new QWidget(this);
    auto *column = new QVBoxLayout(controls);
    auto *caption = plainLabel(u"Scan a code"_s, controls);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    auto *firstRow = new QHBoxLayout;
    m_flash = pageButton({}, controls);
    m_cameraButton = pageButton({}, controls);
    firstRow->addWidget(m_flash);
    firstRow->addWidget(m_cameraButton);
    column->addLayout(firstRow);
    auto *secondRow = new QHBoxLayout;
    m_pause = pageButton(u"pause"_s, controls);
    m_resume = pageButton(u"resume"_s, controls);
    m_close = pageButton(u"close"_s, controls);
    for (QPushButton *b : {m_pause, m_resume, m_close})
        secondRow->addWidget(b);
    column->addLayout(secondRow);
    for (QPushButton *b : {m_flash, m_cameraButton, m_pause, m_resume, m_close})
        b->setContentsMargins(8, 8, 8, 8);
    card->addWidget(controls, 1);

    connect(m_flash, &QPushButton::clicked, this, [this] {
        if (m_camera)
            m_camera->toggleTorch();
        refreshButtons();
    });
    connect(m_cameraButton, &QPushButton::clicked, this, [this] {
        if (m_camera)
            m_camera->nextCamera();
        refreshButtons();
    });
    connect(m_pause, &QPushButton::clicked, this, [this] {
        // The flag also holds without a camera: feedImage() then ignores picture files until
        // resume.
        m_paused = true;
        if (m_camera)
            m_camera->stop();
    });
    connect(m_resume, &QPushButton::clicked, this, [this] {
        m_paused = false;
        if (m_camera)
            m_camera->start();
    });
    connect(m_close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    refreshButtons();
}

QrScanPage::~QrScanPage()
{
    // The page can be destroyed without finish(), for instance when its dialog is dismissed with
    // Escape. After finish() or a pause this is a repeated stop().
    if (m_camera)
        m_camera->stop();
}

void QrScanPage::refreshButtons()
{
    // Without a camera the buttons read "Flash: false" and "Camera facing loading".
    const bool torch = m_camera && m_camera->torchOn();
    m_flash->setText(u"Flash: "_s + (torch ? u"true"_s : u"false"_s));
    m_cameraButton->setText(u"Camera facing "_s
                            + (m_camera ? m_camera->cameraName() : u"loading"_s));
}

void QrScanPage::feedImage(const QImage &image)
{
    if (m_done || m_paused)
        return;
    // A picture without a readable code changes nothing, and the page waits for the next one.
    if (const std::optional<QString> text = decodeCodeImage(image))
        finish(text);
}

// True only when this very picture ended the page. An unreadable file, a picture without a code, a
// paused page and a page already finished all give false.
bool QrScanPage::scanImageFile(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return false;
    const bool before = m_done;
    feedImage(image);
    return m_done && !before;
}

void QrScanPage::finish(std::optional<QString> text)
{
    if (m_done)
        return;
    // Set before the signals go out, so a late frame or a second press on close cannot report
    // again.
    m_done = true;
    if (m_camera)
        m_camera->stop();
    // The text must go out before closed(), because closed() makes openQrScanPage() accept its
    // dialog and the text has to be stored by then.
    if (text)
        Q_EMIT codeScanned(*text);
    Q_EMIT closed();
}

QCoro::Task<std::optional<QString>> openQrScanPage(QWidget *context)
{
    // The parent window may delete the dialog while the coroutine waits; the QPointer then turns
    // null and deleteLater() is skipped.
    QPointer<QDialog> route = new QDialog(context ? context->window() : nullptr);
    route->setModal(true);
    auto *layout = new QVBoxLayout(route);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new QrScanPage(route);
    layout->addWidget(page);
    std::optional<QString> code;
    QObject::connect(page, &QrScanPage::codeScanned, route,
                     [&code](const QString &t) { code = t; });
    QObject::connect(page, &QrScanPage::closed, route, &QDialog::accept);
    if (context && context->window())
        route->setGeometry(context->window()->geometry());
    route->open();
    // Waiting for the dialog's finished() rather than the page's closed() also covers Escape,
    // which leaves code empty.
    co_await answerOf(route.data(), &QDialog::finished);
    if (route)
        route->deleteLater();
    co_return code;
}

} // namespace kv
