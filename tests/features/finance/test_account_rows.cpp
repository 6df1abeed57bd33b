// The cash boxes and bank accounts of the accounts pane against the development server: only
// those two kinds are listed, each card names its kind and number, a search narrows them, a
// card opens its owner's form with the owner's id (and a card of another kind opens nothing),
// and a box saved or removed on its form shows in the list or leaves it.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "core/language_profile.h"
#include "features/finance/accounts/account_rows.h"
#include "features/finance/cash/cash_box_records.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "models/market.h"
#include "models/trans_type.h"
#include "platform/router/router.h"
#include "widgets/async_value_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

Account accountOf(TransType kind, qint64 owner)
{
    Account a;
    a.id = 1100000 + owner;
    a.refTable = kind;
    a.refID = owner;
    a.name = u"row"_s;
    return a;
}

QStringList namesOf(const AccountRowsView &view)
{
    QStringList out;
    const QAbstractItemModel *model = view.list()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, 0).data().toString());
    return out;
}

void typeChars(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestAccountRows : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        setCurrencyTable({{1, u"dinar"_s}, {2, u"dollar"_s}});
        setDefaultCurrencyById(1);
    }
    void init() { m_server.freshDatabase(); }

    // A cash box opens "cashbox", a bank account "bankAccounts", each with the owner's id; any
    // other kind opens nothing.
    void rowOpensItsOwnersForm_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("route");
        QTest::newRow("cash box") << int(TransType::CashBox) << u"cashbox"_s;
        QTest::newRow("bank account") << int(TransType::BankAccounts) << u"bankAccounts"_s;
        QTest::newRow("customer") << int(TransType::Customer) << QString();
        QTest::newRow("none") << int(TransType::NON) << QString();
    }
    void rowOpensItsOwnersForm()
    {
        QFETCH(int, kind);
        QFETCH(QString, route);
        Router router({{u"root"_s, u"/"_s},
                       {u"cashbox"_s, u"/cashbox"_s},
                       {u"bankAccounts"_s, u"/bankAccounts"_s}});
        router.go(u"/"_s);
        const bool opened = openAccountRow(router, accountOf(TransType(kind), 7));
        QCOMPARE(opened, !route.isEmpty());
        QCOMPARE(router.current().name, route.isEmpty() ? u"root"_s : route);
        if (!route.isEmpty())
            QCOMPARE(RouteValue<RecordId>::read(router.current().extra),
                     std::optional<RecordId>(qint64(7)));
    }

    // The card's first line: the kind's name, its stored number, " #" and the owner, kept
    // left to right inside a right-to-left card.
    void cardNamesKindAndNumber()
    {
        const Account box = accountOf(TransType::CashBox, 5);
        QCOMPARE(accountRowKindText(box), transTypeName(TransType::CashBox));
        QVERIFY(!accountRowKindText(box).isEmpty());
        QCOMPARE(accountRowNumberText(box),
                 toLocalDigits(currentProfile(), u"\u206631 #5\u2069"_s));
        QCOMPARE(accountRowNumberText(accountOf(TransType::BankAccounts, 2)),
                 toLocalDigits(currentProfile(), u"\u206630 #2\u2069"_s));
    }

    // The server's cash boxes and bank accounts and none of its customers' accounts, in one
    // short page that ends the list; a search narrows them; Enter on a card opens its form.
    void listsSearchesAndOpens()
    {
        test::FeatureFixture f;
        QList<RouteDef> routes = test::fixtureRoutes();
        routes.append({u"cashbox"_s, u"/cashbox"_s});
        routes.append({u"bankAccounts"_s, u"/bankAccounts"_s});
        f.router = std::make_unique<Router>(routes);
        Router *router = f.router.get();
        router->go(u"/"_s);
        auto *view = f.show(new AccountRowsView(f.context()));
        const auto sortedNames = [view] {
            QStringList names = namesOf(*view);
            names.sort();
            return names;
        };
        QTRY_COMPARE(sortedNames(),
                     (QStringList {u"Dollar cash box"_s, u"Main cash box"_s, u"Melli account"_s,
                                   u"Sepah account"_s}));
        QTRY_VERIFY(view->endLabel()->isVisible());
        QVERIFY(view->errorPanel()->errorText().isEmpty());

        // Two letters are answered from what is loaded; "mel" matches one row.
        view->searchField()->setFocus();
        typeChars(view->searchField(), u"mel"_s);
        QTRY_COMPARE(namesOf(*view), QStringList {u"Melli account"_s});
        view->list()->setFocus();
        view->list()->setCurrentIndex(view->list()->model()->index(0, 0));
        QTest::keyClick(view->list(), Qt::Key_Return);
        QTRY_COMPARE(router->current().name, u"bankAccounts"_s);
        QCOMPARE(RouteValue<RecordId>::read(router->current().extra),
                 std::optional<RecordId>(qint64(2)));
        // A double click on the card it came from opens no second form.
        const qsizetype depth = router->stack().size();
        const QRect card = view->list()->visualRect(view->list()->model()->index(0, 0));
        QTest::mouseDClick(view->list()->viewport(), Qt::LeftButton, {}, card.center());
        test::letTurnsPass(); // the turns in which a page would open
        QCOMPARE(router->stack().size(), depth);
    }

    // A box created on its form is listed once the result is published, and leaves the list
    // once it is removed.
    void savedAndRemovedBoxes()
    {
        test::FeatureFixture f;
        auto *view = f.show(new AccountRowsView(f.context()));
        QTRY_COMPARE(view->list()->model()->rowCount(), 4);
        CashBox box = newCashBoxRecord();
        box.name = u"Side drawer"_s;
        const ApiResult<CashBox> saved = QCoro::waitFor(saveCashBoxRecord(*f.scope, box));
        QVERIFY(saved.data());
        QTRY_VERIFY(namesOf(*view).contains(u"Side drawer"_s));
        const ApiResult<CashBox> removed
            = QCoro::waitFor(removeCashBoxRecord(*f.scope, *saved.data()));
        QVERIFY(apiResultHasNoError(removed));
        QTRY_VERIFY(!namesOf(*view).contains(u"Side drawer"_s));
        QCOMPARE(view->list()->model()->rowCount(), 4);
    }

    // A list that cannot be read shows its reason with Retry, which loads it again.
    void failedLoadShowsRetry()
    {
        test::FeatureFixture f;
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"message"_s, u"no accounts"_s},
                                             {u"operation"_s, u"Accounts"_s},
                                             {u"count"_s, 1}}}});
        auto *view = f.show(new AccountRowsView(f.context()));
        QTRY_VERIFY(!view->errorPanel()->errorText().isEmpty());
        QCOMPARE(view->list()->model()->rowCount(), 0);
        QTest::mouseClick(view->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(view->list()->model()->rowCount(), 4);
        QVERIFY(view->errorPanel()->errorText().isEmpty());
    }
};

QTEST_MAIN(TestAccountRows)
#include "test_account_rows.moc"
