// The calls of a document form's holder: a new document when it holds none, a load that fails
// and leaves the edited document, a create and an update that publish and stamp their action,
// and a removal that brings the party's local customer up to date from its account read again.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "features/finance/forms/doc_form_providers.h"
#include "localdb/stores/customers_local_service.h"
#include "models/person_account.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestDocFormProviders : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    DocCalls calls(QList<qint64> *reread = nullptr)
    {
        DocCalls c;
        c.documents = std::make_shared<DocRepository>(std::make_shared<LocalDocStore>());
        c.accountById = [reread](qint64 id) -> QCoro::Task<ApiResult<Account>> {
            if (reread)
                reread->append(id);
            Account a = createAccount(id, u"read again"_s);
            a.debtor = 77;
            co_return ApiResultData<Account>(a);
        };
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init() { m_server.freshDatabase(); }

    void newAndFailedLoad()
    {
        auto holder = std::make_shared<DocFormProviders>();
        const ApiResult<Doc> fresh = QCoro::waitFor(newDocForForm(holder));
        QCOMPARE(fresh.actionType, ActionType::NEW);
        QCOMPARE(fresh.data()->type, TransType::CashRecDoc);
        QCOMPARE(holder->edit().state().type, TransType::CashRecDoc);
        QCOMPARE(holder->result().state().actionType, ActionType::NEW);

        // A failed get keeps the edited document and still publishes the failure.
        const Doc before = holder->edit().state();
        holder->id = 999999;
        QSignalSpy published(&holder->result(), &NotifierBase::changed);
        const ApiResult<Doc> failed = QCoro::waitFor(docForForm(calls(), holder));
        QVERIFY(!apiResultHasNoError(failed) || !failed.data());
        QCOMPARE(failed.actionType, ActionType::GET);
        QCOMPARE(holder->edit().state(), before);
        QCOMPARE(published.size(), 1);
    }

    // Create, update and remove against the server; the removal reads the person's account
    // again and only that one, and its local customer takes it.
    void writesAndTheParty()
    {
        Customer cab;
        cab.id = 4;
        cab.name = u"Cab Traders"_s;
        cab.account = createAccount(personAccountId(4), u"Cab Traders"_s);
        QVERIFY(apiResultHasNoError(CustomersLocalService().add(cab)));

        Doc doc = initDoc({.type = TransType::CashRecDoc});
        const qint64 party = personAccountId(4, 1);
        doc.accountFromRef = party;
        doc.accountToRef = 1101001;
        doc.from = createTrans({.type = TransType::CashRecDoc, .accountRef = party, .codingRef = 1103,
                                .creditor = 10.0, .currencyRef = 1});
        doc.to = createTrans({.type = TransType::CashRecDoc, .accountRef = 1101001,
                              .codingRef = 1101, .creditor = 10.0, .currencyRef = 1});
        doc.items = {doc.from, doc.to};
        auto holder = std::make_shared<DocFormProviders>(0, doc);
        QList<qint64> reread;
        const DocCalls c = calls(&reread);
        const ApiResult<Doc> made = QCoro::waitFor(createDocForForm(c, holder));
        QVERIFY(made.data());
        QCOMPARE(made.actionType, ActionType::ADD);
        QCOMPARE(holder->edit().state().id, made.data()->id);
        QCOMPARE(made.data()->AccountFrom.id, party);
        QVERIFY(reread.isEmpty());

        holder->doc = made.data();
        const ApiResult<Doc> updated = QCoro::waitFor(updateDocForForm(c, holder));
        QCOMPARE(updated.actionType, ActionType::UPDATE);
        QCOMPARE(m_server.peer.requestCount(u"DocUpdate"_s), 1);

        holder->id = made.data()->id;
        const ApiResult<Doc> removed = QCoro::waitFor(removeDocForForm(c, holder));
        QVERIFY(apiResultHasNoError(removed));
        QCOMPARE(removed.actionType, ActionType::DEL);
        QCOMPARE(reread, QList<qint64> {party});
        const std::optional<Customer> local = CustomersLocalService().getbyid(4);
        QVERIFY(local);
        QCOMPARE(local->account.id, party);
        QCOMPARE(local->account.debtor, 77.0);
        QCOMPARE(holder->result().state().actionType, ActionType::DEL);
    }
};

QTEST_MAIN(TestDocFormProviders)
#include "test_doc_form_providers.moc"
