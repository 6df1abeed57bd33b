// Wastage entries against the development server: the record a save sends, the kinds, the
// fee and the stock lines, the required fields, one entry from a double press, and the screen
// by keys with its product picked by typing.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/catalogue_repositories.h"
#include "core/number_format.h"
#include "features/events/wastage/wastage_page.h"
#include "features/events/wastage/wastage_state.h"
#include "models/market.h"
#include "models/user.h"
#include "widgets/amount_line_edit.h"
#include "widgets/entity_picker_field.h"
#include "widgets/field_error.h"
#include "widgets/floating_message.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Picks the variables of the mutations whose list of fields contains the name. Asking does not
// empty the server's record: storedEntryOnTheScreen asks twice in a row and finds the same entry,
// and polling with it works for the same reason.
QList<QJsonObject> sentVariables(const test::PeerServer &peer, const QString &field)
{
    QList<QJsonObject> sent;
    const QJsonArray all = peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray();
    for (const QJsonValue &m : all) {
        const QJsonObject o = m.toObject();
        if (o.value(u"fields"_s).toArray().contains(field))
            sent.append(o.value(u"variables"_s).toObject());
    }
    return sent;
}

// Typed as a keyboard of that script would: one key event per letter.
void typeText(QWidget *w, const QString &text)
{
    // The key code is 0 and the letter travels as the event's text, which is what a line edit
    // inserts. There is one press per QChar, enough for the Arabic script used here; a character
    // made of two QChars would be split.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A product built locally, without the server, whose stock counts pieces. A unit's price follows
// from its ratio, 5 per piece, so a box of 12 costs 60. Without a list of units none is added.
Product productWith(double stock, QList<std::pair<QString, double>> units = {})
{
    Product p = createEmptyProduct();
    p.id = 1;
    p.name = u"Tea"_s;
    p.value = stock;
    p.unitName = u"piece"_s;
    for (const auto &[name, ratio] : units) {
        ProductUnit u;
        u.name = name;
        u.ratio = ratio;
        u.salePrice = 5 * ratio;
        p.units.append(u);
    }
    return p;
}
} // namespace

class TestWastage : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of the class: started once in initTestCase(), its database made fresh in
    // init().
    test::RepositoryFixture m_server;

    static Product storedProduct()
    {
        const ApiResult<Product> p = QCoro::waitFor(ProductRepository().repoGetProduct(1));
        // A failed read gives the empty product, so the fault shows up in the checks of the test
        // that uses it and not as a bad access here.
        return p.data().value_or(createEmptyProduct());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }

    // Runs before each test and each data row. The default currency is the euro with id 3, which
    // is the currencyRef that createSendsTheRecord expects in a new form and in what is sent.
    void init()
    {
        m_server.freshDatabase();
        setCurrentUser(profileCopyWith(guestProfile(), {.appRole = AppRoles::MANAGER}));
        setDefaultCurrency(initCurrency(3, u"euro"_s));
        test::useProfile(u"en"_s);
    }

    void kinds()
    {
        QList<qint64> codes;
        for (const QString &text : wastageKindChoices())
            codes << wastageKindCode(text);
        // The codes in the order in which the choices are shown: the shortage 22 comes before the
        // surplus 21. newEntryByKeys depends on this order when it reaches the surplus with two
        // presses of Down.
        QCOMPARE(codes, (QList<qint64> {22, 21, 24, 23, 25, 26}));
        // A text that is none of the choices falls to 26, which is also the code of the last
        // choice.
        QCOMPARE(wastageKindCode(u"something else"_s), 26);
        // The codes are used as positions in TransType too, so moving an enumerator would change
        // what a stored entry means.
        QCOMPARE(enumFromIndex<TransType>(21), TransType::ContrastPositive);
        QCOMPARE(enumFromIndex<TransType>(22), TransType::ContrastNegative);
    }

    // 2 cartons of 12 booked as a surplus move 24 pieces; the record carries the carton's
    // ratio and the default currency; a new entry after it starts empty.
    void createSendsTheRecord()
    {
        // A new form takes its currency from the default, which therefore has to be set before the
        // form is made; init() does that.
        WastageFormState form;
        QCOMPARE(form.currencyRef, 3);
        const Product tea = storedProduct();
        form.chooseProduct(tea);
        form.chooseUnit(u"کارتن"_s);
        // The quantity counts the chosen unit, here cartons and not pieces.
        form.setQuantity(2);
        form.chooseKind(wastageKindText(21));
        // From the shelf's 10, the 3 reserved of them included.
        QCOMPARE(form.stockNow(), 10.0);
        // 10 + 2 × 12 = 34: the quantity is turned into pieces by the unit's ratio before it is
        // added to the stock.
        QCOMPARE(form.stockAfter(), 34.0);
        QCOMPARE(form.amount, 120.0); // 2 × the carton's price of 60
        QCOMPARE(QCoro::waitFor(form.save()), QString());
        // The empty text says that the form accepted its fields, the status that the call itself
        // came to an end.
        QCOMPARE(form.status().save, CallStatus::Done);
        const QList<QJsonObject> sent = sentVariables(m_server.peer, u"wastageCreate"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject input = sent.first().value(u"createWastageInput"_s).toObject();
        QStringList keys = input.keys();
        QStringList expected {u"productRef"_s, u"value"_s, u"date"_s, u"description"_s,
                              u"type"_s, u"amount"_s, u"unitName"_s, u"unitRatio"_s,
                              u"currencyRef"_s, u"currencyRatioM"_s, u"currencyRatioD"_s,
                              u"baseAmount"_s, u"typeDes"_s, u"projectRef"_s};
        // Both lists are sorted, so the order does not matter, but a missing field fails as surely
        // as one too many.
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(input.value(u"unitRatio"_s).toInt(), 12);
        // The value sent stays at 2, the number of cartons; together with the ratio of 12 it gives
        // the 24 pieces. Sending 24 here would count the carton twice.
        QCOMPARE(input.value(u"value"_s).toDouble(), 2.0);
        QCOMPARE(input.value(u"type"_s).toInt(), 21);
        QCOMPARE(input.value(u"currencyRef"_s).toInt(), 3);
        // The base amount is the stock figure of the product as it was handed to the form.
        QCOMPARE(input.value(u"baseAmount"_s).toDouble(), tea.value);
        QCOMPARE(input.value(u"typeDes"_s).toString(), wastageKindText(21));
        QCOMPARE(test::serverRows(m_server.peer, u"wastages"_s).size(), 1);

        // The form has emptied itself after the successful save: no product, no kind, no quantity.
        // The currency is the exception, as it goes back to the default and not to 0.
        QCOMPARE(form.product.id, 0);
        QVERIFY(!form.type);
        QCOMPARE(form.value, 0.0);
        QCOMPARE(form.currencyRef, 3);
    }

    // A form without anything names the missing product first. With a product and a quantity in
    // place, the missing kind is what is named, and neither attempt sends a mutation.
    void requiredFields()
    {
        WastageFormState form;
        QCOMPARE(QCoro::waitFor(form.save()), u"بەرهەم پێویستە"_s);
        form.chooseProduct(productWith(10));
        form.setQuantity(1);
        QCOMPARE(QCoro::waitFor(form.save()), u"جۆر پێویستە"_s);
        QVERIFY(sentVariables(m_server.peer, u"wastageCreate"_s).isEmpty());
    }

    // Surplus and production add to the stock, 10 + 3 = 13; shortage, sellable wastage and use
    // take from it, 10 - 3 = 7. A box is counted as its 12 pieces, so one box as a surplus gives
    // 10 + 12 = 22.
    void stockLines_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("box");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("reserved");
        QTest::newRow("surplus") << qint64(21) << false << 3.0 << 13.0 << 0.0;
        QTest::newRow("shortage") << qint64(22) << false << 3.0 << 7.0 << 0.0;
        QTest::newRow("production") << qint64(25) << false << 3.0 << 13.0 << 0.0;
        QTest::newRow("sellable wastage") << qint64(23) << false << 3.0 << 7.0 << 0.0;
        QTest::newRow("use") << qint64(26) << false << 3.0 << 7.0 << 0.0;
        QTest::newRow("a box of 12 as surplus") << qint64(21) << true << 1.0 << 22.0 << 0.0;
        // 7 free of 10 on the shelf: the count corrects the shelf's 10.
        QTest::newRow("two boxes, 3 reserved") << qint64(21) << true << 2.0 << 34.0 << 3.0;
    }
    void stockLines()
    {
        QFETCH(qint64, type);
        QFETCH(bool, box);
        QFETCH(double, quantity);
        QFETCH(double, reserved);
        WastageFormState form;
        // The product's own value is what is free, so with 3 reserved it is 7. The shelf's 10 is
        // then found in serverValues, and 10 + 2 × 12 = 34 shows that the form counts from there;
        // counting from 7 would give 31.
        Product product = productWith(10 - reserved, {{u"piece"_s, 1}, {u"box"_s, 12}});
        // Without a reservation the product carries no server values, and the form has to count
        // from its own value of 10.
        if (reserved > 0)
            product.serverValues = ProductServerValues {
                .reservedSubtracted = reserved, .value = 10, .shownValue = 10 - reserved};
        form.chooseProduct(product);
        if (box)
            form.chooseUnit(u"box"_s);
        form.setQuantity(quantity);
        form.chooseKind(wastageKindText(type));
        // QTEST compares with the "after" column of the current row by itself, which is why that
        // column is not fetched above.
        QTEST(form.stockAfter(), "after");
    }

    // A unit of 12.5 pieces: the record, what is sent and the server's stock line keep 12.5.
    void fractionalRatioKeptExactly()
    {
        WastageFormState form;
        Product tea = storedProduct();
        ProductUnit box;
        box.name = u"box"_s;
        box.ratio = 12.5;
        box.salePrice = 50;
        // The box is added to this local copy of the product alone. The ratio that the server
        // books must therefore come from the record that is sent.
        tea.units.append(box);
        form.chooseProduct(tea);
        form.chooseUnit(u"box"_s);
        // The quantity goes in as text here, the way the screen's field gives it, and not as a
        // number as in the tests above.
        form.setQuantityText(u"2"_s);
        form.chooseKind(wastageKindText(21));
        // 2 × 12.5 = 25 pieces. A ratio cut to a whole number would give 24, and one rounded up
        // 26, so either loss would show.
        QCOMPARE(form.stockAfter(), form.stockNow() + 25);
        QCOMPARE(form.record().unitRatio, std::optional<double>(12.5));
        QCOMPARE(QCoro::waitFor(form.save()), QString());
        const QList<QJsonObject> sent = sentVariables(m_server.peer, u"wastageCreate"_s);
        QCOMPARE(sent.size(), 1);
        // Compared as a JSON value and not through toInt(), which would not show that the fraction
        // is kept.
        QCOMPARE(sent.first().value(u"createWastageInput"_s).toObject().value(u"unitRatio"_s),
                 QJsonValue(12.5));
        const QJsonArray stored = test::serverRows(m_server.peer, u"wastages"_s);
        QCOMPARE(stored.last().toObject().value(u"unitRatio"_s), QJsonValue(12.5));
        const QJsonArray ledger = test::serverRows(m_server.peer, u"cardex"_s);
        // The ledger row counts pieces, 2 × 12.5 = 25, while the wastage row keeps the quantity
        // and the ratio apart.
        QCOMPARE(ledger.last().toObject().value(u"value"_s).toDouble(), 25.0);
        const qint64 id = stored.last().toObject().value(u"id"_s).toInteger();
        // Reads the entry back through the repository as well, so the ratio is checked on its way
        // in and not just on its way out.
        const ApiResult<WastageRecord> loaded = QCoro::waitFor(WastageRepository().get(id));
        QVERIFY(apiResultHasNoError(loaded));
        QCOMPARE(loaded.data()->unitRatio, std::optional<double>(12.5));
    }

    // The quantity as typed: an empty field, or a text that is no number or not above 0, is
    // refused at the field with its own text; nothing is sent and the text stays to be put
    // right, after which the entry goes.
    void quantityRefusedOnTheScreen_data()
    {
        // An empty field has a message of its own; the other rows share the one for a text that
        // cannot be taken as a quantity.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString required = u"ژمارە پێویستە"_s; // "Quantity Required"
        const QString invalid = u"ژمارە نادروستە"_s; // "Quantity Invalid"
        QTest::newRow("nothing typed") << QString() << required;
        QTest::newRow("comma as the decimal sign") << u"2,5"_s << invalid;
        QTest::newRow("two points") << u"1.5.2"_s << invalid;
        QTest::newRow("a unit after it") << u"2 kg"_s << invalid;
        QTest::newRow("below zero") << u"-2"_s << invalid;
        QTest::newRow("zero") << u"0"_s << invalid;
    }
    void quantityRefusedOnTheScreen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::FeatureFixture f;
        auto *page = f.show(new WastagePage(f.context(), std::nullopt));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The product and the kind are filled in through the state, so that the quantity is the
        // one thing left to refuse. The product's name is put into its field by hand to match.
        page->state()->chooseProduct(storedProduct());
        page->productField()->setText(page->state()->product.name);
        page->state()->chooseKind(wastageKindText(21));
        page->quantityField()->setFocus();
        // With an empty text no key is sent, so the first row presses Save on an untouched field.
        QTest::keyClicks(page->quantityField(), typed);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(hasFieldError(page->quantityField()));
        // isVisibleTo() asks whether the label is shown as far as the page is concerned, whatever
        // the state of the window around it.
        QVERIFY(page->quantityError()->isVisibleTo(page));
        QCOMPARE(page->quantityError()->text(), message);
        QVERIFY(FloatingMessage::shownOver(f.window.get()));
        QCOMPARE(page->quantityField()->text(), typed);
        QVERIFY(sentVariables(m_server.peer, u"wastageCreate"_s).isEmpty());

        page->quantityField()->setFocus();
        page->quantityField()->selectAll();
        // The mark and its message go away as soon as a good number is typed, before Save is
        // pressed again.
        QTest::keyClicks(page->quantityField(), u"2"_s);
        QVERIFY(!hasFieldError(page->quantityField()));
        QVERIFY(!page->quantityError()->isVisibleTo(page));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The save runs on after the click, so the mutation is waited for. Exactly one shows that
        // the refused press was not sent later along with it.
        QTRY_COMPARE(sentVariables(m_server.peer, u"wastageCreate"_s).size(), 1);
    }

    // An opened entry's fee is its amount per unit; its ratio stays until another unit.
    void openedEntry()
    {
        // The fee is worked out from the stored amount: 1500 / 5 = 300. With a quantity of 6 the
        // amount becomes 6 × 300 = 1800.
        WastageRecord stored;
        stored.id = 7;
        stored.productRef = 1;
        stored.value = 5;
        stored.amount = 1500;
        stored.unitName = u"box"_s;
        stored.unitRatio = 12;
        stored.type = 22;
        // This product has no list of units, so the name "box" and the ratio 12 can come from the
        // record alone.
        stored.Product = productWith(10);
        WastageFormState form(stored);
        QCOMPARE(form.fee, 300.0);
        form.setQuantity(6);
        QCOMPARE(form.amount, 1800.0);
        // A name that the product does not have changes neither the fee nor the ratio, so the
        // opened entry keeps what it was stored with.
        form.chooseUnit(u"no such unit"_s);
        QCOMPARE(form.fee, 300.0);
        QCOMPARE(form.unitRatio, 12.0);
        QVERIFY(form.quantityProblem().isEmpty()); // an opened entry has its quantity
        // A stored quantity of 0 has no amount per unit; the fee is then 0 and no division by zero
        // finds its way into the form.
        stored.value = 0;
        QCOMPARE(WastageFormState(stored).fee, 0.0);
    }

    // The route opened with a stored entry shows it; a double press of Save makes one call.
    void storedEntryOnTheScreen()
    {
        // The entry is first made through a form's state and then read back by its id, so the page
        // is opened with a record as the server returns it.
        WastageFormState made;
        made.chooseProduct(storedProduct());
        made.setQuantity(3);
        made.chooseKind(wastageKindText(22));
        QCOMPARE(QCoro::waitFor(made.save()), QString());
        const qint64 id = test::serverRows(m_server.peer, u"wastages"_s).first().toObject()
                              .value(u"id"_s).toInteger();
        const ApiResult<WastageRecord> loaded = QCoro::waitFor(WastageRepository().get(id));
        QVERIFY(apiResultHasNoError(loaded));

        test::FeatureFixture f;
        auto *page = f.show(new WastagePage(f.context(), *loaded.data()));
        QCOMPARE(page->productField()->text(), u"چای سبز"_s);
        QCOMPARE(page->kindChoice()->currentText(), wastageKindText(22));
        QCOMPARE(page->quantityField()->text(), profileDigits(u"3"_s));
        QVERIFY(page->deleteButton());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The button is disabled within the first click, before the answer is back. The second
        // click lands on a disabled button and does nothing.
        QVERIFY(!page->saveButton()->isEnabled());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The button is enabled again when the call has ended, so the mutations are counted only
        // after a second call would have had its chance.
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QTRY_VERIFY(FloatingMessage::shownOver(f.window.get()));
        QCOMPARE(sentVariables(m_server.peer, u"wastageUpdate"_s).size(), 1);
        // The update carries the id of the opened entry, so it changes that row and does not make
        // a new one.
        QCOMPARE(sentVariables(m_server.peer, u"wastageUpdate"_s).first()
                     .value(u"updateWastageInput"_s).toObject().value(u"id"_s).toInteger(), id);
    }

    // A new entry by keys: the product typed and picked in the panel, cartons, a surplus.
    void newEntryByKeys()
    {
        test::FeatureFixture f;
        auto *page = f.show(new WastagePage(f.context(), std::nullopt));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // There is nothing to delete yet in a new entry; the page opened with a stored one has the
        // button.
        QVERIFY(!page->deleteButton());
        QLineEdit *bar = page->productField()->bar();
        bar->setFocus();
        typeText(bar, u"چای"_s);
        QTRY_VERIFY(page->productField()->panelList()->model()->rowCount() > 0);
        // The results arrive some time after the typing. The first row must be the wanted product
        // before Down and Return are pressed, or the keys would pick another one.
        QTRY_VERIFY(page->productField()->panelList()->model()->index(0, 0).data().toString()
                    == u"چای سبز"_s);
        // Down goes from the bar into the panel's list, and Return on that list picks its current
        // row.
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(page->productField()->panelList(), Qt::Key_Return);
        QTRY_COMPARE(page->state()->product.id, 1);
        // The picked product starts with its basic unit; one Down in the unit's box moves on to
        // the carton.
        QCOMPARE(page->unitChoice()->currentText(), u"بسته"_s);
        page->unitChoice()->setFocus();
        QTest::keyClick(page->unitChoice(), Qt::Key_Down);
        QTRY_COMPARE(page->state()->unitName, u"کارتن"_s);
        page->quantityField()->setFocus();
        QTest::keyClicks(page->quantityField(), u"2"_s);
        page->kindChoice()->setFocus();
        // Starts from no choice, so that the first Down lands on index 0 and the second on index
        // 1, which is the surplus.
        page->kindChoice()->setCurrentIndex(-1);
        QTest::keyClick(page->kindChoice(), Qt::Key_Down); // the first: a shortage
        QTest::keyClick(page->kindChoice(), Qt::Key_Down); // then the surplus
        QTRY_COMPARE(page->state()->type, std::optional<qint64>(21));
        // The line counts in the basic unit: 10 + 2 × 12 = 34, written in the digits of the
        // profile.
        QCOMPARE(page->stockAfterLine()->text(),
                 u"بون : ("_s + profileDigits(formatNumber(34)) + u" بسته)"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(test::serverRows(m_server.peer, u"wastages"_s).size(), 1);
        const QJsonObject row = test::serverRows(m_server.peer, u"wastages"_s).first().toObject();
        QCOMPARE(row.value(u"value"_s).toDouble(), 2.0);
        QCOMPARE(row.value(u"unitRatio"_s).toInt(), 12);
        QCOMPARE(row.value(u"type"_s).toInt(), 21);
        // The row is on the server before the page has dealt with the answer, so the emptied form
        // is waited for; the fields are compared after that.
        QTRY_COMPARE(page->state()->product.id, 0); // the next entry starts empty
        QCOMPARE(page->productField()->text(), QString());
        QCOMPARE(page->kindChoice()->currentIndex(), -1);
    }

    // Each profile is taken at two widths, 1280 and 700, as the page has to look right in both;
    // the limit of 1000 below turns them into "wide" and "narrow" in the file's name.
    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        QTest::newRow("persian wide") << u"fa"_s << 1280;
        QTest::newRow("kurdish wide") << u"en"_s << 1280;
        QTest::newRow("persian narrow") << u"fa"_s << 700;
        QTest::newRow("kurdish narrow") << u"en"_s << 700;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        test::useProfile(profile);
        // Applied before the fixture makes its window, after which the window gets the look of the
        // profile as well.
        test::applyApplicationLook();
        test::FeatureFixture f({}, width);
        applyProfileLook(f.window.get());
        auto *page = f.show(new WastagePage(f.context(), std::nullopt));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        page->state()->chooseProduct(storedProduct());
        page->productField()->setText(page->state()->product.name);
        page->state()->chooseKind(wastageKindText(21));
        // The field's text and the quantity in the state are set one after the other, both to 2,
        // so that the picture shows a page that agrees with itself.
        page->quantityField()->setText(profileDigits(u"2"_s));
        page->state()->setQuantity(2);
        const QString name = u"wastage_form_"_s + (width > 1000 ? u"wide_"_s : u"narrow_"_s) + profile;
        QVERIFY(f.window->grab().save(test::screenshotPath(name)));
        KV_VERIFY_LOOK(f.window.get());
        page->productField()->bar()->setFocus();
        // Down opens the panel with no typing at all. The picture waits for the first row, as an
        // empty panel would show nothing of its look.
        QTest::keyClick(page->productField()->bar(), Qt::Key_Down);
        QTRY_VERIFY(page->productField()->isPanelOpen());
        QTRY_VERIFY(page->productField()->panelList()->model()->rowCount() > 0);
        QVERIFY(f.window->grab().save(test::screenshotPath(name + u"_panel"_s)));
        KV_VERIFY_LOOK(f.window.get());
        // The test ends with the usual profile; should a check fail earlier, init() sets it for
        // the next row.
        test::useProfile(u"en"_s);
    }
};

// Supplies main() with a QApplication, which the pages need. The moc file has to be included after
// the class because the class is defined in this .cpp.
QTEST_MAIN(TestWastage)
#include "test_wastage.moc"
