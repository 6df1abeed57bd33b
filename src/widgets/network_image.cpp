/*
 * Supplies pictures from the application's resources or over the network and shows them clipped to
 * a shape. All downloads share one network manager with a disk cache, whether they come from
 * loadNetworkPixmap() or a NetworkImage. A NetworkImage follows one request at a time: setImage()
 * drops the previous one, and each outcome ends in display(), which sets the picture and the state
 * and then tells listeners.
 */
#include "widgets/network_image.h"

#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kv {

// ---- images ----

QPixmap assetPixmap(const QString &path, const QSize &size)
{
    const QString resource = u":/"_s + path;
    if (QFile::exists(resource))
        return QPixmap(resource).scaledToHeight(size.height(), Qt::SmoothTransformation);
    // The bundled picture is missing: a neutral frame with an image glyph stands in.
    QPixmap pixmap(size);
    const QPalette palette = QGuiApplication::palette();
    pixmap.fill(palette.color(QPalette::AlternateBase));
    QPainter p(&pixmap);
    const int side = qMin(size.width(), size.height()) / 2;
    p.drawPixmap((size.width() - side) / 2, (size.height() - side) / 2,
                 tintedIcon(IconCode::Image, palette.color(QPalette::PlaceholderText), side).pixmap(side, side));
    return pixmap;
}

namespace {
QNetworkAccessManager *imageNetwork()
{
    // Made on first use and owned by qApp, so the application object has to exist before any
    // picture is requested.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(qApp);
        auto *cache = new QNetworkDiskCache(m);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                 + u"/images"_s);
        m->setCache(cache);
        return m;
    }();
    return manager;
}

} // namespace

void loadNetworkPixmap(const QString &address, QObject *context,
                       std::function<void(const QPixmap &)> done)
{
    QNetworkReply *reply = imageNetwork()->get(QNetworkRequest(QUrl(address)));
    // The reply goes with its answer, whether or not anybody is left to tell.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // With context as receiver, done is not called once that object is gone. The deletion
    // connected above is deferred, so the reply can still be read here. A failed request or
    // undecodable data gives done a null pixmap.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        QPixmap pixmap;
        if (reply->error() != QNetworkReply::NoError || !pixmap.loadFromData(reply->readAll()))
            pixmap = QPixmap();
        done(pixmap);
    });
}

bool clearNetworkImageCache()
{
    // This creates the manager if no picture was loaded yet, so files cached by an earlier run are
    // cleared too.
    auto *cache = qobject_cast<QNetworkDiskCache *>(imageNetwork()->cache());
    if (!cache)
        return false;
    cache->clear();
    return cache->cacheSize() == 0;
}

namespace {

// Draws the source through a clip onto a transparent pixmap of the same size. A circle is the
// ellipse inside that size, so it is round only for square pictures, and leftCornersOnly does not
// affect it.
QPixmap shaped(const QPixmap &source, NetworkImage::Shape shape, bool leftCornersOnly)
{
    QPixmap out(source.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const QRectF r(out.rect());
    if (shape == NetworkImage::Shape::Circle) {
        clip.addEllipse(r);
    } else if (leftCornersOnly) {
        clip.moveTo(r.right(), r.top());
        clip.lineTo(r.left() + 8, r.top());
        clip.quadTo(r.topLeft(), QPointF(r.left(), r.top() + 8));
        clip.lineTo(r.left(), r.bottom() - 8);
        clip.quadTo(r.bottomLeft(), QPointF(r.left() + 8, r.bottom()));
        clip.lineTo(r.bottomRight());
        clip.closeSubpath();
    } else {
        clip.addRoundedRect(r, 8, 8);
    }
    p.setClipPath(clip);
    p.drawPixmap(0, 0, source);
    return out;
}
} // namespace

NetworkImage::NetworkImage(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setOptions(m_options);
}

void NetworkImage::setOptions(const Options &options)
{
    m_options = options;
    // A picture already shown is not scaled or clipped again; new options apply from the next one
    // displayed.
    setFixedSize(options.width, options.height);
}

void NetworkImage::setImage(const Imagex &image)
{
    if (m_reply) {
        // abort() emits finished(), so the handler is disconnected first; otherwise the dropped
        // request would put the placeholder over the new picture.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (image.isLocal) {
        display(assetPixmap(image.address, size()), State::Asset, false);
        return;
    }
    m_state = State::Loading;
    setPixmap({});
    setText(u"…"_s); // loading
    m_reply = imageNetwork()->get(QNetworkRequest(QUrl(image.address)));
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] {
        reply->deleteLater();
        QPixmap pixmap;
        if (reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll())) {
            display(pixmap.scaledToHeight(this->height(), Qt::SmoothTransformation),
                    State::Loaded, true);
            auto *effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", this);
            fade->setDuration(500);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            display(assetPixmap(m_options.placeholder, size()), State::Failed, true);
        }
    });
}

void NetworkImage::display(const QPixmap &pixmap, State state, bool leftCornersOnly)
{
    // The text is cleared before the pixmap is set, because a QLabel holds one or the other and
    // setText() would remove the picture.
    setText({});
    setPixmap(shaped(pixmap, m_options.shape, leftCornersOnly));
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace kv
