#include "features/route_screens.h"

#include "api/access_rights.h"
#include "core/texts.h"
#include "features/route_extras.h"
#include "models/customer.h"
#include "models/order.h"
#include "models/product.h"
#include "models/production.h"
#include "models/settle.h"
#include "models/user.h"
#include "platform/notify/received_action.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using R = AppRoles;
using T = TransType;

const QList<AppRoles> managers {R::ADMIN, R::MANAGER};

RouteAccess rights(std::initializer_list<RouteRight> list)
{
    return {{}, QList<RouteRight>(list)};
}

RouteAccess roles(std::initializer_list<AppRoles> list)
{
    return {QList<AppRoles>(list), {}};
}

template<typename V> bool holds(const QVariant &extra)
{
    return extra.metaType() == QMetaType::fromType<V>();
}

// The integer kinds a screen may hand over as an id.
bool holdsInteger(const QVariant &extra)
{
    const int id = extra.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
        || id == QMetaType::ULongLong;
}

// The kinds an invoice may be of, with the act that starts a new one.
QList<RouteRight> invoiceRights(bool read)
{
    if (read)
        return {{T::PreSell, Act::ReadOwner},
                {T::Sell, Act::Read},
                {T::Buy, Act::Read},
                {T::RevertSell, Act::ReadOwner},
                {T::RevertBuy, Act::ReadOwner}};
    return {{T::PreSell, Act::CreateOwner},
            {T::Sell, Act::Create},
            {T::Buy, Act::Create},
            {T::RevertSell, Act::CreateOwner},
            {T::RevertBuy, Act::CreateOwner}};
}

// The kinds of the journal-document form.
QList<RouteRight> journalDocumentRights(Act act)
{
    QList<RouteRight> out;
    for (const T kind : {T::CashRecDoc, T::CashPayDoc, T::CardRecDoc, T::CardPayDoc,
                         T::FishRecDoc, T::FishPayDoc, T::Transfer, T::Capitals, T::Deduction,
                         T::Addition})
        out.append({kind, act});
    return out;
}

// The act on a document: a new one is created, a stored one read.
Act createOrRead(bool stored)
{
    return stored ? Act::Read : Act::Create;
}

bool ownerKind(TransType kind)
{
    return kind == T::PreSell || kind == T::RevertSell || kind == T::RevertBuy;
}

// ---- Building the outcome ----

RouteScreen screen(const QString &name, QVariantMap arguments = {})
{
    return {RouteScreen::Outcome::Screen, name, std::move(arguments), {}};
}

RouteScreen failed(const RouterState &state, const QString &expected)
{
    const QString error = Tr {u"ئەم پەڕەیە %1ی پێویستە: %2"_s, u"این صفحه %1 لازم دارد: %2"_s,
                              u"This page needs %1: %2"_s}
                              .str()
                              .arg(expected, state.name);
    return {RouteScreen::Outcome::Failed, {}, {}, error};
}

// What an extra object reads as: a value of the type, none (no object), or the wrong type.
template<typename V> struct Read
{
    bool ok = true;
    std::optional<V> value;
};

template<typename V> Read<V> optionalExtra(const QVariant &extra)
{
    if (!extra.isValid())
        return {};
    if (!holds<V>(extra))
        return {false, std::nullopt};
    return {true, extra.value<V>()};
}

Read<qint64> optionalInteger(const QVariant &extra)
{
    if (!extra.isValid())
        return {};
    if (!holdsInteger(extra))
        return {false, std::nullopt};
    return {true, extra.toLongLong()};
}

// A screen with one optional integer argument: the id key is absent for none.
RouteScreen withOptionalId(const RouterState &state, const QString &name, const QString &key,
                           QVariantMap arguments = {})
{
    const Read<qint64> id = optionalInteger(state.extra);
    if (!id.ok)
        return failed(state, u"id"_s);
    if (id.value)
        arguments.insert(key, *id.value);
    return screen(name, std::move(arguments));
}

template<typename V>
RouteScreen withRequired(const RouterState &state, const QString &name, const QString &key,
                         const QString &expected, QVariantMap arguments = {})
{
    if (!holds<V>(state.extra))
        return failed(state, expected);
    arguments.insert(key, state.extra);
    return screen(name, std::move(arguments));
}

RouteScreen customerPage(const RouterState &state)
{
    const Read<Customer> customer = optionalExtra<Customer>(state.extra);
    if (!customer.ok)
        return failed(state, u"Customer"_s);
    QVariantMap arguments {{u"flag"_s, false}};
    if (customer.value)
        arguments.insert(u"customerId"_s, customer.value->id);
    return screen(u"CustomerPage"_s, arguments);
}

RouteScreen productDetail(const RouterState &state)
{
    if (!holds<Product>(state.extra))
        return failed(state, u"Product"_s);
    return screen(u"ProductDetailPage"_s, {{u"productId"_s, state.extra.value<Product>().id}});
}

RouteScreen productForm(const RouterState &state)
{
    if (!hasAccess(T::Product, Act::FULL))
        return productDetail(state);
    const Read<Product> product = optionalExtra<Product>(state.extra);
    if (!product.ok)
        return failed(state, u"Product"_s);
    QVariantMap arguments;
    if (product.value)
        arguments.insert(u"productId"_s, product.value->id);
    // The desktop's form; the compact one is the phone's.
    return screen(u"ProductEditPageAlt"_s, arguments);
}

const QVariantMap standAlone {{u"standAlone"_s, true}};

using Builder = RouteScreen (*)(const RouterState &, bool wide);

struct RouteRow
{
    const char16_t *name;
    Builder build;
};

// One builder per route, in the route table's order.
const RouteRow routeRows[] = {
    {u"root", [](const RouterState &, bool) {
         return screen(u"HomePage"_s, {{u"title"_s, u"1"_s}, {u"name"_s, u"home"_s}});
     }},
    {u"home", [](const RouterState &s, bool) {
         return screen(u"HomePage"_s, {{u"title"_s, u"1"_s},
                                        {u"name"_s, u"home"_s},
                                        {u"tab"_s, s.pathParameters.value(u"tab"_s)}});
     }},
    {u"login", [](const RouterState &, bool) { return screen(u"LoginPage"_s); }},
    {u"CategoryList", [](const RouterState &, bool) {
         return screen(u"SelectorListView"_s, {{u"picker"_s, u"CategoryItemPickerNotifier"_s},
                                                {u"newButton"_s, true}});
     }},
    {u"QRReader", [](const RouterState &, bool) { return screen(u"QrScanPage"_s); }},
    {u"setting", [](const RouterState &, bool) { return screen(u"SettingsPage"_s); }},
    {u"invoceSettings", [](const RouterState &, bool) { return screen(u"InvoiceSettingsPage"_s); }},
    {u"printViewer", [](const RouterState &s, bool) {
         return withRequired<PrintRequest>(s, u"PrintViewerPage"_s, u"request"_s,
                                           u"PrintRequest"_s);
     }},
    {u"signUp", [](const RouterState &, bool) { return screen(u"SignUpPage"_s); }},
    {u"signUpInfo", [](const RouterState &s, bool) {
         const Read<Customer> customer = optionalExtra<Customer>(s.extra);
         if (!customer.ok)
             return failed(s, u"Customer"_s);
         return screen(u"SignUpInfoPage"_s,
                       {{u"customerId"_s, customer.value ? customer.value->id : qint64(0)}});
     }},
    {u"imagePicker", [](const RouterState &s, bool) {
         return withRequired<UploadRequest>(s, u"GalleryMakerPage"_s, u"request"_s,
                                            u"UploadRequest"_s, {{u"flag"_s, true}});
     }},
    {u"reportTrans",
     [](const RouterState &, bool) { return screen(u"AccountTurnoverReportPage"_s, standAlone); }},
    {u"reportLogTrans",
     [](const RouterState &, bool) { return screen(u"DatabaseLogReportPage"_s, standAlone); }},
    {u"orderItemsReport", [](const RouterState &, bool) {
         return screen(u"OrderItemsReportPage"_s,
                       {{u"standAlone"_s, true}, {u"view"_s, u"line"_s}});
     }},
    {u"orderItemsAggReport", [](const RouterState &, bool) {
         return screen(u"OrderItemsAggReportPage"_s,
                       {{u"standAlone"_s, true}, {u"view"_s, u"aggregated"_s}});
     }},
    {u"ordersReport",
     [](const RouterState &, bool) { return screen(u"OrdersReportPage"_s, standAlone); }},
    {u"chequeRecReport",
     [](const RouterState &, bool) { return screen(u"ChequeRecReportPage"_s, standAlone); }},
    {u"chequePayReport",
     [](const RouterState &, bool) { return screen(u"ChequePayReportPage"_s, standAlone); }},
    {u"reportCardex",
     [](const RouterState &, bool) { return screen(u"CardexReportPage"_s, standAlone); }},
    {u"reportStock",
     [](const RouterState &, bool) { return screen(u"StockReportPage"_s, standAlone); }},
    {u"reportHistory",
     [](const RouterState &, bool) { return screen(u"DailyHistoryReportPage"_s, standAlone); }},
    {u"reportVisit", [](const RouterState &, bool) { return screen(u"VisitReportPage"_s); }},
    {u"reportTracking", [](const RouterState &, bool) { return screen(u"TrackingReportPage"_s); }},
    {u"reportInOut",
     [](const RouterState &, bool) { return screen(u"InOutReportPage"_s, standAlone); }},
    {u"reportAccountMonthly",
     [](const RouterState &, bool) { return screen(u"MonthlyAccountReportPage"_s); }},
    {u"catalog", [](const RouterState &s, bool) {
         return withRequired<QList<Product>>(s, u"CatalogPage"_s, u"products"_s,
                                             u"a list of Product"_s);
     }},
    {u"imageUploader", [](const RouterState &, bool) { return screen(u"ImageUploaderPage"_s); }},
    {u"settlement", [](const RouterState &s, bool) {
         const Read<qint64> id = optionalInteger(s.extra);
         if (!id.ok)
             return failed(s, u"id"_s);
         Settle settle;
         settle.id = id.value.value_or(0);
         return screen(u"SettlementRoutePage"_s, {{u"settle"_s, QVariant::fromValue(settle)}});
     }},
    {u"distribution", [](const RouterState &s, bool) {
         return withOptionalId(s, u"DistributionPage"_s, u"documentId"_s,
                               {{u"holderId"_s, qint64(0)}});
     }},
    {u"chat", [](const RouterState &s, bool) {
         return withOptionalId(s, u"ChatPage"_s, u"chatId"_s);
     }},
    {u"wastage", [](const RouterState &s, bool) {
         const Read<WastageRecord> record = optionalExtra<WastageRecord>(s.extra);
         if (!record.ok)
             return failed(s, u"WastageRecord"_s);
         return screen(u"WastagePage"_s,
                       {{u"record"_s, QVariant::fromValue(record.value.value_or(WastageRecord {}))},
                        {u"pickProduct"_s, true}});
     }},
    {u"distributionList",
     [](const RouterState &, bool) { return screen(u"DistributionListPage"_s); }},
    {u"instalment", [](const RouterState &s, bool) {
         // The document history hands over the plan's number: it is the same id as text.
         const Read<QString> id = holdsInteger(s.extra)
             ? Read<QString> {true, QString::number(s.extra.toLongLong())}
             : optionalExtra<QString>(s.extra);
         if (!id.ok)
             return failed(s, u"id"_s);
         QVariantMap arguments;
         if (id.value)
             arguments.insert(u"id"_s, *id.value);
         return screen(u"InstalmentPage"_s, arguments);
     }},
    {u"instalmentlist", [](const RouterState &, bool) { return screen(u"InstalmentListPage"_s); }},
    {u"instalmentitemslist",
     [](const RouterState &, bool) { return screen(u"InstalmentItemsListPage"_s); }},
    {u"cash", [](const RouterState &s, bool) {
         return withOptionalId(s, u"CashDocPage"_s, u"documentId"_s);
     }},
    {u"cashpay",
     [](const RouterState &, bool) { return screen(u"CashDocPage"_s, {{u"receipt"_s, false}}); }},
    {u"cashrec",
     [](const RouterState &, bool) { return screen(u"CashDocPage"_s, {{u"receipt"_s, true}}); }},
    {u"inout", [](const RouterState &s, bool) {
         return withOptionalId(s, u"InOutPage"_s, u"documentId"_s);
     }},
    {u"income",
     [](const RouterState &, bool) { return screen(u"InOutPage"_s, {{u"income"_s, true}}); }},
    {u"outgo",
     [](const RouterState &, bool) { return screen(u"InOutPage"_s, {{u"income"_s, false}}); }},
    {u"doc", [](const RouterState &s, bool) {
         // An object of another kind reads as none here.
         QVariantMap arguments;
         if (holdsInteger(s.extra))
             arguments.insert(u"documentId"_s, s.extra.toLongLong());
         else if (holds<Doc>(s.extra))
             arguments.insert(u"document"_s, s.extra);
         return screen(u"DocPage"_s, arguments);
     }},
    {u"bankAccounts", [](const RouterState &s, bool) {
         return withOptionalId(s, u"BankAccountsRoutePage"_s, u"bankAccountId"_s);
     }},
    {u"cashbox", [](const RouterState &s, bool) {
         return withOptionalId(s, u"CashboxPage"_s, u"cashBoxId"_s);
     }},
    {u"roles", [](const RouterState &, bool) { return screen(u"RolesPage"_s); }},
    {u"barcode", [](const RouterState &s, bool) {
         return withRequired<QList<Product>>(s, u"BarcodeLabelsPage"_s, u"products"_s,
                                             u"a list of Product"_s);
     }},
    {u"sms", [](const RouterState &s, bool) {
         return withRequired<QList<Customer>>(s, u"SmsPage"_s, u"customers"_s,
                                              u"a list of Customer"_s);
     }},
    {u"trackmap", [](const RouterState &s, bool) {
         // The caller has put the customer into the tracking filter; the map takes nothing.
         if (!holds<Customer>(s.extra))
             return failed(s, u"Customer"_s);
         return screen(u"VisitorMapPage"_s);
     }},
    {u"assigning", [](const RouterState &, bool wide) {
         if (wide)
             return screen(u"AssigningWidePage"_s);
         return screen(u"AssigningNarrowPage"_s,
                       {{u"selection"_s, QVariant::fromValue(QMap<qint64, Customer>())}});
     }},
    {u"about", [](const RouterState &, bool) { return screen(u"AboutPage"_s); }},
    {u"chequeRec", [](const RouterState &s, bool) {
         return withOptionalId(s, u"ChequeRecPage"_s, u"chequeId"_s);
     }},
    {u"chequePay", [](const RouterState &s, bool) {
         return withOptionalId(s, u"ChequePayPage"_s, u"chequeId"_s);
     }},
    {u"marketList", [](const RouterState &, bool) { return screen(u"MarketListPage"_s); }},
    {u"invoice", [](const RouterState &, bool) { return screen(u"InvoicePage"_s); }},
    {u"orders", [](const RouterState &, bool) {
         return screen(u"OrdersPage"_s, {{u"filter"_s, u"TransListFilter"_s}});
     }},
    {u"productDetail", [](const RouterState &s, bool) { return productDetail(s); }},
    {u"productForm", [](const RouterState &s, bool) { return productForm(s); }},
    {u"customerDetail", [](const RouterState &s, bool) { return customerPage(s); }},
    {u"customerForm", [](const RouterState &s, bool) { return customerPage(s); }},
    {u"orderDetail", [](const RouterState &s, bool) {
         if (!holds<Order>(s.extra))
             return failed(s, u"Order"_s);
         return screen(u"OrderDetailPage"_s, {{u"orderId"_s, s.extra.value<Order>().id}});
     }},
    {u"calendar", [](const RouterState &, bool) {
         return screen(u"CalendarRoutePage"_s, {{u"view"_s, u"month"_s}});
     }},
    {u"notificationPage", [](const RouterState &s, bool) {
         if (!holds<ReceivedAction>(s.extra))
             return failed(s, u"ReceivedAction"_s);
         const ReceivedAction action = s.extra.value<ReceivedAction>();
         return screen(u"NotificationPage"_s, {{u"title"_s, action.title},
                                               {u"body"_s, action.body},
                                               {u"payload"_s, action.payload}});
     }},
};

} // namespace

RouteAccess routeAccess(const QString &route, const QVariant &extra)
{
    const auto is = [&](const char16_t *name) { return route == QStringView(name); };
    // Every signed-in user.
    for (const char16_t *open : {u"root", u"home", u"login", u"signUp", u"signUpInfo", u"about",
                                 u"setting", u"invoceSettings", u"QRReader", u"printViewer",
                                 u"imagePicker", u"imageUploader", u"chat",
                                 u"notificationPage"})
        if (is(open))
            return {};
    if (is(u"roles"))
        return roles({R::ADMIN});
    // What the menus offer to managers only.
    for (const char16_t *managed : {u"reportLogTrans", u"chequePayReport", u"reportAccountMonthly",
                                    u"marketList", u"sms", u"trackmap", u"calendar"})
        if (is(managed))
            return roles({R::ADMIN, R::MANAGER});
    for (const char16_t *visited : {u"reportVisit", u"reportTracking", u"reportInOut"})
        if (is(visited))
            return roles({R::VISITOR, R::ADMIN, R::MANAGER});
    if (is(u"assigning"))
        return roles({R::VISITOR, R::ADMIN, R::MANAGER});

    for (const char16_t *products : {u"CategoryList", u"catalog", u"barcode", u"productDetail"})
        if (is(products))
            return rights({{T::Product, Act::Read}});
    // Without the right to edit products the route shows the product's details.
    if (is(u"productForm"))
        return rights({{T::Product, Act::FULL}, {T::Product, Act::Read}});
    for (const char16_t *reports : {u"orderItemsReport", u"orderItemsAggReport", u"ordersReport",
                                    u"reportCardex", u"reportStock"})
        if (is(reports))
            return rights({{T::Product, Act::FULL}});
    if (is(u"reportTrans"))
        return rights({{T::Customer, Act::FULL}});
    if (is(u"reportHistory"))
        return rights({{T::Flags, Act::Read, true}});
    if (is(u"chequeRecReport"))
        return rights({{T::ChequeRec, Act::FULL}});
    if (is(u"settlement"))
        return rights({{T::CashRecDoc, Act::FULL}});
    if (is(u"distribution") || is(u"distributionList"))
        return rights({{T::Distribution, Act::FULL}});
    if (is(u"wastage"))
        return rights({{T::Wastages, Act::Create}});
    if (is(u"instalment") || is(u"instalmentlist") || is(u"instalmentitemslist"))
        return rights({{T::Instalment, Act::Read}});
    if (is(u"cash"))
        return rights({{T::CashRecDoc, Act::Read}, {T::CashPayDoc, Act::Read}});
    if (is(u"cashrec"))
        return rights({{T::CashRecDoc, Act::Create}});
    if (is(u"cashpay"))
        return rights({{T::CashPayDoc, Act::Create}});
    if (is(u"inout"))
        return rights({{T::Income, Act::Read}, {T::Outgo, Act::Read}});
    if (is(u"income"))
        return rights({{T::Income, Act::Create}});
    if (is(u"outgo"))
        return rights({{T::Outgo, Act::Create}});
    if (is(u"doc")) {
        if (holds<Doc>(extra)) {
            const Doc doc = extra.value<Doc>();
            if (doc.type != T::NON)
                return rights({{doc.type, createOrRead(doc.id > 0)}});
            return {{}, journalDocumentRights(createOrRead(doc.id > 0))};
        }
        return {{}, journalDocumentRights(createOrRead(holdsInteger(extra)))};
    }
    if (is(u"bankAccounts"))
        return rights({{T::BankAccounts, Act::Read}});
    if (is(u"cashbox"))
        return rights({{T::CashBox, Act::Read}});
    if (is(u"chequeRec"))
        return rights({{T::ChequeRec, createOrRead(holdsInteger(extra))}});
    if (is(u"chequePay"))
        return rights({{T::ChequePay, createOrRead(holdsInteger(extra))}});
    if (is(u"invoice"))
        return {{}, invoiceRights(false)};
    if (is(u"orders"))
        return {{}, invoiceRights(true)};
    // The invoice screens open the customer of an invoice, or a new one, from here too.
    if (is(u"customerDetail")) {
        QList<RouteRight> list {{T::Customer, createOrRead(holds<Customer>(extra))}};
        list += invoiceRights(false);
        return {{}, list};
    }
    if (is(u"customerForm"))
        return rights({{T::Customer, holds<Customer>(extra) ? Act::Update : Act::Create}});
    if (is(u"orderDetail")) {
        const TransType kind = holds<Order>(extra) ? extra.value<Order>().type : T::NON;
        return rights({{kind, ownerKind(kind) ? Act::ReadOwner : Act::Read}});
    }
    return {};
}

bool mayOpenRoute(const QString &route, const QVariant &extra)
{
    const RouteAccess access = routeAccess(route, extra);
    if (access.isOpen())
        return true;
    if (access.roles.contains(currentUser().appRole))
        return true;
    return std::any_of(access.rights.begin(), access.rights.end(), [](const RouteRight &r) {
        return hasAccess(r.part, r.act, r.adminOnly);
    });
}

QStringList routeNamesWithScreens()
{
    QStringList names;
    for (const RouteRow &row : routeRows)
        names.append(QString::fromUtf16(row.name));
    return names;
}

RouteScreen routeScreen(const RouterState &state, bool wideLayout)
{
    for (const RouteRow &row : routeRows) {
        if (state.name != QStringView(row.name))
            continue;
        if (!mayOpenRoute(state.name, state.extra))
            return {RouteScreen::Outcome::Refused, {}, {}, {}};
        return row.build(state, wideLayout);
    }
    return {RouteScreen::Outcome::Failed, {}, {}, state.name};
}

} // namespace kv
