/*
 * Lays out the error text above a home button, both centred between two equal stretches. The page
 * does not navigate by itself: a click is passed on as homeRequested, and the creator connects
 * that to the router, as MainWindow::buildPage does.
 */
#include "app/route_error_page.h"

#include "core/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

RouteErrorPage::RouteErrorPage(const PageContext &context, const QString &error, QWidget *parent)
    : FeaturePage(context, u"routeErrorPage"_s,
                  Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s},
                  parent)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->addStretch();
    auto *text = new QLabel(error);
    // The error can contain the requested location; plain text keeps characters such as "<" from
    // being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(u"error"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto *home = new QPushButton(Tr {u"سەرەکی"_s, u"داشبورد"_s, u"Home"_s}.str());
    home->setObjectName(u"home"_s);
    home->setProperty("kvRole", u"raised"_s);
    connect(home, &QPushButton::clicked, this, &RouteErrorPage::homeRequested);
    layout->addWidget(text);
    layout->addWidget(home, 0, Qt::AlignCenter);
    layout->addStretch();
    setBody(body);
}

} // namespace kv
