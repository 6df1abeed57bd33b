/*
 * Builds a title bar with a back button and decides where that button leads. routePageTitle wraps
 * pageTitleBar with a handler that asks the page's BackHandler first and otherwise falls to
 * leavePage; a caller of pageTitleBar supplies its own handler.
 */
#include "features/page_title.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

void leavePage(Router *router)
{
    // go() runs only when pop() reports that it could not go back; without a router nothing
    // happens.
    if (router && !router->pop())
        router->go(u"/"_s);
}

QWidget *pageTitleBar(const QString &title, std::function<void()> back)
{
    auto *holder = new QWidget;
    holder->setObjectName(u"titleBar"_s);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *control = new QToolButton;
    control->setObjectName(u"back"_s);
    // The arrow points to the start side of the profile's writing.
    control->setIcon(materialIcon(
        currentProfile().textDirection == Qt::RightToLeft ? IconCode::Forward : IconCode::Back));
    control->setToolTip(Tr {u"گەڕانەوە"_s, u"بازگشت"_s, u"Back"_s});
    control->setAutoRaise(true);
    auto *label = new QLabel(title);
    label->setObjectName(u"title"_s);
    QFont big = label->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    label->setFont(big);
    layout->addWidget(control);
    layout->addWidget(label, 1);
    // An empty handler is accepted, and the button then does nothing.
    QObject::connect(control, &QToolButton::clicked, holder, [back = std::move(back)] {
        if (back)
            back();
    });
    return holder;
}

QWidget *routePageTitle(const PageContext &context, const QString &title, QWidget *page)
{
    // The click comes later, when the page may be gone; the pointer is then null, the cast fails
    // and leavePage takes over.
    const QPointer<QWidget> target(page);
    return pageTitleBar(title, [target, router = context.router] {
        if (auto *handler = dynamic_cast<BackHandler *>(target.data()))
            handler->handleBack();
        else
            leavePage(router);
    });
}

} // namespace kv
