#pragma once

#include "models/imagex.h"

#include <QLabel>
#include <QPointer>

#include <functional>

class QNetworkReply;

namespace kv {

// The picture of an Imagex: a local asset, or a network picture through the disk cache,
// with the placeholder asset when loading fails.
class NetworkImage : public QLabel
{
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed, Asset };
    enum class Shape { Rectangle, Circle };

    struct Options
    {
        int width = 125;
        int height = 135;
        QString placeholder = QStringLiteral("assets/placeholder.png");
        Shape shape = Shape::Rectangle;
    };

    explicit NetworkImage(QWidget *parent = nullptr);

    // Set the options first: the picture is scaled to their size.
    Options options() const { return m_options; }
    void setOptions(const Options &options);
    // Shows an asset at once; starts loading a network picture.
    void setImage(const Imagex &image);
    State state() const { return m_state; }

Q_SIGNALS:
    void stateChanged(State state);

private:
    void display(const QPixmap &pixmap, State state, bool leftCornersOnly);

    Options m_options;
    State m_state = State::Loading;
    QPointer<QNetworkReply> m_reply;
};

// The picture at a network address through the same disk cache, for what paints pictures
// itself (a list's delegate): `done` gets it, null when it could not be loaded, while
// `context` lives.
void loadNetworkPixmap(const QString &address, QObject *context,
                       std::function<void(const QPixmap &)> done);

// Empties the cache of downloaded images, files and index; false when something stayed.
bool clearNetworkImageCache();

// A picture of the application: the resource ":/<path>" when bundled, else a drawn stand-in.
QPixmap assetPixmap(const QString &path, const QSize &size);

} // namespace kv
