#pragma once

#include "models/imagex.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QNetworkReply;
class QToolButton;

namespace kv {

// The picture of an Imagex: a local asset, or a network picture through the disk cache,
// with the placeholder asset when loading fails.
class NetworkImage : public QLabel
{
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed, Asset };
    enum class Shape { Rectangle, Circle };

    NetworkImage(const Imagex &image, int width = 125, int height = 135,
                 const QString &placeholder = QStringLiteral("assets/placeholder.png"),
                 Shape shape = Shape::Rectangle, QWidget *parent = nullptr);
    State state() const { return m_state; }

Q_SIGNALS:
    void stateChanged(State state);

private:
    void show(const QPixmap &pixmap, State state, bool leftCornersOnly);

    QString m_placeholder;
    Shape m_shape;
    State m_state = State::Loading;
    QPointer<QNetworkReply> m_reply;
};

QWidget *buildNetworkImageWithPlaceholder(const Imagex &image, QWidget *parent, int width = 125,
                                          const QString &placeholder
                                          = QStringLiteral("assets/placeholder.png"),
                                          int height = 135,
                                          NetworkImage::Shape shape
                                          = NetworkImage::Shape::Rectangle);

// Empties the cache of downloaded images, files and index; false when something stayed.
bool clearNetworkImageCache();

// A picture of the application: the resource ":/<path>" when bundled, else a drawn stand-in.
QPixmap assetPixmap(const QString &path, const QSize &size);

// An image with a round action button over its lower edge.
class ImageWithActionButton : public QWidget
{
    Q_OBJECT
public:
    ImageWithActionButton(QWidget *image, std::function<void()> onTap, bool visible,
                          const QIcon &icon, QWidget *parent = nullptr);
    QToolButton *button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_image;
    QToolButton *m_button;
};

// The same with the edit icon, always shown.
ImageWithActionButton *buildEditableImage(QWidget *image, std::function<void()> onTap,
                                          QWidget *parent = nullptr);

} // namespace kv
