/*
 * Shows passing messages over a window in two forms: snack bars at the bottom, one at a time from
 * a queue, and toasts stacked at the top right. Messenger and ToastHost each belong to one window,
 * watch its resize events and set the geometry of their bars or toasts by hand, outside any
 * layout. A snack bar only asks to be closed and its messenger removes it, while a toast dismisses
 * itself and its host then closes the gap. Both keep QPointers, because the widgets go through
 * deleteLater() or with their window. showResultToast() chooses between the two forms by window
 * width.
 */
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include "widgets/icons.h"
#include "widgets/in_sight.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/wide_layout.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int kMargin = 12;
// A sideways drag this far dismisses a toast.
constexpr int kSwipeAwayDistance = 80;

// The QPointer does not own the messenger. It turns null when the messenger is destroyed with its
// window, so app() then returns null instead of a dangling pointer.
QPointer<Messenger> &appMessengerHolder()
{
    static QPointer<Messenger> messenger;
    return messenger;
}

QString okText()
{
    return Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str();
}

} // namespace

QIcon messageIcon(MessageIcon role, const QColor &colour, int size)
{
    char32_t code = IconCode::Check;
    QStyle::StandardPixmap fallback = QStyle::SP_DialogOkButton;
    switch (role) {
    case MessageIcon::Check:
        break;
    case MessageIcon::Cancel:
        code = IconCode::Cancel;
        fallback = QStyle::SP_DialogCancelButton;
        break;
    case MessageIcon::Error:
        code = IconCode::Error;
        fallback = QStyle::SP_MessageBoxCritical;
        break;
    case MessageIcon::CheckCircle:
        code = IconCode::Done;
        fallback = QStyle::SP_DialogApplyButton;
        break;
    }
    QIcon icon = materialIcon(code, colour);
    // The platform style's icon stands in when the icon font gives none; if that is null too, or
    // no valid colour was asked for, the icon is returned untinted.
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(fallback);
    if (icon.isNull() || !colour.isValid())
        return icon;
    QPixmap pixmap = icon.pixmap(size, size);
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha of the pixels already drawn and replaces their colour, so even a
    // multicoloured style icon comes out as a silhouette in the one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    return QIcon(pixmap);
}

// ---- SnackBar

SnackBar::SnackBar(const QIcon &icon, const QString &text, int durationMs, bool wrap,
                   QWidget *window)
    : QFrame(window)
    , m_durationMs(durationMs)
{
    // The style sheet below selects by this name; renaming one without the other loses the bar's
    // colours.
    setObjectName(u"snackBar"_s);
    setLayoutDirection(currentProfile().textDirection);
    setAutoFillBackground(true);
    // The inverse surface of the theme, as snack bars are drawn. Under the application's style
    // sheet a child does not take its parent's palette: the text and the action get their own.
    const ColourRoles &roles = colourRoles();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, roles.inverseSurface);
    pal.setColor(QPalette::WindowText, roles.onInverseSurface);
    pal.setColor(QPalette::ButtonText, roles.inversePrimary);
    setPalette(pal);
    setStyleSheet(u"#snackBar { background: %1; } #snackBar QLabel { color: %2; }"
                  u" #snackBar QPushButton { color: %3; background: transparent; border: none;"
                  u" padding: 8px; }"_s.arg(roles.inverseSurface.name(),
                                            roles.onInverseSurface.name(),
                                            roles.inversePrimary.name()));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    auto *mark = plainLabel(this);
    // The symbol in the bar's text colour: a theme icon is drawn for the light surfaces.
    QPixmap symbol = icon.pixmap(22, 22);
    if (!symbol.isNull()) {
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), roles.onInverseSurface);
    }
    mark->setPixmap(symbol);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    m_text = plainLabel(text, this);
    m_text->setObjectName(u"snackBarText"_s);
    // Plain text keeps Qt from reading markup into a message: "<b>" appears as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(wrap);
    row->addWidget(m_text, 1);
    auto *action = new QPushButton(okText(), this);
    action->setObjectName(u"snackBarAction"_s);
    action->setFlat(true);
    m_action = action;
    row->addWidget(action, 0, Qt::AlignVCenter);
    connect(action, &QPushButton::clicked, this, &SnackBar::closeRequested);
    // An explicit hide() keeps a waiting bar out of sight when its window is shown later;
    // Messenger::showNext() is what reveals it.
    hide();
}

QString SnackBar::text() const
{
    return m_text->text();
}

// ---- Messenger

Messenger::Messenger(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(u"messenger"_s);
    window->installEventFilter(this);
}

Messenger *Messenger::of(const QWidget *context)
{
    QWidget *window = mediaWindow(context);
    if (!window)
        return nullptr;
    // The search covers direct children only, so a messenger belonging to a dialog nested under
    // this window is not mistaken for the window's own. A new one is owned by the window.
    if (auto *existing = window->findChild<Messenger *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Messenger(window);
}

Messenger *Messenger::app()
{
    return appMessengerHolder();
}

void Messenger::setApp(Messenger *messenger)
{
    appMessengerHolder() = messenger;
}

// Builds the bar at once but shows it only when its turn comes. The returned bar belongs to the
// window and is deleted after closing, so a caller that keeps it needs a QPointer.
SnackBar *Messenger::showSnackBar(const QIcon &icon, const QString &text, int durationMs, bool wrap,
                                  Placement placement)
{
    auto *bar = new SnackBar(icon, text, durationMs, wrap, m_window);
    QPointer<SnackBar> guard(bar);
    connect(bar, &SnackBar::closeRequested, this, [this, guard] {
        // The request may come from the shown bar or from one still waiting. Only the shown one
        // moves the queue on; a waiting one is just taken out.
        if (guard && guard == m_current) {
            hideCurrentSnackBar();
        } else if (guard) {
            m_queue.removeAll(guard);
            guard->deleteLater();
        }
    });
    if (placement == Placement::ReplaceCurrent) {
        // The new bar goes to the front and hiding the current one pulls it up. With A shown and
        // B, C waiting, replacing with D shows D, then B, then C: the waiting bars are kept.
        m_queue.prepend(bar);
        hideCurrentSnackBar();
    } else {
        m_queue.append(bar);
        if (!m_current)
            showNext();
    }
    return bar;
}

void Messenger::hideCurrentSnackBar()
{
    if (m_current) {
        m_current->hide();
        // Deletion is deferred because this can run inside the click signal of the bar's own
        // button. m_current is cleared here so that listeners told of an empty queue no longer
        // find the old bar.
        m_current->deleteLater();
        m_current = nullptr;
    }
    showNext();
}

// Takes the next live bar from the queue, skipping entries whose widget has been destroyed
// meanwhile. Callers make sure that no bar is current, since m_current is overwritten. With
// nothing left it gives back the reserved strip and reports a null current bar, even if none was
// shown before.
void Messenger::showNext()
{
    while (!m_queue.isEmpty() && !m_queue.first())
        m_queue.removeFirst();
    if (m_queue.isEmpty()) {
        reserve(0);
        Q_EMIT currentChanged(nullptr);
        return;
    }
    m_current = m_queue.takeFirst();
    QPointer<SnackBar> shown = m_current;
    // Its time counts from when it is shown, not from when it was handed over.
    auto *timer = new QTimer(shown);
    // The timer is a child of the bar and goes with it. Until the deferred deletion happens, the
    // comparison with m_current keeps a late timeout from closing the bar that followed.
    timer->setObjectName(u"snackBarDuration"_s);
    timer->setSingleShot(true);
    timer->setInterval(shown->durationMs());
    connect(timer, &QTimer::timeout, this, [this, shown] {
        if (shown && shown == m_current)
            hideCurrentSnackBar();
    });
    timer->start();
    // The geometry is set before show(), so the bar does not first appear at a default position.
    place();
    m_current->show();
    m_current->raise();
    Q_EMIT currentChanged(m_current);
}

void Messenger::place()
{
    if (!m_current)
        return;
    const int width = m_window->width() - 2 * kMargin;
    // heightForWidth() is -1 when the layout's height does not depend on its width; the size hint
    // then gives the height.
    const int height = m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width)
                                                            : m_current->sizeHint().height();
    // The strip is the bar plus a margin above and below. In a window 600 high, a bar of 48 lies
    // from 540 to 588 and its strip from 528 to 600.
    const QRect strip(0, m_window->height() - height - 2 * kMargin, m_window->width(),
                      height + 2 * kMargin);
    m_current->setGeometry(kMargin, m_window->height() - height - kMargin, width, height);
    // The bar takes a strip of its own where it would stand over what the screen is for (a
    // command bar, a figure); elsewhere it lies over the page, which keeps its layout.
    bool covers = m_window->contentsMargins().bottom() > (m_baseMargins ? m_baseMargins->bottom() : 0);
    for (const QWidget *w : m_window->findChildren<QWidget *>()) {
        if (covers)
            break;
        // findChildren() also returns widgets inside child dialogs; the window() test leaves those
        // out, as they do not lie under this bar.
        if (isMarkedInSight(w) && w->isVisible() && w->window() == m_window)
            covers = QRect(w->mapTo(m_window, QPoint()), w->size()).intersects(strip);
    }
    reserve(covers ? height + 2 * kMargin : 0);
}

void Messenger::reserve(int height)
{
    // The bar takes a strip of its own at the bottom: the window's content moves up above it
    // rather than being covered (a command bar, a grid's sums).
    if (!m_baseMargins)
        m_baseMargins = m_window->contentsMargins();
    QMargins margins = *m_baseMargins;
    margins.setBottom(margins.bottom() + height);
    if (m_window->contentsMargins() != margins)
        m_window->setContentsMargins(margins);
}

void Messenger::clear()
{
    for (const QPointer<SnackBar> &bar : std::as_const(m_queue))
        if (bar)
            bar->deleteLater();
    // The queue has to be empty before the shown bar is hidden, or hideCurrentSnackBar() would
    // bring up the next one.
    m_queue.clear();
    hideCurrentSnackBar();
}

bool Messenger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

// ---- Toast

// The thin bar of the time a toast has left. A progress bar repaints itself at once on every
// change of its value, and the life animation changes it at every frame: each frame would paint
// there and then, outside the window's own paint. This one asks for a paint like any widget.
class ToastLifeBar : public QWidget
{
public:
    explicit ToastLifeBar(QWidget *parent) : QWidget(parent) { setFixedHeight(3); }
    void setLeft(double share)
    {
        const double bounded = qBound(0.0, share, 1.0);
        // qFuzzyCompare() is unreliable near zero, so both sides are shifted by 1. Shares that are
        // practically equal cause no repaint.
        if (qFuzzyCompare(1.0 + bounded, 1.0 + m_left))
            return;
        m_left = bounded;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        QRect left = rect();
        left.setWidth(int(std::lround(m_left * width())));
        // The remaining part keeps to the side where reading starts: with half left on a width of
        // 300, the filled 150 pixels sit at the right in a right-to-left layout, else at the left.
        if (layoutDirection() == Qt::RightToLeft)
            left.moveRight(rect().right());
        painter.fillRect(left, palette().color(QPalette::Highlight));
    }

private:
    double m_left = 1.0;
};

Toast::Toast(const QString &title, const QString &message, QWidget *window)
    : QFrame(window)
{
    setObjectName(u"toast"_s);
    setLayoutDirection(currentProfile().textDirection);
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    // The primary container of the theme: a light tint of its primary colour.
    QPalette pal = palette();
    const QColor primary = pal.color(QPalette::Highlight);
    pal.setColor(QPalette::Window, primary.lighter(185));
    pal.setColor(QPalette::WindowText, primary.darker(250));
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(4);
    m_title = plainLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_message = plainLabel(message, this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_progress = new ToastLifeBar(this);
    column->addWidget(m_progress);

    m_slideIn = new QVariantAnimation(this);
    m_slideIn->setDuration(kSlideMs);
    m_slideIn->setStartValue(kWidth + kMargin);
    m_slideIn->setEndValue(0);
    m_slideIn->setEasingCurve(QEasingCurve::OutCubic);
    // The offset is preset so that even the first placement is off the window. In a window 1200
    // wide the resting x is 1200 - 360 - 12 = 828, and adding 372 starts the toast at 1200, just
    // past the edge.
    m_slide = kWidth + kMargin;
    connect(m_slideIn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_slide = v.toInt();
        Q_EMIT geometryWanted();
    });

    m_life = new QVariantAnimation(this);
    m_life->setDuration(kLifetimeMs);
    // The value runs evenly from 3000 down to 0, so dividing by the lifetime gives the share left:
    // 1500 becomes 0.5. Its natural end dismisses the toast.
    m_life->setStartValue(kLifetimeMs);
    m_life->setEndValue(0);
    connect(m_life, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_progress->setLeft(v.toDouble() / kLifetimeMs); });
    connect(m_life, &QVariantAnimation::finished, this, &Toast::dismiss);

    m_slideIn->start();
    m_life->start();
}

QString Toast::title() const
{
    return m_title->text();
}

QString Toast::message() const
{
    return m_message->text();
}

void Toast::dismiss()
{
    // Makes a second call harmless: after the first, the toast is hidden and its life animation
    // stopped, so dismissed() is not emitted again.
    if (!isVisible() && m_life->state() != QAbstractAnimation::Running)
        return;
    m_life->stop();
    // Hiding comes before the signal because ToastHost drops toasts by their visibility;
    // deleteLater() alone would leave this one in the list while the signal is handled.
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

void Toast::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates are used because the toast may still be sliding under the pointer, which
    // would shift local ones.
    m_pressX = qRound(event->globalPosition().x());
    m_drag = 0;
    event->accept();
}

void Toast::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressX)
        return;
    m_drag = qRound(event->globalPosition().x()) - *m_pressX;
    Q_EMIT geometryWanted();
}

void Toast::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressX)
        return;
    m_drag = qRound(event->globalPosition().x()) - *m_pressX;
    m_pressX.reset();
    // Either direction counts, and the limit itself is enough: a drag of -80 dismisses, one of 79
    // does not.
    if (std::abs(m_drag) >= kSwipeAwayDistance) {
        dismiss();
        return;
    }
    m_drag = 0;
    Q_EMIT geometryWanted();
}

// ---- ToastHost

ToastHost::ToastHost(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(u"toastHost"_s);
    window->installEventFilter(this);
}

ToastHost *ToastHost::of(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ToastHost(window);
}

Toast *ToastHost::show(const QString &title, const QString &message)
{
    auto *toast = new Toast(title, message, m_window);
    m_toasts.append(toast);
    connect(toast, &Toast::geometryWanted, this, &ToastHost::place);
    connect(toast, &Toast::dismissed, this, [this] {
        // The pointer of the toast just dismissed is still valid here, as its deletion is
        // deferred, so hidden toasts are removed as well as destroyed ones. The ones below then
        // move up.
        m_toasts.removeIf([](const QPointer<Toast> &t) { return !t || !t->isVisible(); });
        place();
    });
    toast->show();
    toast->raise();
    place();
    return toast;
}

QList<Toast *> ToastHost::toasts() const
{
    QList<Toast *> list;
    for (const QPointer<Toast> &t : m_toasts) {
        if (t && t->isVisible())
            list.append(t);
    }
    return list;
}

void ToastHost::place()
{
    int y = kMargin;
    // Toasts stack downwards in the order they were added, 6 pixels apart: with heights of 70 they
    // start at 12, 88 and 164.
    for (Toast *toast : toasts()) {
        const int height = toast->heightForWidth(Toast::kWidth) > 0
            ? toast->heightForWidth(Toast::kWidth)
            : toast->sizeHint().height();
        const int x = m_window->width() - Toast::kWidth - kMargin + toast->slideOffset();
        toast->setGeometry(x, y, Toast::kWidth, height);
        y += height + kMargin / 2;
    }
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

// ---- the shared operations

void showLongSnackBar(const QString &message)
{
    Messenger *messenger = Messenger::app();
    if (!messenger)
        return;
    // With the default placement this bar waits behind one already shown, and its 60 seconds begin
    // when it appears.
    messenger->showSnackBar(
        messageIcon(MessageIcon::Check, messenger->window()->palette().color(QPalette::Highlight)),
        message, 60'000);
}

void showResultToast(const QWidget *context, const QString &message, int durationMs)
{
    Messenger *appMessenger = Messenger::app();
    QWidget *window = context ? mediaWindow(context) : nullptr;
    if (!window && appMessenger)
        window = appMessenger->window();
    if (!window)
        return;
    // The caller's window decides the form, even though the toast itself may go to the
    // application's window. The snack bar below stays on the caller's window.
    if (isWideLayout(window->width())) {
        // Over the application's own window when there is one, else over the caller's.
        QWidget *host = appMessenger ? appMessenger->window() : window;
        ToastHost::of(host)->show(Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s}.str(), message);
        return;
    }
    const QIcon check
        = messageIcon(MessageIcon::Check, window->palette().color(QPalette::Highlight));
    Messenger::of(window)->showSnackBar(check, message, durationMs, true,
                                        Messenger::Placement::ReplaceCurrent);
}

} // namespace kv
