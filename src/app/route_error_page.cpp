#include "app/route_error_page.h"

#include "core/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

RouteErrorPage::RouteErrorPage(const QString &error, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"routeErrorPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *title = new QLabel(
        Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s}.str());
    title->setObjectName(u"title"_s);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(error);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(u"error"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto *home = new QPushButton(Tr {u"سەرەکی"_s, u"داشبورد"_s, u"Home"_s}.str());
    home->setObjectName(u"home"_s);
    home->setProperty("kvRole", u"raised"_s);
    connect(home, &QPushButton::clicked, this, &RouteErrorPage::homeRequested);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(home, 0, Qt::AlignCenter);
    layout->addStretch();
}

} // namespace kv
