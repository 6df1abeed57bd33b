// What a save and a removal move: the local stock of a table of saves against a product store
// held in memory (the one stand-in here), the stock checks of the open invoice, the shortage
// texts (the server's from the development server's refusal), the save flow of the desk with
// its wait dialog, rights and results, and the one removal of a stored invoice with its linked
// receipt against the development server.

#include "core/language_profile.h"
#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/accounting_repositories.h"
#include "api/catalogue_repositories.h"
#include "api/order_repository.h"
#include "features/history/history_list.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_rights.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/order_removal.h"
#include "features/invoices/core/order_stock.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/screens/invoice_commands.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/navigation.h"
#include "features/shared_providers.h"
#include "localdb/local_database.h"
#include "models/model_context.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"
#include "widgets/wait_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The local product copies, in memory; every change is logged.
class MemoryStock : public ProductStockStore
{
public:
    mutable QHash<qint64, Product> products;
    mutable QList<StockDelta> log;

    std::optional<Product> product(qint64 id) const override
    {
        if (!products.contains(id))
            return std::nullopt;
        return products.value(id);
    }
    ApiResult<Product> adjust(const Product &product, bool reserve, double amount) const override
    {
        log.append({product, amount, reserve});
        if (!products.contains(product.id))
            return ApiResultFailure<Product>(u"not held"_s);
        Product &p = products[product.id];
        p.value += amount;
        if (reserve)
            p.reservedValue -= amount;
        return ApiResultData<Product>(p);
    }
};

Product productOf(qint64 id, double value, const QString &name = {})
{
    Product p;
    p.id = id;
    p.name = name.isEmpty() ? u"Product %1"_s.arg(id) : name;
    p.price = 10;
    p.value = value;
    return p;
}

OrderItem lineOf(const Product &p, double quantity, double ratio = 1)
{
    OrderItem i;
    i.product = p;
    i.productRef = p.id;
    i.productQuantity.quantity = quantity;
    i.productQuantity.unitRatio = ratio;
    i.productQuantity.per = p.price;
    return i;
}

Order orderOf(TransType type, qint64 id, QList<OrderItem> lines)
{
    Order o = createOrder({.type = type});
    o.id = id;
    o.change = false;
    for (int n = 0; n < lines.size(); ++n)
        lines[n].row = n + 1;
    o.items = lines;
    return o;
}

void closeErrorDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ErrorMessageDialog *>(top); d && d->isVisible())
            d->done(0);
}

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

QWidget *shownNamed(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

QString lastToast(QWidget *window)
{
    const QList<Toast *> toasts = ToastHost::of(window)->toasts();
    return toasts.isEmpty() ? QString() : toasts.last()->message();
}

UserAccess adminAccess()
{
    return test::accessOf(u"fa"_s, AppRoles::ADMIN);
}

} // namespace

class TestOrderSaving : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    std::unique_ptr<test::FeatureFixture> m_f;
    std::shared_ptr<MemoryStock> m_stock;
    int m_picks = 0;
    std::optional<Customer> m_pick;

    void makeFixture(UserAccess access = adminAccess())
    {
        m_f.reset();
        FeatureServices services;
        services.userAccess = [access] { return access; };
        services.pickCustomer = [this](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            ++m_picks;
            co_return m_pick;
        };
        m_f = std::make_unique<test::FeatureFixture>(services, 1280);
        m_stock = std::make_shared<MemoryStock>();
        m_f->scope->overrideWithValue(productStockStoreProvider,
                                      std::shared_ptr<const ProductStockStore>(m_stock));
        invoiceController(*m_f->scope).setRules({});
        setCurrentPage(*m_f->scope, u"entry"_s);
        m_f->window->show();
    }

    InvoiceController &controller() { return invoiceController(*m_f->scope); }
    DeskContext desk(bool wide = true) { return {m_f->scope.get(), m_f->window.get(), wide, {}}; }

    Customer customer(qint64 id = 1)
    {
        Customer c;
        c.id = id;
        c.name = u"Walk-in customer"_s;
        c.accountRef = 110300001;
        return c;
    }

    // A new invoice on the desk with a customer and a line of each product.
    void openNew(TransType type, QList<std::pair<Product, double>> lines)
    {
        controller().setOrderAndRefresh(createOrder({.customer = customer(), .type = type}), true);
        for (const auto &[p, q] : lines) {
            m_stock->products.insert(p.id, p);
            waited(controller().addProduct(p, false, true));
            OrderItem last = controller().order().items.last();
            controller().setItemQuantity(last, q, last.productQuantity.unitRatio);
            controller().commitLineQuantityChange(last);
        }
        test::letTheClockTick(); // each save takes its key from the clock
    }

    // A card receipt of 10 from the customer, stored on the server and joined to the stored
    // invoice's settlement as a line of its own; its id (0 when it could not be made).
    qint64 linkCardReceipt(const Order &stored)
    {
        const std::shared_ptr<const SettlementRepository> settlements
            = m_f->scope->read(featureServicesProvider).settlements;
        Doc receipt;
        receipt.type = TransType::CardRecDoc;
        receipt.date = DateTime::currentDateTime();
        receipt.from.date = receipt.date;
        receipt.to.date = receipt.date;
        receipt.from.type = TransType::CardRecDoc;
        receipt.from.accountRef = 110300001;
        receipt.from.creditor = 10;
        receipt.to.type = TransType::CardRecDoc;
        receipt.to.accountRef = 1102001;
        receipt.to.debtor = 10;
        const ApiResult<Doc> made = waited(DocRemoteSource().create(receipt));
        if (!made.data()) {
            qWarning("the receipt was not stored: %s", qPrintable(errorMessageOf(made)));
            return 0;
        }
        const qint64 docId = made.data()->id;
        const QJsonArray lines = m_server.peer.control({{u"rows"_s, u"accounting.lines"_s}})
                                     .value(u"rows"_s)
                                     .toArray();
        qint64 lineId = 0;
        for (const QJsonValue &l : lines)
            if (l.toObject().value(u"docRef"_s).toInteger() == docId)
                lineId = l.toObject().value(u"id"_s).toInteger();
        ApiResult<Settle> settle = waited(settlements->getByRef(TransType::Sell, stored.id));
        if (!settle.data())
            return 0;
        Settle s = *settle.data();
        SettleItem item;
        item.row = s.items.size() + 1;
        item.creditor = 10;
        item.transactionRef = lineId;
        s.items.append(item);
        return apiResultHasNoError(waited(settlements->update(s))) ? docId : 0;
    }

    // Answers the removal's questions as they come: the invoice, then its linked money.
    void confirmRemovalQuestions()
    {
        QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 10000);
        openChoice()->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            openChoice() && openChoice()->title() == u"این فاکتور دریافت و پرداخت دارد"_s, 10000);
        openChoice()->button(ChoiceDialog::Yes)->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
    }

    void init()
    {
        m_server.freshDatabase();
        test::useProfile(u"fa"_s);
        modelContext().allowNegativeProductSell = true;
        modelContext().productReservedMode = true;
        m_picks = 0;
        m_pick.reset();
        makeFixture();
    }

    void cleanup()
    {
        closeErrorDialogs();
        m_f.reset();
        modelContext().allowNegativeProductSell = true;
        modelContext().productReservedMode = true;
    }

    // Saves, in order, from a stock of 100 (reserved 0): the changes made one after the other
    // and where value and reservedValue end.
    void stockOfSaves()
    {
        const Product p = productOf(1, 100);
        struct Save
        {
            std::optional<Order> old, next;
        };
        struct Case
        {
            const char *name;
            bool reservedMode;
            QList<Save> saves;
            QList<double> steps;
            double value, reserved;
        };
        const auto sell = [&](TransType t, double q, double r = 1) {
            return std::optional<Order>(orderOf(t, 9, {lineOf(p, q, r)}));
        };
        const QList<Case> cases {
            {"new Sell of 3 boxes of 12", true, {{{}, sell(TransType::Sell, 3, 12)}}, {-36}, 64, 0},
            {"Buy updated from 10 to 7", true,
             {{sell(TransType::Buy, 10), sell(TransType::Buy, 7)}}, {-10, 7}, 97, 0},
            {"stored RevertSell of 4 removed", true, {{sell(TransType::RevertSell, 4), {}}}, {-4},
             96, 0},
            {"new PreSell of 5, reserved mode", true, {{{}, sell(TransType::PreSell, 5)}}, {-5}, 95,
             5},
            {"PreSell of 5 then To Sell, reserved mode", true,
             {{{}, sell(TransType::PreSell, 5)},
              {sell(TransType::PreSell, 5), sell(TransType::Sell, 5)}},
             {-5, 5, -5}, 95, 0},
            {"new PreSell of 5, no reserved mode", false, {{{}, sell(TransType::PreSell, 5)}}, {},
             100, 0},
            {"PreSell of 5 then To Sell, no reserved mode", false,
             {{{}, sell(TransType::PreSell, 5)},
              {sell(TransType::PreSell, 5), sell(TransType::Sell, 5)}},
             {-5}, 95, 0},
            // Asked twice with the same invoice, the change runs twice: nothing is kept from
            // the first time.
            {"the same new Sell stored twice", true,
             {{{}, sell(TransType::Sell, 3)}, {{}, sell(TransType::Sell, 3)}}, {-3, -3}, 94, 0},
            {"Sell of 5 back to PreSell, no reserved mode", false,
             {{sell(TransType::Sell, 5), sell(TransType::PreSell, 5)}}, {5}, 105, 0},
        };
        for (const Case &c : cases) {
            modelContext().productReservedMode = c.reservedMode;
            m_stock->products = {{p.id, p}};
            m_stock->log.clear();
            for (const Save &s : c.saves) {
                const std::optional<Order> moved
                    = waited(applyOrderStockDeltas(*m_f->scope, s.old, s.next));
                // The lines of a save that moved stock carry their products as changed.
                if (moved && !moved->items.isEmpty()
                    && (moved->type != TransType::PreSell || c.reservedMode))
                    QCOMPARE(moved->items.first().product.value,
                             m_stock->products.value(p.id).value);
            }
            QList<double> steps;
            for (const StockDelta &d : std::as_const(m_stock->log))
                steps << d.quantity;
            QVERIFY2(steps == c.steps, c.name);
            QVERIFY2(m_stock->products.value(p.id).value == c.value, c.name);
            QVERIFY2(m_stock->products.value(p.id).reservedValue == c.reserved, c.name);
        }
    }

    // The stock of a save goes into the device's product copies as one commit, however many
    // lines it has; so does a save of the same invoice again (a payment), which undoes each
    // line and applies it anew.
    void theStockOfASaveIsOneCommit()
    {
        const ProductRepository repository;
        const QList<Product> products {productOf(41, 20), productOf(42, 20), productOf(43, 20)};
        QVERIFY(apiResultHasNoError(repository.local().save(products)));
        repository.catalog().save(products);
        sqlite3 *handle = localDatabase().connection().handle();
        int commits = 0;
        sqlite3_commit_hook(
            handle, [](void *count) { return ++*static_cast<int *>(count), 0; }, &commits);
        const auto cleanup = qScopeGuard([&] {
            sqlite3_commit_hook(handle, nullptr, nullptr);
            for (const Product &p : products)
                repository.catalog().remove(p.id);
        });
        ProviderContainer scope; // the run's store over the local copies
        const Order sale = orderOf(TransType::Sell, 7,
                                   {lineOf(products[0], 1), lineOf(products[1], 2),
                                    lineOf(products[2], 3), lineOf(products[0], 4)});
        const std::optional<Order> stored = waited(applyOrderStockDeltas(scope, std::nullopt, sale));
        QCOMPARE(commits, 1);
        QVERIFY(stored);
        QCOMPARE(stored->items.last().product.value, 15.0);
        QCOMPARE(repository.local().get(41).data()->value, 15.0);
        QCOMPARE(repository.local().get(43).data()->value, 17.0);
        waited(applyOrderStockDeltas(scope, sale, sale));
        QCOMPARE(commits, 2);
        QCOMPARE(repository.local().get(41).data()->value, 15.0);
        QCOMPARE(repository.local().get(42).data()->value, 18.0);
    }

    // The checks of the open invoice with negative stock not allowed.
    void stockChecks()
    {
        modelContext().allowNegativeProductSell = false;
        // A stored Sell of 10, the product since out of stock: 8 and back to 10, not 11.
        const Product out = productOf(1, 0, u"Pen"_s);
        m_stock->products.insert(out.id, out);
        controller().setOrderAndRefresh(orderOf(TransType::Sell, 7, {lineOf(out, 10)}), true);
        OrderItem line = controller().order().items.first();
        QVERIFY(controller().setItemQuantity(line, 8, 1));
        controller().commitLineQuantityChange(line);
        line = controller().order().items.first();
        QVERIFY(controller().setItemQuantity(line, 10, 1));
        controller().commitLineQuantityChange(line);
        line = controller().order().items.first();
        QVERIFY(!controller().setItemQuantity(line, 11, 1));
        QCOMPARE(controller().order().items.first().productQuantity.quantity, 10.0);
        QCOMPARE(controller().lastShortage(),
                 u"کمبود موجودی \r\n Pen \r\n موجودی:0.0 \r\n (رزرو:0.0) \r\n سفارش:10.0"_s);
        closeErrorDialogs();

        // A stored Buy of 10 lowered to 4 while the stock is 5.
        m_stock->products.insert(2, productOf(2, 5));
        controller().setOrderAndRefresh(orderOf(TransType::Buy, 8, {lineOf(productOf(2, 5), 10)}),
                                        true);
        line = controller().order().items.first();
        QVERIFY(!controller().setItemQuantity(line, 4, 1));
        QVERIFY(controller().setItemQuantity(line, 12, 1)); // raising a purchase needs nothing
        closeErrorDialogs();

        // A new line: every goods-out type checks its base quantity against the stock.
        for (const auto &[type, stock, added] :
             QList<std::tuple<TransType, double, bool>> {{TransType::RevertBuy, 0, false},
                                                         {TransType::Sell, 0.5, false},
                                                         {TransType::NON, 0, false},
                                                         {TransType::Sell, 1, true},
                                                         {TransType::Buy, 0, true}}) {
            m_stock->products.insert(3, productOf(3, stock));
            controller().setOrderAndRefresh(createOrder({.type = type}), true);
            waited(controller().addProduct(productOf(3, stock)));
            QVERIFY2(controller().order().items.size() == (added ? 1 : 0),
                     qPrintable(transTypeName(type)));
            if (!added)
                QCOMPARE(controller().lastShortage(), u"کمبود موجودی"_s);
            closeErrorDialogs();
        }

        // A stored PreSell of 3 at a stock of 5, reserved mode: the stock already lost the 3.
        const Product five = productOf(4, 2);
        m_stock->products.insert(five.id, five);
        controller().setOrderAndRefresh(orderOf(TransType::PreSell, 11, {lineOf(five, 3)}), true);
        QVERIFY(controller().setOrderType(TransType::Sell));
        QCOMPARE(controller().order().type, TransType::Sell);

        // Without reserved mode: two lines of 2 of one product, the stock since fallen to 3.
        modelContext().productReservedMode = false;
        const Product three = productOf(5, 3, u"Pen"_s);
        m_stock->products.insert(three.id, three);
        controller().setOrderAndRefresh(
            orderOf(TransType::PreSell, 12, {lineOf(three, 2), lineOf(three, 2)}), true);
        QVERIFY(!controller().setOrderType(TransType::Sell));
        QCOMPARE(controller().order().type, TransType::PreSell);
        QVERIFY(controller().lastShortage().endsWith(u"سفارش:4.0"_s));
    }

    // The controller's shortage text in each language, and the server's refusal.
    void shortageTexts()
    {
        Product pen = productOf(1, 5, u"Pen"_s);
        pen.reservedValue = 2;
        const QList<std::pair<QString, QString>> expected {
            {u"fa"_s, u"کمبود موجودی \r\n Pen \r\n موجودی:5.0 \r\n (رزرو:2.0) \r\n سفارش:6.5"_s},
            // The Kurdish profile is chosen by its locale code, "en".
            {u"en"_s,
             u"که\u200Cمبونی کاڵا \r\n Pen \r\n بون:5.0 \r\n (تەرخانکراو:2.0) \r\n داواکاری:6.5"_s}};
        for (const auto &[code, text] : expected) {
            test::useProfile(code);
            QCOMPARE(stockShortageText(pen, 5, 6.5), text);
        }

        // The server refuses a sale above its stock while its setting forbids negative stock:
        // product 2 ("قهوه") holds 4 there.
        test::useProfile(u"fa"_s);
        Order sale = createOrder({.customer = customer(), .type = TransType::Sell});
        sale.items = {lineOf(productOf(2, 4, u"قهوه"_s), 5)};
        sale.items.first().row = 1;
        sale.items.first().productQuantity.sum = 50;
        const OrderRepository orders;
        m_server.peer.control({{u"orders"_s, QJsonObject {{u"allowNegativeSell"_s, false}}}});
        const ApiResult<Order> refused = waited(orders.create(sale));
        QVERIFY(!apiResultHasNoError(refused));
        const QList<std::pair<QString, QString>> server {
            {u"fa"_s, u"کمبود موجودی ( قهوه ) ( موجودی : 4 )"_s},
            {u"en"_s, u"که\u200Cمبونی کاڵا ( قهوه ) ( بون : 4 )"_s}};
        for (const auto &[code, text] : server) {
            test::useProfile(code);
            QCOMPARE(serverShortageMessage(refused).value_or(QString()), text);
        }
        test::useProfile(u"fa"_s);
        // Within the stock it stores; with the setting back, above it too.
        sale.items.first().productQuantity.quantity = 4;
        const ApiResult<Order> stored = waited(orders.create(sale));
        QVERIFY(apiResultHasNoError(stored));
        // What it took is gone from the server's stock: one more is refused; the stored sale
        // changed to 3 gives its 4 back first, and is taken.
        Order more = sale;
        more.idempotencyKey = createOrder().idempotencyKey;
        more.items.first().productQuantity.quantity = 1;
        more.items.first().productQuantity.sum = 10;
        const ApiResult<Order> none = waited(orders.create(more));
        QCOMPARE(serverShortageMessage(none).value_or(QString()),
                 u"کمبود موجودی ( قهوه ) ( موجودی : 0 )"_s);
        Order fewer = *stored.data();
        fewer.items.first().productQuantity.quantity = 3;
        fewer.items.first().productQuantity.sum = 30;
        QVERIFY(apiResultHasNoError(waited(orders.update(fewer))));
        double left = -1;
        for (const QJsonValue &v : test::serverRows(m_server.peer, u"products"_s))
            if (v.toObject().value(u"id"_s).toInteger() == 2)
                left = v.toObject().value(u"value"_s).toDouble();
        QCOMPARE(left, 1.0);
        m_server.peer.control({{u"orders"_s, QJsonObject {{u"allowNegativeSell"_s, true}}}});
        sale.items.first().productQuantity.quantity = 5;
        sale.idempotencyKey = createOrder().idempotencyKey;
        QVERIFY(apiResultHasNoError(waited(orders.create(sale))));
        // Another failure is no shortage.
        QVERIFY(!serverShortageMessage(ApiResultFailure<Order>(u"x"_s)));
    }

    void saveFlow()
    {
        m_server.setRoad(WorkMode::Both, true);
        const int creates = m_server.peer.requestCount(u"OrderCreate"_s);
        // No customer: the picker, closed, and no wait dialog.
        controller().setOrderAndRefresh(createOrder({.type = TransType::Sell}), true);
        waited(controller().addProduct(productOf(1, 10)));
        bool waitShown = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { waitShown |= bool(shownNamed(u"waitDialog"_s)); });
        probe.start(1);
        waited(saveOpenInvoice(desk()));
        QCOMPARE(m_picks, 1);
        QVERIFY(!waitShown);

        // A NON invoice with a line and a customer: the type menu, then the save by itself.
        controller().setOrderAndRefresh(createOrder({.customer = customer(), .type = TransType::NON}),
                                        true);
        m_stock->products.insert(1, productOf(1, 10));
        waited(controller().addProduct(productOf(1, 10)));
        QCoro::Task<void> saving = saveOpenInvoice(desk());
        QTRY_VERIFY(shownNamed(u"documentTypeMenu"_s));
        auto *sell = shownNamed(u"documentTypeMenu"_s)
                         ->findChild<QAbstractButton *>(u"type_"_s + transTypeName(TransType::Sell));
        QVERIFY(sell);
        sell->click();
        QTRY_COMPARE(controller().order().type, TransType::Sell);
        QTRY_VERIFY_WITH_TIMEOUT(controller().order().id > 0, 10000);
        waited(std::move(saving));
        QVERIFY(waitShown);
        QVERIFY(!shownNamed(u"waitDialog"_s));
        QCOMPARE(controller().order().type, TransType::Sell);
        QCOMPARE(m_server.peer.requestCount(u"OrderCreate"_s), creates + 1);
        // The stock of the sale came off the local copy; its customer was read again.
        QCOMPARE(m_stock->products.value(1).value, 9.0);
        const ApiResult<Customer> reloaded
            = m_f->scope->notifier(customerResultProvider)->state();
        QCOMPARE(reloaded.actionType, ActionType::UPDATE);
        QVERIFY(reloaded.data() && reloaded.data()->id == 1);
        // "Order ID is:" and the id, from the page's listener.
        handleOrderResult(desk(), ApiResultData<Order>(controller().order(), ActionType::ADD));
        QTRY_COMPARE(lastToast(m_f->window.get()),
                     u"شماره سفارش:"_s
                         + toLocalDigits(currentProfile(), QString::number(controller().order().id)));

        // The settlement of the open invoice sets its received amount; another's does not.
        Settle other = createSettle({.type = TransType::Sell, .refID = controller().order().id + 1});
        other.sumCreditor = 30;
        m_f->scope->notifier(currentSettlementResultProvider)
            ->publish(ApiResultData<Settle>(other, ActionType::UPDATE));
        QCOMPARE(controller().order().recAmount, 0.0);
        Settle own = other;
        own.refID = controller().order().id;
        m_f->scope->notifier(currentSettlementResultProvider)
            ->publish(ApiResultData<Settle>(own, ActionType::UPDATE));
        QCOMPARE(controller().order().recAmount, 30.0);
        m_f->scope->notifier(currentSettlementResultProvider)
            ->publish(ApiResultData<Settle>(other, ActionType::GET));
        QCOMPARE(controller().order().recAmount, 30.0);

        // Nothing to save, and on the narrow page a real sum of 0.
        controller().setOrderAndRefresh(createOrder({.customer = customer(), .type = TransType::Sell}),
                                        true);
        for (bool wide : {true, false}) {
            QCoro::Task<void> empty = saveOpenInvoice(desk(wide));
            QTRY_VERIFY(openChoice());
            QCOMPARE(openChoice()->message(), u"اطلاعاتی را تعیین کنید."_s);
            openChoice()->button(ChoiceDialog::Yes)->click();
            waited(std::move(empty));
        }
        Product free = productOf(6, 10);
        free.price = 0;
        waited(controller().addProduct(free));
        QCOMPARE(controller().order().realsum, 0.0);
        QCoro::Task<void> narrow = saveOpenInvoice(desk(false));
        QTRY_VERIFY(openChoice());
        QCOMPARE(openChoice()->message(), u"اطلاعاتی را تعیین کنید."_s);
        openChoice()->button(ChoiceDialog::Yes)->click();
        waited(std::move(narrow));
        QCOMPARE(m_server.peer.requestCount(u"OrderCreate"_s), creates + 1);
    }

    // Refused saves keep the invoice open with its changes: no right, and the server's
    // shortage; a save closes its own wait dialog and no other.
    // A save pressed in the same turn as a quantity change (a product scanned again, a
    // quantity typed), before the totals follow the lines: the server keeps the totals of the
    // lines as they stand, not those of before.
    void aSaveRightAfterAQuantityChange()
    {
        m_server.setRoad(WorkMode::Both, true);
        controller().setOrderAndRefresh(createOrder({.customer = customer(), .type = TransType::Sell}),
                                        true);
        const Product p = productOf(1, 10);
        m_stock->products.insert(p.id, p);
        waited(controller().addProduct(p));
        QTRY_COMPARE(controller().order().items.size(), qsizetype(1));
        QTRY_COMPARE(controller().order().sumPrice, 10.0);
        OrderItem line = controller().order().items.first();
        QVERIFY(controller().setItemQuantity(line, 3, line.productQuantity.unitRatio));
        controller().commitLineQuantityChange(line);
        waited(saveOpenInvoice(desk()));
        QTRY_VERIFY_WITH_TIMEOUT(controller().order().id > 0 && !controller().order().change, 10000);
        QJsonObject stored;
        for (const QJsonValue &row : test::serverRows(m_server.peer, u"orders"_s))
            if (row.toObject().value(u"id"_s).toInteger() == controller().order().id)
                stored = row.toObject();
        QCOMPARE(stored.value(u"items"_s).toArray().first().toObject().value(u"quantity"_s).toDouble(),
                 3.0);
        QCOMPARE(stored.value(u"sumPrice"_s).toDouble(), 30.0);
        QCOMPARE(stored.value(u"realsum"_s).toDouble(), controller().order().realsum);
        QCOMPARE(controller().order().sumPrice, 30.0);
    }

    void refusedSaves()
    {
        m_server.setRoad(WorkMode::Both, true);
        const int creates = m_server.peer.requestCount(u"OrderCreate"_s);
        makeFixture(test::accessOf(u"fa"_s, AppRoles::SELLER, {{TransType::Sell, Act::Create}}));
        openNew(TransType::Buy, {{productOf(1, 10), 1}});
        waited(saveOpenInvoice(desk()));
        QCOMPARE(Messenger::of(m_f->window.get())->currentSnackBar()->text(), u"دسترسی ندارید"_s);
        QVERIFY(controller().order().change);
        QCOMPARE(controller().order().id, qint64(0));
        QCOMPARE(m_server.peer.requestCount(u"OrderCreate"_s), creates);
        // A stored invoice needs the update right: the create right is not enough.
        Order stored = orderOf(TransType::Sell, 4321, {lineOf(productOf(1, 10), 1)});
        stored.customer = customer();
        stored.customerRef = 1;
        stored.change = true;
        controller().setOrderAndRefresh(stored, true);
        const int updates = m_server.peer.requestCount(u"OrderUpdate"_s);
        waited(saveOpenInvoice(desk()));
        QCOMPARE(m_server.peer.requestCount(u"OrderUpdate"_s), updates);
        QVERIFY(controller().order().change);

        // The server refuses the sale: the shortage in the snack bar, the invoice as it was.
        m_server.peer.control({{u"orders"_s, QJsonObject {{u"allowNegativeSell"_s, false}}}});
        openNew(TransType::Sell, {{productOf(2, 4, u"قهوه"_s), 5}});
        connect(m_f->scope->notifier(orderResultProvider), &NotifierBase::changed, this, [this] {
            handleOrderResult(desk(), m_f->scope->notifier(orderResultProvider)->state());
        });
        // A wait dialog someone else opened stays open.
        WaitDialogHandle foreign = showWaitDialog(m_f->window.get());
        waited(saveOpenInvoice(desk()));
        QTRY_COMPARE(Messenger::of(m_f->window.get())->currentSnackBar()->text(),
                     u"کمبود موجودی ( قهوه ) ( موجودی : 4 )"_s);
        QVERIFY(foreign.isOpen());
        foreign.close();
        QCOMPARE(controller().order().id, qint64(0));
        QCOMPARE(controller().order().items.size(), qsizetype(1));
        QVERIFY(controller().order().change);
        QCOMPARE(m_stock->products.value(2).value, 4.0);
        m_server.peer.control({{u"orders"_s, QJsonObject {{u"allowNegativeSell"_s, true}}}});
    }

    // The one removal: the right first, the linked receipt before the invoice (a failure there
    // leaves the invoice), then the invoice, its stock and its tab.
    void removal()
    {
        m_server.setRoad(WorkMode::Both, true);
        m_stock->products.insert(1, productOf(1, 10));
        openNew(TransType::Sell, {{productOf(1, 10), 3}});
        waited(storeOrder(*m_f->scope, controller().order()));
        const Order stored = controller().order();
        QVERIFY(stored.id > 0);
        QCOMPARE(m_stock->products.value(1).value, 7.0);

        // A card receipt on it, linked through its settlement.
        const qint64 docId = linkCardReceipt(stored);
        QVERIFY(docId > 0);

        // Without the delete right: nothing offered, nothing removed.
        const UserAccess seller
            = test::accessOf(u"fa"_s, AppRoles::SELLER, {{TransType::Sell, Act::Create}});
        QVERIFY(!invoiceCommandsFor(stored, seller).remove);
        QVERIFY(invoiceCommandsFor(stored, adminAccess()).remove);
        const int removes = m_server.peer.requestCount(u"OrderRemove"_s);
        const int docRemoves = m_server.peer.requestCount(u"DocRemove"_s);
        {
            test::FeatureFixture other(
                [&] {
                    FeatureServices s;
                    s.userAccess = [seller] { return seller; };
                    return s;
                }(),
                1280);
            const ApiResult<Order> refused = waited(removeOrderById(other.scope.get(), stored.id));
            QCOMPARE(refused.errorText().value_or(QString()), u"دسترسی ندارید"_s);
        }
        // Without the right on the receipt's type, the invoice's right is not enough.
        {
            const UserAccess sellsOnly = test::accessOf(u"fa"_s, AppRoles::SELLER,
                                                        {{TransType::Sell, Act::Delete}});
            test::FeatureFixture other(
                [&] {
                    FeatureServices s;
                    s.userAccess = [sellsOnly] { return sellsOnly; };
                    return s;
                }(),
                1280);
            const ApiResult<Order> refused = waited(removeOrderById(other.scope.get(), stored.id));
            QVERIFY(!apiResultHasNoError(refused));
        }
        QCOMPARE(m_server.peer.requestCount(u"OrderRemove"_s), removes);
        QCOMPARE(m_server.peer.requestCount(u"DocRemove"_s), docRemoves);

        // The receipt's removal fails: the invoice, its stock and its tab stay.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"DocRemove"_s},
                                             {u"message"_s, u"refused here"_s}}}});
        const ApiResult<Order> failed = waited(removeOrderById(m_f->scope.get(), stored.id));
        QVERIFY(!apiResultHasNoError(failed));
        QVERIFY(errorMessageOf(failed).contains(u"refused here"_s));
        QCOMPARE(m_server.peer.requestCount(u"OrderRemove"_s), removes);
        QCOMPARE(test::serverCount(m_server.peer, u"orders"_s, u"id"_s, QJsonValue(stored.id)), 1);
        QCOMPARE(m_stock->products.value(1).value, 7.0);
        QCOMPARE(controller().order().id, stored.id);
        // Asked and confirmed, the same failure is told, and the wait dialog goes.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"DocRemove"_s},
                                             {u"message"_s, u"refused here"_s}}}});
        QCoro::Task<int> refusedAsked
            = confirmAndDeleteOrder(m_f->window.get(), m_f->scope.get(), stored.id);
        confirmRemovalQuestions();
        QCOMPARE(waited(std::move(refusedAsked)), 0);
        QVERIFY(!shownNamed(u"waitDialog"_s));
        const QString told = Messenger::of(m_f->window.get())->currentSnackBar()->text();
        QVERIFY2(told.contains(u"refused here"_s), qPrintable(told));
        QCOMPARE(m_server.peer.requestCount(u"OrderRemove"_s), removes);
        QCOMPARE(test::serverCount(m_server.peer, u"accounting.docs"_s, u"id"_s, QJsonValue(docId)),
                 1);
        QCOMPARE(m_stock->products.value(1).value, 7.0);

        // Asked, confirmed twice (the invoice, then its linked money): removed, with a notice.
        QCoro::Task<int> asked = confirmAndDeleteOrder(m_f->window.get(), m_f->scope.get(), stored.id);
        QTRY_VERIFY(openChoice());
        openChoice()->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(openChoice() && openChoice()->title() == u"این فاکتور دریافت و پرداخت دارد"_s,
                                 10000);
        openChoice()->button(ChoiceDialog::Yes)->click();
        QCOMPARE(waited(std::move(asked)), 1);
        QVERIFY(!shownNamed(u"waitDialog"_s));
        QCOMPARE(Messenger::of(m_f->window.get())->currentSnackBar()->text(),
                 u"سفارش حذف شد:"_s + toLocalDigits(currentProfile(), QString::number(stored.id)));
        QCOMPARE(test::serverCount(m_server.peer, u"orders"_s, u"id"_s, QJsonValue(stored.id)), 0);
        QCOMPARE(test::serverCount(m_server.peer, u"accounting.docs"_s, u"id"_s, QJsonValue(docId)),
                 0);
        QCOMPARE(m_stock->products.value(1).value, 10.0);
        QCOMPARE(m_f->scope->notifier(orderResultProvider)->state().actionType, ActionType::DEL);
        for (const OpenTab &tab : m_f->scope->notifier(openTabsProvider)->getOpenTabs())
            QVERIFY(tab.id != stored.id);
        // The desk no longer holds the removed invoice: a new one of its type instead.
        QCOMPARE(controller().order().id, qint64(0));
        QCOMPARE(controller().order().type, TransType::Sell);
    }
    // With only the owner's delete right, the user's own invoice is offered for removal, on the
    // invoice and on its history line, and removed; another user's is neither offered nor
    // removed.
    void removalByTheOwner_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<bool>("removed");
        QTest::newRow("his own") << qint64(1) << true; // the server's session is user 1's
        QTest::newRow("another user's") << qint64(4) << false;
    }
    void removalByTheOwner()
    {
        QFETCH(qint64, user);
        QFETCH(bool, removed);
        m_server.setRoad(WorkMode::Both, true);
        openNew(TransType::Sell, {{productOf(1, 10), 1}});
        waited(storeOrder(*m_f->scope, controller().order()));
        const qint64 id = controller().order().id;
        QVERIFY(id > 0);
        const Order stored = *waited(OrderRepository().get(id)).data();
        QCOMPARE(stored.ownerRef, qint64(1));

        const Profile before = currentUser();
        const auto restore = qScopeGuard([before] { setCurrentUser(before); });
        Profile signedIn = before;
        signedIn.id = user;
        setCurrentUser(signedIn);
        const UserAccess owner = test::accessOf(u"fa"_s, AppRoles::SELLER,
                                                {{TransType::Sell, Act::DeleteOwner}});
        Trans line;
        line.id = 1;
        line.type = TransType::Sell;
        line.idRef = id;
        line.ownerRef = stored.ownerRef;
        QCOMPARE(invoiceCommandsFor(stored, owner).remove, removed);
        QCOMPARE(documentCardMayDelete(line, owner), removed);
        test::FeatureFixture other(
            [&] {
                FeatureServices s;
                s.userAccess = [owner] { return owner; };
                return s;
            }(),
            1280);
        const ApiResult<Order> answer = waited(removeOrderById(other.scope.get(), id));
        QCOMPARE(apiResultHasNoError(answer), removed);
        QCOMPARE(test::serverCount(m_server.peer, u"orders"_s, u"id"_s, QJsonValue(id)),
                 removed ? 0 : 1);
    }

    // Wherever the removal starts, the same stored invoice goes the same way: its receipt
    // first, then the invoice, and the stock of each of its lines back once. The orders report
    // holds its invoices without their lines, so its row cannot tell the stock to give back.
    void removalFromEachPlace_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("desk") << u"desk"_s;
        QTest::newRow("detail view") << u"detail"_s;
        QTest::newRow("orders report") << u"report"_s;
    }
    void removalFromEachPlace()
    {
        QFETCH(QString, place);
        m_server.setRoad(WorkMode::Both, true);
        openNew(TransType::Sell, {{productOf(1, 10), 3}, {productOf(2, 10), 2}});
        waited(storeOrder(*m_f->scope, controller().order()));
        const Order stored = controller().order();
        QVERIFY(stored.id > 0);
        QCOMPARE(m_stock->products.value(1).value, 7.0);
        QCOMPARE(m_stock->products.value(2).value, 8.0);
        const qint64 docId = linkCardReceipt(stored);
        QVERIFY(docId > 0);
        m_stock->log.clear();

        if (place == u"desk"_s) {
            QCoro::Task<void> removing = deleteInvoiceCommand(desk());
            confirmRemovalQuestions();
            waited(std::move(removing));
        } else if (place == u"detail"_s) {
            auto *page = m_f->show(new OrderDetailPage(m_f->context(), stored));
            QTRY_VERIFY_WITH_TIMEOUT(page->menuButton()->isEnabled(), 10000);
            QDialog *sheet = page->openSheet();
            QVERIFY(sheet);
            auto *remove = sheet->findChild<QPushButton *>(u"sheetDelete"_s);
            QVERIFY(remove);
            QTest::mouseClick(remove, Qt::LeftButton);
            confirmRemovalQuestions();
        } else {
            Order listed = stored;
            listed.items.clear();
            const OrderCommands commands
                = orderCommands(m_f->context(), m_f->window.get(), OrderCommandSurface::OrdersGrid);
            QVERIFY(commands.remove);
            commands.remove(listed);
            confirmRemovalQuestions();
        }

        QTRY_COMPARE_WITH_TIMEOUT(Messenger::of(m_f->window.get())->currentSnackBar()
                                      ? Messenger::of(m_f->window.get())->currentSnackBar()->text()
                                      : QString(),
                                  u"سفارش حذف شد:"_s + toLocalDigits(currentProfile(), QString::number(stored.id)), 10000);
        QTRY_VERIFY(!shownNamed(u"waitDialog"_s));
        QCOMPARE(test::serverCount(m_server.peer, u"orders"_s, u"id"_s, QJsonValue(stored.id)), 0);
        QCOMPARE(test::serverCount(m_server.peer, u"accounting.docs"_s, u"id"_s, QJsonValue(docId)),
                 0);
        QList<std::pair<qint64, double>> moved;
        for (const StockDelta &d : std::as_const(m_stock->log)) {
            QVERIFY(!d.reserved);
            moved.append({d.product.id, d.quantity});
        }
        std::sort(moved.begin(), moved.end());
        const QList<std::pair<qint64, double>> back {{1, 3.0}, {2, 2.0}};
        QCOMPARE(moved, back);
        QCOMPARE(m_stock->products.value(1).value, 10.0);
        QCOMPARE(m_stock->products.value(2).value, 10.0);
        QCOMPARE(m_f->scope->notifier(orderResultProvider)->state().actionType, ActionType::DEL);
        QCOMPARE(controller().order().id, qint64(0));
    }
};

QTEST_MAIN(TestOrderSaving)
#include "test_order_saving.moc"
