#include "features/page_title.h"

#include "widgets/page_title_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

void leavePage(Router *router)
{
    if (router && !router->pop())
        router->go(u"/"_s);
}

QWidget *routePageTitle(const PageContext &context, const QString &title, QWidget *page)
{
    auto *holder = new QWidget;
    holder->setObjectName(u"titleBar"_s);
    const PageTitleBar bar = makePageTitleBar(title);
    bar.layout->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(bar.layout);
    const QPointer<QWidget> target(page);
    QObject::connect(bar.back, &QToolButton::clicked, holder, [target, router = context.router] {
        if (auto *handler = dynamic_cast<BackHandler *>(target.data()))
            handler->handleBack();
        else
            leavePage(router);
    });
    return holder;
}

} // namespace kv
