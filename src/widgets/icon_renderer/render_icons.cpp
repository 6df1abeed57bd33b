// Build-time renderer of the bundled theme's SVG icons at one size, drawn as Qt's SVG icon
// engine draws them. Each is written as its raw premultiplied ARGB32 pixels, square: reading
// them back needs no image decoder, so a page whose icons all come at these sizes starts
// without loading Qt Svg, its icon engine or the image format plugins.
//
//     kv_render_icons <output folder> <size> <svg file>...
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool sizeRead = false;
    const int size = arguments.size() > 2 ? arguments.at(2).toInt(&sizeRead) : 0;
    if (arguments.size() < 4 || !sizeRead || size <= 0) {
        std::fputs("usage: kv_render_icons <output folder> <size> <svg file>...\n", stderr);
        return 2;
    }
    const QDir output(arguments.at(1));
    if (!output.mkpath(u"."_s))
        return 1;
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        const QString &svg = arguments.at(i);
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "kv_render_icons: cannot read %s\n", qPrintable(svg));
            return 1;
        }
        // The engine's own steps: the default size fitted into the square, on transparency.
        QSize actual = renderer.defaultSize();
        if (!actual.isNull())
            actual.scale(size, size, Qt::KeepAspectRatio);
        QImage image(actual, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // A drawing that is not square is centred, as the icon would be painted.
        QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
        square.fill(0);
        QPainter placing(&square);
        placing.setCompositionMode(QPainter::CompositionMode_Source);
        placing.drawImage((size - actual.width()) / 2, (size - actual.height()) / 2, image);
        placing.end();
        const QString raw = output.filePath(QFileInfo(svg).completeBaseName() + u".argb"_s);
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(square.constBits()), square.sizeInBytes())
                != square.sizeInBytes()) {
            std::fprintf(stderr, "kv_render_icons: cannot write %s\n", qPrintable(raw));
            return 1;
        }
    }
    return 0;
}
