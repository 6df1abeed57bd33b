#include "features/feature_pages.h"

#include "features/screen_states.h"

#include "core/language_profile.h"
#include "features/about/about_page.h"
#include "features/access/access_editor.h"
#include "features/home/home_page.h"
#include "features/settings/invoice_settings_page.h"
#include "features/notification/notification_page.h"
#include "features/settings/settings_page.h"
#include "features/signin/sign_in_page.h"
#include "features/accounts/sign_up_pages.h"
#include "features/navigation.h"
#include "features/access_refused_page.h"
#include "features/pending_page.h"
#include "features/route_screens.h"
#include "widgets/code_scanner_page.h"
#include "widgets/image_upload_page.h"
#include "widgets/wide_layout.h"

using namespace Qt::StringLiterals;

namespace kv {

const Provider<FeatureServices> featureServicesProvider(u"featureServicesProvider"_s,
                                                        [](Ref) { return FeatureServices {}; });

UserAccess currentUserAccess(ProviderContainer &scope)
{
    const FeatureServices services = scope.read(featureServicesProvider);
    if (services.userAccess)
        return services.userAccess();
    return {currentProfile().editionCode, AppRoles::GUEST, {}};
}

namespace {

// The screens built so far; every other route stands on the pending page, which carries the
// screen's name and its arguments.
QWidget *buildScreen(const PageContext &c, const RouteScreen &screen)
{
    const QString &name = screen.screen;
    if (name == u"HomePage"_s) {
        // The "home" route selects the pane of its tab first.
        const QString tab = screen.arguments.value(u"tab"_s).toString();
        if (!tab.isEmpty())
            setCurrentPage(*c.scope, tab);
        return new HomePage(c);
    }
    if (name == u"LoginPage"_s)
        return new SignInPage(c, c.parent);
    if (name == u"AboutPage"_s)
        return new AboutPage(c);
    if (name == u"RolesPage"_s)
        return buildAccessEditorRoute(c);
    if (name == u"SignUpPage"_s)
        return new SignUpPage(c);
    if (name == u"SignUpInfoPage"_s)
        return new SignUpInfoPage(c, screen.arguments.value(u"customerId"_s).toLongLong());
    if (name == u"SettingsPage"_s)
        return new SettingsPage(c);
    if (name == u"InvoiceSettingsPage"_s)
        return new InvoiceSettingsPage(c);
    if (name == u"ImageUploaderPage"_s)
        return new ImageUploaderPage;
    if (name == u"QrScanPage"_s)
        return new QrScanPage;
    if (name == u"NotificationPage"_s)
        return new NotificationPage(c, screen.arguments.value(u"title"_s).toString(),
                                    screen.arguments.value(u"body"_s).toString(),
                                    screen.arguments.value(u"payload"_s).toString());
    auto *pending = new PendingPage(c.state.name);
    pending->setProperty("kvScreen", name);
    pending->setProperty("kvArguments", screen.arguments);
    return pending;
}

QWidget *buildRoutePage(const PageContext &c)
{
    const RouteScreen screen = routeScreen(c.state, isWideLayout(c.window));
    switch (screen.outcome) {
    case RouteScreen::Outcome::Refused:
        return new AccessRefusedPage(c.router);
    case RouteScreen::Outcome::Failed:
        // No page: the router's error page shows instead.
        return nullptr;
    case RouteScreen::Outcome::Screen:
        break;
    }
    QWidget *page = buildScreen(c, screen);
    if (page)
        holdScreenStateOf(screen.screen, *c.scope, page);
    return page;
}

} // namespace

QHash<QString, PageBuilder> featurePages()
{
    QHash<QString, PageBuilder> pages;
    for (const QString &route : routeNamesWithScreens())
        pages.insert(route, &buildRoutePage);
    return pages;
}

} // namespace kv
