#include "features/access_refused_page.h"

#include "core/texts.h"
#include "platform/router/router.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

AccessRefusedPage::AccessRefusedPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"accessRefused"_s, QString(), parent)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *text = new QLabel(Tr {u"ڕێگەت پێنەدراوە ئەم پەڕەیە بکەیتەوە"_s,
                                u"اجازهٔ باز کردن این صفحه را ندارید"_s,
                                u"You may not open this page"_s});
    text->setObjectName(u"text"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *home = new QPushButton(Tr {u"سەرەکی"_s, u"داشبورد"_s, u"Home"_s});
    home->setObjectName(u"home"_s);
    home->setProperty("kvRole", u"raised"_s);
    const QPointer<Router> target(context.router);
    connect(home, &QPushButton::clicked, this, [target] {
        if (target)
            target->go(u"/"_s);
    });
    layout->addStretch();
    layout->addWidget(text);
    layout->addWidget(home, 0, Qt::AlignCenter);
    layout->addStretch();
    setBody(body);
}

} // namespace kv
