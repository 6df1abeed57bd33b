// The quantity editor a product screen opens for the open invoice, driven by clicks under
// offscreen: the rows the unit mode chooses, plus and minus adding and removing the unit's
// line, a price typed on an empty row ignored, and the new-or-edit question before a saved
// invoice is changed.

#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/order_stock.h"
#include "features/invoices/screens/product_order_quantity.h"
#include "models/model_context.h"
#include "widgets/amount_field.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::TransType)

namespace {

ProductUnit unitOf(qint64 id, const QString &name, double ratio, double price)
{
    ProductUnit u;
    u.id = id;
    u.name = name;
    u.ratio = ratio;
    u.salePrice = price;
    return u;
}

// Sold by the piece and by the box of 12.
Product boxed()
{
    Product p = createProductWith(41, u"Tea"_s);
    p.price = 5;
    p.value = 500;
    p.unitName = u"piece"_s;
    p.units = {unitOf(1, u"piece"_s, 1, 5), unitOf(2, u"box"_s, 12, 55)};
    return p;
}

ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestProductOrderQuantity : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FeatureFixture> m_f;

    InvoiceController &controller() { return invoiceController(*m_f->scope); }

    ProductOrderQuantity *editor(const Product &product)
    {
        return m_f->show(new ProductOrderQuantity(*m_f->scope, product));
    }

    // The invoice's lines as "unit×quantity".
    QStringList lines()
    {
        QStringList out;
        for (const OrderItem &i : controller().order().items)
            out << i.productQuantity.unitName + u'x' + QString::number(i.productQuantity.quantity);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        test::useProfile(u"en"_s);
        FeatureServices services;
        const UserAccess access = test::accessOf(u"ku"_s, AppRoles::ADMIN);
        services.userAccess = [access] { return access; };
        m_f = std::make_unique<test::FeatureFixture>(services);
        controller().setRules({});
        modelContext().unitMode = UnitMode::all;
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ErrorMessageDialog *>(top); d && d->isVisible())
                d->done(0);
        m_f.reset();
        modelContext().unitMode = UnitMode::all;
        modelContext().allowNegativeProductSell = true;
    }

    void unitModeChoosesTheRows_data()
    {
        QTest::addColumn<UnitMode>("mode");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("all") << UnitMode::all << QStringList {u"piece"_s, u"box"_s};
        QTest::newRow("min") << UnitMode::min << QStringList {u"piece"_s};
        QTest::newRow("max") << UnitMode::max << QStringList {u"box"_s};
    }
    void unitModeChoosesTheRows()
    {
        QFETCH(UnitMode, mode);
        QFETCH(QStringList, units);
        modelContext().unitMode = mode;
        ProductOrderQuantity *e = editor(boxed());
        QStringList shown;
        for (ProductUnitQuantityRow *row : e->rows()) {
            shown << row->line().productQuantity.unitName;
            QCOMPARE(row->quantity()->value(), 0.0);
        }
        QCOMPARE(shown, units);
        // A product without units of its own has one row, its base unit.
        Product bare = createProductWith(42, u"Salt"_s);
        bare.unitName = u"bag"_s;
        ProductOrderQuantity *single = editor(bare);
        QCOMPARE(single->rows().size(), 1);
        QCOMPARE(single->rows().first()->line().productQuantity.unitName, u"bag"_s);
    }

    // Plus adds the unit's line, the rows follow the invoice, minus from 1 removes it; a price
    // typed on a row of nothing is ignored.
    void plusAndMinusFollowTheInvoice()
    {
        ProductOrderQuantity *e = editor(boxed());
        ProductUnitQuantityRow *box = e->rows().at(1);
        box->per()->setValue(70);
        Q_EMIT box->per()->valueCommitted(70);
        QCOMPARE(lines(), QStringList {});
        QTest::mouseClick(box->plusButton(), Qt::LeftButton);
        QTRY_COMPARE(lines(), QStringList {u"boxx1"_s});
        QTRY_COMPARE(e->rows().at(1)->quantity()->value(), 1.0);
        QCOMPARE(e->rows().at(1)->line().productQuantity.sum, 55.0);
        QTest::mouseClick(e->rows().at(1)->plusButton(), Qt::LeftButton);
        QTRY_COMPARE(lines(), QStringList {u"boxx2"_s});
        // The piece is a line of its own beside the box.
        QTest::mouseClick(e->rows().at(0)->plusButton(), Qt::LeftButton);
        QTRY_COMPARE(lines(), (QStringList {u"boxx2"_s, u"piecex1"_s}));
        QTest::mouseClick(e->rows().at(0)->minusButton(), Qt::LeftButton);
        QTRY_COMPARE(lines(), QStringList {u"boxx2"_s});
        QCOMPARE(e->rows().at(0)->quantity()->value(), 0.0);
    }

    // With negative stock not allowed a line the editor adds is checked as a raise from
    // nothing: at a stock of 5 pieces a box of 12 is refused, a piece is taken, and a typed
    // 6 on the piece's row is refused with the line left at 1.
    void aNewLineIsCheckedAgainstTheStock()
    {
        modelContext().allowNegativeProductSell = false;
        Product tea = boxed();
        tea.value = 5;
        controller().setOrderAndRefresh(createOrder({.type = TransType::Sell}), true);
        ProductOrderQuantity *e = editor(tea);
        QTest::mouseClick(e->rows().at(1)->plusButton(), Qt::LeftButton);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no line may be added
        QCOMPARE(lines(), QStringList {});
        QVERIFY(controller().lastShortage().startsWith(stockShortageTitle()));
        QCOMPARE(e->rows().at(1)->quantity()->value(), 0.0);

        QTest::mouseClick(e->rows().at(0)->plusButton(), Qt::LeftButton);
        QTRY_COMPARE(lines(), QStringList {u"piecex1"_s});
        AmountField *pieces = e->rows().at(0)->quantity();
        pieces->setValue(6);
        Q_EMIT pieces->valueCommitted(6);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no other line may come
        QCOMPARE(lines(), QStringList {u"piecex1"_s});
        // The shortage names the product and the line's quantity as it stays.
        QVERIFY2(controller().lastShortage().contains(u" Tea "_s)
                     && controller().lastShortage().endsWith(u":1.0"_s),
                 qPrintable(controller().lastShortage()));
        QCOMPARE(e->rows().at(0)->quantity()->value(), 1.0);
    }

    // A saved invoice with lines is not changed unasked: nothing moves before the answer;
    // "Edit" changes it, "New" starts a new invoice of its type (through the type menu when
    // the menu would not offer that type) that takes a line of its own.
    void savedInvoiceAsksFirst_data()
    {
        QTest::addColumn<bool>("takeNew");
        QTest::addColumn<TransType>("type");
        QTest::addColumn<bool>("offered");
        QTest::newRow("edit") << false << TransType::Sell << true;
        QTest::newRow("new") << true << TransType::Sell << true;
        QTest::newRow("new, purchases not offered") << true << TransType::Buy << false;
    }
    void savedInvoiceAsksFirst()
    {
        QFETCH(bool, takeNew);
        QFETCH(TransType, type);
        QFETCH(bool, offered);
        if (!offered) {
            m_f.reset();
            FeatureServices services;
            const UserAccess access
                = test::accessOf(u"ku"_s, AppRoles::SELLER,
                                 {{TransType::Sell, Act::Create}, {TransType::Sell, Act::Read}});
            services.userAccess = [access] { return access; };
            m_f = std::make_unique<test::FeatureFixture>(services);
            controller().setRules({});
        }
        Order saved = createOrder({.type = type});
        saved.id = 9;
        Product other = createProductWith(43, u"Rice"_s);
        other.price = 3;
        other.value = 100;
        saved.items = {*newOrderLine(saved, other, 2)};
        saved.change = false;
        controller().setOrderAndRefresh(saved, true);
        const Order before = controller().order();
        QCOMPARE(before.change, false);
        ProductOrderQuantity *e = editor(boxed());
        QTest::mouseClick(e->rows().at(0)->plusButton(), Qt::LeftButton);
        ChoiceDialog *question = nullptr;
        QTRY_VERIFY((question = openChoice()));
        QVERIFY(controller().order() == before);
        QTest::mouseClick(question->button(takeNew ? ChoiceDialog::Yes : ChoiceDialog::No),
                          Qt::LeftButton);
        if (!offered) {
            QWidget *menu = nullptr;
            QTRY_VERIFY((menu = [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == u"documentTypeMenu"_s && top->isVisible())
                        return top;
                return static_cast<QWidget *>(nullptr);
            }()));
            QVERIFY(controller().order() == before);
            QTest::mouseClick(
                menu->findChild<QAbstractButton *>(u"type_"_s + transTypeName(TransType::Sell)),
                Qt::LeftButton);
        }
        if (takeNew) {
            QTRY_COMPARE(lines(), QStringList {u"piecex1"_s});
            QVERIFY(controller().order().id != 9);
            QCOMPARE(controller().order().type, TransType::Sell);
            // Priced as a sale of the new invoice.
            QCOMPARE(controller().order().items.first().productQuantity.per, 5.0);
            QCOMPARE(controller().order().items.first().productQuantity.sum, 5.0);
        } else {
            QTRY_COMPARE(lines().size(), 2);
            QCOMPARE(controller().order().id, qint64(9));
            QCOMPARE(lines().last(), u"piecex1"_s);
        }
    }
};

QTEST_MAIN(TestProductOrderQuantity)
#include "test_product_order_quantity.moc"
