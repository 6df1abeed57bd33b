/*
 * Opens content in modal dialogs and brings their answer back to the caller. A DialogRoute frames
 * the content; widgets inside it reach the route through closeWith(), which climbs their parents,
 * and the route answers at most once before queueing its own deletion. The open functions return
 * the route at once, while the show functions are coroutines that wait for answered, the filter
 * ones reducing it to a bool. A report's filter view also sits in a FilterDialogBox, whose height
 * follows the window size and the kind.
 */
#include "widgets/filter_dialog.h"
#include "widgets/signal_answer.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/common_panel.h"
#include "widgets/menu_tile.h"
#include "widgets/wide_layout.h"

#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kv {

QSize filterDialogBoxSize(QSize screen, FilterBoxKind kind)
{
    const bool full = kind == FilterBoxKind::Responsive && !isWideLayout(screen.width());
    // Whole-number division: a height of 800 gives 533.
    return {screen.width(), full ? screen.height() : screen.height() * 2 / 3};
}

FilterDialogBox::FilterDialogBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"filterDialogBox"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Gives sizeHint() a real size even before a setter is called.
    updateSize();
}

void FilterDialogBox::setFilterView(QWidget *view)
{
    // The cast holds because the constructor installs a QVBoxLayout.
    replaceChild(m_view, view, static_cast<QBoxLayout *>(layout()));
}

void FilterDialogBox::setKind(FilterBoxKind kind)
{
    m_kind = kind;
    updateSize();
}

void FilterDialogBox::setScreenSize(QSize screen)
{
    m_screen = screen;
    updateSize();
}

void FilterDialogBox::updateSize()
{
    // Must come first: sizeHint() returns m_size, and updateGeometry() makes the parent layout ask
    // for it again. Only the height is fixed, so the width can still follow the dialog.
    m_size = filterDialogBoxSize(m_screen, m_kind);
    setFixedHeight(m_size.height());
    updateGeometry();
}

DialogRoute::DialogRoute(QWidget *content, QWidget *parent)
    : QDialog(parent)
    , m_content(content)
{
    setObjectName(u"dialogRoute"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CommonPanel(content, this));
}

bool DialogRoute::closeWith(QWidget *inside, const QVariant &value)
{
    // Starts at the widget itself and stops at the nearest route; a null widget falls through to
    // false.
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<DialogRoute *>(w)) {
            route->closeWithValue(value);
            return true;
        }
    }
    return false;
}

void DialogRoute::closeWithValue(const QVariant &value)
{
    if (m_finished)
        return;
    m_finished = true;
    // A slot run by done() may delete the route, in which case nothing more is emitted.
    QPointer<DialogRoute> self(this);
    // Accepted means only that a value was given; a Cancel that closes with false ends here too.
    done(Accepted);
    if (self) {
        Q_EMIT answered(value);
        deleteLater();
    }
}

void DialogRoute::reject()
{
    // The answer is already out, so a late close request only goes to the base class.
    if (m_finished) {
        QDialog::reject();
        return;
    }
    m_finished = true;
    QPointer<DialogRoute> self(this);
    QDialog::reject();
    if (self) {
        Q_EMIT answered(std::nullopt);
        deleteLater();
    }
}

DialogRoute *openDialogRoute(QWidget *context, QWidget *content)
{
    auto *route = new DialogRoute(content, mediaWindow(context));
    route->open();
    return route;
}

QCoro::Task<std::optional<QVariant>> showDialogRoute(QWidget *context, QWidget *content)
{
    DialogRoute *route = openDialogRoute(context, content);
    // The dialog is already open when the coroutine suspends here; a dismissal resumes it with an
    // empty optional.
    co_return co_await answerOf(route, &DialogRoute::answered);
}

namespace {
bool isTrue(const std::optional<QVariant> &value)
{
    // The type check matters: toBool() alone would also accept a non-zero number or a text such as
    // "yes".
    return value && value->typeId() == QMetaType::Bool && value->toBool();
}
} // namespace

DialogRoute *openFilterDialog(QWidget *context, QWidget *filterView, FilterBoxKind kind)
{
    QWidget *screen = mediaWindow(context);
    // Without a window to measure, a stand-alone size is used.
    const QSize screenSize = screen ? screen->size() : QSize(kWideLayoutMinWidth, 800);
    auto *box = new FilterDialogBox;
    box->setKind(kind);
    box->setScreenSize(screenSize);
    box->setFilterView(filterView);
    auto *route = new DialogRoute(box, screen);
    // The panel's side padding of 20 comes off the box's screen width.
    route->resize(screenSize.width(), box->sizeHint().height());
    route->open();
    return route;
}

QCoro::Task<bool> showFilterDialog(QWidget *context, QWidget *filterView, FilterBoxKind kind)
{
    DialogRoute *route = openFilterDialog(context, filterView, kind);
    co_return isTrue(co_await answerOf(route, &DialogRoute::answered));
}

DialogRoute *openMonthlyFilterDialog(QWidget *context)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 20, 4, 16);
    column->setSpacing(16);
    auto *title = plainLabel(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}.str(), content);
    title->setObjectName(u"title"_s);
    QFont font = title->font();
    font.setPixelSize(scriptPixels(22));
    title->setFont(font);
    column->addWidget(title);
    // Takes the spare height, keeping the title at the top and the buttons at the bottom.
    column->addStretch(); // the body: an empty column

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}.str(), content);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setFlat(true);
    auto *ok = new QPushButton(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str(), content);
    ok->setObjectName(u"okButton"_s);
    ok->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    column->addLayout(actions);
    // No route exists yet, so the handler looks it up when clicked. Having content as the context
    // object ends the connection with it, so the captured pointer can't outlive it.
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { DialogRoute::closeWith(content, false); });
    QObject::connect(ok, &QPushButton::clicked, content,
                     [content] { DialogRoute::closeWith(content, true); });
    return openDialogRoute(context, content);
}

QCoro::Task<bool> showMonthlyFilterDialog(QWidget *context)
{
    DialogRoute *route = openMonthlyFilterDialog(context);
    co_return isTrue(co_await answerOf(route, &DialogRoute::answered));
}

} // namespace kv
