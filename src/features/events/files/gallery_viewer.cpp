/*
 * Shows gallery images read-only: a tile that runs an action when clicked, and zoomable pages
 * turned by buttons or arrow keys. The pager builds one zoom view per image; a hidden loader
 * inside each view hands over its pixmap, which the view fits to its size and draws centred. Zoom
 * limits are worked out afresh from the pixmap, the widget size and the page number. Key presses
 * climb from the zoom view, which takes plus and minus, to the pager, which takes the arrows. The
 * viewer page and the product slider both wrap this pager.
 */
#include "features/events/files/gallery_viewer.h"

#include "widgets/network_image.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

// The parts are joined as they are, with no escaping; the slash comes from here, so the server
// address is expected without one at its end.
QString galleryImageAddress(const QString &serverAddress, const QString &filename)
{
    return serverAddress + u"/public/gallery/"_s + filename;
}

ViewerScales viewerScales(double contained, double covering, int page)
{
    ViewerScales s;
    s.initial = contained;
    // From the sixth page on the rule would rise above the opening scale; it stops there.
    s.minimum = contained * std::min(1.0, 0.5 + page / 10.0);
    s.maximum = covering * 4.1;
    return s;
}

// The smaller side ratio shows the whole image, the larger fills the view. An 800x400 image in a
// 400x400 view gives 0.5 and 1.0, so it opens at 0.5 and zooms in up to 4.1.
ViewerScales viewerScales(const QSize &image, const QSize &view, int page)
{
    // With no picture or no area there is no ratio to take, and a zero width would divide by zero;
    // both scales become 1.
    if (image.isEmpty() || view.isEmpty())
        return viewerScales(1, 1, page);
    const double w = double(view.width()) / image.width();
    const double h = double(view.height()) / image.height();
    return viewerScales(std::min(w, h), std::max(w, h), page);
}

// The result is never empty, so the pager has a page 0 to show.
QList<Imagex> viewerImages(const QList<Imagex> &images)
{
    if (!images.isEmpty())
        return images;
    Imagex placeholder = placeholderImage();
    placeholder.id = 0;
    return {placeholder};
}

ZoomImageView::ZoomImageView(int page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    // The view must be able to take the focus, or the zoom keys would not reach it.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

// A new picture drops the user's zoom and opens fitted; clearing m_touched lets later resizes fit
// it again.
void ZoomImageView::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    m_touched = false;
    m_scale = scales().initial;
    update();
}

ViewerScales ZoomImageView::scales() const
{
    return viewerScales(m_pixmap.size(), size(), m_page);
}

// Every zoom by wheel or key ends here. Setting m_touched stops resizeEvent from going back to the
// fitted scale.
void ZoomImageView::setScale(double scale)
{
    const ViewerScales s = scales();
    m_scale = std::clamp(scale, s.minimum, s.maximum);
    m_touched = true;
    update();
}

void ZoomImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_pixmap.isNull())
        return;
    // The scale is widget units per pixmap pixel. A picture larger than the widget gets a negative
    // offset, so both edges are cropped equally.
    const QSizeF shown = QSizeF(m_pixmap.size()) * m_scale;
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                        shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
}

void ZoomImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_touched)
        m_scale = scales().initial;
    else
        m_scale = std::clamp(m_scale, scales().minimum, scales().maximum);
}

void ZoomImageView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120, so two notches up give 1.15 squared, about 1.32; turning
    // down gives negative steps and a factor below 1.
    const double steps = event->angleDelta().y() / 120.0;
    zoomBy(std::pow(1.15, steps));
    event->accept();
}

void ZoomImageView::keyPressEvent(QKeyEvent *event)
{
    // Equal counts as plus because many keyboards share that key. The factors 1.25 and 0.8 undo
    // each other unless a limit cuts in.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        zoomBy(1.25);
    else if (event->key() == Qt::Key_Minus)
        zoomBy(0.8);
    else
        QWidget::keyPressEvent(event);
}

GalleryImageTile::GalleryImageTile(const Imagex &image, const QString &serverAddress,
                                   std::function<void()> pressed, QWidget *parent)
    : QWidget(parent)
    , m_pressed(std::move(pressed))
{
    setObjectName(u"galleryImage"_s + QString::number(image.id));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new NetworkImage;
    Imagex shown = image;
    shown.address = galleryImageAddress(serverAddress, image.filename);
    shown.isLocal = false;
    picture->setImage(shown);
    layout->addWidget(picture);
}

void GalleryImageTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the tile runs nothing, and an empty action is skipped because calling it
    // would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_pressed)
        m_pressed();
}

GalleryPager::GalleryPager(const QList<Imagex> &images, const QString &serverAddress,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"galleryPager"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    const QList<Imagex> shown = viewerImages(images);
    for (int i = 0; i < shown.size(); ++i) {
        auto *view = new ZoomImageView(i);
        view->setObjectName(u"viewerPage"_s + QString::number(i));
        const Imagex &image = shown.at(i);
        if (images.isEmpty()) {
            view->setPixmap(assetPixmap(image.address, QSize(400, 400)));
        } else {
            // Loaded through the image cache, then shown at the contained scale.
            auto *loader = new NetworkImage(view);
            NetworkImage::Options options;
            options.width = 1600;
            options.height = 1600;
            loader->setOptions(options);
            loader->hide();
            Imagex address = image;
            address.address = galleryImageAddress(serverAddress, image.filename);
            address.isLocal = false;
            // Connected before setImage so that no state change is missed. Each change passes on
            // the loader's current pixmap and refits the view.
            connect(loader, &NetworkImage::stateChanged, view, [view, loader] {
                view->setPixmap(loader->pixmap());
            });
            loader->setImage(address);
        }
        m_pages->addWidget(view);
    }
    layout->addWidget(m_pages, 1);
    auto *turns = new QHBoxLayout;
    auto *previous = new QPushButton(u"‹"_s);
    previous->setObjectName(u"previousPage"_s);
    auto *next = new QPushButton(u"›"_s);
    next->setObjectName(u"nextPage"_s);
    connect(previous, &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
    // One page has nothing to turn to.
    previous->setVisible(shown.size() > 1);
    next->setVisible(shown.size() > 1);
    turns->addWidget(previous);
    turns->addStretch();
    turns->addWidget(next);
    layout->addLayout(turns);
    showPage(0);
}

int GalleryPager::pageCount() const
{
    return m_pages->count();
}

int GalleryPager::currentPage() const
{
    return m_pages->currentIndex();
}

// A page out of range is ignored, so turning stops at both ends instead of wrapping. The focus
// moves along so that the zoom keys act on the page shown.
void GalleryPager::showPage(int page)
{
    if (page < 0 || page >= m_pages->count())
        return;
    m_pages->setCurrentIndex(page);
    m_pages->currentWidget()->setFocus();
}

// Null when there is no page at that position.
ZoomImageView *GalleryPager::pageView(int page) const
{
    return qobject_cast<ZoomImageView *>(m_pages->widget(page));
}

// An arrow counts as handled even at the first or last page, so it goes no further up.
bool GalleryPager::turnByKey(int key)
{
    // The pages run in reading order: the next one lies where the profile's text goes.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (key == Qt::Key_Right)
        showPage(currentPage() + (rtl ? -1 : 1));
    else if (key == Qt::Key_Left)
        showPage(currentPage() + (rtl ? 1 : -1));
    else
        return false;
    return true;
}

void GalleryPager::keyPressEvent(QKeyEvent *event)
{
    if (!turnByKey(event->key()))
        QWidget::keyPressEvent(event);
}

GalleryViewerPage::GalleryViewerPage(const PageContext &context, const QList<Imagex> &images,
                                     const QString &serverAddress, QWidget *parent)
    : FeaturePage(context, u"galleryViewerPage"_s, QString(), parent)
{
    m_pager = new GalleryPager(images, serverAddress);
    setBody(m_pager);
    m_pager->showPage(0);
}

// Catches arrow keys that arrive here without having passed through the pager.
void GalleryViewerPage::keyPressEvent(QKeyEvent *event)
{
    if (!m_pager->turnByKey(event->key()))
        FeaturePage::keyPressEvent(event);
}

ProductImageSlider::ProductImageSlider(const QList<Imagex> &images, const QString &serverAddress,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"productImageSlider"_s);
    setMinimumHeight(240);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pager = new GalleryPager(images, serverAddress);
    layout->addWidget(m_pager);
}

} // namespace kv
