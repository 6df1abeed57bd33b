#pragma once

// A provider scope over preferences in a temporary folder, the router of the application's
// routes and a window of a chosen width: what a page of a feature is built with.

#include "api/local_record_stores.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/feature_pages.h"
#include "features/history/history_routes.h"
#include "features/home_panes.h"
#include "features/more/more_routes.h"
#include "platform/state/provider_container.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace kv::test {

// The services with the program's document and settlement repositories over the real local
// stores, where the test gives none.
inline FeatureServices withLocalStores(FeatureServices services)
{
    if (!services.documents)
        services.documents = std::make_shared<DocRepository>(std::make_shared<LocalDocStore>());
    if (!services.settlements)
        services.settlements
            = std::make_shared<SettlementRepository>(std::make_shared<LocalSettleStore>());
    return services;
}

// A bare scope given those services.
inline void useLocalStores(ProviderContainer &scope)
{
    scope.overrideWithValue(featureServicesProvider, withLocalStores({}));
}

// The code is a profile's locale code ("en" is the Kurdish profile, "fa" the Persian one); any
// other stops the test, which would otherwise run silently under the previous profile.
inline void useProfile(const QString &code)
{
    if (!selectLanguageProfile(code))
        qFatal("no language profile has the locale code %s", qPrintable(code));
    loadLocalizedTexts(currentProfile().localeCode, currentProfile().countryCode);
    QApplication::setLayoutDirection(currentProfile().textDirection);
}

// The routes a page may push to, with the plain names of the route table.
inline QList<RouteDef> fixtureRoutes()
{
    QList<RouteDef> routes = {{QStringLiteral("root"), QStringLiteral("/")},
                              {QStringLiteral("home"),
                               QStringLiteral("/home/:tab(home|products|accounts|history|entry)")}};
    for (const char *name : {"login", "doc", "income", "outgo", "chequeRec", "chequePay",
                             "settlement", "distributionList", "instalmentlist", "wastage", "sms",
                             "trackmap", "assigning", "calendar", "chat", "about", "signUp",
                             "signUpInfo", "roles", "printViewer", "orderItemsReport",
                             "orderItemsAggReport", "reportTrans", "customerDetail"})
        routes.append({QString::fromLatin1(name), u'/' + QString::fromLatin1(name)});
    return routes;
}

struct FeatureFixture
{
    QTemporaryDir dir;
    AppSettings settings {loadPreferencesSafely(dir.path())};
    std::unique_ptr<ProviderContainer> scope = std::make_unique<ProviderContainer>();
    std::unique_ptr<Router> router = std::make_unique<Router>(fixtureRoutes());
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit FeatureFixture(FeatureServices services = {}, int width = 1280)
    {
        services.contactServer = false;
        scope->overrideWith(preferencesStoreProvider,
                            [store = settings.storePtr()](Ref) { return store; });
        scope->overrideWithValue(featureServicesProvider, withLocalStores(std::move(services)));
        // The home page's panes, as the app gives them.
        scope->overrideWithValue(homePanesProvider, HomePanes {homePanesOf({historyPanes()}), &morePane});
        router->go(QStringLiteral("/"));
        window->setObjectName(QStringLiteral("testWindow"));
        window->resize(width, 760);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
    }
    ~FeatureFixture()
    {
        window.reset();
        scope.reset();
    }

    PageContext context() const
    {
        return {scope.get(), router.get(), router->current(), window.get()};
    }

    // Shows the page in the window, as the main window does.
    template<typename Page> Page *show(Page *page)
    {
        window->layout()->addWidget(page);
        window->show();
        return page;
    }
};

// A user of the role holding the rights, the admin-only ones as well (as the rights table
// grants both).
inline UserAccess accessOf(const QString &edition, AppRoles role,
                           QList<std::pair<TransType, Act>> rights = {})
{
    const auto granted = [rights](TransType t, Act a) { return rights.contains(std::pair {t, a}); };
    return {edition, role, granted, granted};
}

} // namespace kv::test
