#pragma once

// The read-only views of a product's gallery: a tile that opens something when pressed, and
// the viewer that pages through the images with zoom.

#include "features/feature_page.h"
#include "models/imagex.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace kv {

// The address of a gallery image: the server address, "/public/gallery/" and its file name.
QString galleryImageAddress(const QString &serverAddress, const QString &filename);

// The zoom limits of a viewer page: it opens at the contained scale (the whole image seen);
// it zooms out to the contained scale times (0.5 + page / 10), never above the contained
// scale; it zooms in to 4.1 times the covering scale (the view filled).
struct ViewerScales
{
    double initial = 1;
    double minimum = 1;
    double maximum = 1;
};
ViewerScales viewerScales(double contained, double covering, int page);
ViewerScales viewerScales(const QSize &image, const QSize &view, int page);

// The images a viewer pages through: the given ones, or the placeholder when there are none.
QList<Imagex> viewerImages(const QList<Imagex> &images);

// One picture with zoom: the wheel and the + and - keys change the scale within the limits.
class ZoomImageView : public QWidget
{
    Q_OBJECT

public:
    ZoomImageView(int page, QWidget *parent = nullptr);
    void setPixmap(const QPixmap &pixmap);
    bool hasPicture() const { return !m_pixmap.isNull(); }
    double scale() const { return m_scale; }
    ViewerScales scales() const;
    // Sets the scale, kept within the limits.
    void setScale(double scale);
    void zoomBy(double factor) { setScale(m_scale * factor); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_page = 0;
    QPixmap m_pixmap;
    double m_scale = 1;
    bool m_touched = false;
};

// A tile of one gallery image; pressing it runs its action.
class GalleryImageTile : public QWidget
{
    Q_OBJECT

public:
    GalleryImageTile(const Imagex &image, const QString &serverAddress,
                     std::function<void()> pressed, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_pressed;
};

// Zoomable pages on black, one per image (the placeholder when none), paged with the arrow
// keys or the buttons, opening at the first.
class GalleryPager : public QWidget
{
    Q_OBJECT

public:
    GalleryPager(const QList<Imagex> &images, const QString &serverAddress,
                 QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const;
    void showPage(int page);
    ZoomImageView *pageView(int page) const;
    // The arrow keys turn the pages in reading order; false for any other key.
    bool turnByKey(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStackedWidget *m_pages = nullptr;
};

// The viewer: a page with an empty title over the pager, always opening at the first image.
class GalleryViewerPage : public FeaturePage
{
    Q_OBJECT

public:
    GalleryViewerPage(const PageContext &context, const QList<Imagex> &images,
                      const QString &serverAddress, QWidget *parent = nullptr);

    GalleryPager *pager() const { return m_pager; }
    int pageCount() const { return m_pager->pageCount(); }
    int currentPage() const { return m_pager->currentPage(); }
    void showPage(int page) { m_pager->showPage(page); }
    ZoomImageView *pageView(int page) const { return m_pager->pageView(page); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    GalleryPager *m_pager = nullptr;
};

// The pictures of a product on its order sheet: the pager, at least one page.
class ProductImageSlider : public QWidget
{
    Q_OBJECT

public:
    ProductImageSlider(const QList<Imagex> &images, const QString &serverAddress,
                       QWidget *parent = nullptr);

    GalleryPager *pager() const { return m_pager; }

private:
    GalleryPager *m_pager = nullptr;
};

} // namespace kv
