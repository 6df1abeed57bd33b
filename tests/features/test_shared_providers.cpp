// The shared providers against the development server: the removal of the document behind a
// journal line by its kind, the opening of one, the chat a user gets when the chat screen
// starts, the accounts of persons and the catalogue's stock figures.

#include "../support/feature_fixture.h"
#include "../support/journal_lines.h"
#include "../api/repository_fixture.h"
#include "server_documents.h"
#include "api/error_decoding.h"
#include "features/screen_states.h"
#include "features/shared_providers.h"
#include "features/start_hooks.h"
#include "localdb/stores/product_catalog.h"
#include "localdb/stores/settle_doc_stores.h"
#include "models/model_context.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::TransType)
Q_DECLARE_METATYPE(kv::AppRoles)
Q_DECLARE_METATYPE(kv::ActionType)

// A call that loads into a scope's providers, as a page starts it.
using ScopeLoad = std::function<QCoro::Task<void>(kv::ProviderContainer &)>;
Q_DECLARE_METATYPE(ScopeLoad)

namespace {

using test::lineOf;

const QStringList removalFields {u"OrderRemove"_s,      u"CashRemove"_s,
                                 u"inoutRemove"_s,      u"ChequerecRemove"_s,
                                 u"chequePayRemove"_s,  u"DocRemove"_s};

// The status a form's provider holds: asked at all, its action, and whether it failed.
struct Status
{
    bool posted = false;
    ActionType action = ActionType::NON;
    bool failed = false;
};
template<typename T> Status statusOf(const ApiResult<T> &r)
{
    return {r.variant() != ApiResult<T>::Variant::Plain, r.actionType, !apiResultHasNoError(r)};
}

// A list screen's state mounted in the scope, which removals go through.
std::unique_ptr<ScreenState> mountedState(ProviderContainer &scope)
{
    std::unique_ptr<ScreenState> state = createScreenState(u"TransFilterListState"_s);
    state->mount(&scope);
    return state;
}

} // namespace

class TestSharedProviders : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

    int removalRequests() const
    {
        int n = 0;
        for (const QString &field : removalFields)
            n += m_server.peer.requestCount(field);
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
    }
    void init() { m_server.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    void personAccountCodes_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("person");
        QTest::newRow("short base") << qint64(110300000) << false;
        QTest::newRow("short first") << qint64(110300001) << true;
        QTest::newRow("short last") << qint64(110399998) << true;
        QTest::newRow("short end") << qint64(110399999) << false;
        QTest::newRow("long base") << qint64(1103000000) << false;
        QTest::newRow("long first") << qint64(1103000001) << true;
        QTest::newRow("long last") << qint64(1103999998) << true;
        QTest::newRow("long end") << qint64(1103999999) << false;
        QTest::newRow("cash box") << qint64(110100001) << false;
    }
    void personAccountCodes()
    {
        QFETCH(qint64, id);
        QFETCH(bool, person);
        Account account;
        account.id = id;
        QCOMPARE(isPersonAccountCode(account), person);
    }

    // Each kind reaches its own removal; ids the server does not hold, so each answers with
    // its refusal, which goes out with DEL, the line and the tag.
    void removalDispatch_data()
    {
        QTest::addColumn<TransType>("kind");
        QTest::addColumn<QString>("field"); // empty: no removal serves the kind
        QTest::addColumn<int>("form"); // 0 none, 1 cash, 2 in/out, 3 paid, 4 received cheque
        const auto row = [](const char *name, TransType kind, const QString &field, int form) {
            QTest::newRow(name) << kind << field << form;
        };
        // An invoice is first loaded whole (its lines, its linked money); one the server does
        // not hold is refused there, before anything is removed.
        row("PreSell", TransType::PreSell, u"Order"_s, 0);
        row("Sell", TransType::Sell, u"Order"_s, 0);
        row("Buy", TransType::Buy, u"Order"_s, 0);
        row("RevertSell", TransType::RevertSell, u"Order"_s, 0);
        row("RevertBuy", TransType::RevertBuy, u"Order"_s, 0);
        row("CashPay", TransType::CashPay, u"CashRemove"_s, 1);
        row("CashRec", TransType::CashRec, u"CashRemove"_s, 1);
        row("Income", TransType::Income, u"inoutRemove"_s, 2);
        row("Outgo", TransType::Outgo, u"inoutRemove"_s, 2);
        row("ChequePay", TransType::ChequePay, u"chequePayRemove"_s, 3);
        row("ChequeRec", TransType::ChequeRec, u"ChequerecRemove"_s, 4);
        row("Transfer", TransType::Transfer, u"DocRemove"_s, 0);
        row("CashRecDoc", TransType::CashRecDoc, u"DocRemove"_s, 0);
        row("FishPayDoc", TransType::FishPayDoc, u"DocRemove"_s, 0);
        row("Deduction", TransType::Deduction, u"DocRemove"_s, 0);
        row("Production", TransType::Production, QString(), 0);
        row("Wastages", TransType::Wastages, QString(), 0);
        row("Settlement", TransType::Settlement, QString(), 0);
    }
    void removalDispatch()
    {
        QFETCH(TransType, kind);
        QFETCH(QString, field);
        QFETCH(int, form);
        ProviderContainer scope;
        test::useLocalStores(scope);
        const auto state = mountedState(scope);
        const Trans line = lineOf(5, kind, 987654, 987655);
        const ApiResult<Trans> posted
            = QCoro::waitFor(removeLineDocument(*state, line, SourceType::List2));

        QCOMPARE(posted.actionType, ActionType::DEL);
        QCOMPARE(posted.sourceType(), SourceType::List2);
        QVERIFY(posted.errorText());
        QCOMPARE(posted.data()->id, line.id);
        if (field.isEmpty()) {
            QCOMPARE(*posted.errorText(), u" not impelement "_s);
            QCOMPARE(removalRequests(), 0);
        } else {
            QVERIFY(*posted.errorText() != u" not impelement "_s);
            QCOMPARE(m_server.peer.requestCount(field), 1);
            QCOMPARE(removalRequests(), field == u"Order"_s ? 0 : 1);
        }
        const ApiResult<Trans> &held = scope.notifier(transResultProvider)->state();
        QCOMPARE(held.actionType, ActionType::DEL);
        QCOMPARE(held.errorText(), posted.errorText());

        // The form's status hears its own removals only; the cash removal keeps its action.
        const Status statuses[] = {
            {},
            statusOf(scope.notifier(cashStatusProvider)->state()),
            statusOf(scope.notifier(inOutStatusProvider)->state()),
            statusOf(scope.notifier(chequePayStatusProvider)->state()),
            statusOf(scope.notifier(chequeRecStatusProvider)->state()),
        };
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(statuses[i].posted, i == form);
            if (i == form) {
                QVERIFY(statuses[i].failed);
                QCOMPARE(statuses[i].action, i == 1 ? ActionType::NON : ActionType::DEL);
            }
        }
    }

    // A document the server holds goes, and the line comes back as the success.
    void removalSucceeds()
    {
        ProviderContainer scope;
        const auto state = mountedState(scope);
        const Trans line = lineOf(8, TransType::ChequePay, 41, 0);
        const ApiResult<Trans> posted
            = QCoro::waitFor(removeLineDocument(*state, line, SourceType::NON));
        QVERIFY2(!posted.errorText(), qPrintable(posted.errorText().value_or(QString())));
        QCOMPARE(posted.actionType, ActionType::DEL);
        QCOMPARE(posted.data()->idRef, 41);
        const Status status = statusOf(scope.notifier(chequePayStatusProvider)->state());
        QVERIFY(status.posted && !status.failed);
        QCOMPARE(status.action, ActionType::DEL);
        const QJsonArray pays = m_server.peer.control({{u"rows"_s, u"cheques.pays"_s}})
                                    .value(u"rows"_s)
                                    .toArray();
        QVERIFY(!pays.isEmpty());
        for (const auto &pay : pays)
            QVERIFY(pay.toObject().value(u"id"_s).toInt() != 41);
    }

    // A journal document goes by the repository rule's road: the server while it is reachable,
    // the refusal without it, the local store for one made here. The call returns before the
    // outcome, which the provider of the id holds, marked DEL; asked again while under way,
    // it starts nothing more.
    void documentRemovalRoads_data()
    {
        QTest::addColumn<int>("arrange"); // 0 reachable, 1 server fault, 2 unreachable, 3 made here
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("removed");
        QTest::newRow("reachable") << 0 << 1 << true;
        QTest::newRow("server fault") << 1 << 1 << false;
        QTest::newRow("unreachable") << 2 << 0 << false;
        QTest::newRow("made here") << 3 << 0 << true;
    }
    void documentRemovalRoads()
    {
        QFETCH(int, arrange);
        QFETCH(int, requests);
        QFETCH(bool, removed);
        qint64 id = 0;
        if (arrange == 3) {
            const ApiResult<Doc> stored
                = DocsLocalService().add(initDoc({.type = TransType::Transfer}));
            QVERIFY(stored.data());
            id = stored.data()->id;
            QVERIFY(isLocalId(id));
        } else {
            const std::optional<Doc> made = test::createServerTransfer(5);
            QVERIFY(made);
            id = made->id;
        }
        m_server.peer.reset();
        if (arrange == 1)
            m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                             {u"operation"_s, u"DocRemove"_s},
                                                             {u"message"_s, u"server down"_s}}}});
        if (arrange == 2)
            m_server.setRoad(WorkMode::Both, false);

        ProviderContainer scope;
        test::useLocalStores(scope);
        const auto state = mountedState(scope);
        const DocRemoval &removal = docRemoveProvider(id);
        QVERIFY(removeDocumentById(*state, id));
        if (requests > 0) {
            QVERIFY(scope.read(removal).isLoading());
            QVERIFY(removeDocumentById(*state, id));
        }
        QTRY_VERIFY(!scope.read(removal).isLoading());
        const ApiResult<Doc> outcome = scope.read(removal).value().value();
        QCOMPARE(outcome.actionType, ActionType::DEL);
        QCOMPARE(apiResultHasNoError(outcome), removed);
        QCOMPARE(m_server.peer.requestCount(u"DocRemove"_s), requests);
        if (arrange == 1)
            QVERIFY(errorMessageOf(outcome).contains(u"server down"_s));
        if (arrange == 2)
            QCOMPARE(errorMessageOf(outcome), test::RepositoryFixture::refusalFa());
        if (arrange == 3)
            QVERIFY(!DocsLocalService().get(id).data());
        else
            QCOMPARE(test::serverDocumentIds(m_server.peer).contains(id), !removed);

        // A state that is not mounted has no scope to start it in.
        const std::unique_ptr<ScreenState> loose = createScreenState(u"TransFilterListState"_s);
        QVERIFY(!removeDocumentById(*loose, id));
        m_server.setRoad(WorkMode::Both, true);
    }

    void openLineDocument_data()
    {
        QTest::addColumn<TransType>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("invoice") << TransType::Sell << true;
        QTest::newRow("journal document") << TransType::Transfer << true;
        QTest::newRow("settlement") << TransType::Settlement << false;
        QTest::newRow("none") << TransType::NON << false;
    }
    void openLineDocument()
    {
        QFETCH(TransType, kind);
        QFETCH(bool, opens);
        ProviderContainer scope;
        const ApiResult<Trans> posted
            = kv::openLineDocument(scope, lineOf(3, kind, 30, 31), SourceType::List2);
        QCOMPARE(posted.actionType, ActionType::GET);
        QCOMPARE(posted.sourceType(), SourceType::List2);
        QCOMPARE(posted.data()->idRef, 30);
        QCOMPARE(posted.errorText(),
                 opens ? std::nullopt : std::optional<QString>(u" not impelement "_s));
        QCOMPARE(scope.notifier(transResultProvider)->state().errorText(), posted.errorText());
    }

    void chatScreenStart_data()
    {
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<bool>("creates");
        QTest::newRow("MANAGER") << AppRoles::MANAGER << false;
        QTest::newRow("ADMIN") << AppRoles::ADMIN << false;
        QTest::newRow("SELLER") << AppRoles::SELLER << true;
        QTest::newRow("VISITOR") << AppRoles::VISITOR << true;
    }
    void chatScreenStart()
    {
        QFETCH(AppRoles, role);
        QFETCH(bool, creates);
        ProviderContainer scope;
        const std::optional<ApiResult<Chat>> made
            = QCoro::waitFor(startChatScreen(scope, role));
        QCOMPARE(m_server.peer.requestCount(u"CreateChat"_s), creates ? 1 : 0);
        QCOMPARE(made.has_value(), creates);
        if (!creates) {
            QCOMPARE(scope.notifier(chatProvider)->state().id, 0);
            QCOMPARE(scope.notifier(chatEditProvider)->state().data()->id, 0);
            return;
        }
        QVERIFY(!made->errorText() && made->data());
        QVERIFY(made->data()->id > 0);
        QCOMPARE(scope.notifier(chatProvider)->state().id, made->data()->id);
        QCOMPARE(scope.notifier(chatEditProvider)->state().data()->id, made->data()->id);
    }

    // A refused creation still reaches the edit result; the chat stays as it was.
    void chatCreationRefused()
    {
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"CreateChat"_s},
                                                         {u"message"_s, u"no chats today"_s}}}});
        ProviderContainer scope;
        const ApiResult<Chat> made = QCoro::waitFor(createChat(scope, Chat()));
        QVERIFY(!apiResultHasNoError(made));
        QVERIFY(!apiResultHasNoError(scope.notifier(chatEditProvider)->state()));
        QCOMPARE(scope.notifier(chatProvider)->state().id, 0);
    }

    // A page closed while its load is on the way: the scope goes at once, its notifiers only
    // when the loop they were retired in runs again. Here the answer comes in a loop inside
    // the one the scope went in (a dialog's, say), before the notifiers are deleted; the load
    // ends without touching what is gone.
    void loadsOutliveTheirScope_data()
    {
        QTest::addColumn<ScopeLoad>("load");
        QTest::newRow("accounts") << ScopeLoad([](ProviderContainer &scope) -> QCoro::Task<void> {
            co_await loadAccountList(scope, AccountListFilter());
        });
        QTest::newRow("journal lines")
            << ScopeLoad([](ProviderContainer &scope) -> QCoro::Task<void> {
                   co_await loadTransList(scope, TransListFilter());
               });
        QTest::newRow("a customer") << ScopeLoad([](ProviderContainer &scope) -> QCoro::Task<void> {
            co_await fetchCustomer(scope, 4);
        });
        QTest::newRow("the user's customer")
            << ScopeLoad([](ProviderContainer &scope) -> QCoro::Task<void> {
                   co_await fetchCurrentUserCustomer(scope, 4);
               });
        QTest::newRow("the selected customer's accounts")
            << ScopeLoad([](ProviderContainer &scope) -> QCoro::Task<void> {
                   Customer four;
                   four.id = 4;
                   scope.notifier(selectedCustomerProvider)->set(four);
                   co_await loadSelectedCustomerAccounts(scope);
               });
        QTest::newRow("a chat") << ScopeLoad([](ProviderContainer &scope) -> QCoro::Task<void> {
            co_await createChat(scope, Chat());
        });
    }
    void loadsOutliveTheirScope()
    {
        QFETCH(ScopeLoad, load);
        bool ended = false;
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&] {
            auto scope = std::make_unique<ProviderContainer>();
            QCoro::Task<void> task = load(*scope);
            scope.reset();
            QCoro::waitFor(std::move(task));
            ended = true;
            outer.quit();
        });
        QTimer::singleShot(20000, &outer, &QEventLoop::quit);
        outer.exec();
        QVERIFY(ended);
    }

    // Stock and stock value of the catalogue, with the reserved stock added only in the
    // reserved mode (on unless the server says otherwise).
    void sumStock()
    {
        QVERIFY(ModelContext().productReservedMode);
        const ProductCatalog catalog;
        catalog.clear();
        Product a;
        a.id = 1;
        a.value = 10;
        a.reservedValue = 4;
        a.price = 2;
        Product b;
        b.id = 2;
        b.value = 5;
        b.price = 3;
        QVERIFY(apiResultHasNoError(catalog.save({a, b})));
        QCOMPARE(catalog.totalStock(false), 15.0);
        QCOMPARE(catalog.totalStock(true), 19.0);
        QCOMPARE(catalog.totalStockValue(false), 35.0);
        QCOMPARE(catalog.totalStockValue(true), 43.0);
        catalog.clear();
    }
};

QTEST_MAIN(TestSharedProviders)
#include "test_shared_providers.moc"
