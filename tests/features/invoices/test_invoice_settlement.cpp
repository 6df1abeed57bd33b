// Deleting an invoice against what its settlement holds, on the development server: with only
// its own line no second question; with a receipt, "No" removes nothing (-1); a transfer
// settlement that cannot be removed keeps the invoice (-1, "Have RecPay"); from the invoice form
// no switch to the history; and the orders list opens the settlement of an invoice that stays,
// in the home page's pane on a wide window.

#include "core/language_profile.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/order_removal.h"
#include "features/invoices/core/order_stock.h"
#include "features/invoices/lists/order_commands.h"
#include "features/navigation.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "models/model_context.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

class NoStock : public ProductStockStore
{
public:
    std::optional<Product> product(qint64) const override { return std::nullopt; }
    ApiResult<Product> adjust(const Product &p, bool, double) const override
    {
        return ApiResultData<Product>(p);
    }
};

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

void answer(int button)
{
    QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 10000);
    openChoice()->button(button)->click();
    QTRY_VERIFY(!openChoice() || openChoice()->isHidden());
}

} // namespace

class TestInvoiceSettlement : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    std::unique_ptr<test::FeatureFixture> m_f;

    InvoiceController &controller() { return invoiceController(*m_f->scope); }

    // A stored Sell of customer 1 with one line of 30.
    Order storedSale()
    {
        Customer c;
        c.id = 1;
        c.name = u"Walk-in customer"_s;
        c.accountRef = 110300001;
        controller().setOrderAndRefresh(createOrder({.customer = c, .type = TransType::Sell}),
                                        true);
        Product p;
        p.id = 1;
        p.name = u"Tea"_s;
        p.price = 30;
        p.value = 10;
        waited(controller().addProduct(p, false, true));
        waited(storeOrder(*m_f->scope, controller().order()));
        return controller().order();
    }
    std::shared_ptr<const SettlementRepository> settlements()
    {
        return m_f->scope->read(featureServicesProvider).settlements;
    }
    // A cash receipt's line put on the invoice's settlement, of the kind given to the settlement.
    void addReceipt(const Order &sale, TransType settlementKind = TransType::Sell)
    {
        Cash cash;
        cash.date = DateTime::currentDateTime();
        cash.amount = 10;
        cash.customerRef = 1;
        cash.cashboxRef = 1;
        cash.currencyRef = 1;
        const ApiResult<Cash> made = waited(CashRemoteSource().create(cash));
        QVERIFY(made.data());
        Settle s = *waited(settlements()->getByRef(TransType::Sell, sale.id)).data();
        const QJsonArray lines = m_server.peer.control({{u"rows"_s, u"accounting.lines"_s}})
                                     .value(u"rows"_s)
                                     .toArray();
        for (const QJsonValue &l : lines)
            if (l.toObject().value(u"iDRef"_s).toInteger() == made.data()->id
                && l.toObject().value(u"typeRef"_s).toInt() == 35) {
                SettleItem item;
                item.row = s.items.size() + 1;
                item.creditor = 10;
                item.transactionRef = l.toObject().value(u"id"_s).toInteger();
                s.items.append(item);
                break;
            }
        s.type = settlementKind;
        QVERIFY(apiResultHasNoError(waited(settlements()->update(s))));
    }
    int orders(qint64 id)
    {
        return test::serverCount(m_server.peer, u"orders"_s, u"id"_s, QJsonValue(id));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init()
    {
        m_server.freshDatabase();
        test::useProfile(u"fa"_s);
        modelContext().allowNegativeProductSell = true;
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        m_f = std::make_unique<test::FeatureFixture>(services, 1280);
        m_f->scope->overrideWithValue(
            productStockStoreProvider,
            std::shared_ptr<const ProductStockStore>(std::make_shared<NoStock>()));
        invoiceController(*m_f->scope).setRules({});
        setCurrentPage(*m_f->scope, u"entry"_s);
        m_f->window->show();
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
                d->done(0);
        m_f.reset();
    }

    // Its own line only: one question, removed, "Order deleted:57"-like, and from the form
    // (goToHistory false) the home page stays where it is.
    void ownLineOnly()
    {
        const Order sale = storedSale();
        QVERIFY(sale.id > 0);
        QCoro::Task<int> asked
            = confirmAndDeleteOrder(m_f->window.get(), m_f->scope.get(), sale.id, false);
        answer(ChoiceDialog::Yes);
        QCOMPARE(waited(std::move(asked)), 1);
        QCOMPARE(orders(sale.id), 0);
        QCOMPARE(Messenger::of(m_f->window.get())->currentSnackBar()->text(),
                 u"سفارش حذف شد:"_s + toLocalDigits(currentProfile(), QString::number(sale.id)));
        QCOMPARE(m_f->scope->read(navigationStackProvider)->state(), u"entry"_s);
    }

    // A receipt on it and "No" at the second question: nothing removed, -1.
    void noToTheReceipts()
    {
        const Order sale = storedSale();
        addReceipt(sale);
        const int cashRemovals = m_server.peer.requestCount(u"CashRemove"_s);
        QCoro::Task<int> asked
            = confirmAndDeleteOrder(m_f->window.get(), m_f->scope.get(), sale.id, false);
        answer(ChoiceDialog::Yes);
        QTRY_VERIFY_WITH_TIMEOUT(
            openChoice() && openChoice()->title() == u"این فاکتور دریافت و پرداخت دارد"_s, 10000);
        answer(ChoiceDialog::No);
        QCOMPARE(waited(std::move(asked)), -1);
        QCOMPARE(orders(sale.id), 1);
        QCOMPARE(m_server.peer.requestCount(u"CashRemove"_s), cashRemovals);
    }

    // An invoice's transfer settlement goes by the invoice's docID before the invoice; when the
    // server refuses, the step fails and the invoice stays.
    void transferSettlementStep()
    {
        const Order sale = storedSale();
        QVERIFY(sale.docRef > 0);
        OrderRemovalPlan plan;
        plan.order = sale;
        plan.settlementToRemove = sale.docRef;
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"SettlementRemove"_s},
                                             {u"message"_s, u"kept"_s}}}});
        QVERIFY(!waited(removePlannedSettlement(m_f->scope.get(), plan)));
        QCOMPARE(test::serverCount(m_server.peer, u"accounting.settlements"_s, u"id"_s,
                                   QJsonValue(sale.docRef)),
                 1);
        QCOMPARE(orders(sale.id), 1);
        QVERIFY(waited(removePlannedSettlement(m_f->scope.get(), plan)));
        QCOMPARE(test::serverCount(m_server.peer, u"accounting.settlements"_s, u"id"_s,
                                   QJsonValue(sale.docRef)),
                 0);
        plan.settlementToRemove = 0;
        QVERIFY(waited(removePlannedSettlement(m_f->scope.get(), plan)));
    }

    // With its receipt: both go (1); outside the invoice form the question's title stays in
    // view while the money goes and the home page turns to the history, from the form neither.
    void receiptGoesWithTheInvoice_data()
    {
        QTest::addColumn<bool>("goToHistory");
        QTest::newRow("detail") << true;
        QTest::newRow("invoice form") << false;
    }
    void receiptGoesWithTheInvoice()
    {
        QFETCH(bool, goToHistory);
        const Order sale = storedSale();
        addReceipt(sale);
        QStringList shown;
        Messenger *messenger = Messenger::of(m_f->window.get());
        connect(messenger, &Messenger::currentChanged, this, [&shown](SnackBar *bar) {
            if (bar)
                shown << bar->text();
        });
        QCoro::Task<int> asked
            = confirmAndDeleteOrder(m_f->window.get(), m_f->scope.get(), sale.id, goToHistory);
        answer(ChoiceDialog::Yes);
        QTRY_VERIFY_WITH_TIMEOUT(
            openChoice() && openChoice()->title() == u"این فاکتور دریافت و پرداخت دارد"_s, 10000);
        answer(ChoiceDialog::Yes);
        QCOMPARE(waited(std::move(asked)), 1);
        QCOMPARE(orders(sale.id), 0);
        QCOMPARE(shown.contains(u"این فاکتور دریافت و پرداخت دارد"_s), goToHistory);
        QCOMPARE(shown.last(), u"سفارش حذف شد:"_s + toLocalDigits(currentProfile(), QString::number(sale.id)));
        QCOMPARE(m_f->scope->read(navigationStackProvider)->state(),
                 goToHistory ? u"history"_s : u"entry"_s);
        disconnect(messenger, nullptr, this, nullptr);
    }

    // The orders list: an invoice that keeps its receipts (-1) opens its settlement: on a wide
    // window loaded into the home page's settlement pane, on a narrow one on its route.
    void ordersListOpensTheSettlement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("pane");
        QTest::newRow("wide") << 1280 << true;
        QTest::newRow("narrow") << 800 << false;
    }
    void ordersListOpensTheSettlement()
    {
        QFETCH(int, width);
        QFETCH(bool, pane);
        m_f->window->resize(width, 800);
        const Order sale = storedSale();
        addReceipt(sale);
        auto *over = new QWidget(m_f->window.get());
        over->show();
        const OrderCommands commands
            = orderCommands(m_f->context(), over, OrderCommandSurface::OrdersGrid);
        QVERIFY(commands.remove);
        commands.remove(sale);
        answer(ChoiceDialog::Yes);
        QTRY_VERIFY_WITH_TIMEOUT(
            openChoice() && openChoice()->title() == u"این فاکتور دریافت و پرداخت دارد"_s, 10000);
        answer(ChoiceDialog::No);
        if (pane) {
            QTRY_COMPARE_WITH_TIMEOUT(m_f->scope->read(navigationStackProvider)->state(),
                                      u"settlement"_s, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(m_f->scope->read(currentSettlementProvider).refID, sale.id,
                                      5000);
            QCOMPARE(m_f->scope->read(currentSettlementProvider).type, TransType::Sell);
            QVERIFY(m_f->router->current().name != u"settlement"_s);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_f->router->current().name, u"settlement"_s, 5000);
        }
        QCOMPARE(orders(sale.id), 1);
        delete over;
    }
};

QTEST_MAIN(TestInvoiceSettlement)
#include "test_invoice_settlement.moc"
