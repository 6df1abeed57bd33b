/*
 * Implements a callback-driven search bar, a row of icon-and-label buttons, and pictures taken
 * from resources or the network. The search bar copies its options at construction and sends
 * Enter, button clicks and scanned codes to one search callback. The button row keeps its entries,
 * buttons and labels under a shared index and redraws the labels through refresh. A NetworkImage
 * gets its pixmap from assetPixmap or from the shared network manager, then cuts it to shape
 * before showing it. ImageWithActionButton places a round button over the lower edge of a widget
 * it is given.
 */
#include "widgets/search_bar.h"

#include "widgets/code_scanner_page.h"
#include "widgets/icons.h"
#include "widgets/text_entry_dialog.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

// ---- SearchAppBar ----

SearchAppBar::SearchAppBar(std::function<void(const QString &)> onSearch, const Options &options,
                           QWidget *parent)
    : QFrame(parent)
    , m_onSearch(std::move(onSearch))
    , m_options(options)
{
    setObjectName(u"searchAppBar"_s);
    setStyleSheet(u"#searchAppBar{border:1px solid black;border-radius:10px;}"
                  "QLineEdit{border:none;background:transparent;}"_s);
    setMinimumHeight(45);
    setMaximumHeight(500);
    setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    const auto iconButton = [this](char32_t code) {
        auto *b = new QToolButton(this);
        b->setIcon(materialIcon(code));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    // Either a callback or the flag gives the arrow. With neither, the leading button shows the
    // search icon and has no click handler.
    const bool back = bool(options.onBack) || options.showBack;
    m_leading = iconButton(back ? IconCode::Back : IconCode::Search);
    row->addWidget(m_leading);
    if (back) {
        connect(m_leading, &QToolButton::clicked, this, [this] {
            // The callback takes precedence; with showBack alone the click goes on to close the
            // dialog.
            if (m_options.onBack) {
                m_options.onBack();
                return;
            }
            // Closes the current route (a dialog) when there is one to close.
            if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && dialog->parentWidget())
                dialog->reject();
        });
    }
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(searchText());
    row->addWidget(m_field, 1);
    // Without this option m_search stays null, so users of searchButton() must allow for null.
    if (options.showSearchButton) {
        m_search = iconButton(IconCode::Search);
        row->addWidget(m_search);
        // m_onSearch is called untested here and in the other handlers, so it must hold a
        // function: calling an empty std::function throws std::bad_function_call.
        connect(m_search, &QToolButton::clicked, this, [this] { m_onSearch(m_field->text()); });
    }
    m_qr = iconButton(IconCode::QrScanner);
    m_clear = iconButton(IconCode::Clear);
    row->addWidget(m_qr);
    row->addWidget(m_clear);
    // Reparenting makes the bar the owner of these widgets; they follow the clear button in list
    // order.
    for (QWidget *extra : options.extraActions) {
        extra->setParent(this);
        row->addWidget(extra);
    }
    // Only typing reaches onChanged. Clearing and scanning change the text from code and report
    // through m_onSearch instead.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_options.onChanged)
            m_options.onChanged(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        m_onSearch(m_field->text());
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        m_onSearch(QString());
    });
    connect(m_qr, &QToolButton::clicked, this, &SearchAppBar::scan);
}

void SearchAppBar::scan()
{
    // Guards against the bar being destroyed while the scan page is still open.
    QPointer<SearchAppBar> self(this);
    QCoro::connect(openQrScanPage(this), this, [self](const std::optional<QString> &code) {
        if (!self)
            return;
        self->m_field->setText(code.value_or(QString()));
        if (code)
            self->m_onSearch(*code);
    });
}

void SearchAppBar::keyPressEvent(QKeyEvent *event)
{
    // The frame has Qt::NoFocus, so keys normally arrive here after a focused child has ignored
    // them. A handler replaces the default treatment entirely.
    if (m_options.keyHandler)
        m_options.keyHandler(event);
    else
        QFrame::keyPressEvent(event);
}

// ---- ButtonRow ----

ButtonRow::ButtonRow(QList<MenuEntry> entries, bool labelsOnWide, bool padded, bool endSpace,
                     QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
    , m_labelsOnWide(labelsOnWide)
{
    auto *row = new QHBoxLayout(this);
    if (padded)
        row->setContentsMargins(10, 15, endSpace ? 50 : 10, 10);
    else
        row->setContentsMargins(0, 0, 0, 0);
    // The extra 25 equals the top and bottom margins, 15 + 10, so a padded row is 55 high and
    // still leaves 30 for its content.
    setFixedHeight(30 + (padded ? 25 : 0));
    for (int i = 0; i < m_entries.size(); ++i) {
        // Stretch goes only between entries, so the first and last stay at the edges of the row.
        if (i > 0)
            row->addStretch();
        const MenuEntry &entry = m_entries.at(i);
        auto *icon = new QToolButton(this);
        icon->setIcon(entry.icon);
        icon->setAutoRaise(true);
        row->addWidget(icon);
        // The index is captured because it stays valid for m_entries after the constructor ends.
        // The selection is stored and drawn before onTap runs, so the callback finds the row up to
        // date.
        connect(icon, &QToolButton::clicked, this, [this, i] {
            m_entries[i].selected = true;
            refresh();
            if (m_entries.at(i).onTap)
                m_entries.at(i).onTap();
        });
        // Only the main icon is listed, which keeps buttons, labels and entries on the same index;
        // the second button is left out.
        m_buttons.append(icon);
        if (entry.onSecond) {
            auto *second = new QToolButton(this);
            second->setIcon(entry.icon);
            second->setIconSize(QSize(16, 16));
            second->setAutoRaise(true);
            row->addWidget(second);
            connect(second, &QToolButton::clicked, this, [this, i] {
                m_entries[i].selected = true;
                refresh();
                m_entries.at(i).onSecond();
            });
        }
        row->addSpacing(4);
        auto *label = new QLabel(entry.label, this);
        m_labels.append(label);
        row->addWidget(label);
    }
    refresh();
}

bool ButtonRow::labelShown(int entry, int windowWidth) const
{
    // With m_labelsOnWide a window 701 wide shows the label, while at 700 it depends on the
    // entry's showLabel.
    return (windowWidth > 700 && m_labelsOnWide) || m_entries.at(entry).showLabel;
}

bool ButtonRow::event(QEvent *event)
{
    // The refresh in the constructor may run before the row is in its final window, so the width
    // is read again on show and on resize.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        refresh();
    return QWidget::event(event);
}

void ButtonRow::refresh()
{
    const QWidget *screen = mediaWindow(this);
    // Without a window the width counts as 0, and only entries with showLabel keep their labels.
    const int width = screen ? screen->width() : 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        QLabel *label = m_labels.at(i);
        label->setVisible(labelShown(i, width));
        const bool selected = m_entries.at(i).selected;
        label->setFont(fontOfSize(15, selected ? 700 : 400));
        label->setStyleSheet(selected ? u"color:palette(highlight);"_s : u"color:palette(dark);"_s);
    }
}

// ---- images ----

QPixmap assetPixmap(const QString &path, const QSize &size)
{
    const QString resource = u":/"_s + path;
    // Only the height is imposed; the width follows the picture's proportions and can differ from
    // size.width().
    if (QFile::exists(resource))
        return QPixmap(resource).scaledToHeight(size.height(), Qt::SmoothTransformation);
    // The bundled picture is missing: a neutral frame with an image glyph stands in.
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&pixmap);
    // The glyph takes half the shorter side and is centred: for 125 by 135 the side is 62 and the
    // position (31, 36).
    const int side = qMin(size.width(), size.height()) / 2;
    p.drawPixmap((size.width() - side) / 2, (size.height() - side) / 2,
                 tintedIcon(IconCode::Image, QColor(0x9E, 0x9E, 0x9E), side).pixmap(side, side));
    return pixmap;
}

namespace {
QNetworkAccessManager *imageNetwork()
{
    // The static is initialised on the first call, so all pictures share one manager and one disk
    // cache. qApp owns the manager, so the application object must exist by then.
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

// Paints the source through a clip path onto a transparent pixmap of equal size. Circle takes
// precedence over leftCornersOnly, and a source that is not square comes out as an ellipse.
QPixmap shaped(const QPixmap &source, NetworkImage::Shape shape, bool leftCornersOnly)
{
    QPixmap out(source.size());
    // A new QPixmap has undefined content, which would otherwise show outside the clip.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const QRectF r(out.rect());
    if (shape == NetworkImage::Shape::Circle) {
        clip.addEllipse(r);
    } else if (leftCornersOnly) {
        // Runs counter-clockwise from the top right. Each left corner is the control point of a
        // curve that starts and ends 8 pixels away from it; the right corners stay square.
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

NetworkImage::NetworkImage(const Imagex &image, int width, int height, const QString &placeholder,
                           Shape shape, QWidget *parent)
    : QLabel(parent)
    , m_placeholder(placeholder)
    , m_shape(shape)
{
    setFixedSize(width, height);
    setAlignment(Qt::AlignCenter);
    // A local picture is finished inside the constructor, so its stateChanged is emitted before a
    // caller can connect. Read state() after construction to learn of it.
    if (image.isLocal) {
        show(assetPixmap(image.address, size()), State::Asset, false);
        return;
    }
    setText(u"…"_s); // loading
    m_reply = imageNetwork()->get(QNetworkRequest(QUrl(image.address)));
    // With the widget as context object, the handler no longer runs once the widget is destroyed.
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] {
        // The reply is still emitting its signal here, so deletion is deferred to the event loop
        // and the data can be read below.
        reply->deleteLater();
        QPixmap pixmap;
        // Data that cannot be decoded is treated like a network error: both end with the
        // placeholder.
        if (reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll())) {
            // A plain height would name the constructor's parameter, which the lambda does not
            // capture.
            show(pixmap.scaledToHeight(this->height(), Qt::SmoothTransformation), State::Loaded,
                 true);
            // The widget owns the effect, which remains at full opacity afterwards; the animation
            // deletes itself when it stops.
            auto *effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", this);
            fade->setDuration(500);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            show(assetPixmap(m_placeholder, size()), State::Failed, true);
        }
    });
}

// The common last step for asset, loaded and failed pictures. This overload hides QWidget::show(),
// so make a NetworkImage visible with setVisible(true) or through a QWidget pointer.
void NetworkImage::show(const QPixmap &pixmap, State state, bool leftCornersOnly)
{
    // Must precede setPixmap, because setting a text on a QLabel discards its pixmap.
    setText({});
    setPixmap(shaped(pixmap, m_shape, leftCornersOnly));
    // Stored before the signal, so a slot that calls state() sees the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

QWidget *buildNetworkImageWithPlaceholder(const Imagex &image, QWidget *parent, int width,
                                          const QString &placeholder, int height,
                                          NetworkImage::Shape shape)
{
    return new NetworkImage(image, width, height, placeholder, shape, parent);
}

ImageWithActionButton::ImageWithActionButton(QWidget *image, std::function<void()> onTap,
                                             bool visible, const QIcon &icon, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
    auto *box = new QHBoxLayout(this);
    // The 20 at the bottom is half the button's height, room for the half that hangs below the
    // image.
    box->setContentsMargins(0, 0, 0, 20);
    image->setParent(this);
    box->addWidget(image, 0, Qt::AlignCenter);
    m_button = new QToolButton(this);
    m_button->setFixedSize(40, 40);
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(20, 20));
    m_button->setStyleSheet(u"QToolButton{background:#BDBDBD;border-radius:20px;padding:3px;"
                            "color:rgb(64,105,225);}"_s);
    m_button->setVisible(visible);
    connect(m_button, &QToolButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

void ImageWithActionButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect r = m_image->geometry();
    // The button is not in the layout, so it is placed by hand. For a 125 by 135 image at the
    // origin, right() is 124 and bottom() 134, which puts the button at (37, 114).
    m_button->move(r.right() - 87, r.bottom() - m_button->height() / 2);
    m_button->raise();
}

ImageWithActionButton *buildEditableImage(QWidget *image, std::function<void()> onTap,
                                          QWidget *parent)
{
    // onTap may be empty, since the click handler tests it.
    return new ImageWithActionButton(image, std::move(onTap), true,
                                     tintedIcon(IconCode::Edit, QColor(64, 105, 225), 20), parent);
}

} // namespace kv
