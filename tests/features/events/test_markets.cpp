// The exchange rates against the development server: the list's cards and the exchange form
// through their states and their pages driven by keys, the strict reading of a typed ratio,
// and the currency picker with its changes kept to the managers.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/auth_operations.h"
#include "features/events/markets/market_pages.h"
#include "features/events/markets/market_state.h"
#include "models/user.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/selector_list_view.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Looks a rate up by id in the rows the server holds, not in what the client has loaded. An id
// that is not there gives an empty object: callers test that with isEmpty(), and a number read
// from it comes out as 0.
QJsonObject serverMarket(const test::PeerServer &peer, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(peer, u"markets"_s)) {
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    }
    return {};
}

// The variables of the mutations of that name since the last reset.
QList<QJsonObject> sentVariables(const test::PeerServer &peer, const QString &field)
{
    // A mutation is kept when its list of fields contains the name, and what is returned is its
    // variables in the order the server lists them. An empty list therefore means that no such
    // mutation is on the server's record, which the refusal tests rely on.
    QList<QJsonObject> sent;
    const QJsonArray all = peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray();
    for (const QJsonValue &m : all) {
        const QJsonObject o = m.toObject();
        if (o.value(u"fields"_s).toArray().contains(field))
            sent.append(o.value(u"variables"_s).toObject());
    }
    return sent;
}

// A short name for the currencies the tests choose. In the fresh database 2 is the dollar and 1
// the toman, so ids and names given here have to agree with those rows.
Currency currency(qint64 id, const QString &name)
{
    return initCurrency(id, name);
}

} // namespace

class TestMarkets : public QObject
{
    Q_OBJECT

private:
    // One server for the whole class: initTestCase() starts it once and init() gives it a fresh
    // database before each test row. A test that closes the road has to open it again, because the
    // next one uses the same object.
    test::RepositoryFixture m_server;

    // A rate made through the form's state; its id.
    qint64 addRate(double m, double d)
    {
        MarketResultNotifier results(ApiResultData<Market>(initMarket()));
        MarketEditNotifier edited(initMarket());
        MarketFormState form(&edited, &results);
        form.chooseFrom(currency(2, u"dollar"_s));
        form.chooseTo(currency(1, u"تومان"_s));
        form.ratioMText = QString::number(m);
        form.ratioDText = QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
        const QString refusal = QCoro::waitFor(form.save());
        if (!refusal.isEmpty() || !apiResultHasNoError(results.state()))
            return 0;
        return results.state().data()->id;
    }

    // Replaces the session's token and the client but leaves the current user's profile alone, so
    // after it the role the server sees and the role the client assumes can differ. The password
    // is built from the name, so this works for accounts that follow that pattern.
    void signInAs(const QString &user)
    {
        Credential c;
        c.username = user;
        c.password = user + u"-pass-26"_s;
        const ApiResult<Token> token = QCoro::waitFor(remoteLogin(c));
        // token.data() is dereferenced further down, so a failed login has to leave here first,
        // with the server's message in the test's output.
        QVERIFY2(apiResultHasNoError(token), qPrintable(errorMessageOf(token)));
        sessionToken().setAccessToken(token.data()->accessToken);
        // The client is built again after the token is set, in the same order as in init().
        buildGraphQLClient();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }

    // Qt Test runs this before each data row as well as each plain test. It puts back whatever an
    // earlier one changed: the token after signInAs(), the profile after a "fa" row, the role, the
    // default currency and the loaded rates.
    void init()
    {
        m_server.freshDatabase();
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        setCurrentUser(profileCopyWith(guestProfile(), {.appRole = AppRoles::MANAGER}));
        test::useProfile(u"en"_s);
        setDefaultCurrency(currency(1, u"تومان"_s));
        // The shared rates are emptied, so a test that waits for a rate to appear in marketRates()
        // cannot be satisfied by one left over from the test before.
        setMarketRates({});
    }

    // The value 0 can stand for a refusal because 0 is itself a refused ratio, so no accepted row
    // needs it.
    void readRatio_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value"); // 0: refused
        QTest::newRow("grouped") << u"1,300"_s << 1300.0;
        QTest::newRow("Persian digits") << u"۱۳۰۰"_s << 1300.0;
        QTest::newRow("Arabic-Indic with its decimal sign") << u"١٢٫٥"_s << 12.5;
        QTest::newRow("small") << u"0.0004"_s << 0.0004;
        QTest::newRow("two decimal points") << u"1.5.2"_s << 0.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        QTest::newRow("below zero") << u"-2"_s << 0.0;
        QTest::newRow("letters") << u"12a"_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        // A separator is accepted inside a number, as in "1,300", but one with no digits after it
        // is refused: "13," must not pass as 13.
        QTest::newRow("separator at the end") << u"13,"_s << 0.0;
    }
    void readRatio()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        // The kv:: is needed: inside the class the plain name finds this test slot, which hides
        // the function under test.
        const RatioReading reading = kv::readRatio(typed);
        if (value == 0) {
            // A refusal has both signs: no value, and a text that says why. Checking one alone
            // would let through a refusal without a message.
            QVERIFY(!reading.value);
            QVERIFY(!reading.refusal.isEmpty());
        } else {
            // Compared as an optional, so a reading without a value fails here with a report and
            // is not dereferenced.
            QCOMPARE(reading.value, std::optional<double>(value));
        }
    }

    // Create, update and remove publish ADD, UPDATE and DEL and reload the rates; a card
    // sends the id and the two ratios only, an untouched one as stored.
    void createUpdateRemove()
    {
        // The form and the list below share this one notifier. The spy on it therefore counts the
        // outcomes of both: 1 after the create, 2 after the first update, 3 after the second.
        MarketResultNotifier results(ApiResultData<Market>(initMarket()));
        MarketEditNotifier edited(initMarket());
        MarketFormState form(&edited, &results);
        QSignalSpy told(&results, &NotifierBase::changed);
        form.chooseFrom(currency(2, u"dollar"_s));
        form.chooseTo(currency(1, u"تومان"_s));
        form.ratioMText = u"1"_s;
        form.ratioDText = u"0.0004"_s;
        // An empty text from save() means that the form found nothing to refuse. Whether the
        // server took the rate is told by the results notifier, so both are looked at.
        QCOMPARE(QCoro::waitFor(form.save()), QString());
        QCOMPARE(told.count(), 1);
        QCOMPARE(results.state().actionType, ActionType::ADD);
        const qint64 id = results.state().data()->id;
        // Id 1 belongs to the rate the fresh database starts with, so a new rate must have a
        // higher one.
        QVERIFY(id > 1);
        QCOMPARE(serverMarket(m_server.peer, id).value(u"currencyRatioD"_s).toDouble(), 0.0004);
        // The shared rates are loaded again after the change, and that load may still be under way
        // when save() has returned, hence the polling instead of a single look.
        QTRY_VERIFY(std::any_of(marketRates().cbegin(), marketRates().cend(),
                                [id](const Market &m) { return m.id == id; }));

        MarketListState list(&results);
        QCoro::waitFor(list.reload());
        QVERIFY(list.rates().hasData());
        // The rate of the fresh database and the one just made.
        QCOMPARE(list.rates().value()->size(), 2);
        // The flag tells which ratio is typed: true is currencyRatioM, false is currencyRatioD.
        // Here M becomes 2 while D is left as it was loaded.
        list.typeRatio(id, true, u"2"_s);
        QCOMPARE(QCoro::waitFor(list.update(id)), QString());
        QCOMPARE(results.state().actionType, ActionType::UPDATE);
        const QList<QJsonObject> updates = sentVariables(m_server.peer, u"MarketUpdate"_s);
        QCOMPARE(updates.size(), 1);
        const QJsonObject data = updates.first();
        // QJsonObject::keys() returns the keys sorted, so the expected list is written in
        // alphabetical order. Comparing the whole list also catches a field that should not be
        // sent.
        QCOMPARE(data.keys(), (QStringList {u"currencyRatioD"_s, u"currencyRatioM"_s, u"id"_s}));
        QCOMPARE(data.value(u"currencyRatioD"_s).toDouble(), 0.0004); // untouched: as stored
        QCOMPARE(data.value(u"currencyRatioM"_s).toDouble(), 2.0);

        // The same press again is told again.
        QCOMPARE(QCoro::waitFor(list.update(id)), QString());
        // The second update leaves the same values behind as the first. A notifier that kept quiet
        // about an equal outcome would stop at 2, and the user's second press would get no answer.
        QCOMPARE(told.count(), 3);

        QCoro::waitFor(list.remove(id));
        QCOMPARE(results.state().actionType, ActionType::DEL);
        // The empty object from serverMarket() shows that the row is gone on the server; the wait
        // after it checks the same for the client's shared rates.
        QVERIFY(serverMarket(m_server.peer, id).isEmpty());
        QTRY_VERIFY(std::none_of(marketRates().cbegin(), marketRates().cend(),
                                 [id](const Market &m) { return m.id == id; }));
    }

    // Both rows must reach the server as the plain number 1300, whatever digits or grouping the
    // profile's user types.
    void cardTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");
        QTest::newRow("grouped") << u"en"_s << u"1,300"_s << 1300.0;
        QTest::newRow("Persian digits in the Persian profile") << u"fa"_s << u"۱۳۰۰"_s << 1300.0;
    }
    void cardTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(double, sent);
        test::useProfile(language);
        MarketResultNotifier results(ApiResultData<Market>(initMarket()));
        MarketListState list(&results);
        QCoro::waitFor(list.reload());
        // The ratio D of the fresh database's rate is typed; its M is not touched and is checked
        // at the end to be still 60000.
        list.typeRatio(1, false, typed);
        QCOMPARE(QCoro::waitFor(list.update(1)), QString());
        // The check above covers a refusal by the card itself, this one a refusal by the server.
        // Its message goes into the test's output.
        QVERIFY2(apiResultHasNoError(results.state()), qPrintable(errorMessageOf(results.state())));
        QCOMPARE(serverMarket(m_server.peer, 1).value(u"currencyRatioD"_s).toDouble(), sent);
        QCOMPARE(serverMarket(m_server.peer, 1).value(u"currencyRatioM"_s).toDouble(), 60000.0);
    }

    // Nothing is sent for a ratio that is no number or not above 0, nor for a form without
    // two different currencies.
    void refusalsSendNothing()
    {
        MarketResultNotifier results(ApiResultData<Market>(initMarket()));
        MarketListState list(&results);
        QCoro::waitFor(list.reload());
        // One text that is no number and one number that is not above 0: update() answers both
        // with a text, before a request is made.
        for (const QString &typed : {u"1.5.2"_s, u"0"_s}) {
            list.typeRatio(1, false, typed);
            QVERIFY(!QCoro::waitFor(list.update(1)).isEmpty());
        }
        MarketEditNotifier edited(initMarket());
        MarketFormState form(&edited, &results);
        QCOMPARE(QCoro::waitFor(form.save()), u"هەردوو دراوەکە هەڵبژێرە"_s); // no currency chosen
        form.chooseFrom(currency(2, u"dollar"_s));
        // Both sides are now chosen but are the same currency, which is refused as well.
        form.chooseTo(currency(2, u"dollar"_s));
        QVERIFY(!QCoro::waitFor(form.save()).isEmpty());
        form.chooseTo(currency(1, u"تومان"_s));
        // With two different currencies chosen, the ratio is what remains to be refused. The other
        // ratio is left as a new form has it, which is acceptable: offlineChangesAreRefused saves
        // without typing either.
        form.ratioDText = u"1.5.2"_s;
        QVERIFY(!QCoro::waitFor(form.save()).isEmpty());
        QVERIFY(sentVariables(m_server.peer, u"MarketUpdate"_s).isEmpty());
        QVERIFY(sentVariables(m_server.peer, u"MarketCreate"_s).isEmpty());
        // The stored ratio is still the 1 of the fresh database, so nothing reached it by another
        // way either.
        QCOMPARE(serverMarket(m_server.peer, 1).value(u"currencyRatioD"_s).toDouble(), 1.0);
    }

    // Offline, changes of rates are refused: the outcome carries the refusal and nothing is
    // kept locally to be lost later.
    void offlineChangesAreRefused()
    {
        MarketResultNotifier results(ApiResultData<Market>(initMarket()));
        MarketEditNotifier edited(initMarket());
        MarketFormState form(&edited, &results);
        form.chooseFrom(currency(2, u"dollar"_s));
        form.chooseTo(currency(1, u"تومان"_s));
        // The road is closed after the form is filled in, so the save itself is what meets the
        // missing connection.
        m_server.setRoad(WorkMode::Both, false);
        // The form has nothing to object to, so its own text is empty; the failure arrives through
        // the notifier, still marked ADD so that a listener knows which action failed.
        QCOMPARE(QCoro::waitFor(form.save()), QString());
        QCOMPARE(results.state().actionType, ActionType::ADD);
        QVERIFY(!apiResultHasNoError(results.state()));
        m_server.setRoad(WorkMode::Both, true);
        // With the road open again the server still holds its one rate: the refused one was not
        // sent late.
        QCOMPARE(test::serverRows(m_server.peer, u"markets"_s).size(), 1);
    }

    // The picker asks once whatever the number of currencies and shows each once; a search
    // is answered from what is loaded.
    void pickerAsksOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("3") << 3;
        QTest::newRow("60") << 60;
    }
    // Runs with 3 and with 60 currencies: the second would show a picker that goes back to the
    // server for further pages, or that shows a row twice.
    void pickerAsksOnce()
    {
        QFETCH(int, count);
        // Tells the server how many currencies to serve, before the picker loads them.
        m_server.peer.control({{u"catalogue"_s, QJsonObject {{u"currencyCount"_s, count}}}});
        CurrencySelectorNotifier picker(CurrencyRepository(), true);
        // Requests are counted as a difference, so those made before this point do not matter.
        const int before = m_server.peer.requestCount(u"Currencys"_s);
        QCoro::waitFor(picker.fetchPage(1, SelectorListView::pageSize));
        QCOMPARE(m_server.peer.requestCount(u"Currencys"_s), before + 1);
        QCOMPARE(picker.state().items.size(), count);
        // No key for a next page: the whole list came with the first request, and a view that
        // scrolls to the end has nothing more to ask for.
        QCOMPARE(picker.state().nextPageKey, std::nullopt);
        QSet<qint64> ids;
        for (const Currency &c : picker.state().items)
            ids.insert(c.id);
        // A set drops repeated ids, so its size equals the count only if no currency came twice.
        QCOMPARE(ids.size(), count);

        // A changed search text is followed by fetching page 1 again. The request count stays at
        // before + 1, which shows that the answer comes from the loaded list.
        picker.setSearchText(u"currency 1"_s);
        QCoro::waitFor(picker.fetchPage(1, SelectorListView::pageSize));
        QCOMPARE(m_server.peer.requestCount(u"Currencys"_s), before + 1);
        QVERIFY(!picker.state().items.isEmpty());
        picker.setSearchText(u"Currency 1"_s); // letter case counts
        QCoro::waitFor(picker.fetchPage(1, SelectorListView::pageSize));
        QVERIFY(picker.state().items.isEmpty());
    }

    // Searches "do" among three names: "dollar" contains it, "dinar" does not, and "Dong" differs
    // in its capital letter. One item is left, and no further request is made.
    void pickerSearchDo()
    {
        m_server.peer.control({{u"catalogue"_s,
                                QJsonObject {{u"currencies"_s,
                                              QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"dinar"_s}},
                                                          QJsonObject {{u"id"_s, 2}, {u"name"_s, u"dollar"_s}},
                                                          QJsonObject {{u"id"_s, 3}, {u"name"_s, u"Dong"_s}}}}}}});
        CurrencySelectorNotifier picker(CurrencyRepository(), false);
        QCoro::waitFor(picker.fetchPage(1, SelectorListView::pageSize));
        const int asked = m_server.peer.requestCount(u"Currencys"_s);
        picker.setSearchText(u"do"_s);
        QCoro::waitFor(picker.fetchPage(1, SelectorListView::pageSize));
        QCOMPARE(m_server.peer.requestCount(u"Currencys"_s), asked);
        QCOMPARE(picker.state().items.size(), 1);
        QCOMPARE(picker.state().items.first().name, u"dollar"_s);
    }

    // Only managers change currencies: the list offers nothing else, and the server refuses a
    // cashier's token; offline, a new currency is refused and nothing is appended.
    void pickerChanges()
    {
        // Made with false, this list refuses the new entry even though init() has set the
        // manager's role, and its items stay as they were.
        CurrencySelectorNotifier cashierList(CurrencyRepository(), false);
        QCoro::waitFor(cashierList.fetchPage(1, SelectorListView::pageSize));
        const qsizetype shown = cashierList.state().items.size();
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(cashierList.addEntry(currency(0, u"lira"_s)))));
        QCOMPARE(cashierList.state().items.size(), shown);

        signInAs(u"casher"_s);
        // Goes straight to the repository, past the list's own refusal, so the answer checked here
        // is the server's.
        const ApiResult<Currency> refused = QCoro::waitFor(CurrencyRepository().create(currency(0, u"lira"_s)));
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(errorMessageOf(refused), u"Forbidden"_s);
        signInAs(u"manager"_s);
        CurrencySelectorNotifier managerList(CurrencyRepository(), true);
        QCoro::waitFor(managerList.fetchPage(1, SelectorListView::pageSize));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(managerList.addEntry(currency(0, u"lira"_s)))));
        // The count from the cashier's list can serve as the starting point because neither
        // refused attempt added a currency. The accepted one is appended at the end without
        // another fetch.
        QCOMPARE(managerList.state().items.size(), shown + 1);
        QCOMPARE(managerList.state().items.last().name, u"lira"_s);

        m_server.setRoad(WorkMode::Both, false);
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(managerList.addEntry(currency(0, u"rupee"_s)))));
        // Still one more than at the start: the refused "rupee" was not put into the list ahead of
        // the server's answer and left there.
        QCOMPARE(managerList.state().items.size(), shown + 1);
        m_server.setRoad(WorkMode::Both, true);
    }

    // The page by keys: a card's divisor typed and sent, "1.5.2" refused on screen, the form
    // adds a rate between two picked currencies and stays open, cleared.
    void pageByKeys()
    {
        test::FeatureFixture f;
        auto *page = f.show(new MarketListPage(f.context()));
        // The card exists only once the rates have been loaded, so its field is waited for before
        // it is used.
        QTRY_VERIFY(page->ratioField(1, false));
        QLineEdit *divisor = page->ratioField(1, false);
        // The field shows its number in the digits of the profile, so the expected text goes
        // through the same conversion and the check does not depend on the language.
        QCOMPARE(divisor->text(), profileDigits(u"1"_s));
        QCOMPARE(page->ratioField(1, true)->text(), profileDigits(u"60000"_s));
        divisor->setFocus();
        divisor->selectAll();
        QTest::keyClicks(divisor, u"1.5.2"_s);
        QTest::mouseClick(page->cardButton(1, true), Qt::LeftButton);
        ErrorMessageDialog *message = nullptr;
        // The message is found as a child of the window, and it is closed before the page gets its
        // next input.
        QTRY_VERIFY((message = f.window->findChild<ErrorMessageDialog *>()) != nullptr);
        message->close();
        QVERIFY(sentVariables(m_server.peer, u"MarketUpdate"_s).isEmpty());

        // The field is asked for again instead of reusing the earlier pointer, which would dangle
        // if the refusal had made the cards anew.
        divisor = page->ratioField(1, false);
        divisor->selectAll();
        QTest::keyClicks(divisor, u"1,300"_s);
        QTest::mouseClick(page->cardButton(1, true), Qt::LeftButton);
        QTRY_COMPARE(serverMarket(m_server.peer, 1).value(u"currencyRatioD"_s).toDouble(), 1300.0);
        // The server has the new ratio before the page has finished with the answer, so the next
        // press waits until the page is idle.
        QTRY_VERIFY(!page->isBusy());

        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        QTRY_VERIFY(page->openForm());
        auto *form = qobject_cast<MarketFormDialog *>(page->openForm());
        QVERIFY(form);
        // The text of a side that has no currency yet. It comes back after the save, which is how
        // the test knows that the form was cleared.
        QCOMPARE(form->fromButton()->text(), u"دراوی یەکەم"_s);
        // No date and no visible switch: the server keeps neither.
        QVERIFY(form->findChildren<QCheckBox *>().isEmpty());
        form->state()->chooseFrom(currency(1, u"تومان"_s));
        // The picker has to open without blocking: with an event loop of its own, mouseClick()
        // would not return and the wait below would not start.
        QTest::mouseClick(form->toButton(), Qt::LeftButton);
        SelectorPickerDialog *picker = nullptr;
        // The picker is looked for as the application's active modal widget. Until it is open the
        // expression gives null and the wait goes on.
        QTRY_VERIFY((picker = QApplication::activeModalWidget()
                                  ? qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget())
                                  : nullptr) != nullptr);
        QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 2);
        QVERIFY(!picker->view()->newButton()->isVisible() || isManagerRole(currentUser().appRole));
        QListView *tiles = picker->view()->list();
        // Row 1 is the second of the two currencies, the dollar. Return on the list picks it, and
        // the button then shows its name.
        tiles->setCurrentIndex(tiles->model()->index(1, 0));
        QTest::keyClick(tiles, Qt::Key_Return);
        QTRY_COMPARE(form->toButton()->text(), u"dollar"_s);
        QLineEdit *m = form->ratioField(true);
        m->setFocus();
        m->selectAll();
        QTest::keyClicks(m, u"2"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(test::serverRows(m_server.peer, u"markets"_s).size(), 2);
        QTRY_COMPARE(form->fromButton()->text(), u"دراوی یەکەم"_s); // cleared, still open
        QVERIFY(form->isVisible());
        // The typed 2 is gone and the ratio is back at 1, the value a new form starts with.
        QCOMPARE(form->ratioField(true)->text(), profileDigits(u"1"_s));
        form->reject();
        // The new rate's id is read from the server's last row, and its card must turn up on the
        // page by itself after the form is closed.
        QTRY_VERIFY(page->ratioField(test::serverRows(m_server.peer, u"markets"_s)
                                         .last()
                                         .toObject()
                                         .value(u"id"_s)
                                         .toInteger(),
                                     true));
    }

    // The profile "en" shows the Kurdish texts, as the texts compared in the other tests do, hence
    // the name of its row.
    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        // The profile and the application's look are set before the window is made, so that the
        // widgets are built with them.
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f;
        applyProfileLook(f.window.get());
        auto *page = f.show(new MarketListPage(f.context()));
        QTRY_VERIFY(page->ratioField(1, false));
        // The window has to be on screen before it is grabbed; the same wait comes before the
        // pictures of the form and of the picker.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.window->grab().save(test::screenshotPath(u"market_list_"_s + profile)));
        KV_VERIFY_LOOK(f.window.get());

        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        QTRY_VERIFY(page->openForm());
        auto *form = qobject_cast<MarketFormDialog *>(page->openForm());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->grab().save(test::screenshotPath(u"market_form_"_s + profile)));
        KV_VERIFY_LOOK(form);

        QTest::mouseClick(form->fromButton(), Qt::LeftButton);
        SelectorPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget())) != nullptr);
        QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 2);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QVERIFY(picker->grab().save(test::screenshotPath(u"currency_picker_"_s + profile)));
        KV_VERIFY_LOOK(picker);
        // The picker was opened from the form, so it is closed first and the form after it.
        picker->reject();
        form->reject();
        // A failed check above leaves the test before this line; init() then sets the same profile
        // for the next row.
        test::useProfile(u"en"_s);
    }
};

// Makes the QApplication the widgets need and runs the slots. The moc file is included below
// because a Q_OBJECT class defined in a .cpp needs its generated code in the same file.
QTEST_MAIN(TestMarkets)
#include "test_markets.moc"
