#include "features/feature_pages.h"

#include "core/language_profile.h"
#include "features/home/about_page.h"
#include "features/home/access_editor.h"
#include "features/home/home_page.h"
#include "features/home/invoice_settings_page.h"
#include "features/home/settings_page.h"
#include "features/home/sign_in_page.h"
#include "features/home/sign_up_pages.h"
#include "features/navigation.h"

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

QHash<QString, PageBuilder> featurePages()
{
    QHash<QString, PageBuilder> pages;
    const PageBuilder home = [](const PageContext &c) -> QWidget * {
        // The "home" route selects the pane of its tab first.
        const QString tab = c.state.pathParameters.value(u"tab"_s);
        if (!tab.isEmpty())
            setCurrentPage(*c.scope, tab);
        return new HomePage(c);
    };
    pages.insert(u"root"_s, home);
    pages.insert(u"home"_s, home);
    pages.insert(u"login"_s, [](const PageContext &c) { return new SignInPage(c); });
    pages.insert(u"about"_s, [](const PageContext &c) { return new AboutPage(c); });
    pages.insert(u"roles"_s, &buildAccessEditorRoute);
    pages.insert(u"signUp"_s, [](const PageContext &c) { return new SignUpPage(c); });
    // Opened with the customer whose account it shows, or with nothing: the signed-in user's.
    pages.insert(u"signUpInfo"_s, [](const PageContext &c) -> QWidget * {
        const QVariant &extra = c.state.extra;
        qint64 customerId = 0;
        if (extra.metaType() == QMetaType::fromType<Customer>())
            customerId = extra.value<Customer>().id;
        return new SignUpInfoPage(c, customerId);
    });
    pages.insert(u"setting"_s, [](const PageContext &c) { return new SettingsPage(c); });
    pages.insert(u"invoceSettings"_s,
                 [](const PageContext &c) { return new InvoiceSettingsPage(c); });
    return pages;
}

} // namespace kv
