// A sale saved and removed, by keys, as the sample admin under the Persian profile: the type
// menu of a save without a type, F3 on an empty invoice, a sale from the home page's "Sell"
// tile saved with F3 (its number shown, the server holding it once, the local stock lower),
// changed and saved again, a sale refused by the server for lack of stock, and the sale
// deleted from its journal line in the history tab (the server rid of it, the stock back); a
// second client hears each change once. A sample seller is offered no delete.

#include "../support/peer_server.h"
#include "api/change_notices.h"
#include "api/graphql_clients.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/history/history_list.h"
#include "features/history/history_tab.h"
#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/line_card.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/navigation.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/products/product_providers.h"
#include "features/shared_providers.h"
#include "../support/screen_look.h"
#include "desk_steps.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/choice_dialog.h"
#include "widgets/text_entry_dialog.h"
#include "widgets/data_grid.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

QWidget *shownTop(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

TextEntryDialog *shownAmountDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TextEntryDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

QJsonObject serverRow(const test::Journey &j, const QString &path, qint64 id)
{
    for (const QJsonValue &row : j.serverRows(path))
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    return {};
}

int serverDocsOf(const test::Journey &j, TransType type)
{
    int n = 0;
    for (const QJsonValue &row : j.serverRows(u"accounting.docs"_s))
        n += row.toObject().value(u"refTable"_s).toInt() == enumIndex(type) ? 1 : 0;
    return n;
}

int settlementLines(const test::Journey &j, qint64 settlementId)
{
    return int(serverRow(j, u"accounting.settlements"_s, settlementId)
                   .value(u"items"_s)
                   .toArray()
                   .size());
}

void pressOnDesk(const test::Journey &j, int key)
{
    QTest::keyClick(shownDesk(j)->itemGrid()->grid()->view(), Qt::Key(key));
}

// The customer bar by keyboard: the picker, "Cab" typed, Enter.
void pickCabTraders(const test::Journey &j)
{
    QPushButton *bar = shownDesk(j)->header()->customerBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    CustomerPicker *picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picker->notifier()->entryCount() > 1, 15000);
    typeText(picker->searchField(), u"Cab"_s, 80);
    QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, u"Cab Traders"_s, 5000);
}

// A barcode typed into the item grid, then Enter: one more of the product.
void scan(const test::Journey &j, const QString &code)
{
    QWidget *grid = shownDesk(j)->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, code);
    QTest::keyClick(grid, Qt::Key_Return);
}

// The quantity of the first line typed into its cell.
void typeQuantity(const test::Journey &j, const QString &quantity)
{
    DataGrid *items = shownDesk(j)->itemGrid()->grid();
    QVERIFY(items->editCell(0, u"value"_s));
    QTRY_VERIFY(items->cellEditor());
    typeText(items->cellEditor(), quantity, 80);
    QTest::keyClick(items->cellEditor(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.first().productQuantity.quantity,
                              quantity.toDouble(), 5000);
}

double localStock(const test::Journey &j, qint64 productId)
{
    const std::optional<Product> p
        = j.window()->scope()->read(productRepositoryProvider).catalog().findInCachedList(productId);
    return p ? p->value : -1;
}

QString latestToast(const test::Journey &j)
{
    const QList<Toast *> toasts = ToastHost::of(j.window())->toasts();
    return toasts.isEmpty() ? j.snackBarText() : toasts.last()->message();
}

void setProfile(const test::Journey &j, const QString &code)
{
    switchLanguage(*j.window()->scope(), localeOf(code));
    // The pages are rebuilt already; the layouts they asked for.
    QCoreApplication::sendPostedEvents();
}

QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

// The picture, and the look a person would check of it; `quoted` are figures the server's
// own message carries as it sent them.
void grab(QWidget *what, const QString &name, const QStringList &quoted = {})
{
    // The notices of earlier steps out of the picture.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *host = top->findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
            for (Toast *t : host->toasts())
                delete t;
    QApplication::processEvents();
    QVERIFY(what && what->grab().save(shotPath(name)));
    KV_VERIFY_LOOK(what, {.dataTexts = quoted});
}

void delayNext(const test::Journey &j, const QString &operation, int ms)
{
    j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s},
                                               {u"operation"_s, operation},
                                               {u"ms"_s, ms}}}});
}

void allowNegativeSell(const test::Journey &j, bool allow)
{
    j.peer.control({{u"orders"_s, QJsonObject {{u"allowNegativeSell"_s, allow}}}});
}

// Another client of the same server: its own connection, its own subscriptions.
std::shared_ptr<GraphQLClient> secondClient(const test::PeerServer &peer)
{
    const QUrl endpoint = buildGraphqlEndpoint(peer.address());
    GraphQLClientOptions options;
    options.http.endpoint = endpoint;
    options.http.authorization = [] { return u"Bearer "_s + test::PeerServer::token(); };
    options.socket.url = buildSocketUrl(endpoint);
    options.socket.connectionPayload = [] {
        return QJsonObject {{u"authorization"_s, u"Bearer "_s + test::PeerServer::token()}};
    };
    return std::make_shared<GraphQLClient>(std::move(options));
}

// A sale stored on the server by its administrator, as another desk would store it.
qint64 storeSaleOnServer(const test::PeerServer &peer)
{
    const QJsonObject body {
        {u"query"_s,
         u"mutation { OrderCreate(newOrderData: {date: \"2026-12-01T10:00:00.000Z\", "
         "customerRef: 1, type: 3, realsum: 100, remainAmount: 100, items: [{productRef: 1, "
         "quantity: 1, per: 100, unitName: \"x\", sum: 100, unitRatio: 1, profit: 0, "
         "sellPrice: 100}]}) { id } }"_s}};
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(peer.address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("authorization", "Bearer " + test::PeerServer::token().toUtf8());
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(u"data"_s).toObject().value(u"OrderCreate"_s).toObject().value(u"id"_s)
        .toInteger();
}

CompactInvoicePage *shownCart(const test::Journey &j)
{
    for (CompactInvoicePage *p : j.window()->findChildren<CompactInvoicePage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

// The desk a window shows: the three panes from 1100 wide, the cart page below.
bool deskShown(const test::Journey &j, bool wide)
{
    return wide ? shownDesk(j) != nullptr : shownCart(j) != nullptr;
}

// A keyboard scan wherever the desk has its focus: the grid, or the cart page's type button.
void scanOnDesk(const test::Journey &j, bool wide, const QString &code)
{
    QWidget *target = wide ? shownDesk(j)->itemGrid()->grid()->view()
                           : static_cast<QWidget *>(shownCart(j)->typeButton());
    target->setFocus();
    typeText(target, code);
    QTest::keyClick(target, Qt::Key_Return);
}

// The first line's quantity typed: into its grid cell, or into its card's quantity field
// (its entry, or the keypad sheet where the card shows a button).
void setFirstQuantity(const test::Journey &j, bool wide, double quantity)
{
    const QString text = QString::number(quantity);
    if (wide) {
        typeQuantity(j, text);
        return;
    }
    QTRY_VERIFY(shownCart(j) && !shownCart(j)->cards().isEmpty());
    AmountField *field = shownCart(j)->cards().first()->quantity();
    if (field->entry()->isVisible()) {
        field->entry()->setFocus();
        field->entry()->selectAll();
        typeText(field->entry(), text, 40);
        QTest::keyClick(field->entry(), Qt::Key_Return);
    } else {
        QTest::mouseClick(field->sheetButton(), Qt::LeftButton);
        CalculatorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = CalculatorSheet::current()) && sheet->isVisible());
        QTest::keyClick(sheet->keypad(), Qt::Key_Delete);
        typeText(sheet->keypad(), text);
        QTest::keyClick(sheet->keypad(), Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.first().productQuantity.quantity, quantity,
                              5000);
}

// F3 on the wide desk; on the cart page its Save, which asks for the customer first when the
// invoice has none.
void saveOnDesk(test::Journey &j, bool wide)
{
    if (wide) {
        pressOnDesk(j, Qt::Key_F3);
        return;
    }
    QPushButton *save = shownCart(j)->command(u"Save"_s);
    QTRY_VERIFY(save->isVisible());
    const bool ask = desk(j).order().customer.id == 0;
    QTest::mouseClick(save, Qt::LeftButton);
    if (ask)
        QVERIFY(pickCustomer(j, u"Cab"_s));
}

TransListPage *shownHistory(const test::Journey &j)
{
    for (TransListPage *p : j.window()->findChildren<TransListPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TestOrderJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveAndRemoveASale()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        setProfile(j, u"fa"_s);
        QCOMPARE(currentProfile().editionCode, u"fa"_s);

        // The second client, alone on the notices: the program's own set is closed first.
        stopOrderChangeSubscriptions();
        const std::shared_ptr<GraphQLClient> other = secondClient(j.peer);
        OrderChangeSubscriptions heard;
        QStringList titles;
        QObject::connect(&serverNotices(), &NotifierBase::changed, &heard,
                         [&titles] { titles << serverNotices().state().title; });
        heard.open(other);
        QTRY_VERIFY_WITH_TIMEOUT(
            j.peer.stats().value(u"activeSubscriptions"_s).toInt() >= orderChangeSubscriptionCount,
            10000);

        // The desk as it starts, without a type: F3 offers the type menu; closed, nothing.
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 10000);
        QCOMPARE(desk(j).order().type, TransType::NON);
        pickCabTraders(j);
        scan(j, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            setProfile(j, code);
            pressOnDesk(j, Qt::Key_F3);
            QTRY_VERIFY_WITH_TIMEOUT(shownTop(u"documentTypeMenu"_s), 5000);
            grab(shownTop(u"documentTypeMenu"_s), u"journey_order_type_menu"_s);
            shownTop(u"documentTypeMenu"_s)->close();
            QTRY_VERIFY(!shownTop(u"documentTypeMenu"_s));
        }
        setProfile(j, u"fa"_s);
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), 0);

        // A new Sell invoice from the home page's tile; F3 on it while empty.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j) && desk(j).order().type == TransType::Sell
                                     && desk(j).order().items.isEmpty(),
                                 10000);
        pickCabTraders(j);
        pressOnDesk(j, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 5000);
        QCOMPARE(openChoice()->message(), u"اطلاعاتی را تعیین کنید."_s);
        openChoice()->button(ChoiceDialog::Yes)->click();
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), 0);

        // 3 of a product by keys, saved with F3 behind the wait dialog.
        scan(j, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        typeQuantity(j, u"3"_s);
        const double stockBefore = localStock(j, 1);
        QVERIFY(stockBefore >= 0);
        const QString key = desk(j).order().idempotencyKey;
        QVERIFY(!key.isEmpty());
        delayNext(j, u"OrderCreate"_s, 1500);
        pressOnDesk(j, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(shownTop(u"waitDialog"_s), 5000);
        grab(shownTop(u"waitDialog"_s), u"journey_order_wait"_s);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 15000);
        QTRY_VERIFY(!shownTop(u"waitDialog"_s));
        const Order sale = desk(j).order();
        QTRY_COMPARE_WITH_TIMEOUT(latestToast(j), u"شماره سفارش:"_s + toLocalDigits(currentProfile(), QString::number(sale.id)),
                                  5000);
        QCOMPARE(test::serverCount(j.peer, u"orders"_s, u"idempotencyKey"_s, key), 1);
        QCOMPARE(test::serverCount(j.peer, u"orders"_s, u"id"_s, QJsonValue(sale.id)), 1);
        QCOMPARE(localStock(j, 1), stockBefore - 3);

        // Part of it taken by card through the card button's amount dialog: one card receipt
        // on the server, the settlement's new line, the received amount and the remainder
        // follow, and the invoice is saved with them.
        const int cards = serverDocsOf(j, TransType::CardRecDoc);
        const int settled = settlementLines(j, sale.docRef);
        QVERIFY(settled >= 1);
        QVERIFY(sale.remainAmount > 100);
        QPushButton *card = shownDesk(j)->command(u"Card"_s);
        QVERIFY(card && card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton);
        TextEntryDialog *amount = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((amount = shownAmountDialog()), 5000);
        amount->field()->setFocus();
        amount->field()->selectAll();
        QTest::keyClick(amount->field(), Qt::Key_Backspace);
        typeText(amount->field(), u"100"_s);
        QTest::mouseClick(amount->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownAmountDialog());
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().recAmount, sale.recAmount + 100, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            serverRow(j, u"orders"_s, sale.id).value(u"recAmount"_s).toDouble(),
            sale.recAmount + 100, 10000);
        QCOMPARE(serverDocsOf(j, TransType::CardRecDoc), cards + 1);
        QCOMPARE(settlementLines(j, sale.docRef), settled + 1);
        QCOMPARE(desk(j).order().remainAmount, sale.remainAmount - 100);
        QTRY_VERIFY(!desk(j).order().change);
        QCOMPARE(j.peer.requestCount(u"OrderUpdate"_s), 1);
        qint64 receiptId = 0;
        for (const QJsonValue &row : j.serverRows(u"accounting.docs"_s))
            if (row[u"refTable"_s].toInt() == enumIndex(TransType::CardRecDoc))
                receiptId = qMax(receiptId, row[u"id"_s].toInteger());
        QVERIFY(receiptId > 0);

        // Opened by the route "orderDetail" through the application's router and edited
        // through "Edit": the new invoice left unsaved meanwhile is set aside.
        pressOnDesk(j, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id == 0 && desk(j).order().items.isEmpty(),
                                 10000);
        scan(j, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QVERIFY(desk(j).order().change);
        const qint64 unsaved = invoiceKey(desk(j).order());
        Router *router = j.app->router;
        const QString home = router->current().name;
        pushRoute(*router, routes::orderDetail, sale);
        OrderDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = j.pageAs<OrderDetailPage>())
                                     && detail->menuButton()->isEnabled(),
                                 10000);
        QVERIFY(detail->findChild<QToolButton *>(u"back"_s)->isVisible());
        QTest::mouseClick(detail->menuButton(), Qt::LeftButton);
        QWidget *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shownTop(u"orderDetailSheet"_s)), 5000);
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"sheetEdit"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().id, sale.id, 10000);
        QVERIFY(desk(j).holdsUnsaved(unsaved));
        QCOMPARE(desk(j).order().recAmount, sale.recAmount + 100);
        QTRY_VERIFY(!shownTop(u"orderDetailSheet"_s));
        // Escape backs out of the pushed page.
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_COMPARE(router->current().name, home);

        // The server refuses a sale above its stock: its message, the invoice kept open.
        allowNegativeSell(j, false);
        pressOnDesk(j, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id == 0 && desk(j).order().items.isEmpty(),
                                 10000);
        pickCabTraders(j);
        // Found by name in the products pane and added with Enter.
        QWidget *products = shownDesk(j)->productsPane();
        QVERIFY(products);
        QLineEdit *search
            = products->findChild<QWidget *>(u"searchAppBar"_s)->findChild<QLineEdit *>();
        search->setFocus();
        typeText(search, u"قهوه"_s, 80);
        QTest::keyClick(search, Qt::Key_Return);
        QTableView *table = products->findChild<QTableView *>();
        QVERIFY(table);
        // The one product of that name left in the pane.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, 10000);
        QTest::keyClick(search, Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() >= 1, 10000);
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QCOMPARE(desk(j).order().items.first().product.id, qint64(2));
        typeQuantity(j, u"5"_s);
        const int createsBefore = j.peer.requestCount(u"OrderCreate"_s);
        pressOnDesk(j, Qt::Key_F3);
        QTRY_COMPARE_WITH_TIMEOUT(j.snackBarText(), u"کمبود موجودی ( قهوه ) ( موجودی : 4 )"_s,
                                  15000);
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), createsBefore + 1);
        QCOMPARE(desk(j).order().id, qint64(0));
        QCOMPARE(desk(j).order().items.size(), qsizetype(1));
        QVERIFY(desk(j).order().change);
        QVERIFY(!shownTop(u"waitDialog"_s));
        grab(j.window(), u"journey_order_shortage"_s, {u"4"_s});
        // The message stands below the desk's keys on the laptop windows, covering none of them.
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES(j.window(), u"journey_order_shortage"_s, {},
                                       {.dataTexts = {u"4"_s}});
        setProfile(j, u"en"_s);
        pressOnDesk(j, Qt::Key_F3);
        QTRY_COMPARE_WITH_TIMEOUT(j.snackBarText(),
                                  u"که\u200Cمبونی کاڵا ( قهوه ) ( بون : 4 )"_s, 15000);
        grab(j.window(), u"journey_order_shortage"_s, {u"4"_s});
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES(j.window(), u"journey_order_shortage"_s, {},
                                       {.dataTexts = {u"4"_s}});
        setProfile(j, u"fa"_s);
        allowNegativeSell(j, true);

        // The sale deleted from its journal line in the home page's history tab, its card
        // receipt with it.
        QVERIFY(j.click(u"destination_history"_s));
        TransListPage *history = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((history = shownHistory(j)), 10000);
        const auto lineOfSale = [&]() -> int {
            const QList<Trans> lines = history->lines();
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].type == TransType::Sell && lines[i].idRef == sale.id)
                    return i;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lineOfSale() >= 0, 15000);
        if (history->tableView()) {
            QTableView *view = history->grid()->view();
            int row = 0;
            while (history->grid()->model()->displayedRow(row).value(u"idRef"_s).toLongLong()
                   != sale.id)
                ++row;
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, 1));
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            QListView *list = history->listView()->list();
            list->setFocus();
            list->setCurrentIndex(list->model()->index(lineOfSale(), 0));
            QTest::keyClick(list, Qt::Key_Delete);
        }
        QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 5000);
        openChoice()->button(ChoiceDialog::Yes)->click();
        QTRY_COMPARE_WITH_TIMEOUT(latestToast(j), u"سفارش حذف شد:"_s + toLocalDigits(currentProfile(), QString::number(sale.id)),
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(test::serverCount(j.peer, u"orders"_s, u"id"_s,
                                                    QJsonValue(sale.id)),
                                  0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(localStock(j, 1), stockBefore, 5000);
        QTRY_VERIFY(!shownTop(u"waitDialog"_s));
        QCOMPARE(test::serverCount(j.peer, u"accounting.docs"_s, u"id"_s, QJsonValue(receiptId)),
                 0);
        QCOMPARE(serverDocsOf(j, TransType::CardRecDoc), cards);

        // The second client heard each change of the sale once.
        Order updated = sale;
        QTRY_COMPARE_WITH_TIMEOUT(titles.count(orderChangeNotice(OrderChange::Removed, updated).title),
                                  1, 10000);
        // A while in which no notice must come twice.
        test::letTurnsPass();
        QTest::qWait(500);
        QCOMPARE(titles.count(orderChangeNotice(OrderChange::Added, updated).title), 1);
        QCOMPARE(titles.count(orderChangeNotice(OrderChange::Updated, updated).title), 1);
        QCOMPARE(titles.count(orderChangeNotice(OrderChange::Removed, updated).title), 1);
        QCOMPARE(titles.first(), u"اضافه : فروش"_s);
        heard.close();

        // The wait dialog under the Kurdish profile: the refused invoice, stored now.
        setProfile(j, u"en"_s);
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 10000);
        QCOMPARE(desk(j).order().items.size(), qsizetype(1));
        delayNext(j, u"OrderCreate"_s, 1500);
        pressOnDesk(j, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(shownTop(u"waitDialog"_s), 5000);
        grab(shownTop(u"waitDialog"_s), u"journey_order_wait"_s);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0, 15000);
        QTRY_VERIFY(!shownTop(u"waitDialog"_s));
        setProfile(j, u"fa"_s);

        // Its quantity raised by one and saved again: the stock follows the new quantity.
        const double coffeeBefore = localStock(j, 2);
        const int updates = j.peer.requestCount(u"OrderUpdate"_s);
        typeQuantity(j, u"6"_s);
        QTRY_VERIFY(desk(j).order().change);
        pressOnDesk(j, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(!desk(j).order().change, 15000);
        QCOMPARE(j.peer.requestCount(u"OrderUpdate"_s), updates + 1);
        // The server moves the product's stock too: a pass over changed products whose answer
        // was on its way before the update can bring the stock before it, until the next pass.
        QTRY_COMPARE_WITH_TIMEOUT(localStock(j, 2), coffeeBefore - 1, 25000);
    }

    // The same sale under the Kurdish profile, and in windows 1099 and 599 wide (the cart page)
    // under both: the type menu of a save without a type, a sale above the server's stock refused
    // with its message, the sale stored behind the wait dialog with its number told, and
    // deleted from its journal line with the stock back.
    void aSaleSavedAndRemovedAtEachWidth_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        QTest::newRow("ku 1280") << u"en"_s << 1280;
        QTest::newRow("fa 1099") << u"fa"_s << 1099;
        QTest::newRow("ku 1099") << u"en"_s << 1099;
        QTest::newRow("fa 599") << u"fa"_s << 599;
        QTest::newRow("ku 599") << u"en"_s << 599;
    }
    void aSaleSavedAndRemovedAtEachWidth()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        const bool wide = width >= 1100;
        const QString tag = u'_' + QString::number(width);
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY(j.resizeWindow(width, 800));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        setProfile(j, profile);
        QCOMPARE(j.window()->width(), width);

        // The desk as it starts, without a type: the save offers the type menu first.
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(deskShown(j, wide), 10000);
        QCOMPARE(desk(j).order().type, TransType::NON);
        if (wide)
            pickCabTraders(j);
        scanOnDesk(j, wide, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        saveOnDesk(j, wide);
        QTRY_VERIFY_WITH_TIMEOUT(shownTop(u"documentTypeMenu"_s), 10000);
        grab(shownTop(u"documentTypeMenu"_s), u"journey_order_type_menu"_s + tag);
        shownTop(u"documentTypeMenu"_s)->close();
        QTRY_VERIFY(!shownTop(u"documentTypeMenu"_s));
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), 0);

        // A new Sell from the home page's tile, 20 of the tea (the server holds 10): refused
        // with the server's figure in the profile's words, the invoice kept with its line.
        allowNegativeSell(j, false);
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        QTRY_VERIFY_WITH_TIMEOUT(deskShown(j, wide) && desk(j).order().type == TransType::Sell
                                     && desk(j).order().items.isEmpty(),
                                 10000);
        if (wide)
            pickCabTraders(j);
        scanOnDesk(j, wide, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        setFirstQuantity(j, wide, 20);
        const double stockBefore = localStock(j, 1);
        QVERIFY(stockBefore >= 0);
        saveOnDesk(j, wide);
        const QString shortage = profile == u"fa"_s
            ? u"کمبود موجودی ( چای سبز ) ( موجودی : 10 )"_s
            : u"که\u200Cمبونی کاڵا ( چای سبز ) ( بون : 10 )"_s;
        QTRY_COMPARE_WITH_TIMEOUT(j.snackBarText(), shortage, 15000);
        QCOMPARE(desk(j).order().id, qint64(0));
        QCOMPARE(desk(j).order().items.size(), qsizetype(1));
        QVERIFY(desk(j).order().change);
        grab(j.window(), u"journey_order_shortage"_s + tag, {u"10"_s});
        allowNegativeSell(j, true);

        // 3 of it, stored behind the wait dialog; its number told in the profile's words.
        setFirstQuantity(j, wide, 3);
        delayNext(j, u"OrderCreate"_s, 1500);
        saveOnDesk(j, wide);
        QTRY_VERIFY_WITH_TIMEOUT(shownTop(u"waitDialog"_s), 5000);
        grab(shownTop(u"waitDialog"_s), u"journey_order_wait"_s + tag);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 15000);
        QTRY_VERIFY(!shownTop(u"waitDialog"_s));
        const Order sale = desk(j).order();
        const QString told = profile == u"fa"_s ? u"شماره سفارش:"_s : u"ژمارەی داواکاری:"_s;
        QTRY_COMPARE_WITH_TIMEOUT(latestToast(j), told + toLocalDigits(currentProfile(), QString::number(sale.id)), 5000);
        QCOMPARE(test::serverCount(j.peer, u"orders"_s, u"id"_s, QJsonValue(sale.id)), 1);
        QCOMPARE(localStock(j, 1), stockBefore - 3);

        // Deleted from its journal line in the history tab: the server rid of it, the stock
        // back, the removal told.
        QVERIFY(j.click(u"destination_history"_s));
        TransListPage *history = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((history = shownHistory(j)), 10000);
        const auto lineOfSale = [&]() -> int {
            const QList<Trans> lines = history->lines();
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].type == TransType::Sell && lines[i].idRef == sale.id)
                    return i;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lineOfSale() >= 0, 15000);
        if (history->tableView()) {
            QTableView *view = history->grid()->view();
            int row = 0;
            while (history->grid()->model()->displayedRow(row).value(u"idRef"_s).toLongLong()
                   != sale.id)
                ++row;
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, 1));
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            QListView *list = history->listView()->list();
            list->setFocus();
            list->setCurrentIndex(list->model()->index(lineOfSale(), 0));
            QTest::keyClick(list, Qt::Key_Delete);
        }
        QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 5000);
        openChoice()->button(ChoiceDialog::Yes)->click();
        // Told as every removal of an invoice is: "Order deleted:" and its id, in the profile's words.
        const QString deleted = profile == u"fa"_s ? u"سفارش حذف شد:"_s : u"داواکاری سڕاوەتەوە:"_s;
        QTRY_COMPARE_WITH_TIMEOUT(latestToast(j), deleted + toLocalDigits(currentProfile(), QString::number(sale.id)),
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(test::serverCount(j.peer, u"orders"_s, u"id"_s,
                                                    QJsonValue(sale.id)),
                                  0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(localStock(j, 1), stockBefore, 5000);
        QTRY_VERIFY(!shownTop(u"waitDialog"_s));
    }

    // A sample seller: the stored sale on the desk offers no delete, F9 does nothing, and its
    // journal line offers no delete either.
    void aSellerDeletesNothing()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        const qint64 id = storeSaleOnServer(j.peer);
        QVERIFY(id > 0);
        QVERIFY(j.signInThroughPage(u"seller"_s, u"seller-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 10000);
        Trans line;
        line.type = TransType::Sell;
        line.idRef = id;
        openLineDocument(*j.window()->scope(), line, SourceType::List2);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().id, id, 10000);
        QVERIFY(!shownDesk(j)->shownCommands().contains(u"Delete"_s));
        pressOnDesk(j, Qt::Key_F9);
        // A while in which no question must open.
        test::letTurnsPass();
        QTest::qWait(500);
        QVERIFY(!openChoice());

        // Nor does its journal line in the history tab offer a delete.
        QVERIFY(j.click(u"destination_history"_s));
        TransListPage *history = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((history = shownHistory(j)), 10000);
        const auto lineOfSale = [&]() -> int {
            const QList<Trans> lines = history->lines();
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].type == TransType::Sell && lines[i].idRef == id)
                    return i;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lineOfSale() >= 0, 15000);
        if (history->tableView()) {
            DataGrid *grid = history->grid();
            int row = 0;
            while (grid->model()->displayedRow(row).value(u"idRef"_s).toLongLong() != id)
                ++row;
            QVERIFY(!grid->column(0).rowActionsOf(grid->model()->displayedRow(row))
                         .testFlag(GridRowAction::Delete));
            grid->view()->setFocus();
            grid->view()->setCurrentIndex(grid->view()->model()->index(row, 1));
            QTest::keyClick(grid->view(), Qt::Key_Delete);
        } else {
            QListView *list = history->listView()->list();
            list->setFocus();
            list->setCurrentIndex(list->model()->index(lineOfSale(), 0));
            QTest::keyClick(list, Qt::Key_Delete);
        }
        // A while in which no question must open.
        test::letTurnsPass();
        QTest::qWait(500);
        QVERIFY(!openChoice());
        QCOMPARE(j.peer.requestCount(u"OrderRemove"_s), 0);
        QCOMPARE(test::serverCount(j.peer, u"orders"_s, u"id"_s, QJsonValue(id)), 1);
    }
};

QTEST_MAIN(TestOrderJourneys)
#include "test_order_journeys.moc"
