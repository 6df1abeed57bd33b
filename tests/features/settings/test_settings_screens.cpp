// The settings screen and the invoice print settings screen against the development server
// and a real preferences file: what each tile writes, who may write it, and what a refused
// write leaves behind.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/auth_operations.h"
#include "api/server_settings.h"
#include "api/session_token.h"
#include "api/setting_repository.h"
#include "api/statistics_loader.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "api/media_repository.h"
#include "features/settings/invoice_settings_page.h"
#include "features/settings/settings_page.h"
#include "core/number_format.h"
#include "core/shared_ops.h"
#include "models/model_context.h"
#include "models/user.h"
#include "platform/prefs/preferences_store.h"
#include "widgets/error_message_dialog.h"
#include "widgets/image_with_action_button.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"
#include "widgets/print_assets.h"
#include "widgets/menu_tile.h"
#include "widgets/network_image.h"
#include "widgets/setting_tiles.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Starts from the guest profile and replaces just the name and the role. It sends no login request
// and leaves the session token alone, so it decides what the client allows, not what the server
// accepts. The tests call it before they build a page.
void signInAs(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"someone"_s;
    user.appRole = role;
    setCurrentUser(user);
}

// Reads the row through the remote source, past the process-wide settings, so a test can compare
// what the server holds with what the client believes. A failed or empty answer and a row with an
// empty value both come back as an empty string.
QString serverValue(const QString &name)
{
    const auto row = QCoro::waitFor(SettingRemoteSource().get(name));
    return row.data() ? row.data()->value : QString();
}

// Loads a new preferences object from the directory. The QTemporaryDir deletes its directory when
// it is destroyed, so it has to outlive the state built on these settings.
std::shared_ptr<AppSettings> settingsIn(const QTemporaryDir &dir)
{
    return std::make_shared<AppSettings>(loadPreferencesSafely(dir.path()));
}

// Chooses a text of a drop-down list as the user does.
void pick(ChoiceSettingTile *tile, const QString &text)
{
    // findText gives -1 for a text the list does not hold. The QVERIFY2 below it then leaves this
    // helper only; the calling test goes on and fails at its next check.
    const int index = tile->list()->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    tile->list()->setCurrentIndex(index);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
    // hand. Without it a tile that listens for the user would not see the choice.
    Q_EMIT tile->list()->activated(index);
}

// A value of the row's kind that is not its default.
QString sampleValue(const ServerSettingRow &row)
{
    // The sample is built from the row's own description, so a row added to the table is covered
    // without a change here. Callers rely on it differing from the value the row falls back to.
    switch (row.kind) {
    case SettingKind::yesNo:
        // Gives the opposite of the fallback: a fallback of "Yes" yields "No". A fallback that
        // does not parse counts as no and yields "Yes".
        return parseYesNo(row.fallback.str()).value_or(false) ? u"No"_s : u"Yes"_s;
    case SettingKind::whole:
    case SettingKind::wholeAtLeastOne:
        // One number serves both whole kinds, since 7 also satisfies the lower limit of one.
        return u"7"_s;
    case SettingKind::decimal:
        return u"2.5"_s;
    case SettingKind::commissionMode:
        return u"productCommission"_s;
    case SettingKind::text:
        break;
    }
    // A row with a fixed list takes its second choice, so such a list needs at least two entries.
    // Free text carries the row's key, for instance "v-company_name", which makes a value that
    // landed under another row's key visible.
    return row.choices.isEmpty() ? u"v-"_s + row.key : row.choices.at(1);
}

// What a tile of the settings screen shows, as its row's text.
QString shownText(QWidget *control)
{
    // A number tile shows the profile's digits; its row holds Latin ones.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly)
            ? toLatinNumberText(edit->text())
            : edit->text();
    if (auto *box = qobject_cast<QPlainTextEdit *>(control))
        return box->toPlainText();
    // The switch holds a bool while its row holds text, so the bool is turned into the two words
    // the row uses and can be compared like the other kinds.
    if (auto *toggle = qobject_cast<SwitchSettingTile *>(control))
        return toggle->value() ? u"Yes"_s : u"No"_s;
    if (auto *choice = qobject_cast<ChoiceSettingTile *>(control))
        return choice->value();
    // Also reached for a null control, because qobject_cast of null gives null. The odd text makes
    // the caller's comparison fail with a readable message instead of a crash.
    return u"(not a tile of a row)"_s;
}

// The preferences as the file on disk holds them, read anew.
AppSettings reread(const QTemporaryDir &dir)
{
    // Shares nothing with the settings object under test, so a value that was changed in memory
    // but never written to the file shows up as missing.
    return AppSettings(loadPreferencesSafely(dir.path()));
}

} // namespace

// The tests work at two levels. Some drive SettingsState or InvoiceSettingsState directly with a
// role and a temporary preferences directory; others build the real page in a FeatureFixture and
// act on its tiles. Both then look at the server, the preferences file and the process-wide
// values. Those values are changed through references and outlive a test, so init puts the common
// ones back before each test and data row, and a test that touches others restores them itself.
class TestSettingsScreens : public QObject
{
    Q_OBJECT

private:
    // One fixture serves the whole class: the server is started once, and init asks for a fresh
    // database before each test.
    test::RepositoryFixture m_fixture;

private Q_SLOTS:
    // When this check fails Qt Test runs none of the test functions, so a server that did not
    // start is reported once, with its own error text.
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        m_fixture.freshDatabase();
        // The tests assign to these objects through the returned references, so a leftover such as
        // a tax of 4 would otherwise be in force for the next test.
        serverSettings() = defaultServerSettings();
        settingValues() = SettingValues();
        // The expected texts and digits are Persian by default. printNumberTiles switches to
        // another profile in some of its rows, so the profile is set again here each time.
        test::useProfile(u"fa"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
        // Rebuilds all four records, since the print tests edit them in memory, and an edit stays
        // there whether or not it was saved.
        invoicePrintTemplates() = {defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1),
                                   defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_2),
                                   defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_3),
                                   defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_4)};
        // Index 0 is "Template 1". The tests that pick another template leave it chosen, and the
        // page opens on whichever is current.
        setCurrentPrintTemplate(0);
    }
    void cleanup()
    {
        // Qt Test runs this after a failed test too, so a role never leaks. Tests that do not sign
        // in, such as printFieldTiles, therefore run as the guest.
        setCurrentUser(guestProfile());
        closeLocalDatabase();
    }

    // Each server row gets the stored text, and the process-wide value follows it only once
    // the server has taken it.
    void serverRows_data()
    {
        // "typed" is the text handed to saveRowText and "stored" is what the server must hold
        // afterwards. They differ where the client corrects the input before sending it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("switch on") << u"software_allowNegativeProductSell"_s << u"Yes"_s << u"Yes"_s;
        QTest::newRow("switch off") << u"sell_productReservedMode"_s << u"No"_s << u"No"_s;
        // The period has a lower limit of one, so a typed 0 is raised to 1 before it is sent, and
        // the value in force becomes 1 as well.
        QTest::newRow("period 0 is 1") << u"visitorTrackingPeriod"_s << u"0"_s << u"1"_s;
        QTest::newRow("period in Persian digits") << u"visitorTrackingPeriod"_s << u"۳۰"_s
                                                  << u"30"_s;
        // Unlike the period, the interval reaches the server in the digits that were typed. The
        // value in force is still the number 75, so reading the row has to understand Persian
        // digits.
        QTest::newRow("interval as typed") << u"visitorTrackingInterval"_s << u"۷۵"_s << u"۷۵"_s;
        QTest::newRow("tax") << u"factor_tax"_s << u"9.5"_s << u"9.5"_s;
        QTest::newRow("company name") << u"company_name"_s << u"فروشگاه"_s << u"فروشگاه"_s;
        QTest::newRow("commission") << u"visitorCommissionMode"_s << u"productCommission"_s
                                    << u"productCommission"_s;
    }
    void serverRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        // The role is passed in directly, so no page and no signed-in user is needed to test the
        // writing of a row.
        SettingsState state(settingsIn(dir), AppRoles::MANAGER);
        // An empty string means the write went through; anything else is the text to show the
        // user.
        QCOMPARE(QCoro::waitFor(state.saveRowText(name, typed)), QString());
        QCOMPARE(serverValue(name), stored);
        // The rows feed different places: the server settings, the model context, the setting
        // values or a row's switch. The checks from here on look where the row in question ends
        // up. A row without a branch, such as sell_productReservedMode, is checked on the server
        // alone.
        if (name == u"visitorTrackingPeriod")
            QCOMPARE(serverSettings().visitorTrackingPeriod, stored.toLongLong());
        if (name == u"visitorTrackingInterval")
            QCOMPARE(serverSettings().visitorTrackingInterval, 75);
        if (name == u"factor_tax")
            QCOMPARE(modelContext().factorTax, 9.5);
        if (name == u"company_name")
            QCOMPARE(settingValues().companyName, stored);
        if (name == u"visitorCommissionMode")
            QCOMPARE(serverSettings().visitorCommissionMode, VisitorCommissionMode::productCommission);
        if (name == u"software_allowNegativeProductSell")
            QVERIFY(SettingsState::rowSwitch(name));
    }

    // A refused write (no connection, a server error, a role that may not, a value that is no
    // number) changes neither the server nor the value in force.
    void refusedRowsKeepTheOldValue()
    {
        QTemporaryDir dir;
        SettingsState manager(settingsIn(dir), AppRoles::MANAGER);
        // Changed in memory and not on the server, so the test can tell the value in force, 4,
        // from the stored row, which is kept in "before".
        serverSettings().factorTax = 4;
        const QString before = serverValue(u"factor_tax"_s);
        // Placed ahead of the first attempted write, because the request count near the end of the
        // test must cover all of them.
        m_fixture.peer.reset();

        // First the mode allows the server but there is no connection; next, a connection is there
        // but the mode is Offline. Both must end in the same refusal text.
        m_fixture.setRoad(WorkMode::Both, false);
        QCOMPARE(QCoro::waitFor(manager.saveRowText(u"factor_tax"_s, u"7"_s)),
                 test::RepositoryFixture::refusalFa());
        m_fixture.setRoad(WorkMode::Offline, true);
        QCOMPARE(QCoro::waitFor(manager.saveRowText(u"factor_tax"_s, u"7"_s)),
                 test::RepositoryFixture::refusalFa());
        QCOMPARE(serverSettings().factorTax, 4.0);
        // Nothing was kept on this device to be overwritten at the next sign-in.
        m_fixture.setRoad(WorkMode::Both, true);
        // Either there is no local record or it holds something other than 7. The first half also
        // guards the second, which would otherwise dereference an empty result.
        QVERIFY(!SettingRepository().local().get(u"factor_tax"_s).data()
                || SettingRepository().local().get(u"factor_tax"_s).data()->value != u"7"_s);

        // Makes the server itself answer the next write with an error. The client has no reason to
        // hold this one back, so it is the single SettingUpdate counted below.
        m_fixture.peer.control({{u"fault"_s,
                                 QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                              {u"operation"_s, u"SettingUpdate"_s},
                                              {u"message"_s, u"refused"_s}}}});
        QVERIFY(!QCoro::waitFor(manager.saveRowText(u"factor_tax"_s, u"7"_s)).isEmpty());
        QCOMPARE(serverSettings().factorTax, 4.0);

        // "seven" is turned down on the client before a request is made, and so is the seller's
        // company name below. That is why neither adds to the request count.
        QCOMPARE(QCoro::waitFor(manager.saveRowText(u"factor_tax"_s, u"seven"_s)),
                 settingNotANumberText());
        SettingsState seller(settingsIn(dir), AppRoles::SELLER);
        QCOMPARE(QCoro::waitFor(seller.saveRowText(u"company_name"_s, u"x"_s)),
                 settingNotAllowedText());
        // Has to stand before the seller's price_tax write at the end, which succeeds and would
        // raise the count to 2.
        QCOMPARE(m_fixture.peer.requestCount(u"SettingUpdate"_s), 1);
        QCOMPARE(serverValue(u"factor_tax"_s), before);
        // The seller's own rows are the two tax rates.
        QCOMPARE(QCoro::waitFor(seller.saveRowText(u"price_tax"_s, u"3"_s)), QString());
    }

    // The development server refuses the company's rows to a signed-in seller as well.
    void serverRefusesNonManagers()
    {
        // Logs in as a real seller account and calls the remote source directly. Going through
        // SettingsState would prove nothing here, because its own role check would stop the write
        // before it reached the server.
        Credential seller;
        seller.username = u"seller"_s;
        seller.password = u"seller-pass-26"_s;
        const auto token = QCoro::waitFor(remoteLogin(seller));
        // Guards the dereference below: a failed login ends the test here.
        QVERIFY(token.data());
        sessionToken().setAccessToken(token.data()->accessToken);
        const auto refused = QCoro::waitFor(
            SettingRemoteSource().update({u"company_name"_s, u"x"_s, SyncFlag::NON}));
        // The token is process-wide, and a failing QVERIFY returns at once. It is put back before
        // the outcome is checked, so that a failure cannot leave later tests signed in as the
        // seller.
        sessionToken().setAccessToken(test::PeerServer::token());
        QVERIFY(!apiResultHasNoError(refused));
    }

    void preferences_data()
    {
        // "choice" selects the save method, "text" is the label as the user picks it, and "stored"
        // is the number expected in the file under "key".
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::newRow("work mode Offline") << u"workMode"_s << u"آفلاین"_s << u"workMode"_s << 1;
        QTest::newRow("work mode Online") << u"workMode"_s << u"آنلاین"_s << u"workMode"_s << 2;
        // A text that is none of the known labels is not an error; it is stored as 0.
        QTest::newRow("work mode other") << u"workMode"_s << u"?"_s << u"workMode"_s << 0;
        QTest::newRow("Delivery") << u"softwareMode"_s << u"تحویل"_s << u"softwareMode"_s << 5;
        QTest::newRow("Managment") << u"softwareMode"_s << u"مدیریت"_s << u"softwareMode"_s << 0;
        QTest::newRow("unit max") << u"unitMode"_s << u"max"_s << u"unitMode"_s << 2;
    }
    void preferences()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, stored);
        QTemporaryDir dir;
        // The customer role shows that these preferences, unlike the company's rows, are not
        // reserved for managers.
        SettingsState state(settingsIn(dir), AppRoles::CUSTOMER);
        QString error;
        if (choice == u"workMode")
            error = state.saveWorkMode(text);
        else if (choice == u"softwareMode")
            error = state.saveSoftwareMode(text);
        else
            error = state.saveUnitMode(text);
        QCOMPARE(error, QString());
        // The fallback is -1 because 0 is a real stored value here. With 0 as the fallback, a key
        // that was never written would pass for "work mode other" and "Managment".
        QCOMPARE(reread(dir).readInt(key, -1), stored);
        if (choice == u"workMode")
            QCOMPARE(settingValues().workMode, stored);
        // Checks the way back as well: the stored number must turn into the same label that was
        // picked.
        if (choice == u"softwareMode")
            QCOMPARE(state.softwareModeText(), text);
    }

    // A change the file could not take is told at once, with the value in force as before.
    void unsavedPreferenceToldAtOnce()
    {
        QTemporaryDir dir;
        SettingsState state(settingsIn(dir), AppRoles::MANAGER);
        const int before = settingValues().workMode;
        // The state has already loaded its preferences, so only the writing fails: the directory
        // the file belongs in is gone.
        QVERIFY(QDir(dir.path()).removeRecursively());
        // Asking for the mode already in force would prove nothing, so the choice at index 1 is
        // taken unless the number in force is 1, and the one at index 2 then.
        QCOMPARE(state.saveWorkMode(SettingsState::workModeChoices().at(before == 1 ? 2 : 1)),
                 preferenceNotSavedText());
        QCOMPARE(settingValues().workMode, before);
    }

    // The whole screen: the tiles a role sees and may use, text fields that store on Enter or
    // on leaving them, and a refused write shown with the old value back in place.
    void pageByRole()
    {
        signInAs(AppRoles::CUSTOMER);
        test::FeatureFixture f;
        auto *page = f.show(new SettingsPage(f.context()));
        // A role can be kept from a row in two ways, and both are checked: some tiles are not made
        // at all, so tile() gives null, while others are there but disabled.
        QVERIFY(!page->tile(u"needActivatingUser"_s));
        QVERIFY(!page->tile(u"openStore"_s));
        QVERIFY(!page->tile(u"company_name"_s)->isEnabled());
        QVERIFY(!page->tile(u"factor_tax"_s)->isEnabled());
        QVERIFY(!page->tile(u"banner"_s)->isEnabled());
        QVERIFY(page->tile(u"moneyCompact"_s)->isEnabled());
        // isVisible is true only when the window and every parent in between are shown. Without
        // this wait the logo button would count as hidden for a customer whatever the page did.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(!qobject_cast<ImageWithActionButton *>(page->tile(u"logo"_s))->button()->isVisible());

        // The user is changed first and then a second page is built in a window of its own, so the
        // manager's tiles come from a new construction and not from an update of the first page.
        signInAs(AppRoles::MANAGER);
        test::FeatureFixture g;
        auto *managerPage = g.show(new SettingsPage(g.context()));
        QVERIFY(managerPage->tile(u"needActivatingUser"_s));
        QVERIFY(managerPage->tile(u"company_name"_s)->isEnabled());
        QVERIFY(managerPage->tile(u"banner"_s)->isEnabled());
        QVERIFY(QTest::qWaitForWindowExposed(g.window.get()));
        QVERIFY(qobject_cast<ImageWithActionButton *>(managerPage->tile(u"logo"_s))
                    ->button()
                    ->isVisible());
    }

    // A moment after the page opens, the dashboard's figures are read again, each with the
    // visibility its item has in the settings.
    void figuresReadAgainOnOpening()
    {
        signInAs(AppRoles::ADMIN);
        test::FeatureFixture f;
        // Written before the page exists, so that the reading the page starts finds this one item
        // switched off and the others at their default.
        QVERIFY(f.scope->read(appSettingsProvider)->writeBool(u"InfoType.Recive"_s, false));
        // The counter may already stand above zero, so the test looks for a rise over this number
        // and not for a fixed one.
        const int asked = m_fixture.peer.requestCount(u"Statistics"_s);
        // Attached before the page is shown; a change told during the opening would otherwise be
        // missed.
        QSignalSpy told(&statisticsList(), &NotifierBase::changed);
        f.show(new SettingsPage(f.context()));
        // At least once: on a slow machine an earlier page's own reading may still come in
        // beside the page's.
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture.peer.requestCount(u"Statistics"_s) > asked, 10000);
        // The server counts the request before the client has handled the answer, so the change of
        // the list needs a wait of its own.
        QTRY_VERIFY(!told.isEmpty());
        // The loop would pass on an empty list or one without a receipts item. This flag makes
        // sure the hidden item was really among those compared.
        bool receipts = false;
        for (const StatisticsItem &item : statisticsList().state()) {
            QCOMPARE(item.visible, item.kind != InfoType::Recive);
            receipts = receipts || item.kind == InfoType::Recive;
        }
        QVERIFY(receipts);
    }

    // saveFinished is the thread through this test: its second argument is the error text, empty
    // on success, and the running count 1 to 5 shows that each step saves exactly once. A step
    // added in the middle shifts all later numbers.
    void pageSavesAndRestores()
    {
        signInAs(AppRoles::ADMIN);
        test::FeatureFixture f;
        auto *page = f.show(new SettingsPage(f.context()));
        // The steps below rely on the keyboard focus, which needs a window that is really on the
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy saved(page, &SettingsPage::saveFinished);
        auto *period = qobject_cast<QLineEdit *>(page->tile(u"visitorTrackingPeriod"_s));
        period->setFocus();
        // The typed digit replaces the whole text; without the selection it would be added to the
        // value already shown.
        period->selectAll();
        QTest::keyClicks(period, u"0"_s);
        QCOMPARE(saved.size(), 0); // nothing while typing
        QTest::keyClick(period, Qt::Key_Return);
        // The write goes to the server and back through the event loop, so its end is waited for
        // and not expected right after the key press.
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(1).toString(), QString());
        // The typed 0 is raised to 1, and the field is filled again from the accepted value: the
        // tile shows "۱" while the server holds "1".
        QCOMPARE(period->text(), u"۱"_s); // the Persian profile's digits
        QCOMPARE(serverValue(u"visitorTrackingPeriod"_s), u"1"_s);

        // Leaving the field stores it too; refused, the field shows the value in force again.
        m_fixture.setRoad(WorkMode::Both, false);
        auto *phone = qobject_cast<QLineEdit *>(page->tile(u"factor_tel"_s));
        const QString before = phone->text();
        phone->setFocus();
        QTest::keyClicks(phone, u"123"_s);
        // Moving the focus to any other field ends the editing. No Enter is pressed in this step.
        page->tile(u"companyTelegram"_s)->setFocus();
        QTRY_COMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).at(1).toString(), test::RepositoryFixture::refusalFa());
        QCOMPARE(page->lastError(), test::RepositoryFixture::refusalFa());
        // The typed 123 must be gone: after a refusal the field falls back to the text it had
        // before the typing.
        QCOMPARE(phone->text(), before);
        // The switch below writes to the server again, so the connection has to be back first.
        m_fixture.setRoad(WorkMode::Both, true);

        // A switch of a server row writes "Yes"/"No".
        auto *tracking = qobject_cast<SwitchSettingTile *>(page->tile(u"visitorTracking"_s));
        tracking->toggle()->click();
        QTRY_COMPARE(saved.size(), 3);
        QCOMPARE(serverValue(u"visitorTracking"_s), u"Yes"_s);
        QVERIFY(tracking->value());

        // A preference switch writes the preferences file at once.
        auto *compact = qobject_cast<SwitchSettingTile *>(page->tile(u"moneyCompact"_s));
        compact->toggle()->click();
        // Compared without waiting, since a preference is saved within the click itself. A QTRY
        // here would hide a change to saving later.
        QCOMPARE(saved.size(), 4);
        QVERIFY(f.settings.readBool(u"moneyCompact"_s, false));
        QVERIFY(settingValues().moneyCompact);

        auto *mode = qobject_cast<ChoiceSettingTile *>(page->tile(u"workMode"_s));
        // Kept as the last step: once the mode is Offline, writes to server rows are refused.
        pick(mode, u"آفلاین"_s);
        QTRY_COMPARE(saved.size(), 5);
        QCOMPARE(f.settings.readInt(u"workMode"_s, -1), 1);
    }

    // The table, the reader at sign-in, the screen and its writer agree: every row read at
    // sign-in takes its own key, every row with a tile is on the screen showing the value in
    // force, is written under its key and read back at the next sign-in.
    void everyRowIsReadShownAndWrittenBack()
    {
        // Works in three passes: the table against the parser without a page, then every row with
        // a tile written and shown on a real page, then the preference switches. A new row or
        // switch is picked up from the tables by itself.
        QStringList keys;
        for (const ServerSettingRow &row : serverSettingRows()) {
            // Keys are checked for duplicates before the skip below, so rows that are not read at
            // sign-in are covered too. Two rows with one key would overwrite each other on the
            // server.
            QVERIFY2(!keys.contains(row.key), qPrintable(row.key));
            keys.append(row.key);
            if (!row.readAtSignIn)
                continue;
            const QString sample = sampleValue(row);
            // Parses a list holding this one row. The result must differ from the defaults, which
            // shows the key is recognised, and the row must show the sample again, which shows
            // that it reads the field it was parsed into.
            const ServerSettings parsed = parseServerSettings({Setting {row.key, sample}});
            QVERIFY2(!(parsed == defaultServerSettings()), qPrintable(row.key));
            QCOMPARE(row.show(parsed), sample);
            // The default is what the row's fallback text reads as.
            QCOMPARE(row.show(defaultServerSettings()),
                     row.show(parseServerSettings({Setting {row.key, row.fallback.str()}})));
        }

        signInAs(AppRoles::ADMIN);
        test::FeatureFixture f;
        auto *page = f.show(new SettingsPage(f.context()));
        const QStringList onScreen = SettingsPage::tileKeys();
        for (const QString &key : onScreen)
            QVERIFY2(page->tile(key), qPrintable(key));
        // Catches a preference added to the table without a tile on this page. The one key named
        // here is exempt from having one.
        for (const SwitchPreference &preference : switchPreferences())
            QVERIFY2(onScreen.contains(preference.key)
                         || preference.key == u"invoiceRemoteSettingOnOff",
                     qPrintable(preference.key));
        QSignalSpy saved(page, &SettingsPage::saveFinished);
        for (const ServerSettingRow &row : serverSettingRows()) {
            if (row.tile == SettingTile::none)
                continue;
            QVERIFY2(onScreen.contains(row.key), qPrintable(row.key));
            QWidget *control = page->tile(row.key);
            // Checked before anything is written to the row, so the tile's first filling is tested
            // apart from the refresh further down.
            QCOMPARE(shownText(control), row.show(serverSettings()));
            const QString sample = sampleValue(row);
            // The row is written through the page's state and not by typing into the tile. The
            // tile does not take part in the write, which is why the page is refreshed before its
            // text is compared.
            QCOMPARE(QCoro::waitFor(page->state().saveRowText(row.key, sample)), QString());
            QCOMPARE(serverValue(row.key), sample);
            QCOMPARE(SettingsState::rowText(row.key), sample);
            page->refresh();
            QCOMPARE(shownText(control), sample);
        }
        // A copy is kept, the values in force are set back to the defaults, and then the server is
        // read. Without the reset the comparison would hold even if the reading did nothing.
        const ServerSettings written = serverSettings();
        serverSettings() = defaultServerSettings();
        QCoro::waitFor(loadServerSettings({}));
        for (const ServerSettingRow &row : serverSettingRows())
            if (row.tile != SettingTile::none && row.readAtSignIn)
                QCOMPARE(row.show(serverSettings()), row.show(written));
        QCOMPARE(serverSettings().titelReport, written.titelReport);

        // Each switch preference is stored under its key and sets what it feeds.
        for (const QString &key : onScreen) {
            // Tiles of server rows and of other kinds are on the screen too; for those no switch
            // preference is found and they are passed over.
            const SwitchPreference *preference = findSwitchPreference(key);
            if (!preference)
                continue;
            auto *toggle = qobject_cast<SwitchSettingTile *>(page->tile(key));
            QCOMPARE(toggle->value(), preference->defaultValue);
            toggle->toggle()->click();
            // The default is also the fallback of the read, so a switch that did not write its key
            // gives the default back and fails the comparison.
            QCOMPARE(f.settings.readBool(key, preference->defaultValue),
                     !preference->defaultValue);
            // A pointer to the field of the setting values that the preference feeds. It is null
            // for a preference that feeds none, and then there is just the file to check.
            if (preference->value)
                QCOMPARE(settingValues().*preference->value, !preference->defaultValue);
        }
        // The amount and number texts follow their switches at once.
        QVERIFY(moneyCompact());
        QVERIFY(numberCompact());
        // These two flags are process-wide and init does not set them, so they are switched off
        // here; amounts in later tests would otherwise come out shortened.
        loadMoneyCompact(false);
        loadNumberCompact(false);
    }

    // ---- Invoice print settings ----

    void printTemplateSave_data()
    {
        // The role travels as an int and is cast back in the test. The rows show that the server
        // gets a copy only if both conditions hold: a managing role and the remote switch on. The
        // seller fails the first, the switched-off admin the second.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("onServer");
        QTest::newRow("manager, online") << int(AppRoles::MANAGER) << true << true;
        QTest::newRow("manager, offline switch") << int(AppRoles::ADMIN) << false << false;
        QTest::newRow("seller, online") << int(AppRoles::SELLER) << true << false;
    }
    void printTemplateSave()
    {
        QFETCH(int, role);
        QFETCH(bool, remote);
        QFETCH(bool, onServer);
        QTemporaryDir dir;
        InvoiceSettingsState state(settingsIn(dir), AppRoles(role));
        QCOMPARE(state.setRemoteOn(remote), QString());
        // The number in the name is the number in the key, so "Template 3" must end up under
        // invoicePrintTemplate_3.
        state.chooseTemplate(u"Template 3"_s);
        QCOMPARE(state.editedTemplateName(), u"Template 3"_s);
        // current() gives the record itself, so this edit is in memory at once but reaches the
        // file with save() and not before.
        state.current().rowheight = 33;
        QCOMPARE(QCoro::waitFor(state.save()), QString());
        const AppSettings stored = reread(dir);
        const QJsonObject json
            = QJsonDocument::fromJson(stored.readString(u"invoicePrintTemplate_3"_s).toUtf8()).object();
        QCOMPARE(json.value(u"rowheight"_s).toDouble(), 33.0);
        // Saving writes the edited template alone. The others stay out of the file, so their
        // defaults are not frozen into it.
        QVERIFY(!stored.store().contains(u"invoicePrintTemplate_1"_s));
        // The server's copy is not waited for.
        QTRY_COMPARE(m_fixture.peer.requestCount(u"SettingUpdate"_s), onServer ? 1 : 0);
        if (onServer) {
            // The two texts are compared as parsed objects, so the order of keys and the spacing
            // do not matter. The wait is for the server's row, which save() does not wait for.
            QTRY_COMPARE(
                QJsonDocument::fromJson(serverValue(u"invoicePrintTemplate_3"_s).toUtf8()).object(),
                json);
        }
    }

    // A server that does not take the firm's copy leaves the local one saved and is told
    // apart, so the screen still leaves.
    void printTemplateRefusedByTheServer()
    {
        QTemporaryDir dir;
        InvoiceSettingsState state(settingsIn(dir), AppRoles::MANAGER);
        QCOMPARE(state.setRemoteOn(true), QString());
        m_fixture.peer.control({{u"fault"_s,
                                 QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                              {u"operation"_s, u"SettingUpdate"_s},
                                              {u"message"_s, u"refused"_s}}}});
        state.current().rowheight = 31;
        // The result speaks for the local file and is empty although the server refused. The
        // refusal is reported apart, through serverNote().
        QCOMPARE(QCoro::waitFor(state.save()), QString());
        QVERIFY(state.serverNote().contains(u"refused"_s));
        const AppSettings stored = reread(dir);
        // The mark is kept in the preferences under a key made from the template's own, so it is
        // still known after a restart that the server lacks this copy.
        const QString pending = printSettingsPendingKey(state.current().templateKey);
        QVERIFY(stored.readBool(pending, false));
        // With the server answering normally again, a second save must clear both traces of the
        // refusal: the note in memory and the mark in the file.
        m_fixture.peer.reset();
        QCOMPARE(QCoro::waitFor(state.save()), QString());
        QCOMPARE(state.serverNote(), QString());
        QVERIFY(!reread(dir).readBool(pending, false));
    }

    void printSettingsPage()
    {
        signInAs(AppRoles::SELLER);
        // The firm's default is set to another template on purpose. The tile must still say
        // "Template 1", the one current since init, so mixing up the two would show.
        serverSettings().printInvoiceDefaultTemplate = 2;
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        // The tile names the template being edited.
        auto *chosen = qobject_cast<ChoiceSettingTile *>(page->control(u"printDefault"_s));
        QCOMPARE(chosen->value(), u"Template 1"_s);
        QVERIFY(!page->control(u"company_name"_s)->isEnabled());
        QVERIFY(!page->control(u"printerlable"_s)->isEnabled());
        QVERIFY(qobject_cast<MenuTile *>(page->control(u"printername"_s))->options().disabled);
        // The state refuses as well as the tile, so a seller cannot set a printer by a path that
        // does not go through the disabled tile.
        QVERIFY(!page->state().setPrinter(u"x"_s));

        // The same controls show the other template's values.
        auto *rowHeight = qobject_cast<NumberSettingTile *>(page->control(u"rowheight"_s));
        auto *headerBox = qobject_cast<QPlainTextEdit *>(page->control(u"headerText"_s));
        // Gives the first template a text of its own; if the page failed to refill the box after
        // the switch, this text would still stand in it.
        headerBox->setPlainText(u"only in the first"_s);
        pick(chosen, u"Template 2"_s);
        QTRY_COMPARE(currentPrintTemplateIndex(), 1);
        QTRY_COMPARE(headerBox->toPlainText(), currentPrintTemplate().headerText);
        // The same pointer as before means the page refills its controls and does not build them
        // anew. The pointers held by this test, and the focus, depend on that.
        QCOMPARE(page->control(u"printDefault"_s), chosen);
        QCOMPARE(chosen->value(), u"Template 2"_s);
        QCOMPARE(page->control(u"rowheight"_s), rowHeight);
        QCOMPARE(rowHeight->value(), currentPrintTemplate().rowheight);
        // Edits change the record in memory at once.
        auto *header = qobject_cast<QPlainTextEdit *>(page->control(u"headerText"_s));
        header->setFocus();
        // The text goes in at the cursor, and the result equals it exactly because the second
        // template's header text was empty.
        header->insertPlainText(u"سلام"_s);
        QCOMPARE(currentPrintTemplate().headerText, u"سلام"_s);
        auto *size = qobject_cast<ChoiceSettingTile *>(page->control(u"pageSize"_s));
        // A widget reports focus only in the active window, so the window is activated before the
        // focus is set and waited for.
        page->activateWindow();
        size->list()->setFocus();
        QTRY_VERIFY(size->list()->hasFocus());
        // A QPointer turns null when its widget is deleted, so the comparison below also notices a
        // tile that was destroyed and replaced.
        const QPointer<QWidget> sizeShown(size);
        pick(size, u"roll57"_s);
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::roll57);
        // Choosing a size changes two fields together: the size and the page format derived from
        // it.
        QCOMPARE(currentPrintTemplate().pageFormat, pageFormatOf(PrintPageSize::roll57));
        // The page shows the new size's values in the same controls; the keyboard stays on
        // the size list.
        QCoreApplication::processEvents();
        // The events were processed first, so a refresh that was queued by the choice has already
        // run when the tile and the focus are checked.
        QCOMPARE(page->control(u"pageSize"_s), sizeShown.data());
        QVERIFY(size->list()->hasFocus());
        QCOMPARE(size->value(), u"roll57"_s);

        QSignalSpy saved(page, &InvoiceSettingsPage::saveFinished);
        // Leaving the page is what saves the template. The seller's copy goes to the file, under
        // the second template's key, and no request is sent to the server.
        page->handleBack();
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(f.settings.readString(u"invoicePrintTemplate_2"_s).contains(u"سلام"_s));
        QCOMPARE(m_fixture.peer.requestCount(u"SettingUpdate"_s), 0);
    }

    // The number tiles take the three digit scripts, show the profile's digits, and keep to
    // their limits.
    void printNumberTiles_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("Persian digits") << u"fa"_s << u"۴۵"_s << 45.0;
        QTest::newRow("Arabic-Indic digits") << u"en"_s << u"٤٦"_s << 46.0;
        QTest::newRow("Latin digits") << u"en"_s << u"47"_s << 47.0;
        // The height is capped at 100, so a typed 500 is stored as 100 and not refused.
        QTest::newRow("above the limit") << u"fa"_s << u"500"_s << 100.0;
    }
    void printNumberTiles()
    {
        QFETCH(QString, profile);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        // Set after init has chosen Persian and before the page is built, so the tile's first text
        // is already in the digits of the profile under test.
        test::useProfile(profile);
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        auto *tile = qobject_cast<NumberSettingTile *>(page->control(u"rowheight"_s));
        QVERIFY(tile);
        QCOMPARE(tile->text(), toLocalDigits(currentProfile(), tile->latinText()));
        tile->setFocus();
        tile->selectAll();
        for (QChar c : typed) {
            // Each character is sent as the text of a key event without a key code, since Persian
            // and Arabic-Indic digits have no key of their own in Qt.
            QTest::sendKeyEvent(QTest::Press, tile, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, tile, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // Enter ends the typing; the limit, the stored field and the digits shown are all checked
        // after it.
        QTest::keyClick(tile, Qt::Key_Return);
        QCOMPARE(currentPrintTemplate().rowheight, stored);
        QCOMPARE(tile->typedValue(), stored);
        QCOMPARE(tile->text(), toLocalDigits(currentProfile(), tile->latinText()));
    }

    // Every number tile and switch of the template's fields writes its own field.
    void printFieldTiles()
    {
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        using P = InvoicePrintSettings;
        // Pairs each control's key with a pointer to the field it must write, so one loop can read
        // and compare any of them. A new number tile needs one more line here.
        const QList<std::pair<QString, double P::*>> numbers = {
            {u"8cmheightcalibration"_s, &P::heightCalibration},
            {u"rowheight"_s, &P::rowheight},
            {u"inviceMarginRight"_s, &P::inviceMarginR},
            {u"inviceMarginLeft"_s, &P::inviceMarginL},
            {u"headerfontSize"_s, &P::headerfontSize},
            {u"cellfontSize"_s, &P::cellfontSize},
            {u"footerfontSize,"_s, &P::footerfontSize},
        };
        // Raised before each use, so the seven tiles get 12 to 18. As the values differ, a tile
        // wired to another tile's field leaves its own field with the wrong number.
        double value = 11;
        for (const auto &[key, field] : numbers) {
            auto *tile = qobject_cast<NumberSettingTile *>(page->control(key));
            QVERIFY2(tile, qPrintable(key));
            QCOMPARE(tile->value(), currentPrintTemplate().*field);
            tile->setValue(++value);
            // The signal is sent by hand to stand for a user's edit, and the template's field is
            // expected to follow at once.
            Q_EMIT tile->valueChanged(value);
            QCOMPARE(currentPrintTemplate().*field, value);
        }
        const QList<std::pair<QString, bool P::*>> switches = {
            {u"printInstalmentOnOff"_s, &P::printInstalmentOnOff},
            {u"showTimeinDate"_s, &P::showTimeinDate},
        };
        for (const auto &[key, field] : switches) {
            auto *tile = qobject_cast<SwitchSettingTile *>(page->control(key));
            QVERIFY2(tile, qPrintable(key));
            const bool before = currentPrintTemplate().*field;
            QCOMPARE(tile->value(), before);
            tile->toggle()->click();
            QCOMPARE(currentPrintTemplate().*field, !before);
        }
        // Copied by value before the click, so last.show still holds the old state when the
        // changed column is compared with it.
        const PrintColumn last = currentPrintTemplate().printColumns.constLast();
        qobject_cast<SwitchSettingTile *>(page->control(u"column_"_s + enumName(last.key)))
            ->toggle()
            ->click();
        QCOMPARE(currentPrintTemplate().printColumns.constLast().show, !last.show);
    }

    // A picked header goes to the server and shows once the server holds it; removing it
    // clears it.
    void headerImage()
    {
        signInAs(AppRoles::MANAGER);
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"header.png"_s);
        // The size matters later on: it is compared with that of the picture that comes back from
        // the server.
        QImage picture(400, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        // Takes the place of the file dialog, which would block the test. The path is captured by
        // value, so the chooser does not depend on the local variable.
        page->setHeaderImageChooser([path]() -> std::optional<QString> { return path; });
        QSignalSpy finished(page, &InvoiceSettingsPage::headerImageFinished);
        qobject_cast<QPushButton *>(page->control(u"selectHeader"_s))->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), QString());
        // The header is held in two places, the screen's image and the print assets, and both have
        // to be set here and cleared again on removal.
        QVERIFY(!invoiceHeaderImage().isNull());
        QVERIFY(!printAssets().headerPrint.isNull());
        QCOMPARE(m_fixture.peer.requestCount(u"uploadPhoto"_s), 1);
        QVERIFY(!qobject_cast<QLabel *>(page->control(u"headerImage"_s))->pixmap().isNull());
        // The outcome, over the wide window: "Upload".
        QCOMPARE(ToastHost::of(f.window.get())->toasts().last()->message(), u"آپلود"_s);
        // The server serves it where the next sign-in looks for it.
        modelContext().serverAddress = m_fixture.peer.address();
        QCoro::waitFor(loadPrintFontsAndLogo(f.settings));
        // This is the picture downloaded by the load above, so an equal size of 400 by 100 shows
        // that the upload arrived and can be fetched again.
        QCOMPARE(printAssets().header.size(), picture.size());

        qobject_cast<QPushButton *>(page->control(u"deleteHeader"_s))->click();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.last().first().toString(), QString());
        QVERIFY(invoiceHeaderImage().isNull());
        QVERIFY(printAssets().headerPrint.isNull());
        QCOMPARE(ToastHost::of(f.window.get())->toasts().last()->message(), u"حذف"_s);
        QCoro::waitFor(loadPrintFontsAndLogo(f.settings));
        // The address is process-wide, so it is cleared as soon as the last load that needs it is
        // done.
        modelContext().serverAddress.clear();
        QVERIFY(printAssets().header.isNull());
        QCOMPARE(qobject_cast<QLabel *>(page->control(u"headerImage"_s))->text(),
                 u"No image available"_s);
        // Without a picture "Active" still switches.
        auto *active = qobject_cast<SwitchSettingTile *>(page->control(u"imageHeaderActive"_s));
        const bool before = currentPrintTemplate().imageHeaderActive;
        active->toggle()->click();
        QCOMPARE(currentPrintTemplate().imageHeaderActive, !before);
    }

    // A header the server refuses is neither shown nor printed; the refusal shows in the
    // error dialog.
    void refusedHeaderIsNotTaken()
    {
        signInAs(AppRoles::MANAGER);
        // The header is process-wide and init does not touch it. One left by an earlier test would
        // make the null checks at the end fail.
        setInvoiceHeader(QImage());
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"header.png"_s);
        QImage picture(300, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QVERIFY(picture.save(path));
        // Only the upload operation is made to fail; other requests of the page are answered as
        // usual.
        m_fixture.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                          {u"operation"_s, u"uploadPhoto"_s},
                                                          {u"message"_s, u"too large"_s}}}});
        page->setHeaderImageChooser([path]() -> std::optional<QString> { return path; });
        QSignalSpy finished(page, &InvoiceSettingsPage::headerImageFinished);
        qobject_cast<QPushButton *>(page->control(u"selectHeader"_s))->click();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished.first().first().toString().isEmpty());
        ErrorMessageDialog *dialog = nullptr;
        // The dialog may open after the signal, so the search is repeated until it is found. The
        // assignment inside the condition keeps the pointer for the lines below.
        QTRY_VERIFY((dialog = f.window->findChild<ErrorMessageDialog *>()));
        QVERIFY(dialog->message().contains(u"too large"_s));
        dialog->okButton()->click();
        QVERIFY(printAssets().header.isNull());
        QVERIFY(printAssets().headerPrint.isNull());
        QVERIFY(invoiceHeaderImage().isNull());
    }

    // A header uploaded in an earlier run is removed by its own record and no other; with
    // none on the server the user is told and nothing is removed.
    void headerOfAnEarlierRun()
    {
        signInAs(AppRoles::MANAGER);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"header.png"_s);
        QImage picture(300, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(path));
        // Both files are uploaded through the repository and not by the page, so the state built
        // later has no memory of them and must find the header on the server.
        MediaFile other;
        other.fieldname = MediaFieldname::media;
        other.filename = u"brochure"_s;
        other.type = MediaFileType::image;
        other.mimetype = MimeType::image_jpeg;
        other.entityRef = 0;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(MediaRepository().upload(other, path))));
        // The copy differs from the brochure in its file name alone, so the name is the one thing
        // that can tell removal which record is meant.
        MediaFile earlier = other;
        earlier.filename = u"invoiceheader"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(MediaRepository().upload(earlier, path))));
        // A failed listing comes back as an empty list. The check right after this helper, that
        // the header is listed, makes sure a later absence is not just a failed request.
        const auto mediaFiles = [] {
            QStringList names;
            const auto listed = QCoro::waitFor(MediaRepository().list(MediaQueryKey {0, u"media"_s}));
            for (const MediaFile &f : listed.data().value_or(QList<MediaFile>()))
                names << f.filename;
            return names;
        };
        QVERIFY(mediaFiles().contains(u"invoiceheader"_s));
        // Puts the picture in memory as if it had been loaded at sign-in, so there is something
        // for the removal to clear.
        setInvoiceHeader(picture);

        InvoiceSettingsState state(std::make_shared<AppSettings>(loadPreferencesSafely(dir.path())),
                                   AppRoles::MANAGER);
        QCOMPARE(QCoro::waitFor(state.removeHeader()), QString());
        const QStringList left = mediaFiles();
        QVERIFY(!left.contains(u"invoiceheader"_s));
        QCOMPARE(left.count(), 1); // the brochure stays
        QVERIFY(invoiceHeaderImage().isNull());

        // The picture is set again while the server no longer holds a header record, which is the
        // case the second removal has to report.
        setInvoiceHeader(picture);
        const int removals = m_fixture.peer.requestCount(u"fileRemove"_s);
        QVERIFY(!QCoro::waitFor(state.removeHeader()).isEmpty());
        // The missing record is noticed from the listing, so no removal request goes out and the
        // count stays where it was.
        QCOMPARE(m_fixture.peer.requestCount(u"fileRemove"_s), removals);
        QVERIFY(!invoiceHeaderImage().isNull()); // nothing removed, nothing cleared
        // The picture was kept on purpose by the failed removal, so the test takes it away itself
        // before the next one runs.
        setInvoiceHeader(QImage());
    }

    // Without a chooser of its own the printer tile opens the sheet of the system's printers:
    // a line saying so when none is installed; a tile's tap makes its printer the template's.
    void printerSheetOfTheSystemsPrinters()
    {
        signInAs(AppRoles::MANAGER);
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        Q_EMIT qobject_cast<MenuTile *>(page->control(u"printername"_s))->tapped();
        // The sheet is deleted when it closes, and the QPointer then turns null; the waits below
        // use this to see that it is gone.
        QPointer<ItemListSheet> sheet = ItemListSheet::current();
        QVERIFY(sheet);
        // The result depends on the machine the test runs on, so both outcomes are covered and the
        // branch follows the same list the sheet is built from.
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        if (printers.isEmpty()) {
            // Not a blank sheet: it says no printer was found, and offers nothing to choose.
            QCOMPARE(sheet->tiles().size(), 1);
            QCOMPARE(sheet->tiles().first()->objectName(), u"noPrinter"_s);
            QVERIFY(sheet->findChild<QWidget *>(u"noPrinter"_s));
            sheet->close();
            QTRY_VERIFY(!sheet);
            // Closing the sheet without a choice must leave the template's printer empty.
            QCOMPARE(currentPrintTemplate().printername, QString());
            return;
        }
        QCOMPARE(sheet->tiles().size(), printers.size());
        Q_EMIT qobject_cast<MenuTile *>(sheet->tiles().first())->tapped();
        QTRY_VERIFY(!sheet);
        // The page reads the sheet's answer from the event loop after the sheet goes.
        QTRY_COMPARE(currentPrintTemplate().printername, printers.first());
    }

    void printerChoiceByManager()
    {
        signInAs(AppRoles::MANAGER);
        test::FeatureFixture f;
        auto *page = f.show(new InvoiceSettingsPage(f.context()));
        QStringList offered;
        // Replaces the sheet with a fixed answer and notes the list it was offered. "Office" need
        // not be installed, because the page takes the chooser's answer as it is.
        page->setPrinterChooser([&offered](QStringList printers) -> std::optional<QString> {
            offered = printers;
            return u"Office"_s;
        });
        qobject_cast<MenuTile *>(page->control(u"printername"_s))->tapped();
        QTRY_COMPARE(currentPrintTemplate().printername, u"Office"_s);
        QCOMPARE(offered, QPrinterInfo::availablePrinterNames());
        auto *tile = qobject_cast<MenuTile *>(page->control(u"printername"_s));
        // The tile is looked up again at each try, so the check does not depend on the page
        // keeping the same object once the printer is set.
        QTRY_VERIFY((tile = qobject_cast<MenuTile *>(page->control(u"printername"_s)))
                    && tile->options().value == u"Office"_s);
        // Clearing goes the same way as choosing and ends with an empty printer name in the
        // template.
        Q_EMIT tile->cleared();
        QTRY_COMPARE(currentPrintTemplate().printername, QString());
    }
};

// Builds the main function with a QApplication, which the widgets need. The moc include after it
// is required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSettingsScreens)
#include "test_settings_screens.moc"
