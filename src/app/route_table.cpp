#include "app/route_table.h"

#include "core/language_profile.h"
#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

AuthStatusNotifier &AuthStatusNotifier::instance()
{
    static AuthStatusNotifier notifier;
    return notifier;
}

void AuthStatusNotifier::setStatus(AuthenticateStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT changed(status);
}

void setAuthenticated()
{
    AuthStatusNotifier::instance().setStatus(AuthenticateStatus::authenticated);
}

void setSignedOut()
{
    AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticatedFromSignout);
}

QCoro::Task<ApiResult<Token>> signInStandIn(Credential)
{
    co_return ApiResultFailure<Token>(Tr {u"چوونەژوورەوە لەم وەشانەدا هێشتا بەردەست نییە"_s,
                                          u"ورود در این نسخه هنوز در دسترس نیست"_s,
                                          u"Signing in is not available in this build yet"_s});
}

FeatureServices appFeatureServices(bool contactServer)
{
    FeatureServices services;
    services.contactServer = contactServer;
    services.signIn = signInStandIn;
    services.authStatus = [] { return AuthStatusNotifier::instance().status(); };
    services.userAccess = [] {
        // Until the access table is loaded at sign-in, only the manager roles hold rights.
        const AppRoles role = currentUser().appRole;
        return UserAccess {currentProfile().editionCode, role, [role](TransType, Act) {
                               return role == AppRoles::ADMIN || role == AppRoles::MANAGER;
                           }};
    };
    return services;
}

QList<RouteDef> appRouteTable()
{
    // Paths are "/" + name except where given.
    const QList<std::pair<QString, QString>> table = {
        {u"root"_s, u"/"_s},
        {u"home"_s, u"/home/:tab(home|products|accounts|history|entry)"_s},
        {u"login"_s, {}},
        {u"CategoryList"_s, {}},
        {u"QRReader"_s, {}},
        {u"setting"_s, {}},
        {u"invoceSettings"_s, {}},
        {u"printViewer"_s, {}},
        {u"signUp"_s, {}},
        {u"signUpInfo"_s, {}},
        {u"imagePicker"_s, {}},
        {u"reportTrans"_s, {}},
        {u"reportLogTrans"_s, {}},
        {u"orderItemsReport"_s, {}},
        {u"orderItemsAggReport"_s, u"/OrderItemsAggReport"_s},
        {u"ordersReport"_s, {}},
        {u"chequeRecReport"_s, {}},
        {u"chequePayReport"_s, {}},
        {u"reportCardex"_s, {}},
        {u"reportStock"_s, {}},
        {u"reportHistory"_s, {}},
        {u"reportVisit"_s, {}},
        {u"reportTracking"_s, {}},
        {u"reportInOut"_s, {}},
        {u"reportAccountMonthly"_s, {}},
        {u"catalog"_s, {}},
        {u"imageUploader"_s, {}},
        {u"settlement"_s, {}},
        {u"distribution"_s, {}},
        {u"chat"_s, {}},
        {u"wastage"_s, {}},
        {u"distributionList"_s, u"/distributionlist"_s},
        {u"instalment"_s, {}},
        {u"instalmentlist"_s, {}},
        {u"instalmentitemslist"_s, {}},
        {u"cash"_s, {}},
        {u"cashpay"_s, {}},
        {u"cashrec"_s, {}},
        {u"inout"_s, {}},
        {u"income"_s, {}},
        {u"outgo"_s, {}},
        {u"doc"_s, {}},
        {u"bankAccounts"_s, {}},
        {u"cashbox"_s, {}},
        {u"roles"_s, {}},
        {u"barcode"_s, {}},
        {u"sms"_s, {}},
        {u"trackmap"_s, {}},
        {u"assigning"_s, {}},
        {u"about"_s, {}},
        {u"chequeRec"_s, u"/chequerec"_s},
        {u"chequePay"_s, u"/chequepay"_s},
        {u"marketList"_s, u"/marketform"_s},
        {u"invoice"_s, {}},
        {u"orders"_s, {}},
        {u"productDetail"_s, {}},
        {u"productForm"_s, {}},
        {u"customerDetail"_s, {}},
        {u"customerForm"_s, {}},
        {u"orderDetail"_s, {}},
        {u"calendar"_s, {}},
    };
    QList<RouteDef> routes;
    routes.reserve(table.size());
    for (const auto &[name, path] : table)
        routes.append({name, path.isEmpty() ? u"/"_s + name : path});
    return routes;
}

std::optional<QString> authRedirect(const Router &router, const RouterState &state)
{
    const QString login = router.namedLocation(u"login"_s).value_or(u"/login"_s);
    const QString root = router.namedLocation(u"root"_s).value_or(u"/"_s);
    const QString signUp = router.namedLocation(u"signUp"_s).value_or(u"/signUp"_s);

    const auto withoutFirstQuestionMark = [](QString text) {
        const qsizetype at = text.indexOf(u'?');
        if (at >= 0)
            text.remove(at, 1);
        return text;
    };
    const auto withoutQuestionMarks = [](QString text) { return text.remove(u'?'); };
    const QString location
        = state.matchedLocation.isEmpty() ? state.location : state.matchedLocation;
    const bool onLogin = withoutFirstQuestionMark(location) == withoutQuestionMarks(login);
    const bool onSignUp = withoutFirstQuestionMark(location) == withoutQuestionMarks(signUp);
    const bool signedIn = AuthStatusNotifier::instance().isAuthenticated();

    if (!signedIn && !onLogin && !onSignUp)
        return login;
    if (signedIn && onLogin)
        return root;
    return std::nullopt;
}

Router *buildAppRouter(QObject *parent)
{
    auto *router = new Router(appRouteTable(), {}, 5, parent);
    // The redirect needs the router itself to resolve route names.
    router->setRedirect(
        [router](const RouterState &state) { return authRedirect(*router, state); });
    QObject::connect(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed, router,
                     &Router::refresh);
    router->go(u"/"_s);
    return router;
}

} // namespace kv
