// The tables of the home domain: page keys, the route of each stored document kind, the
// new-document kinds and the home menu's tiles per edition, role and rights.

#include "../../support/feature_fixture.h"
#include "features/document_kinds.h"
#include "features/home/home_menu.h"
#include "features/navigation.h"
#include "models/enum_names.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
using Rights = QList<std::pair<TransType, Act>>;
// Matching is by exact pair: a Read right on a kind says nothing about Create on it, and an empty
// list refuses everything. The list is captured by value, so the predicate stays valid after the
// argument is gone.
AccessPredicate grants(Rights rights)
{
    return [rights](TransType t, Act a) { return rights.contains(std::pair {t, a}); };
}
// Refuses whatever it is asked. The tests that pair it with ADMIN thus show entries that come from
// role and edition, not from rights.
const AccessPredicate none = [](TransType, Act) { return false; };

// The role arrives as an int because the data tables keep it in an int column; the cast turns it
// back into AppRoles.
UserAccess accessOf(const QString &edition, int role, AccessPredicate rights)
{
    return {edition, AppRoles(role), std::move(rights), {}};
}
} // namespace

// Qt Test runs the private slots in declaration order, and a slot named X_data fills the table
// from which X runs once per row. The class has no fields, but the profile set by test::useProfile
// carries over from one test to the next, so tests that change it put "fa" back.
class TestHomeTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentRoutes()
    {
        int withRoute = 0;
        QHash<QString, int> perRoute;
        // The upper bound is included, so Max itself is asked for a route too; it must have none,
        // as the last loop of this test checks.
        for (int i = 0; i <= int(TransType::Max); ++i) {
            if (const auto route = documentRouteByType(TransType(i))) {
                ++withRoute;
                ++perRoute[*route];
            }
        }
        // The totals catch a route gained, lost or moved by a kind not named below. Of the 53, 33
        // go to home and 12 to doc, which leaves 8 for the remaining routes, such as cash, inout,
        // instalment and chequePay.
        QCOMPARE(withRoute, 53);
        QCOMPARE(perRoute.value(u"home"_s), 33);
        QCOMPARE(perRoute.value(u"doc"_s), 12);
        QCOMPARE(documentRouteByType(TransType::Settlement), std::nullopt);
        QCOMPARE(documentRouteByType(TransType::CardPay), std::optional(u"home"_s));
        QCOMPARE(documentRouteByType(TransType::CashPay), std::optional(u"cash"_s));
        QCOMPARE(documentRouteByType(TransType::Outgo), std::optional(u"inout"_s));
        QCOMPARE(documentRouteByType(TransType::InstalmentItems), std::optional(u"instalment"_s));
        QCOMPARE(documentRouteByType(TransType::ChequePay), std::optional(u"chequePay"_s));
        for (TransType t :
             {TransType::NON, TransType::Instalment, TransType::Distribution, TransType::Flags,
              TransType::UnsettledInvoice, TransType::UnsettledPerson, TransType::Max})
            QVERIFY2(!documentRouteByType(t), qPrintable(enumName(t)));
    }

    void pageKeyTellsOnlyOfChanges()
    {
        ProviderContainer scope;
        NavigationStackNotifier *nav = scope.notifier(navigationStackProvider);
        // The spy is attached before the first page change because the counts below are running
        // totals: 0, 1, 1, 2.
        QSignalSpy keys(nav, &NavigationStackNotifier::keyChanged);
        setCurrentPage(scope, u"home"_s);
        // Setting home on a fresh container must not count as a change, so the stack is expected
        // to stand on home from the start.
        QCOMPARE(keys.size(), 0);
        setCurrentPage(scope, u"settlement"_s, TransType::ChequeRec);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(nav->type(), std::optional(TransType::ChequeRec));
        // The same key again replaces the kind without telling anyone.
        setCurrentPage(scope, u"settlement"_s, TransType::CashRec);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(nav->type(), std::optional(TransType::CashRec));
        // The trailing dot makes this a different key from "settlement", so the signal fires
        // again. No kind is passed, and the CashRec of the previous call must be cleared rather
        // than kept.
        setCurrentPage(scope, u"settlement."_s);
        QCOMPARE(nav->state(), u"settlement."_s);
        QCOMPARE(nav->type(), std::nullopt);
        QCOMPARE(keys.size(), 2);
    }

    void newDocumentKinds_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("role");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<bool>("cheques");
        QTest::addColumn<QList<TransType>>("kinds");
        using T = TransType;
        // Order matters here: the lists are compared element by element, so this is also the order
        // in which the kinds must be offered. Removing the two cheque kinds leaves ten of the
        // twelve.
        const QList<T> all = {T::CashRecDoc, T::CashPayDoc, T::CardRecDoc, T::CardPayDoc,
                              T::ChequeRec,  T::ChequePay,  T::FishRecDoc, T::FishPayDoc,
                              T::Transfer,   T::Capitals,   T::Deduction,  T::Addition};
        QList<T> noCheques = all;
        noCheques.removeAll(T::ChequeRec);
        noCheques.removeAll(T::ChequePay);
        // Cheques are switched on, yet the Kurdish edition still drops the card, cheque and fish
        // pairs: twelve kinds less six leaves these six.
        QTest::newRow("Kurdish ADMIN, no rights")
            << u"ku"_s << int(AppRoles::ADMIN) << Rights {} << true
            << QList<T> {T::CashRecDoc, T::CashPayDoc, T::Transfer,
                         T::Capitals,   T::Deduction,  T::Addition};
        QTest::newRow("Persian ADMIN")
            << u"fa"_s << int(AppRoles::ADMIN) << Rights {} << true << all;
        QTest::newRow("Persian MANAGER without cheques")
            << u"fa"_s << int(AppRoles::MANAGER) << Rights {} << false << noCheques;
        // Transfer is granted on purpose. It is missing from both CASHER results, so a Create
        // right alone does not bring that kind to this role.
        const Rights cashier = {
            {T::CashRecDoc, Act::Create}, {T::CardRecDoc, Act::Create}, {T::Transfer, Act::Create}};
        QTest::newRow("Persian CASHER") << u"fa"_s << int(AppRoles::CASHER) << cashier << true
                                        << QList<T> {T::CashRecDoc, T::CardRecDoc};
        // The same rights as in the row above, but CardRecDoc falls away with the edition and one
        // kind remains.
        QTest::newRow("Kurdish CASHER")
            << u"ku"_s << int(AppRoles::CASHER) << cashier << true << QList<T> {T::CashRecDoc};
        // Shows that the list asks for Create: a Read right on the same kind opens nothing.
        QTest::newRow("read rights only")
            << u"fa"_s << int(AppRoles::SELLER) << Rights {{T::CashRecDoc, Act::Read}} << true
            << QList<T> {};
        QTest::newRow("no create rights")
            << u"fa"_s << int(AppRoles::VISITOR) << Rights {} << true << QList<T> {};
    }
    void newDocumentKinds()
    {
        QFETCH(QString, edition);
        QFETCH(int, role);
        QFETCH(Rights, rights);
        QFETCH(bool, cheques);
        QFETCH(QList<TransType>, kinds);
        const QList<TransType> got
            = listAllowedNewDocumentKinds(accessOf(edition, role, grants(rights)), cheques);
        QCOMPARE(got, kinds);
        const QStringList labels
            = listAllowedNewDocumentLabels(accessOf(edition, role, grants(rights)), cheques);
        // A failed QCOMPARE leaves the function, so the size check also keeps labels[i] in range.
        // The loop then ties label i to kind i, which a caller needs to turn a chosen label back
        // into its kind.
        QCOMPARE(labels.size(), got.size());
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(labels[i], newDocumentKindLabel(got[i]));
    }

    void newDocumentLabelsInPersian()
    {
        // The access passed in decides which kinds are listed, while the language of the labels
        // follows the profile, so both have to be set.
        test::useProfile(u"fa"_s);
        const QStringList labels = listAllowedNewDocumentLabels(accessOf(u"fa"_s, int(AppRoles::ADMIN), none));
        QCOMPARE(labels.first(), u".دریافت نقد"_s);
        // Index 10 is Deduction in the full list of twelve. This relies on the omitted cheques
        // argument letting cheques in; without them the list would have ten labels and end at
        // index 9.
        QCOMPARE(labels.at(10), u"کاهش بدهی | تخفیف فروش"_s);
        test::useProfile(u"en"_s);
        // The Kurdish texts are expected under the "en" profile combined with the "ku" edition.
        QCOMPARE(listAllowedNewDocumentLabels(accessOf(u"ku"_s, int(AppRoles::ADMIN), none)).first(),
                 u".وەرگرتنی نەقدی"_s);
        test::useProfile(u"fa"_s);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("role");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("count");
        // Kurdish ADMIN: rows 1a, 2a, 3 to 9, 12 to 18, 19a, 20, 21; the instalment list is
        // followed by the wastage (a new plan opens from the list).
        QTest::newRow("Kurdish ADMIN")
            << u"ku"_s << int(AppRoles::ADMIN) << Rights {}
            << QList<int> {35, 41, 15, 3, 2, 4, 5, 13, 14, 45, 52, 53, 54, 0, 0, 0, 0, 0, 0}
            << 19;
        // Two more than the Kurdish ADMIN row: ids 27 and 36, which come after 14, make 21 out of
        // 19.
        QTest::newRow("Persian MANAGER")
            << u"fa"_s << int(AppRoles::MANAGER) << Rights {}
            << QList<int> {35, 41, 15, 3, 2, 4, 5, 13, 14, 27, 36, 45, 52, 53, 54, 0, 0, 0, 0, 0, 0}
            << 21;
        // CreateOwner on Sell does not bring the tile with id 3, whereas plain Create on Sell does
        // so in the Kurdish SELLER row.
        QTest::newRow("Persian VISITOR with orders")
            << u"fa"_s << int(AppRoles::VISITOR)
            << Rights {{TransType::PreSell, Act::CreateOwner}, {TransType::Sell, Act::CreateOwner}}
            << QList<int> {15, 0, 0} << 3;
        // With no rights at all one tile is left, and the check on the last label shows it to be
        // the chat.
        QTest::newRow("CUSTOMER without rights")
            << u"fa"_s << int(AppRoles::CUSTOMER) << Rights {} << QList<int> {0} << 1;
        // The right to create ChequeRec adds no tile in this edition; the two entries come from
        // the Sell right and the chat.
        QTest::newRow("Kurdish SELLER, cheque rights")
            << u"ku"_s << int(AppRoles::SELLER)
            << Rights {{TransType::ChequeRec, Act::Create}, {TransType::Sell, Act::Create}}
            << QList<int> {3, 0} << 2;
    }
    void menuEntries()
    {
        QFETCH(QString, edition);
        QFETCH(int, role);
        QFETCH(Rights, rights);
        QFETCH(QList<int>, ids);
        QFETCH(int, count);
        // The pane flag may change where a tile leads, which menuTargets checks, but not which
        // tiles are shown or their order.
        for (bool pane : {true, false}) {
            const QList<HomeMenuEntry> entries
                = listHomeMenuEntries(accessOf(edition, role, grants(rights)), pane);
            // Each row expects at least one entry, so passing this check also makes entries.last()
            // below valid.
            QCOMPARE(entries.size(), count);
            QList<int> got;
            for (const HomeMenuEntry &e : entries)
                got.append(e.id);
            QCOMPARE(got, ids);
            QCOMPARE(entries.last().label, u"chat"_s);
        }
    }

    void menuTargets()
    {
        using K = MenuTarget::Kind;
        test::useProfile(u"fa"_s);
        // Both lists come from the same access and differ in the pane flag, so equal indexes mean
        // the same tile.
        const auto wide = listHomeMenuEntries(accessOf(u"fa"_s, int(AppRoles::ADMIN), none), true);
        const auto narrow = listHomeMenuEntries(accessOf(u"fa"_s, int(AppRoles::ADMIN), none), false);
        QCOMPARE(wide[0].label, u"دریافت"_s);
        QCOMPARE(wide[0].target,
                 (MenuTarget {K::SelectPane, u"settlement"_s, TransType::CashRec, {}}));
        // Without a pane the tile pushes the doc route instead. The fourth value is the kind
        // handed to the new document; NON leaves it open, while the Kurdish tiles further down
        // name one.
        QCOMPARE(narrow[0].target, (MenuTarget {K::PushRoute, u"doc"_s, {}, TransType::NON}));
        // The pay tile opens the settlement pane on a payment, not on a card receipt.
        QCOMPARE(wide[1].label, u"پرداخت"_s);
        QCOMPARE(wide[1].id, int(TransType::CashPay));
        QCOMPARE(wide[1].target,
                 (MenuTarget {K::SelectPane, u"settlement"_s, TransType::CashPay, {}}));
        QCOMPARE(wide[3].target, (MenuTarget {K::NewInvoice, u"entry"_s, TransType::Sell, {}}));
        // A new invoice opens the same way with or without the pane.
        QCOMPARE(narrow[3].target, wide[3].target);
        QCOMPARE(narrow[7].target, (MenuTarget {K::PushRoute, u"income"_s, {}, {}}));
        QCOMPARE(wide[14].label, u"لیست اقساط"_s);
        // The kind is the same for both widths because the choice between pane and route is left
        // to runMenuTarget, as runningTargets shows.
        QCOMPARE(wide[14].target.kind, K::Instalments);
        QCOMPARE(narrow[14].target.kind, K::Instalments);
        QCOMPARE(wide[15].target, (MenuTarget {K::PushRoute, u"wastage"_s, {}, {}}));
        for (const HomeMenuEntry &e : wide)
            QVERIFY(e.target.key != u"instalment"_s);
        QCOMPARE(wide[17].target.kind, K::Tracking);

        test::useProfile(u"en"_s);
        const auto kurdish = listHomeMenuEntries(accessOf(u"ku"_s, int(AppRoles::ADMIN), none), false);
        QCOMPARE(kurdish[0].label, u"وەرگرتنی نەقدی"_s);
        QCOMPARE(kurdish[0].target,
                 (MenuTarget {K::PushRoute, u"doc"_s, {}, TransType::CashRecDoc}));
        QCOMPARE(kurdish[1].target,
                 (MenuTarget {K::PushRoute, u"doc"_s, {}, TransType::CashPayDoc}));
        // The Persian-only "Assigning" reads in English in the Kurdish edition.
        QCOMPARE(kurdish[16].label, u"Assigning"_s);
        test::useProfile(u"fa"_s);
    }

    void runningTargets()
    {
        FeatureServices services;
        bool picked = false;
        services.pickCustomer = [&](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            picked = true;
            co_return std::nullopt;
        };
        test::FeatureFixture f(services, 1280);
        NavigationStackNotifier *nav = f.scope->notifier(navigationStackProvider);
        using K = MenuTarget::Kind;
        runMenuTarget({K::NewInvoice, u"entry"_s, TransType::RevertSell, {}}, *f.scope, *f.router,
                      f.window.get());
        QCOMPARE(nav->state(), u"entry"_s);
        runMenuTarget({K::PushRoute, u"sms"_s, {}, {}}, *f.scope, *f.router, f.window.get());
        QCOMPARE(f.router->current().name, u"sms"_s);
        // The target carries no customers, so runMenuTarget has to supply the list itself. The
        // type is checked here, not the contents.
        QVERIFY(f.router->current().extra.canConvert<QList<Customer>>());
        runMenuTarget({K::PushRoute, u"doc"_s, {}, TransType::CashRecDoc}, *f.scope, *f.router,
                      f.window.get());
        QCOMPARE(f.router->current().name, u"doc"_s);
        QCOMPARE(f.router->current().extra.value<Doc>().type, TransType::CashRecDoc);
        // Instalments follow the width at the tap.
        runMenuTarget({K::Instalments, u"instalmentlist"_s, {}, {}}, *f.scope, *f.router,
                      f.window.get());
        // At 1280 wide the list opens as a page of the navigation stack.
        QCOMPARE(nav->state(), u"instalmentlist"_s);
        // The same target at 900 wide must push a route instead. The test fixes no exact limit,
        // just that it lies between these two widths.
        f.window->resize(900, 700);
        runMenuTarget({K::Instalments, u"instalmentlist"_s, {}, {}}, *f.scope, *f.router,
                      f.window.get());
        QCOMPARE(f.router->current().name, u"instalmentlist"_s);
        // Tracking with the picker dismissed goes nowhere.
        const int depth = int(f.router->stack().size());
        runMenuTarget({K::Tracking, u"trackmap"_s, {}, {}}, *f.scope, *f.router, f.window.get());
        // The picker is a coroutine, so the check lets the event loop run until it has been
        // called. Comparing the depth earlier could pass before anything had happened.
        QTRY_VERIFY(picked);
        QCOMPARE(int(f.router->stack().size()), depth);
    }

    void documentKindTests_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cashDocument");
        QTest::addColumn<bool>("tradeInvoice");
        // Takes the row name from the kind, so a failure tells which one broke.
        const auto row = [](TransType t, bool cash, bool trade) {
            QTest::newRow(qPrintable(enumText(t))) << int(t) << cash << trade;
        };
        row(TransType::CashRecDoc, true, false);
        row(TransType::FishPayDoc, true, false);
        row(TransType::Addition, true, false);
        row(TransType::Transfer, true, false);
        // CashRec and CashRecDoc are separate kinds, and just the Doc one counts as a cash
        // document.
        row(TransType::CashRec, false, false);
        row(TransType::CashPay, false, false);
        row(TransType::ChequeRec, false, false);
        row(TransType::Sell, false, true);
        row(TransType::RevertBuy, false, true);
        row(TransType::PreSell, false, true);
        // PreBuy is not a trade invoice although PreSell is, so the two must not be treated as a
        // pair.
        row(TransType::PreBuy, false, false);
        row(TransType::Settlement, false, false);
        row(TransType::UnsettledInvoice, false, false);
    }
    void documentKindTests()
    {
        QFETCH(int, kind);
        QFETCH(bool, cashDocument);
        QFETCH(bool, tradeInvoice);
        // Just the type is set on both objects; the answers are expected to follow from it with
        // the other fields left at their defaults.
        Trans line;
        line.type = TransType(kind);
        QCOMPARE(isCashDocument(line), cashDocument);
        Settle settle;
        settle.type = TransType(kind);
        QCOMPARE(isTradeInvoice(settle), tradeInvoice);
    }
};

// Supplies main() with the application object that the window in runningTargets needs. The moc
// include follows because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestHomeTables)
#include "test_home_tables.moc"
