#pragma once

#include "models/imagex.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QNetworkReply;
class QToolButton;

namespace kv {

// One entry of a button row or an icon choice strip.
struct MenuEntry
{
    QIcon icon;
    QString label;
    std::function<void()> onTap;
    std::function<void()> onSecond; // optional: the double-tap or second-button action
    int value = 0;
    bool selected = false;
    bool showLabel = false;
};

// The search field at the top of list screens. Reports what to search; searches nothing.
class SearchAppBar : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<void()> onBack;
        bool showBack = false;
        bool showSearchButton = true;
        std::function<void(const QString &)> onChanged;
        QList<QWidget *> extraActions;
        std::function<void(QKeyEvent *)> keyHandler;
    };

    SearchAppBar(std::function<void(const QString &)> onSearch, const Options &options,
                 QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *leadingButton() const { return m_leading; }
    QToolButton *searchButton() const { return m_search; }
    QToolButton *qrButton() const { return m_qr; }
    QToolButton *clearButton() const { return m_clear; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void scan();

    std::function<void(const QString &)> m_onSearch;
    Options m_options;
    QLineEdit *m_field;
    QToolButton *m_leading;
    QToolButton *m_search = nullptr;
    QToolButton *m_qr;
    QToolButton *m_clear;
};

// A row of small icon-and-label buttons.
class ButtonRow : public QWidget
{
    Q_OBJECT
public:
    ButtonRow(QList<MenuEntry> entries, bool labelsOnWide, bool padded = false,
              bool endSpace = false, QWidget *parent = nullptr);
    const QList<MenuEntry> &entries() const { return m_entries; }
    // Whether the label of an entry shows in a window of the given width.
    bool labelShown(int entry, int windowWidth) const;
    QList<QLabel *> labels() const { return m_labels; }
    QList<QToolButton *> buttons() const { return m_buttons; }

protected:
    bool event(QEvent *event) override;

private:
    void refresh();

    QList<MenuEntry> m_entries;
    bool m_labelsOnWide;
    QList<QLabel *> m_labels;
    QList<QToolButton *> m_buttons;
};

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
