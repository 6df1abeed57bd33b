#pragma once

// The print preview's pages, drawn: its view renders them on another thread and paints a
// blank page until a page's picture is in.

#include <QColor>
#include <QImage>
#include <QPdfDocument>
#include <QPdfView>
#include <QTest>
#include <QWidget>

namespace kv::test {

// True once the preview under `root` shows ink on its pages (a printout always holds text).
inline bool previewShowsInk(QWidget *root)
{
    QPdfView *view = root ? root->findChild<QPdfView *>() : nullptr;
    if (!view || !view->isVisible() || !view->document() || view->document()->pageCount() == 0)
        return false;
    const QImage shot = view->viewport()->grab().toImage();
    if (shot.isNull())
        return false;
    // The corner is the view's own background, around the pages: ink is dark and unlike it.
    const int background = QColor(shot.pixel(0, 0)).lightness();
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const int lightness = QColor(shot.pixel(x, y)).lightness();
            if (lightness < 96 && qAbs(lightness - background) > 60)
                return true;
        }
    return false;
}

// Waits for the preview's pages to be drawn; false when they do not come.
inline bool waitForPreviewPages(QWidget *root, int timeoutMs = 15000)
{
    return QTest::qWaitFor([root] { return previewShowsInk(root); }, timeoutMs);
}

} // namespace kv::test
