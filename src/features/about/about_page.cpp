/*
 * Builds the about page in its constructor: logo, title, phone, version and server address, then
 * buttons to the website and the home route. The texts are read once from the current profile and
 * localisation, so a page already open keeps them. The finished body is handed to the base page
 * before the focus is set.
 */
#include "features/about/about_page.h"

#include "api/graphql_clients.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/routes.h"
#include "features/tile_button.h"
#include "widgets/in_sight.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

AboutPage::AboutPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"aboutPage"_s, Tr {u"دەربارە"_s, u"درباره"_s, u"About"_s}, parent)
{
    const LanguageProfile &profile = currentProfile();
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch and its twin after the column keep the content in the vertical middle.
    layout->addStretch();

    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    auto *logo = new QLabel;
    logo->setObjectName(u"logo"_s);
    logo->setPixmap(QApplication::windowIcon().isNull()
                        ? namedIcon(u"applications-office"_s).pixmap(150, 150)
                        : QApplication::windowIcon().pixmap(150, 150));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    const auto centred = [&](const QString &name, const QString &text) {
        auto *label = new QLabel(text);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        // Shows the text literally; the label's automatic format could take some of it for markup.
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
        return label;
    };
    centred(u"appTitle"_s, profile.appTitle);
    // Phone numbers read left to right whatever the profile's direction.
    centred(u"contact"_s, profile.phone)->setLayoutDirection(Qt::LeftToRight);
    QLabel *version = centred(u"version"_s, appVersionLine());
    version->setLayoutDirection(Qt::LeftToRight);
    markAsCode(version); // the version as the build names it
    // The address sits between a left-to-right isolate and its end mark, so right-to-left text
    // around it cannot reorder its parts.
    centred(u"server"_s, u"Server: "_s + u"\u2066"_s + restApiBase() + u"\u2069"_s);

    auto *credit = new QPushButton(profile.developedBy);
    credit->setObjectName(u"credit"_s);
    credit->setProperty("kvRole", u"text"_s);
    // A website given as a bare host gets a scheme, without which QUrl would read it as a relative
    // path.
    const QString site
        = profile.website.startsWith(u"http"_s) ? profile.website : u"https://"_s + profile.website;
    connect(credit, &QPushButton::clicked, this, [site] { QDesktopServices::openUrl(QUrl(site)); });
    column->addWidget(credit, 0, Qt::AlignCenter);

    auto *home = new QPushButton(Tr {u"سەرەکی"_s, u"داشبورد"_s, u"Home"_s});
    home->setObjectName(u"home"_s);
    home->setProperty("kvRole", u"text"_s);
    // Copies the pointer, because the context is only a reference parameter and the click comes
    // after the constructor has returned.
    Router *router = context.router;
    connect(home, &QPushButton::clicked, this, [router] {
        if (router)
            goRoute(*router, routes::root);
    });
    column->addWidget(home, 0, Qt::AlignCenter);
    layout->addLayout(column);
    layout->addStretch();
    setBody(body);
    // The keyboard starts on this button, not on the website button before it.
    home->setFocus();
}

} // namespace kv
