// The text messages: the stored form of their settings, the template rows on the development
// server, the fillers, how a message is handed to the messaging application (through a
// recording one here), and the message screen driven by keys and clicks.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/auth_operations.h"
#include "core/language_profile.h"
#include "features/accounts/profile_form_state.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_selection.h"
#include "features/finance/documents/doc_form.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/compact_invoice_page.h"
#include "features/shared_providers.h"
#include "features/visits/sms_page.h"
#include "features/visits/sms_settings.h"
#include "models/person_account.h"
#include "platform/log/logger.h"
#include "platform/sms/sms_sender.h"
#include "widgets/amount_line_edit.h"
#include "widgets/icon_text_tile.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// One message as the messaging application would receive it: the finished text and the cleaned
// numbers.
struct Handed
{
    QString text;
    QStringList numbers;
};

// Records every message handed over; the first `failures` hand-overs fail.
struct Recorder
{
    QList<Handed> handed;
    // Counts down with each refused hand-over, so 1 means that the first attempt fails and the
    // second is recorded.
    int failures = 0;
    int calls = 0;

    // Puts the recorder in the place of the messaging application. The function keeps a pointer to
    // this object, so the recorder must stay at its address until another function is set; the
    // test class holds it as a member and removes the function in cleanup().
    void install()
    {
        setSmsHandOver(
            [this](const QString &text, const QStringList &numbers) -> std::optional<QString> {
                // Counted before the outcome is known, so refused attempts are included: with one
                // failure and one retry, calls is 2 while handed holds 1.
                ++calls;
                if (failures > 0) {
                    --failures;
                    return u"no messaging application"_s;
                }
                handed.append({text, numbers});
                // An empty optional means success; a text is the platform's error.
                return std::nullopt;
            });
    }
};

// Builds a customer in memory only, with a name made from the id, such as "Person 3". The tests
// look for that name in the filled messages.
Customer person(qint64 id, const QString &tel, const QString &mobile, double debtor = 0)
{
    Customer c = createCustomer({.id = id, .name = u"Person %1"_s.arg(id)});
    c.tel = tel;
    c.mobile = mobile;
    c.account.debtor = debtor;
    return c;
}

// Sends every character as the text of a key event with no particular key, so characters without a
// key code of their own, such as the Persian digit ۹, reach the field as well.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Empties the field and types into it as a user does. QLineEdit's setText would not emit
// textEdited, so a form listening for edits by the user could miss the change.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// The text is compared character by character, so the order of the members, the spelling
// "reciveTemplate" and the missing blanks all belong to the stored form. QJsonObject sorts its
// keys and would give another order. The kind of message and the sent and failed counters are not
// stored.
const QString freshJson
    = u"{\"debtor\":0,\"count\":100,\"intervalDays\":30,\"phone\":0,"
      "\"intervalSend\":3,\"customerStateTemplate\":\"\",\"invoiceSellTemplate\":"
      "\"\",\"productTemplate\":\"\",\"reciveTemplate\":\"\",\"instalmentTemplate\":"
      "\"\",\"serviceTemplate\":\"\",\"smsTemplate\":\"\"}"_s;

// The window as it stands, in the program's look, under build/dev/screenshots.
void shoot(QWidget *window, const QString &name)
{
    applyProfileLook(window);
    // A failed check in this helper marks the test as failed and returns from the helper only; the
    // caller goes on with its next line.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    test::letTurnsPass();
    QVERIFY(window->grab().save(test::screenshotPath(name)));
}

} // namespace

// Every test starts with a fresh database, a manager's session and a recorder in place of the
// messaging application. The screen and its tests share one SmsSettings object, held by
// smsSettingsProvider in the fixture's scope: tests change it directly or through the fields,
// start a run with the send button, and then compare the recorder with the counters in that
// object.
class TestSms : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    Recorder m_recorder;

    // Changes the server session only, not the current user. The GraphQL client is built again
    // after the token is set, so that its requests go out under the new session; init() puts the
    // usual token back for the next test.
    void signInAs(const QString &user)
    {
        Credential c;
        c.username = user;
        c.password = user + u"-pass-26"_s;
        const ApiResult<Token> token = QCoro::waitFor(remoteLogin(c));
        // Returns on a refused login, so the token below is read only when there is one.
        QVERIFY2(apiResultHasNoError(token), qPrintable(errorMessageOf(token)));
        sessionToken().setAccessToken(token.data()->accessToken);
        buildGraphQLClient();
    }

    SmsPage *openScreen(test::FeatureFixture &f, const QList<Customer> &chosen = {})
    {
        auto *page = f.show(new SmsPage(f.context(), chosen));
        QSignalSpy loaded(page, &SmsPage::loaded);
        // The wait counts only a signal that arrives after it has begun, so the ones already
        // recorded are looked at first.
        if (loaded.isEmpty())
            loaded.wait(5000);
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init()
    {
        m_server.freshDatabase();
        // Set for each test, because a test may have signed in as somebody else; the client is
        // built after it for the same reason as in signInAs.
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        setCurrentUser(profileCopyWith(guestProfile(), {.appRole = AppRoles::MANAGER}));
        // Assigning a new value clears the counters and the messages in place; the object keeps
        // its address, which the installed function relies on.
        m_recorder = Recorder();
        m_recorder.install();
    }
    void cleanup()
    {
        // Takes the function away together with its pointer to the recorder.
        setSmsHandOver({});
        closeLocalDatabase();
    }

    void storedFormKeepsItsOrder()
    {
        QCOMPARE(smsSettingsJsonText(SmsSettings()), freshJson);
        SmsSettings s;
        s.debtor = 1500.5;
        // Quotation marks must be escaped and the Persian letters must survive UTF-8, so this text
        // tests both directions of the conversion.
        s.smsTemplate = u"\"quoted\" سلام"_s;
        SmsSettings back;
        readSmsSettingsJson(back,
                            QJsonDocument::fromJson(smsSettingsJsonText(s).toUtf8()).object());
        QCOMPARE(back, s);
    }

    // Members are read in their stored order, and the first one that is missing or of the wrong
    // type ends the reading. Whatever comes after it keeps the value it had, even if it stands
    // correctly in the text.
    void readingStopsAtTheFirstMismatch_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("debtor");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("intervalDays");
        QTest::newRow("debtor and count only") << u"{\"debtor\":5,\"count\":7}"_s << 5.0 << 7 << 30;
        // 7.5 is no whole number, so count keeps 100, and the valid intervalDays of 2 behind it is
        // not reached and stays 30.
        QTest::newRow("a decimal count")
            << u"{\"debtor\":5,\"count\":7.5,\"intervalDays\":2}"_s << 5.0 << 100 << 30;
        QTest::newRow("a count as text") << u"{\"debtor\":5,\"count\":\"7\"}"_s << 5.0 << 100 << 30;
        // The first member is missing, so even the good count of 7 is not taken.
        QTest::newRow("no debtor") << u"{\"count\":7}"_s << 0.0 << 100 << 30;
        QTest::newRow("a decimal debtor stays one")
            << u"{\"debtor\":2.25,\"count\":1,\"intervalDays\":4}"_s << 2.25 << 1 << 4;
    }
    void readingStopsAtTheFirstMismatch()
    {
        QFETCH(QString, json);
        QFETCH(double, debtor);
        QFETCH(int, count);
        QFETCH(int, intervalDays);
        SmsSettings s;
        // Set to something other than the default, so the test can tell a member that was left
        // alone from one that was reset.
        s.smsTemplate = u"kept"_s;
        readSmsSettingsJson(s, QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(s.debtor, debtor);
        QCOMPARE(s.count, count);
        QCOMPARE(s.intervalDays, intervalDays);
        QCOMPARE(s.intervalSend, 3);
        QCOMPARE(s.smsTemplate, u"kept"_s);
    }

    void templatesAreFilledEverywhere()
    {
        SmsSettings s;
        // {0} stands twice, because each occurrence has to be replaced and not just the first.
        s.invoiceSellTemplate = u"#{0} {1}, {2} owes {3}; again #{0}"_s;
        Order order;
        order.id = 42;
        order.realsum = 1000;
        order.customer = person(2, {}, {}, 2500);
        const QString invoice = fillInvoiceSmsTemplate(s, order);
        // No brace may be left: all four places have a value, and none may reach the customer as a
        // placeholder.
        QVERIFY(!invoice.contains(u'{'));
        QCOMPARE(invoice.count(u"#42"_s), 2);
        QVERIFY(invoice.contains(u"Person 2"_s));
        s.instalmentTemplate = u"{0}: {1} {1}"_s;
        InstalmentItem item;
        item.id = 9;
        // {0} is the customer's name and {1} the item's id, so id 9 appears twice.
        QCOMPARE(fillInstalmentSmsTemplate(s, item, person(3, {}, {})), u"Person 3: 9 9"_s);
        s.customerStateTemplate = u"no placeholder"_s;
        // A template without placeholders is sent as it stands, with nothing added to it.
        QCOMPARE(fillCustomerStateSmsTemplate(s, person(3, {}, {})), u"no placeholder"_s);
    }

    void numbersAreCleaned_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("spaces and dashes")
            << QStringList {u" 0750-000 0000 "_s} << QStringList {u"07500000000"_s};
        QTest::newRow("a leading plus kept")
            << QStringList {u"+964 750 1"_s} << QStringList {u"+9647501"_s};
        // A plus counts only at the start: "07+5" becomes "075", while "+964 750 1" above keeps
        // its sign.
        QTest::newRow("a later plus dropped") << QStringList {u"07+5"_s} << QStringList {u"075"_s};
        QTest::newRow("Persian digits") << QStringList {u"۰۹۱۲"_s} << QStringList {u"0912"_s};
        // A number that has no digit left after cleaning is dropped from the list, the lone plus
        // included; only "1" remains of the four.
        QTest::newRow("empty ones dropped")
            << QStringList {u""_s, u"+"_s, u"abc"_s, u"1"_s} << QStringList {u"1"_s};
    }
    void numbersAreCleaned()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, sent);
        QCOMPARE(cleanSmsNumbers(given), sent);
    }

    // A platform error is shown and tried once more; a second is a failure, never a throw; the
    // log holds neither the text nor a whole number.
    void handOverAndItsRetry_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("calls");
        QTest::newRow("first time") << 0 << true << 1;
        QTest::newRow("retried once") << 1 << true << 2;
        // Two failures use up both attempts, so nothing is recorded and there is no third call.
        QTest::newRow("failed twice") << 2 << false << 2;
    }
    void handOverAndItsRetry()
    {
        QFETCH(int, failures);
        QFETCH(bool, sent);
        QFETCH(int, calls);
        m_recorder.failures = failures;
        // Empties the log first, so the check below sees only what this message wrote.
        AppLogger::instance().clearHistory();
        const ApiResult<bool> answer = QCoro::waitFor(sendSmsMessage(
            nullptr, u"Dear Kawa, you owe 2,500,000"_s, {u"0750 123 4567"_s, u"09120000000"_s}));
        QCOMPARE(apiResultHasNoError(answer), sent);
        QCOMPARE(m_recorder.calls, calls);
        // The list is empty when both attempts fail, and first() may not be called on an empty
        // list.
        if (sent)
            QCOMPARE(m_recorder.handed.first().numbers,
                     (QStringList {u"07501234567"_s, u"09120000000"_s}));
        for (const LogEntry &e : AppLogger::instance().history()) {
            QVERIFY2(!e.message.contains(u"Kawa"_s), qPrintable(e.message));
            QVERIFY2(!e.message.contains(u"07501234567"_s), qPrintable(e.message));
            QVERIFY2(!e.message.contains(u"09120000000"_s), qPrintable(e.message));
        }
    }

    void noNumberIsRefused()
    {
        // A single blank cleans to nothing, so the message is refused before the hand-over: the
        // recorder sees no attempt, not even a first one.
        const ApiResult<bool> answer = QCoro::waitFor(sendSmsMessage(nullptr, u"x"_s, {u" "_s}));
        QVERIFY(!apiResultHasNoError(answer));
        QCOMPARE(m_recorder.calls, 0);
    }

    // The account form's messages take the same way out.
    void accountMessagesUseTheSameSender()
    {
        // The person has a mobile number and no tel, so the activation message must be able to go
        // to the mobile alone.
        Customer c = person(9, {}, u"0750 999 8877"_s);
        ProfileFormState state(guestProfile(), c, AppRoles::ADMIN);
        QVERIFY(state.canSendSms());
        const ApiResult<QString> sent = QCoro::waitFor(state.sendActivationMessage());
        QVERIFY(apiResultHasNoError(sent));
        QCOMPARE(m_recorder.handed.size(), 1);
        QCOMPARE(m_recorder.handed.first().numbers, QStringList {u"07509998877"_s});
    }

    // A stored invoice's "sms" on the narrow invoice page and a receipt's "sms" in the
    // document form's Item sheet: the customer read from the server, the number the settings
    // choose, the template filled; without such a number nothing is handed over and the
    // screen says so.
    void invoiceAndDocumentMessages_data()
    {
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<int>("phone");
        QTest::addColumn<QString>("number");
        QTest::newRow("mobile") << qint64(4) << 1 << u"07701234567"_s;
        QTest::newRow("tel") << qint64(5) << 0 << u"0661234"_s;
        // Customer 4 has a mobile but no tel on the server. With phone 0 the tel is asked for, and
        // the mobile is not used in its place.
        QTest::newRow("no tel") << qint64(4) << 0 << QString();
    }
    void invoiceAndDocumentMessages()
    {
        QFETCH(qint64, customer);
        QFETCH(int, phone);
        QFETCH(QString, number);
        test::FeatureFixture f({}, 900);
        // A reference into the scope's settings, so the values set here are the ones that both
        // screens read.
        SmsSettings &settings = f.scope->notifier(smsSettingsProvider)->value;
        settings.phone = phone;
        settings.invoiceSellTemplate = u"Invoice {0} for {2}"_s;
        settings.reciveTemplate = u"Receipt {0} from {2}"_s;
        Customer c;
        // Only the id is given, so the number in the recorded message can only have come from the
        // server's customer.
        c.id = customer;
        Order sale = createOrder({.customer = c, .type = TransType::Sell});
        sale.id = 57;
        invoiceController(*f.scope).setOrderAndRefresh(sale, true);
        Order stored = invoiceController(*f.scope).order();
        // The order is put in, taken back from the controller and put in again with change
        // cleared, so the page finds the sale with id 57 and no unsaved change.
        stored.change = false;
        invoiceController(*f.scope).setOrderAndRefresh(stored, true);
        auto *desk = f.show(new CompactInvoicePage(f.context()));
        QPushButton *sms = desk->command(u"Sms"_s);
        QVERIFY(sms && desk->shownCommands().contains(u"Sms"_s));
        QTest::mouseClick(sms, Qt::LeftButton);
        if (number.isEmpty()) {
            QTRY_VERIFY(Messenger::of(desk)->currentSnackBar());
            QCOMPARE(Messenger::of(desk)->currentSnackBar()->text(), noSmsNumberText());
        } else {
            QTRY_COMPARE(m_recorder.handed.size(), 1);
            QCOMPARE(m_recorder.handed.last().numbers, QStringList {number});
            QVERIFY(m_recorder.handed.last().text.startsWith(u"Invoice 57 for "_s));
        }
        delete desk;

        Doc receipt = initDoc({.type = TransType::CashRecDoc});
        receipt.id = 61;
        // On a receipt the paying person stands on the "from" side and the cash box on the "to"
        // side. The message has to find customer 4 or 5 through the person's account.
        receipt.accountFromRef = personAccountId(customer);
        receipt.AccountFrom = createAccount(personAccountId(customer), QString());
        receipt.accountToRef = 1101001;
        receipt.AccountTo = createAccount(1101001, u"Main cash box"_s);
        auto *form = f.show(new DocPage(f.context(), 0, receipt));
        QTRY_VERIFY(form->state().loaded);
        QVERIFY(form->itemButton()->isVisibleTo(form));
        QTest::mouseClick(form->itemButton(), Qt::LeftButton);
        IconTextTile *tile = nullptr;
        // The sheet opens some time after the click. The tile is assigned inside the condition, so
        // it is looked up again on each try and is set once the wait succeeds.
        QTRY_VERIFY(ItemListSheet::current()
                    && (tile = ItemListSheet::current()->findChild<IconTextTile *>(u"itemSms"_s)));
        QTest::mouseClick(tile, Qt::LeftButton);
        if (number.isEmpty()) {
            QTRY_VERIFY(Messenger::of(form)->currentSnackBar()
                        && Messenger::of(form)->currentSnackBar()->text() == noSmsNumberText());
            // Zero calls here covers both screens, as the recorder is not emptied between the
            // invoice and the receipt.
            QCOMPARE(m_recorder.calls, 0);
        } else {
            // The second message: the first was the invoice's, from the same recorder.
            QTRY_COMPARE(m_recorder.handed.size(), 2);
            QCOMPARE(m_recorder.handed.last().numbers, QStringList {number});
            QVERIFY(m_recorder.handed.last().text.startsWith(u"Receipt 61 from "_s));
        }
        delete form;
    }


    // A transfer between the shop's own boxes has nobody to write to: its Item sheet offers no
    // "sms".
    void noMessageWithoutAPerson()
    {
        test::FeatureFixture f({}, 900);
        Doc transfer = initDoc({.type = TransType::Transfer});
        transfer.id = 62;
        transfer.accountFromRef = 1101001;
        transfer.AccountFrom = createAccount(1101001, u"Main cash box"_s);
        transfer.accountToRef = 1102002;
        transfer.AccountTo = createAccount(1102002, u"Bank"_s);
        auto *own = f.show(new DocPage(f.context(), 0, transfer));
        QTRY_VERIFY(own->state().loaded);
        QTest::mouseClick(own->itemButton(), Qt::LeftButton);
        // Waits for the print tile first. Only when the sheet has been filled does a missing "sms"
        // tile say anything.
        QTRY_VERIFY(ItemListSheet::current()
                    && ItemListSheet::current()->findChild<IconTextTile *>(u"itemPrint"_s));
        QVERIFY(!ItemListSheet::current()->findChild<IconTextTile *>(u"itemSms"_s));
        ItemListSheet::current()->close();
        delete own;
    }

    void addressOfTheMessagingApp()
    {
        // Numbers are joined by a comma and keep their plus. The text is percent-encoded, since a
        // bare & would end the body parameter after "a b".
        QCOMPARE(smsAddress(u"a b&c"_s, {u"+1"_s, u"22"_s}), u"sms:+1,22?body=a%20b%26c"_s);
    }

    // Save writes the stored object and the seven rows; the server holds them, and they come
    // back through loadSmsTemplates. A user who is no manager is refused the rows.
    void saveAndLoadThroughTheServer()
    {
        test::FeatureFixture f;
        SmsSettings s;
        s.count = 7;
        s.customerStateTemplate = u"{0} owes {1}"_s;
        s.smsTemplate = u"hello"_s;
        // The answer names the templates whose rows could not be written, so an empty list means
        // that all seven were stored.
        const QStringList failed = QCoro::waitFor(saveSmsSettings(s, f.settings));
        QVERIFY(failed.isEmpty());
        QCOMPARE(f.settings.readString(smsSettingsKey), smsSettingsJsonText(s));
        // Rows made on the server stand in the order they were written.
        QStringList templates;
        // The server keeps other settings in the same table, so the rows are filtered by the names
        // of the templates.
        for (const auto &[name, member] : smsTemplateRows())
            templates.append(name);
        QStringList names;
        QHash<QString, QString> values;
        for (const QJsonValue &row : test::serverRows(m_server.peer, u"settings"_s)) {
            const QString name = row[u"name"_s].toString();
            if (templates.contains(name)) {
                names.append(name);
                values.insert(name, row[u"value"_s].toString());
            }
        }
        QCOMPARE(names,
                 (QStringList {u"customerStateTemplate"_s, u"invoiceSellTemplate"_s,
                               u"productTemplate"_s, u"reciveTemplate"_s, u"instalmentTemplate"_s,
                               u"serviceTemplate"_s, u"smsTemplate"_s}));
        QCOMPARE(values.value(u"customerStateTemplate"_s), s.customerStateTemplate);
        SmsSettings back;
        // The local copy is emptied before loading, so the templates can only come from the
        // server's rows. The count has no such row and therefore reads 100 again, not the 7 that
        // was saved.
        f.settings.writeString(smsSettingsKey, u"{}"_s);
        QCoro::waitFor(loadSmsTemplates(back, f.settings));
        QCOMPARE(back.customerStateTemplate, s.customerStateTemplate);
        QCOMPARE(back.smsTemplate, u"hello"_s);
        QCOMPARE(back.count, 100);

        signInAs(u"visitor"_s);
        const QStringList refused = QCoro::waitFor(saveSmsSettings(s, f.settings));
        // Each refused row is reported by itself; the first refusal does not end the saving of the
        // others.
        QCOMPARE(refused.size(), 7);
    }

    void screenShowsWhatWasSaved()
    {
        test::FeatureFixture f;
        SmsSettings s;
        s.intervalDays = 12;
        s.instalmentTemplate = u"pay {2}"_s;
        f.settings.writeString(smsSettingsKey, smsSettingsJsonText(s));
        SmsPage *page = openScreen(f);
        // The field shows the number in the digits of the current profile, so the expected text is
        // converted in the same way.
        QCOMPARE(page->field(u"IntervalDays"_s)->text(), toLocalDigits(currentProfile(), u"12"_s));
        // The screen opens on the instalment kind.
        QCOMPARE(page->messageBox()->toPlainText(), u"pay {2}"_s);
    }

    void typedDebtorIsANumber()
    {
        test::FeatureFixture f;
        SmsPage *page = openScreen(f);
        auto *debtor = qobject_cast<AmountLineEdit *>(page->field(u"debtor"_s));
        QVERIFY(debtor);
        retype(debtor, u"1500"_s);
        // The field groups the digits while they are typed, so 1500 reads "1,500", yet the setting
        // below receives the plain number 1500.
        QCOMPARE(debtor->latinText(), u"1,500"_s);
        QCOMPARE(f.scope->notifier(smsSettingsProvider)->value.debtor, 1500.0);
        retype(page->field(u"count"_s), u"abc"_s);
        // retype empties the field before the letters arrive. Neither the empty field nor "abc" is
        // a number, so the count stays at its default of 100.
        QCOMPARE(f.scope->notifier(smsSettingsProvider)->value.count, 100);
    }

    void kindChangeKeepsTheTypedText()
    {
        test::FeatureFixture f;
        SmsPage *page = openScreen(f);
        // QComboBox emits activated only when a user chooses an entry. setCurrentIndex alone would
        // not emit it, so the signal is sent by hand after the index is set.
        const auto chooseKind = [page](MessageType kind) {
            const int index = page->kindMenu()->findData(int(kind));
            page->kindMenu()->setCurrentIndex(index);
            Q_EMIT page->kindMenu()->activated(index);
        };
        chooseKind(MessageType::invoiceSell);
        page->messageBox()->setFocus();
        page->messageBox()->selectAll();
        QTest::keyClicks(page->messageBox(), u"invoice {0}"_s);
        chooseKind(MessageType::customerState);
        // Leaving the kind is enough to keep its text: nothing was saved or confirmed between the
        // typing and the change.
        QCOMPARE(f.scope->notifier(smsSettingsProvider)->value.invoiceSellTemplate,
                 u"invoice {0}"_s);
        QVERIFY(page->messageBox()->toPlainText() != u"invoice {0}"_s);
        chooseKind(MessageType::invoiceSell);
        QCOMPARE(page->messageBox()->toPlainText(), u"invoice {0}"_s);
    }

    void filtersSetTheCustomerFilter()
    {
        // Online the customer list is the server's, so its reload shows as a request.
        m_server.setRoad(WorkMode::Online, true);
        test::FeatureFixture f;
        SmsPage *page = openScreen(f);
        // A Persian ۹ is typed and has to arrive in the filter as the number 9.
        retype(page->field(u"IntervalDays"_s), u"۹"_s);
        retype(page->field(u"count"_s), u"40"_s);
        // Taken after the screen has loaded and just before the click, so that the rise below
        // belongs to the button.
        const int before = m_server.peer.requestCount(u"Customers"_s);
        QTest::mouseClick(page->button(u"filters"_s), Qt::LeftButton);
        const CustomerListFilter &filter = f.scope->notifier(customerFilterProvider)->value;
        QCOMPARE(filter.intervalDays, std::optional<int>(9));
        QCOMPARE(filter.take, 40);
        // The debtor was not touched, and its default of 0 is still passed on as a limit instead
        // of leaving the filter's optional empty.
        QCOMPARE(filter.deptorGreaterthan, std::optional<double>(0));
        // Follows from the kind of message: the screen opens on instalments and the test does not
        // change that.
        QCOMPARE(filter.states, QList<CustomerStateType> {CustomerStateType::INSTALLMENT});
        QTRY_VERIFY(m_server.peer.requestCount(u"Customers"_s) > before);
    }

    // Five chosen, count 3, no pause: three messages back to back, by the phone chosen.
    void sendGoesToTheFirstCount_data()
    {
        QTest::addColumn<int>("phone");
        QTest::addColumn<QString>("firstNumber");
        // The setting counts from 0 and the label from 1, so phone 0 is "phone 1", the tel.
        QTest::newRow("phone 1 is tel") << 0 << u"0111"_s;
        QTest::newRow("phone 2 is mobile") << 1 << u"0911"_s;
    }
    void sendGoesToTheFirstCount()
    {
        QFETCH(int, phone);
        QFETCH(QString, firstNumber);
        test::FeatureFixture f;
        QList<Customer> chosen;
        // Makes ids 101 to 105 with tels 0111 to 0115 and mobiles 0911 to 0915, so the first
        // digits of a recorded number tell which field it came from.
        for (int i = 1; i <= 5; ++i)
            chosen.append(person(100 + i, u"011%1"_s.arg(i), u"091%1"_s.arg(i)));
        SmsPage *page = openScreen(f, chosen);
        // Changed after openScreen has returned, so the screen's own loading cannot replace these
        // values. The run counts in the same object, which is why s can be read again afterwards.
        SmsSettings &s = f.scope->notifier(smsSettingsProvider)->value;
        s.messageType = MessageType::sms;
        s.count = 3;
        s.intervalSend = 0;
        s.phone = phone;
        page->messageBox()->setPlainText(u"See you"_s);
        QSignalSpy finished(page, &SmsPage::sendFinished);
        QTest::mouseClick(page->button(u"send"_s), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        // The count of 3 cuts the list of five: the first three customers get a message, and the
        // other two are counted neither as sent nor as failed.
        QCOMPARE(m_recorder.handed.size(), 3);
        QCOMPARE(m_recorder.handed.first().numbers, QStringList {firstNumber});
        QCOMPARE(m_recorder.handed.first().text, u"See you"_s);
        QCOMPARE(s.sent, 3);
        QCOMPARE(s.failed, 0);
        QVERIFY(page->counterLine()->text().startsWith(toLocalDigits(currentProfile(), u"3 "_s)));
    }

    // The screen opens on the reminders of instalments: each names the customer's first item
    // not yet received; a customer without one gets no message.
    void instalmentReminders()
    {
        test::FeatureFixture f;
        SmsPage *page = openScreen(f, {person(1, u"0111"_s, {}), person(5, u"0555"_s, {})});
        SmsSettings &s = f.scope->notifier(smsSettingsProvider)->value;
        QCOMPARE(s.messageType, MessageType::instalment);
        s.intervalSend = 0;
        page->messageBox()->setPlainText(u"{0}: #{1} due {3}"_s);
        QSignalSpy finished(page, &SmsPage::sendFinished);
        QTest::mouseClick(page->button(u"send"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // Person 1 has an open item on the server, number 711, and person 5 has none.
        QCOMPARE(m_recorder.handed.size(), 1);
        QVERIFY(m_recorder.handed.first().text.startsWith(u"Person 1: #711 due "_s));
        QCOMPARE(m_recorder.handed.first().numbers, QStringList {u"0111"_s});
        QCOMPARE(s.sent, 1);
        // The customer without an open item is counted as failed and not passed over in silence,
        // so sent and failed together make up the two chosen.
        QCOMPARE(s.failed, 1);
    }

    // Closing the screen ends its run: nothing more is handed over after the pause.
    void closingTheScreenEndsTheRun()
    {
        test::FeatureFixture f;
        SmsPage *page = openScreen(
            f, {person(1, u"01"_s, {}), person(2, u"02"_s, {}), person(3, u"03"_s, {})});
        SmsSettings &s = f.scope->notifier(smsSettingsProvider)->value;
        s.messageType = MessageType::sms;
        // A pause between the messages leaves time to delete the page after the first one, while
        // two customers are still waiting.
        s.intervalSend = 1;
        page->messageBox()->setPlainText(u"Hello"_s);
        QTest::mouseClick(page->button(u"send"_s), Qt::LeftButton);
        QTRY_COMPARE(m_recorder.handed.size(), 1);
        delete page;
        // The run has to be over before the messages are counted again. Otherwise a count of 1
        // could just mean that the pause was still going on.
        QTRY_VERIFY_WITH_TIMEOUT(!smsRunGoing(), 5000);
        QCOMPARE(m_recorder.handed.size(), 1);
    }

    void sendWithNobodyChosen()
    {
        test::FeatureFixture f;
        SmsPage *page = openScreen(f);
        SmsSettings &s = f.scope->notifier(smsSettingsProvider)->value;
        // Starts from counters other than 0, so the zeros below show that a new run clears the
        // results of the last one even when it has nobody to write to.
        s.sent = 4;
        s.failed = 2;
        QSignalSpy finished(page, &SmsPage::sendFinished);
        QTest::mouseClick(page->button(u"send"_s), Qt::LeftButton);
        // The end of the run is announced even though no message was sent.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_recorder.calls, 0);
        QCOMPARE(s.sent, 0);
        QCOMPARE(s.failed, 0);
    }

    void screenLooks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        QTest::newRow("ku wide") << u"en"_s << 1280;
        QTest::newRow("fa wide") << u"fa"_s << 1280;
        QTest::newRow("fa narrow") << u"fa"_s << 600;
    }
    void screenLooks()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        test::useProfile(profile);
        test::applyApplicationLook();
        {
            // The inner block destroys the window and its scope before the profile is changed
            // back, so the switch does not touch a living screen.
            test::FeatureFixture f({}, width);
            SmsPage *page = openScreen(f);
            // Up to a width of 700 the screen is divided into tabs; above that tabs() is null,
            // since everything stands side by side.
            QCOMPARE(page->tabs() != nullptr, width <= 700);
            shoot(f.window.get(),
                  u"sms_%1_%2"_s.arg(profile, width > 700 ? u"wide"_s : u"narrow"_s));
        }
        // The profile is process-wide and init() does not set it, so it is put back here for the
        // tests that expect "fa".
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestSms)
#include "test_sms.moc"
