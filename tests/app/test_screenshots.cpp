// Grabs every screen of the shell and of the first features to PNG files under the build
// folder (build/dev/screenshots), under both profiles with the real theme, and checks what a
// person would look for: right to left, no text cut off, the form's labels in one column,
// the profile's digits.

#include "../support/peer_server.h"
#include "../support/screen_look.h"
#include "app/main_window.h"
#include "app/route_table.h"
#include "app/startup.h"
#include "app/window_exit.h"
#include "api/server_settings.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "api/accounting_repositories.h"
#include "features/reports/daily_history.h"
#include "features/access/access_editor.h"
#include "features/home/catalogue_fill_bar.h"
#include "features/history/history_filters.h"
#include "features/history/history_tab.h"
#include "features/home/home_page.h"
#include "features/home/home_tab.h"
#include "features/shared_providers.h"
#include "features/settings/invoice_settings_page.h"
#include "features/more/more_menu.h"
#include "features/accounts/profile_form.h"
#include "widgets/profile_list.h"
#include "features/home/home_menu.h"
#include "features/notification/notification_page.h"
#include "features/access_refused_page.h"
#include "features/pending_page.h"
#include "features/selectors.h"
#include "features/session_data.h"
#include "features/settings/settings_page.h"
#include "features/signin/sign_in_page.h"
#include "features/preference_sheets.h"
#include "features/signin/sign_in_state.h"
#include "features/accounts/sign_up_pages.h"
#include "features/navigation.h"
#include "models/connection_state.h"
#include "models/user.h"
#include "start_options_fixture.h"
#include "platform/notify/received_action.h"
#include "widgets/choice_dialog.h"
#include "widgets/item_list_sheet.h"
#include "widgets/error_message_dialog.h"
#include "features/history/history_list.h"
#include "widgets/code_scanner_page.h"
#include "widgets/image_upload_page.h"
#include "widgets/messages.h"
#include "widgets/menu_tile.h"
#include "widgets/wide_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QContextMenuEvent>
#include <QTimer>
#include <QProgressDialog>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// "_narrow" while the screens are shot at the narrow width.
QString &shotSuffix()
{
    // One string shared by all the tests of the run. It is returned by reference so a test can
    // assign to it, and it keeps its value from one test to the next, which is why each test sets
    // or clears it before its first picture.
    static QString suffix;
    return suffix;
}

// The name is taken by value because the suffix is worked into it: with "_narrow" set,
// "settings_fa.png" becomes "settings_fa_narrow.png", so the narrow rows don't overwrite the wide
// rows' pictures. A later run writes over the files of an earlier one.
QString shotPath(QString name)
{
    // mkpath() also succeeds when the folder is already there, so any test can be run alone and
    // needs no set-up for its pictures.
    const QString dir = kv::test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    if (!shotSuffix().isEmpty())
        name.replace(u".png"_s, shotSuffix() + u".png"_s);
    return dir + u'/' + name;
}

// Every visible one-line text fits the box it is drawn in.
void verifyNothingClipped(QWidget *root)
{
    // findChildren() goes through the whole tree below root but leaves out root itself, so pass
    // the page or dialog, not a single label.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // Passed over are labels whose text width says nothing about clipping: hidden ones,
        // wrapped ones that go on to another line, rich text whose markup would be measured as if
        // it were shown, and labels that hold a picture.
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()
            || label->textFormat() == Qt::RichText || !label->pixmap().isNull())
            continue;
        // The width of the text on one line is held against the label's inner box, with two pixels
        // of slack for rounding. A text 120 pixels wide passes in a box of 118 and fails in one of
        // 117.
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(need <= label->contentsRect().width() + 2,
                 qPrintable(u"clipped label: "_s + label->text()));
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // Either measure is enough. The size hint includes the style's padding, so a button 130
        // wide with a hint of 140 still passes when its bare text takes 120: the padding has
        // shrunk but no letter is lost.
        QVERIFY2(button->sizeHint().width() <= button->width() + 2
                     || button->fontMetrics().horizontalAdvance(button->text()) <= button->width(),
                 qPrintable(u"clipped button: "_s + button->text()));
    }
}

// The labels of a form end on one line: right to left, their right edges agree.
void verifyLabelsAligned(QWidget *root)
{
    // Forms are compared one at a time, since two forms on the same page may keep their labels in
    // different columns.
    for (QFormLayout *form : root->findChildren<QFormLayout *>()) {
        QList<int> edges;
        for (int row = 0; row < form->rowCount(); ++row) {
            // A row whose widget spans both columns has no item in the label role, and a label
            // item can be a layout with no widget. Both give null somewhere in this chain and are
            // left out, as hidden labels are.
            QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
            if (item && item->widget() && item->widget()->isVisible())
                edges.append(item->widget()->mapTo(root, item->widget()->rect().topRight()).x());
        }
        // Each edge is held against the first of its own form. A form with no visible label leaves
        // the list empty, so the loop doesn't run and first() isn't reached.
        for (int e : edges)
            QCOMPARE(e, edges.first());
    }
}

// Saves the picture, which must pass the look check; a Kurdish one ("_ku") must show no text
// of the Persian column.
QImage shoot(QWidget *widget, const QString &name, const kv::test::LookOptions &look = {})
{
    // Layout, polish and repaint requests still in the queue are handled first; without this the
    // picture and the look check could catch the widget before its last change took effect.
    QApplication::processEvents();
    const QImage shot = widget->grab().toImage();
    // Saved before any check runs, so a screen that fails still leaves its picture to look at.
    shot.save(shotPath(name));
    const QStringList faults = kv::test::lookFaults(widget, look);
    // The warning lists the faults one to a line for reading in the log; the check that follows
    // joins them into a single failure message.
    if (!faults.isEmpty())
        qWarning("Look of %s:\n  %s", qPrintable(name), qPrintable(faults.join(u"\n  "_s)));
    // QVERIFY2 returns without a value when it fails, which doesn't compile in a function that
    // returns a QImage, so it sits in a lambda called on the spot. Its return leaves only the
    // lambda: the Persian check below still runs and the caller still gets the picture.
    [&] { QVERIFY2(faults.isEmpty(), qPrintable(name + u": "_s + faults.join(u"; "_s))); }();
    // The rule hangs on the name the caller passes, so a Kurdish picture must carry "_ku" in its
    // name or its texts go unchecked. The "_narrow" suffix plays no part, as shotPath() adds it to
    // its own copy.
    if (name.contains(u"_ku"_s)) {
        const QStringList persian = kv::test::persianTextsShown(widget);
        if (!persian.isEmpty())
            qWarning("Persian texts in %s: %s", qPrintable(name),
                     qPrintable(persian.join(u", "_s)));
        [&] { QVERIFY2(persian.isEmpty(), qPrintable(name + u": "_s + persian.join(u", "_s))); }();
    }
    return shot;
}

// Finds an open dialog by its type. Visibility is asked for because a closed dialog can stay in
// the list until it is deleted. Null means none is up yet, so callers poll this inside
// QTRY_VERIFY. With several of the type open, the first one found is returned.
template<typename Dialog> Dialog *visibleTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Signs in without a server by writing the session state directly. The user goes in before
// setAuthenticated(), so whatever reacts to the sign-in already finds the right role and name.
// Fields not set here keep the guest profile's values.
void signInAs(AppRoles role, const QString &name)
{
    Profile user = guestProfile();
    user.username = u"manager"_s;
    user.appRole = role;
    user.customer.name = name;
    setCurrentUser(user);
    setAuthenticated();
}

} // namespace

// Each test starts its own application over a fresh temporary folder, so settings saved for one
// data row don't reach the next. State that outlives an application, such as the current user and
// the language, is put back by cleanup(). The pictures go through shoot(), which checks the look
// as well; exitDialog() alone saves its picture directly.
class TestScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the watchers are in place before any application starts
    // and also hear of the texts and icon names asked for while the first window is being built.
    void initTestCase()
    {
        setTextWatcher(&kv::test::watchTexts);
        setIconNameWatcher(&kv::test::watchIconName);
    }

    // Qt Test calls this after every data row, also when the row failed half way, so a test that
    // stops early doesn't hand its signed-in administrator or its Kurdish texts to the next one.
    void cleanup()
    {
        setSignedOut();
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
        setCurrentUser(guestProfile());
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    // The Kurdish profile is selected by the language key "en". The tests turn any key other than
    // "fa" into the tag "ku", which names the pictures and picks the sample data.
    void profiles_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("fa") << u"fa"_s;
        QTest::newRow("ku") << u"en"_s;
    }

    // Every screen at 1 280 × 800 and at a width under the wide layout's.
    void screens_data()
    {
        // Four rows, two profiles by two widths. The row at 1000 falls under kWideLayoutMinWidth
        // and gets the "_narrow" suffix; the one at 1280 gets none.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("width");
        QTest::newRow("fa") << u"fa"_s << 1280;
        QTest::newRow("ku") << u"en"_s << 1280;
        QTest::newRow("fa narrow") << u"fa"_s << 1000;
        QTest::newRow("ku narrow") << u"en"_s << 1000;
    }
    void screens()
    {
        QFETCH(QString, lang);
        QFETCH(int, width);
        shotSuffix() = width < kWideLayoutMinWidth ? u"_narrow"_s : QString();
        const QString tag = lang == u"fa"_s ? u"fa"_s : u"ku"_s;
        // The shop's name is data in the shop's own language.
        const QString company = tag == u"fa"_s ? u"فروشگاه نمونه"_s : u"فرۆشگای نموونە"_s;
        // Declared before the application so that it is destroyed after it: the folder must stay
        // in place while the application still has its files open.
        QTemporaryDir dir;
        {
            // The first start exists only to write the settings. It has to end with this block,
            // because the language is read while an application starts; the second start over the
            // same folder then comes up in the wanted profile.
            auto first = startApplication(temporaryStartOptions(dir));
            first->settings->writeString(u"lang"_s, lang);
            first->settings->writeString(u"companyName"_s, company);
            first->settings->writeBool(u"useRandomThemeColor"_s, false);
        }
        // The random theme colour was turned off in the first start, so the pictures have the same
        // colours from run to run and can be compared.
        auto app = startApplication(temporaryStartOptions(dir));
        // No server runs in this test, so the shop's name and telephone and the state of the
        // connection are written straight into memory, after the start so that loading the
        // settings doesn't overwrite them.
        settingValues().companyName = company;
        serverSettings().companyName = company;
        serverSettings().factorTel = u"0750 123 4567"_s;
        connectionState().serverReachable.setValue(true);
        MainWindow *window = app->window.get();
        window->resize(width, 800);
        // The window must really be on screen before the first grab, since isVisible() and the
        // widgets' final sizes are what the checks below work from.
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Sign-in.
        auto *signIn = qobject_cast<SignInPage *>(window->currentPage());
        QVERIFY(signIn);
        // Builds the pages again so that they take up the shop data written above. The page found
        // before belongs to the old set, so the pointer is fetched anew and must not be used
        // across this call.
        window->rebuildPages();
        signIn = qobject_cast<SignInPage *>(window->currentPage());
        // The sign-in state starts up asynchronously; a picture taken earlier could show the page
        // before it has settled.
        QTRY_VERIFY(signIn->state()->started());
        QCOMPARE(signIn->layoutDirection(), Qt::RightToLeft);
        shoot(window, u"sign_in_%1.png"_s.arg(tag));
        verifyNothingClipped(signIn);
        verifyLabelsAligned(signIn);
        // validate() is called directly, so the error texts come up without pressing the button.
        // They can change the height of the rows, hence the second look at the label column.
        signIn->passwordField()->setText(u"123"_s);
        signIn->validate();
        shoot(window, u"sign_in_errors_%1.png"_s.arg(tag));
        verifyLabelsAligned(signIn);

        // The sign-in's own wait, question and error message, as its page shows them.
        {
            // These are the functions the page hands to its state for talking to the user. Calling
            // them here opens the real dialogs without an actual sign-in attempt.
            const SignInPrompts &prompts = signIn->state()->prompts();
            prompts.showWait();
            auto *wait = window->findChild<QProgressDialog *>(u"waitDialog"_s);
            QVERIFY(wait);
            QVERIFY(QTest::qWaitForWindowExposed(wait));
            QCOMPARE(wait->layoutDirection(), Qt::RightToLeft);
            shoot(wait, u"sign_in_wait_%1.png"_s.arg(tag));
            verifyNothingClipped(wait);
            // The dialog may be deleted once it closes, and a plain pointer would then dangle. The
            // QPointer turns null in that case, so the wait below accepts either a deleted dialog
            // or a hidden one.
            const QPointer<QProgressDialog> waiting(wait);
            prompts.closeWait();
            QTRY_VERIFY(!waiting || !waiting->isVisible());

            // The returned task is kept, because it is what shows later that the question was
            // answered: it becomes ready only after the dialog has been left.
            auto question = prompts.ask(Tr {u"هێڵی ئینتەرنێت بپشکنە!"_s, u"ارتباط اینترنت را چک کنید!"_s,
                                            u"check Internet connection !"_s},
                                        Tr {u"چونەژور"_s, u"ورود"_s, u"Login"_s}.str());
            ChoiceDialog *asked = nullptr;
            // The assignment is inside the polled expression, so it runs again on each try and the
            // pointer is set once the dialog is up. The same pattern serves for the other dialogs
            // below.
            QTRY_VERIFY((asked = visibleTopLevel<ChoiceDialog>()));
            QVERIFY(QTest::qWaitForWindowExposed(asked));
            QCOMPARE(asked->layoutDirection(), Qt::RightToLeft);
            shoot(asked, u"sign_in_question_%1.png"_s.arg(tag));
            verifyNothingClipped(asked);
            QTest::keyClick(asked, Qt::Key_Escape);
            // Escape has to complete the waiting coroutine as well as hide the dialog; otherwise
            // the sign-in that asked would wait for ever.
            QTRY_VERIFY(question.isReady());

            prompts.showError(Tr {u"ناوی بەکارهێنەر یان وشەی نهێنی هەڵەیە"_s,
                                  u"نام کاربری یا رمز عبور اشتباه است"_s,
                                  u"Wrong user name or password"_s});
            ErrorMessageDialog *error = nullptr;
            QTRY_VERIFY((error = visibleTopLevel<ErrorMessageDialog>()));
            QVERIFY(QTest::qWaitForWindowExposed(error));
            QCOMPARE(error->layoutDirection(), Qt::RightToLeft);
            shoot(error, u"error_message_%1.png"_s.arg(tag));
            verifyNothingClipped(error);
            const QPointer<ErrorMessageDialog> shown(error);
            QTest::keyClick(error, Qt::Key_Escape);
            QTRY_VERIFY(!shown || !shown->isVisible());
        }

        auto *theme = new ThemeSheet(app->scope.get(), window);
        theme->open();
        QVERIFY(QTest::qWaitForWindowExposed(theme));
        shoot(theme, u"theme_sheet_%1.png"_s.arg(tag));
        verifyNothingClipped(theme);
        theme->close();
        auto *language = new LanguageSheet(app->scope.get(), window);
        language->open();
        QVERIFY(QTest::qWaitForWindowExposed(language));
        shoot(language, u"language_sheet_%1.png"_s.arg(tag));
        language->close();

        // Registration, before sign-in.
        app->router->pushNamed(u"signUp"_s);
        QVERIFY(qobject_cast<SignUpPage *>(window->currentPage()));
        QCOMPARE(window->currentPage()->layoutDirection(), Qt::RightToLeft);
        shoot(window, u"sign_up_%1.png"_s.arg(tag));
        verifyNothingClipped(window->currentPage());
        verifyLabelsAligned(window->currentPage());
        // Back to the sign-in page, so that the sign-in below starts from where a user would be.
        app->router->pop();

        // Home, wide and narrow.
        signInAs(AppRoles::ADMIN, tag == u"fa"_s ? u"مریم رضایی"_s : u"کاوە ئەحمەد"_s);
        // No route is pushed for this: the change of the session state in signInAs() alone has put
        // the home page in place of the sign-in page, and has done so by the time it returns.
        auto *home = qobject_cast<HomePage *>(window->currentPage());
        QVERIFY(home);
        QCOMPARE(home->layoutDirection(), Qt::RightToLeft);
        // The narrow rows pass here too, so they write "home_wide_fa_narrow.png", which shows the
        // narrow form despite its first words.
        shoot(window, u"home_wide_%1.png"_s.arg(tag));
        verifyNothingClipped(home);
        if (width >= kWideLayoutMinWidth) {
            // Every row of the tiles whole, none cut by the edge of the pane that holds them.
            auto *menu = home->findChild<HomeMenu *>();
            QVERIFY(menu);
            // Climbs from the menu to the widget whose parent is the scroll area, which is its
            // viewport. If the menu were not inside a scroll area the climb would end at null and
            // the check below would fail.
            QWidget *viewport = menu->parentWidget();
            while (viewport && !qobject_cast<QScrollArea *>(viewport->parentWidget()))
                viewport = viewport->parentWidget();
            QVERIFY(viewport);
            // Both rectangles are taken to window coordinates before they are compared. With a
            // viewport from y 100 and 600 high, a tile 100 high at y 590 lies inside, while one at
            // y 650 reaches down to 749 and fails.
            const QRect shown(viewport->mapTo(window, QPoint()), viewport->size());
            for (QWidget *tile : menu->tiles()) {
                const QRect at(tile->mapTo(window, QPoint()), tile->size());
                QVERIFY2(shown.contains(at), qPrintable(tile->property("text").toString()));
            }
        }
        {
            // A message over the page: the snack bar's text on its inverse surface.
            Messenger *messenger = Messenger::of(window);
            QVERIFY(messenger);
            messenger->showSnackBar(namedIcon(u"dialog-information"_s),
                                    tag == u"fa"_s ? u"تغییرات ذخیره شد"_s
                                                   : u"گۆڕانکارییەکان پاشەکەوت کران"_s,
                                    60000);
            QTRY_VERIFY(messenger->currentSnackBar() && messenger->currentSnackBar()->isVisible());
            shoot(window, u"snack_bar_%1.png"_s.arg(tag));
            // Taken down by hand, so the message doesn't lie over the pictures that follow.
            messenger->hideCurrentSnackBar();
        }
        // Matches the ASCII digits only. A date written with "۱۲" passes and one with "12" fails,
        // so a hit means that a number missed the profile's digits.
        const QRegularExpression latin(u"[0-9]"_s);
        for (QLabel *date : home->findChildren<QLabel *>(u"dateLine"_s))
            QVERIFY2(!latin.match(date->text()).hasMatch(), qPrintable(date->text()));
        // Half way through the first download of the catalogue.
        catalogueFillState().setState(CacheProgress {48'000, 48, 100'000, false});
        // The progress is consistent in itself: 48,000 of 100,000 is 48 percent. The last field,
        // still false, says the download isn't finished, and the bar stays up as long as that
        // holds.
        QVERIFY(home->fillBar()->isVisible());
        shoot(window, u"home_catalogue_fill_%1.png"_s.arg(tag));
        verifyNothingClipped(home);
        QVERIFY2(!latin.match(home->fillBar()->countText()).hasMatch(),
                 qPrintable(home->fillBar()->countText()));
        // The same state with the last field true: the bar must go away by itself as soon as the
        // download is reported complete.
        catalogueFillState().setState(CacheProgress {100'000, 100, 100'000, true});
        QVERIFY(!home->fillBar()->isVisible());
        // Switches the pane inside the home page and not the route, so the window's current page
        // is still the same HomePage and home stays valid.
        setCurrentPage(*app->scope, u"products"_s);
        shoot(window, u"home_pending_pane_%1.png"_s.arg(tag));
        setCurrentPage(*app->scope, u"home"_s);

        // The history of journal lines, read from the local copy.
        {
            QList<Trans> lines;
            // Three different kinds, so the list shows more than one sort of line. The loop counts
            // from 1 to keep the ids above zero, hence the index i - 1.
            const TransType kinds[] = {TransType::Sell, TransType::CashRecDoc, TransType::Buy};
            for (int i = 1; i <= 3; ++i) {
                Trans line;
                line.id = i;
                line.type = kinds[i - 1];
                line.idRef = 100 + i;
                line.docRef = 200 + i;
                line.account.name = tag == u"fa"_s ? u"مشتری نمونه"_s : u"کڕیاری نموونە"_s;
                line.date = DateTime::currentDateTime();
                line.creditor = i * 125000;
                lines << line;
            }
            // The order matters: the lines are saved and the filter set to the local copy before
            // the pane is opened, so the first load already finds them and has no need of a
            // server.
            QVERIFY(apiResultHasNoError(TransRepository().local().save(lines)));
            historyFilter(*app->scope).localOnly = true;
            setCurrentPage(*app->scope, u"history"_s);
            auto *history = home->findChild<HistoryTab *>();
            QVERIFY(history);
            // The page loads its lines asynchronously, so the count is waited for. Three is
            // exactly what was saved, as the temporary folder held no lines before.
            QTRY_COMPARE(history->linesPage(TabTransList::ALL)->lines().size(), 3);
            shoot(window, u"history_%1.png"_s.arg(tag));
            verifyNothingClipped(history);
            // The filter belongs to the scope and outlives the pane, so it is put back for
            // whatever opens the history next.
            historyFilter(*app->scope).localOnly = false;
            setCurrentPage(*app->scope, u"home"_s);
        }

        // Done in the wide rows as well, so each row has a picture of the narrow home. The rebuild
        // replaces the pages, which makes the old home pointer useless; it is fetched again before
        // its next use.
        window->resize(1000, 800);
        window->rebuildPages();
        home = qobject_cast<HomePage *>(window->currentPage());
        QVERIFY(!home->railShown());
        shoot(window, u"home_narrow_%1.png"_s.arg(tag));
        {
            // The user's own record, read by the sign-in's preload after the first frame: the
            // header words its balance.
            const Profile before = currentUser();
            Profile own = before;
            // The number has to be the same as the record's id below: that is what makes the
            // record the user's own.
            own.customerId = 4;
            setCurrentUser(own);
            Customer record;
            record.id = 4;
            // Debtor and remaining amount are equal, as for an account with nothing on the other
            // side: 1127 owed, 1127 still open.
            record.account.debtor = 1127;
            record.account.remain = 1127;
            app->scope->notifier(customerFormProvider)->setState(record);
            shoot(window, u"home_header_balance_%1.png"_s.arg(tag));
            verifyNothingClipped(home);
            // The balance and the user are both put back, so the header is plain again in the
            // pictures after this one.
            record.account = Account();
            app->scope->notifier(customerFormProvider)->setState(record);
            setCurrentUser(before);
        }
        // The "more" menu in the narrow form's drawer.
        auto *dashboard = home->findChild<HomeDashboardTab *>();
        QVERIFY(dashboard);
        dashboard->openDrawer();
        // Searched for inside the drawer and not in the whole page, so it is certain that the menu
        // in the picture is the drawer's.
        auto *more = dashboard->drawer()->findChild<MoreMenuPage *>();
        QVERIFY(more);
        QCOMPARE(more->layoutDirection(), Qt::RightToLeft);
        shoot(window, u"more_menu_%1.png"_s.arg(tag));
        verifyNothingClipped(more);
        // The drawer lies over the page, so it is hidden before the page beneath is checked and
        // its date is read.
        dashboard->drawer()->hide();
        verifyNothingClipped(home);
        for (QLabel *date : home->findChildren<QLabel *>(u"today"_s))
            QVERIFY2(!latin.match(date->text()).hasMatch(), qPrintable(date->text()));
        // Back to the width of the data row, since the block above went to 1000 whatever the row
        // asks for.
        window->resize(width, 800);

        // The access editor on its flags, and an account as an administrator sees it.
        app->router->pushNamed(u"roles"_s);
        auto *roles = qobject_cast<AccessEditorPage *>(window->currentPage());
        QVERIFY(roles);
        shoot(window, u"access_roles_%1.png"_s.arg(tag));
        // The flags are those of one role for one part, so both have to be chosen before there is
        // anything to show in the second picture.
        roles->state()->chooseRole(AppRoles::SELLER);
        roles->state()->choosePart(TransType::PreSell);
        shoot(window, u"access_flags_%1.png"_s.arg(tag));
        verifyNothingClipped(roles);
        app->router->pop();
        {
            Profile account = guestProfile();
            account.id = 27;
            account.username = u"sara_seller"_s;
            account.name = tag == u"fa"_s ? u"سارا کریمی"_s : u"سارا کەریم"_s;
            // The role is held twice, as text and as an enum value. Both are set to the seller so
            // that the form can't show one and act on the other.
            account.role = u"SELLER"_s;
            account.appRole = AppRoles::SELLER;
            account.active = 1;
            Customer customer;
            customer.addressPrint
                = tag == u"fa"_s ? u"تهران، خیابان ولیعصر ۱۲"_s : u"هەولێر، شەقامی ٦٠ مەتری"_s;
            // The page below stands alone and isn't pushed by the router, so it is given by hand
            // the scope, router, current route and window that a routed page would receive.
            const PageContext context {app->scope.get(), app->router, app->router->current(),
                                       window};
            // In the account page that shows it, under its title bar.
            const AccountLoader loader
                = [account, customer](qint64) -> QCoro::Task<ApiResult<AccountOfCustomer>> {
                // Answers at once, with nothing awaited, and ignores the id it is asked for. That
                // is why the page can be opened with 0 and still show the account built above.
                co_return ApiResultData<AccountOfCustomer>(AccountOfCustomer {account, customer});
            };
            SignUpInfoPage page(context, 0, loader);
            page.resize(700, 760);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // form() stays null until the loader's answer has been taken in, so it is waited for
            // before it is dereferenced.
            QTRY_VERIFY(page.form());
            ProfileForm &form = *page.form();
            shoot(&page, u"profile_form_%1.png"_s.arg(tag));
            verifyNothingClipped(&page);
            verifyLabelsAligned(&form);
            // A user name with a space in it, so that submitting brings out the form's error
            // texts. The labels must keep their column with the errors showing.
            form.field(u"user_name"_s)->setText(u"bad name"_s);
            form.submit();
            shoot(&page, u"profile_form_errors_%1.png"_s.arg(tag));
            verifyLabelsAligned(&form);

            ProfileListCalls calls;
            // Takes the place of the query to the server: the same three accounts come back
            // whatever the arguments are, so the picker always has three rows.
            calls.list = [tag](ListQueryArgs) -> QCoro::Task<ApiResult<QList<Profile>>> {
                QList<Profile> shown;
                for (const auto &[user, name] : QList<std::pair<QString, QString>> {
                         {u"admin"_s, u"Admin"_s},
                         {u"sara_seller"_s, tag == u"fa"_s ? u"سارا کریمی"_s : u"سارا کەریم"_s},
                         {u"visitor"_s, u"Visitor"_s}}) {
                    Profile p = guestProfile();
                    p.username = user;
                    p.name = name;
                    shown.append(p);
                }
                co_return ApiResultData<QList<Profile>>(shown);
            };
            ProfilePicker picker(calls, window);
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QTRY_COMPARE(picker.list()->model()->rowCount(), 3);
            shoot(&picker, u"profile_picker_%1.png"_s.arg(tag));
        }
        {
            // The lookup selector of brands with its added entries, a count and a
            // description, as an administrator sees it.
            ListQueryArgs filter;
            // The notifier is given the address of the filter, so the filter is declared first and
            // is destroyed last. The dialog below in turn depends on the notifier and goes before
            // it.
            ItemGroupSelectorNotifier selector(&filter);
            PickerCalls<Itemgroup> calls;
            calls.list = [tag](ListQueryArgs) -> QCoro::Task<ApiResult<QList<Itemgroup>>> {
                QList<Itemgroup> shown;
                // The second name is made longer than the others to put the width of the rows to
                // the test, and the third lacks the word searched for further down.
                const QStringList names = tag == u"fa"_s
                    ? QStringList {u"برند نمونه"_s, u"برند دوم با نام بلندتر از کاشی"_s, u"انبار مرکزی"_s}
                    : QStringList {u"براندی نموونە"_s, u"براندی دووەم بە ناوێکی درێژتر"_s, u"کۆگای ناوەندی"_s};
                for (int i = 0; i < names.size(); ++i)
                    shown.append(initItemgroup(i + 1, names.at(i), ItemgroupPart::ProductBrand));
                co_return ApiResultData<QList<Itemgroup>>(shown);
            };
            // Set before the dialog is created, so that its first load already goes to the fixed
            // list.
            selector.setRepository(calls);
            SelectorListOptions options;
            options.showNone = true;
            options.showNewButton = true;
            options.showAddButton = true;
            options.title = tag == u"fa"_s ? u"برندها"_s : u"براندەکان"_s;
            SelectorPickerDialog dialog(&selector, options, window);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Three names plus the two entries that the options add to the list.
            QTRY_COMPARE(dialog.view()->list()->model()->rowCount(), 5);
            QCOMPARE(dialog.view()->layoutDirection(), Qt::RightToLeft);
            shoot(&dialog, u"selector_list_%1.png"_s.arg(tag));
            verifyNothingClipped(&dialog);
            // Each letter is sent as the text of an unknown key, because QTest::keyClicks() works
            // out key codes from Latin characters and has none for these letters. The field
            // receives them one by one, as from a keyboard.
            for (const QChar c : tag == u"fa"_s ? u"برند"_s : u"براند"_s)
                QTest::sendKeyEvent(QTest::Click, dialog.view()->searchField(), Qt::Key_unknown,
                                    QString(c), Qt::NoModifier);
            // Two of the three names contain the word, and the added entries are gone while a
            // search is on: 5 rows become 2. The wait is needed as the list follows the typing
            // with a delay or a load.
            QTRY_COMPARE(dialog.view()->list()->model()->rowCount(), 2);
            shoot(&dialog, u"selector_list_search_%1.png"_s.arg(tag));
        }
        // The settings and the invoice print settings.
        app->router->pushNamed(u"setting"_s);
        QVERIFY(qobject_cast<SettingsPage *>(window->currentPage()));
        QCOMPARE(window->currentPage()->layoutDirection(), Qt::RightToLeft);
        shoot(window, u"settings_%1.png"_s.arg(tag));
        verifyNothingClipped(window->currentPage());
        verifyLabelsAligned(window->currentPage());
        {
            // Further down: the numbers of the settings, in the profile's digits.
            auto *scroll = window->currentPage()->findChild<QScrollArea *>();
            QVERIFY(scroll);
            QWidget *tax = window->currentPage()->findChild<QWidget *>(u"factor_tax"_s);
            QVERIFY(tax);
            // The margin of 200 below and above the field scrolls further than the field itself,
            // so its neighbours come into the picture too.
            scroll->ensureWidgetVisible(tax, 0, 200);
            shoot(window, u"settings_numbers_%1.png"_s.arg(tag));
        }
        app->router->pop();
        app->router->pushNamed(u"invoceSettings"_s);
        QVERIFY(qobject_cast<InvoiceSettingsPage *>(window->currentPage()));
        shoot(window, u"print_settings_%1.png"_s.arg(tag));
        verifyNothingClipped(window->currentPage());
        verifyLabelsAligned(window->currentPage());
        {
            // The printer sheet, as its row opens it.
            auto *printSettings = qobject_cast<InvoiceSettingsPage *>(window->currentPage());
            // The function returns the sheet it has opened, so there is no need to look for it
            // among the top-level widgets.
            ItemListSheet *printers = printSettings->choosePrinter();
            QVERIFY(printers);
            QVERIFY(QTest::qWaitForWindowExposed(printers));
            // No printer on this machine: the sheet says so.
            QVERIFY(printers->findChild<QWidget *>(u"noPrinter"_s));
            QCOMPARE(printers->layoutDirection(), Qt::RightToLeft);
            shoot(printers, u"printer_sheet_%1.png"_s.arg(tag));
            verifyNothingClipped(printers);
            const QPointer<ItemListSheet> sheet(printers);
            printers->close();
            QTRY_VERIFY(!sheet || !sheet->isVisible());
        }
        {
            // Further down: the header picture and its commands.
            auto *scroll = window->currentPage()->findChild<QScrollArea *>();
            QVERIFY(scroll);
            scroll->ensureWidgetVisible(window->currentPage()->findChild<QWidget *>(u"headerImageBox"_s),
                                        0, 40);
            shoot(window, u"print_settings_header_%1.png"_s.arg(tag));
        }
        app->router->pop();

        // The history filter dialog over the receipts and payments filter.
        {
            // A copy to work on. The view gets its address, so it is declared before the view and
            // outlives it.
            TransListFilter filter = recPayHistoryFilter();
            filter.accountName = tag == u"fa"_s ? u"مشتری نمونه"_s : u"کڕیاری نموونە"_s;
            const PageContext context {app->scope.get(), app->router, app->router->current(),
                                       window};
            HistoryFilterView view(context, &filter);
            view.resize(700, 560);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            shoot(&view, u"history_filters_%1.png"_s.arg(tag));
            verifyNothingClipped(&view);
        }

        // About and the route error page.
        app->router->pushNamed(u"about"_s);
        // The profile's telephone stands as dialled.
        shoot(window, u"about_%1.png"_s.arg(tag), {{currentProfile().phone}});
        verifyNothingClipped(window->currentPage());
        // A path that no route has. The router must answer with its error page, pushed over the
        // about page, and not leave the old page standing.
        app->router->push(u"/nowhere"_s);
        QCOMPARE(window->currentPage()->objectName(), u"routeErrorPage"_s);
        QCOMPARE(window->currentPage()->layoutDirection(), Qt::RightToLeft);
        shoot(window, u"route_error_%1.png"_s.arg(tag));
        // A route opened with what it does not take gives its own reason.
        app->router->pushNamed(u"signUpInfo"_s, {}, QVariant::fromValue(qint64(3)));
        // The route does exist; accountFromMore() opens it with a Customer. Here it gets a plain
        // number, so the same error page comes up but with a text of its own.
        QCOMPARE(window->currentPage()->objectName(), u"routeErrorPage"_s);
        shoot(window, u"route_error_reason_%1.png"_s.arg(tag));
        // Three pages lie over home by now: about, the unknown path and the refused route. One
        // click on the button has to clear them all.
        window->currentPage()->findChild<QPushButton *>(u"home"_s)->click();
        QVERIFY(qobject_cast<HomePage *>(window->currentPage()));

        // The notification acted on, the image uploader, the code scanner and a route whose
        // screen is still to come.
        {
            ReceivedAction action;
            action.title = tag == u"fa"_s ? u"سفارش تازه"_s : u"داواکاریی نوێ"_s;
            action.body = tag == u"fa"_s ? u"سفارش ۱۲ از مشتری نمونه رسید"_s
                                         : u"داواکاریی ١٢ لە کڕیاری نموونە گەیشت"_s;
            action.payload = u"{\"doc\":12}"_s;
            app->router->pushNamed(u"notificationPage"_s, {}, QVariant::fromValue(action));
            QVERIFY(qobject_cast<NotificationPage *>(window->currentPage()));
            // The payload is data with Latin digits, shown as it was received. It is passed as
            // such, so the look check doesn't hold it against the profile's digits.
            shoot(window, u"notification_%1.png"_s.arg(tag), {{action.payload}});
            verifyNothingClipped(window->currentPage());
            app->router->pop();
        }
        app->router->pushNamed(u"imageUploader"_s);
        // Here the screen is a child of the page that the route shows, so it is searched for below
        // the current page and not cast from it; the code scanner is the same.
        QVERIFY(window->currentPage()->findChild<ImageUploaderPage *>());
        shoot(window, u"image_uploader_%1.png"_s.arg(tag));
        app->router->pop();
        app->router->pushNamed(u"QRReader"_s);
        QVERIFY(window->currentPage()->findChild<QrScanPage *>());
        shoot(window, u"code_scanner_%1.png"_s.arg(tag));
        app->router->pop();
        app->router->pushNamed(u"reportHistory"_s);
        QVERIFY(qobject_cast<DailyHistoryReportPage *>(window->currentPage()));
        shoot(window, u"daily_history_route_%1.png"_s.arg(tag));
        app->router->pop();
        // A seller is refused the access editor.
        signInAs(AppRoles::SELLER, tag == u"fa"_s ? u"سارا کریمی"_s : u"سارا کەریم"_s);
        // Signed in again with no sign-out between, so the home page may be replaced a moment
        // later. It is waited for before the next route is pushed on top of it.
        QTRY_VERIFY(qobject_cast<HomePage *>(window->currentPage()));
        app->router->pushNamed(u"roles"_s);
        // The route is the one that gave the administrator the editor above. Only the role has
        // changed, and the refusal comes as a page of its own in the editor's place.
        QVERIFY(qobject_cast<AccessRefusedPage *>(window->currentPage()));
        shoot(window, u"access_refused_%1.png"_s.arg(tag));
        verifyNothingClipped(window->currentPage());
        app->router->pop();
    }

    // The sheets and dialogs of the screens, each opened as its screen opens it, under both
    // profiles, wide and narrow: the look checks on each, the profile's direction, and Escape
    // leaves without doing anything.
    void sheetsAndDialogs_data() { screens_data(); }
    void sheetsAndDialogs()
    {
        QFETCH(QString, lang);
        QFETCH(int, width);
        shotSuffix() = width < kWideLayoutMinWidth ? u"_narrow"_s : QString();
        const QString tag = lang == u"fa"_s ? u"fa"_s : u"ku"_s;
        // Same order as in screens(): the folder outlives both applications, and the first one
        // only stores the language for the second to read at its start.
        QTemporaryDir dir;
        {
            auto first = startApplication(temporaryStartOptions(dir));
            first->settings->writeString(u"lang"_s, lang);
            first->settings->writeBool(u"useRandomThemeColor"_s, false);
        }
        auto app = startApplication(temporaryStartOptions(dir));
        MainWindow *window = app->window.get();
        window->resize(width, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        signInAs(AppRoles::ADMIN, tag == u"fa"_s ? u"مریم رضایی"_s : u"کاوە ئەحمەد"_s);
        HomePage *home = nullptr;
        QTRY_VERIFY((home = qobject_cast<HomePage *>(window->currentPage())));

        // The argument only carries a type and is a null pointer that is not read. From a
        // ChoiceDialog pointer the alias strips pointer and const to get ChoiceDialog. The last
        // return is cast to that same type because both returns of a lambda must agree.
        const auto shownDialog = [](const auto *type) {
            using Dialog = std::remove_const_t<std::remove_pointer_t<decltype(type)>>;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                    return d;
            return static_cast<Dialog *>(nullptr);
        };
        // The common path of the dialogs below: wait until shown, check direction and look, leave
        // with Escape and wait until it has gone. That last wait matters, since the next search by
        // type could otherwise find the dialog being closed. A failed check returns from this
        // lambda only.
        const auto lookAndLeave = [&](QDialog *dialog, const QString &name,
                                      const kv::test::LookOptions &look = {}) {
            const QPointer<QDialog> open(dialog);
            QVERIFY2(dialog, qPrintable(name));
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
            shoot(dialog, name + u'_' + tag + u".png"_s, look);
            verifyNothingClipped(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY2(!open || !open->isVisible(), qPrintable(name));
        };

        // The question before leaving, from the home pane.
        home->handleBack();
        ChoiceDialog *exit = nullptr;
        QTRY_VERIFY((exit = shownDialog(static_cast<ChoiceDialog *>(nullptr))));
        // The search by type would accept any choice dialog, so the object name makes sure that
        // this is the question about leaving.
        QCOMPARE(exit->objectName(), u"exitQuestion"_s);
        lookAndLeave(exit, u"exit_question"_s);
        // Escape counts as staying: the application is still running and shows the same page.
        QVERIFY(qobject_cast<HomePage *>(window->currentPage()));

        // The history: its filter dialog and the question before a removal.
        setCurrentPage(*app->scope, u"history"_s);
        auto *history = home->findChild<HistoryTab *>();
        QVERIFY(history);
        TransListPage *lines = history->linesPage(TabTransList::ALL);
        // Copied before the dialog opens. Compared afterwards by its account name, it shows that
        // leaving with Escape didn't apply the filter.
        const TransListFilter before = lines->state().filter();
        lines->openFilters();
        QDialog *filters = nullptr;
        // Asked for as a plain QDialog, which any open dialog satisfies; the check for the
        // HistoryFilterView inside it tells that it is the right one.
        QTRY_VERIFY((filters = shownDialog(static_cast<QDialog *>(nullptr))));
        QVERIFY(filters->findChild<HistoryFilterView *>());
        lookAndLeave(filters, u"history_filter_dialog"_s);
        QCOMPARE(lines->state().filter().accountName, before.accountName);
        Trans line;
        // The line isn't stored anywhere. It needn't be, as the question is dismissed before
        // anything would be removed.
        line.id = 7;
        line.type = TransType::PreSell;
        lines->deleteLine(line);
        ChoiceDialog *removal = nullptr;
        QTRY_VERIFY((removal = shownDialog(static_cast<ChoiceDialog *>(nullptr))));
        lookAndLeave(removal, u"history_delete_question"_s);
        {
            // A history card's context menu: Edit, Delete, View and Print for an administrator.
            DocumentLinesView cards(currentUserAccess(*app->scope), window);
            cards.resize(500, 300);
            cards.model()->setLines({line});
            cards.show();
            QVERIFY(QTest::qWaitForWindowExposed(&cards));
            QStringList offered;
            // Armed before the menu is opened, because sendEvent() below doesn't return while the
            // menu is up. The timer fires inside the menu's own event loop, reads the entries,
            // takes the picture and closes the menu. If no menu is up by then, the list stays
            // empty and the count at the end fails.
            QTimer::singleShot(300, &cards, [&] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    for (QAction *action : menu->actions())
                        offered << action->text();
                    QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
                    shoot(menu, u"history_line_menu_"_s + tag + u".png"_s);
                    verifyNothingClipped(menu);
                    // Ends the menu's event loop, which lets the sendEvent() below return.
                    menu->close();
                }
            });
            // The rectangle is in the viewport's coordinates, so the event goes to the viewport
            // with that position, along with the same point in screen coordinates for placing the
            // menu.
            const QRect card = cards.list()->visualRect(cards.model()->index(0));
            QContextMenuEvent event(QContextMenuEvent::Mouse, card.center(),
                                    cards.list()->viewport()->mapToGlobal(card.center()));
            QApplication::sendEvent(cards.list()->viewport(), &event);
            QCOMPARE(offered.size(), 4);
        }

        // The "more" menu beside the tiles: the log and the question before a clean-up.
        setCurrentPage(*app->scope, u"home"_s);
        MoreMenuPage *more = nullptr;
        QTRY_VERIFY((more = home->findChild<MoreMenuPage *>()));
        // Calls the entry directly and not through a click on its tile, so the test doesn't depend
        // on where the tile stands at this width.
        more->activate(MoreEntry::log);
        QDialog *log = nullptr;
        QTRY_VERIFY((log = shownDialog(static_cast<QDialog *>(nullptr))));
        QCOMPARE(log->windowTitle(), u"Log"_s);
        // The log's lines are its file's, in English with their time stamps as written.
        kv::test::LookOptions logLines;
        auto *logList = log->findChild<QListView *>();
        QVERIFY(logList);
        // Collected from the model and not from what is on screen, so lines scrolled out of view
        // are covered as well.
        for (int row = 0; row < logList->model()->rowCount(); ++row)
            logLines.dataTexts << logList->model()->index(row, 0).data().toString();
        lookAndLeave(log, u"more_log"_s, logLines);
        // Connected before the entry is activated, so that a signal sent early isn't lost. After
        // the dismissal it must have come exactly once: an action that was refused still reports
        // its end.
        QSignalSpy finished(more, &MoreMenuPage::actionFinished);
        more->activate(MoreEntry::cleanListState);
        ChoiceDialog *clean = nullptr;
        QTRY_VERIFY((clean = shownDialog(static_cast<ChoiceDialog *>(nullptr))));
        lookAndLeave(clean, u"more_clean_question"_s);
        QTRY_COMPARE(finished.size(), 1);
        // Dismissed: nothing ran and nothing is said.
        QCOMPARE(more->lastMessage(), QString());
    }

    // The account page as More opens it, the owner signed in on the development server, and
    // the password made up for a new account as its administrator sees it once.
    void accountFromMore_data() { profiles_data(); }
    void accountFromMore()
    {
        // An earlier test may have left "_narrow" behind; this one runs at 1280 only.
        shotSuffix().clear();
        QFETCH(QString, lang);
        const QString tag = lang == u"fa"_s ? u"fa"_s : u"ku"_s;
        // Declared first and so destroyed last: the server is still there while the application
        // shuts down.
        test::PeerServer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errorText()));
        QTemporaryDir dir;
        {
            // The settings are written into the folder without starting an application. The block
            // ends the object's life before startApplication() opens the same folder.
            AppSettings settings = loadPreferencesSafely(dir.path());
            settings.writeString(u"lang"_s, lang);
            settings.writeBool(u"useRandomThemeColor"_s, false);
        }
        auto app = startApplication(serverStartOptions(dir, peer.address()));
        MainWindow *window = app->window.get();
        window->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *signIn = qobject_cast<SignInPage *>(window->currentPage());
        QVERIFY(signIn);
        QTRY_VERIFY(signIn->state()->started());
        // Focus and selection first, so the typed name replaces whatever the field holds and isn't
        // added to it.
        signIn->userNameField()->setFocus();
        signIn->userNameField()->selectAll();
        QTest::keyClicks(signIn->userNameField(), u"admin"_s);
        signIn->passwordField()->setFocus();
        QTest::keyClicks(signIn->passwordField(), u"admin-pass-26"_s);
        // Return in the password field sends the form, as a user would. This is a real sign-in
        // through the server, unlike signInAs(), hence the long wait for the home page.
        QTest::keyClick(signIn->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomePage *>(window->currentPage()), 20000);

        MoreMenuPage *more = nullptr;
        QTRY_VERIFY((more = window->currentPage()->findChild<MoreMenuPage *>()));
        QTest::mouseClick(more->tile(MoreEntry::account), Qt::LeftButton);
        auto *account = qobject_cast<SignUpInfoPage *>(window->currentPage());
        QVERIFY(account);
        // The page is up at once, but its form appears only after the server has sent the account.
        QTRY_VERIFY_WITH_TIMEOUT(account->form(), 10000);
        QCOMPARE(account->form()->field(u"user_name"_s)->text(), u"admin"_s);
        QCOMPARE(account->layoutDirection(), Qt::RightToLeft);
        shoot(window, u"account_from_more_%1.png"_s.arg(tag));
        verifyNothingClipped(account);
        verifyLabelsAligned(account);
        {
            // Further down: the save and the account's other commands.
            auto *scroll = account->findChild<QScrollArea *>();
            QVERIFY(scroll);
            // The margin of 300 goes past the save button, so the commands below it are in the
            // picture too.
            scroll->ensureWidgetVisible(account->form()->saveButton(), 0, 300);
            shoot(window, u"account_from_more_end_%1.png"_s.arg(tag));
        }

        // A new account for a customer, registered without a typed password.
        app->router->pushNamed(u"signUpInfo"_s, {}, QVariant::fromValue([] {
                                   Customer c;
                                   // Only the id is filled in: it is what ties the new account to
                                   // its customer. The route tells what to open by the type inside
                                   // the QVariant, so it has to be a Customer and not a bare
                                   // number.
                                   c.id = 4;
                                   return c;
                               }()));
        auto *fresh = qobject_cast<SignUpInfoPage *>(window->currentPage());
        QVERIFY(fresh);
        QTRY_VERIFY_WITH_TIMEOUT(fresh->form(), 10000);
        // Nothing is typed as a password, which is what makes the program invent one and show it
        // in the dialog waited for below.
        fresh->form()->field(u"user_name"_s)->setText(u"09701234567"_s);
        fresh->form()->submit();
        GeneratedPasswordDialog *shown = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shown = window->findChild<GeneratedPasswordDialog *>()), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCOMPARE(shown->layoutDirection(), Qt::RightToLeft);
        // The user name is the account's, as typed.
        shoot(shown, u"generated_password_%1.png"_s.arg(tag), {{u"09701234567"_s}});
        verifyNothingClipped(shown);
        shown->close();
        // The page shows the account as it now is; its back button leads back to the owner's
        // account and from there home.
        QTRY_VERIFY_WITH_TIMEOUT(fresh->form() && !fresh->form()->state()->isNew(), 10000);
        QTest::mouseClick(fresh->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
        // The very same object as before, not a new page for the same account: the router kept it
        // beneath the newer page.
        QCOMPARE(window->currentPage(), account);
        QTest::mouseClick(account->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
        QVERIFY(qobject_cast<HomePage *>(window->currentPage()));
    }

    void exitDialog()
    {
        shotSuffix().clear();
        QVERIFY(selectLanguageProfile(u"fa"_s));
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        // Asks through the hook that leaving the window uses, without closing the window. The task
        // stays pending until the dialog is answered and is held here to see that it ends.
        auto task = windowExitHooks().askExit(app->window.get());
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app->window->findChild<ChoiceDialog *>()));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        // The word may stand in a label or in the title bar, depending on how the dialog shows its
        // title, so either place counts.
        const bool asksExit = std::any_of(labels.begin(), labels.end(),
                                          [](QLabel *l) { return l->text() == u"خروج"_s; })
            || dialog->windowTitle() == u"خروج"_s;
        QVERIFY(asksExit);
        // The question mark is the Persian one, at the question's logical end, so a
        // right-to-left line shows it after the words.
        const bool question = std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
            // Compared as a whole, so a Latin question mark or one put before the words would not
            // match.
            return l->text() == u"تاییدیه خروج؟"_s;
        });
        QVERIFY(question);
        // Saved without shoot(), so the look check isn't applied here; the test does insist that
        // the file was written.
        QVERIFY(dialog->grab().toImage().save(shotPath(u"exit_dialog_fa.png"_s)));
        // Answers No, so the task ends while the window stays open and can be torn down with the
        // application in the usual order.
        dialog->button(ChoiceDialog::No)->click();
        QTRY_VERIFY(task.isReady());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScreenshots)
#include "test_screenshots.moc"
