/*
 * Exercises screen states that createScreenState() builds by name, taking them through creation,
 * mount, start and disposal and checking what exists at each stage and in which order it is
 * released. A second table builds real pages and follows the state each one holds through a
 * provider scope, across a rebuild and until the page is gone. The remaining cases call the start
 * helpers directly: tab replacement, visit planning, date ranges and the map of last visits.
 * Several cases write process-wide values such as the work mode, the menu flag and the reports tab
 * controller, so they set the value they need before they check it.
 */
#include "features/screen_states.h"
#include "features/start_hooks.h"

#include "../support/event_turns.h"
#include "../support/feature_fixture.h"
#include "api/api_environment.h"
#include "features/about/about_page.h"
#include "features/history/history_tab.h"
#include "features/home/home_page.h"
#include "features/settings/invoice_settings_page.h"
#include "features/settings/settings_page.h"
#include "features/signin/sign_in_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Cases that replace apiEnvironment().workMode empty it again at their end, because the cases
// after them run in the same process and read the same environment.
class TestScreenStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each state is opened (created, mounted, started) and closed; what it holds at creation
    // and what its disposal releases, in order.
    void openAndClose_data()
    {
        QTest::addColumn<QString>("state");
        // A small notation: words separated by spaces, each naming a part, with an expected value
        // after a colon where there is one. A part that is not named must be absent, so leaving a
        // word out is a check too.
        QTest::addColumn<QString>("holds"); // the creation values that carry meaning
        // The step names the state announces while it is disposed, in the exact order expected.
        QTest::addColumn<QStringList>("released");
        const QStringList none;
        const QStringList clock {u"clock"_s};
        QTest::newRow("root") << u"RootElementState"_s << u"reference"_s << none;
        QTest::newRow("parameterless") << u"ParameterlessState"_s << QString() << none;
        // "flags:0" means one flag whose value is false, not a count of zero flags; "texts:2" on
        // the other hand is a count.
        QTest::newRow("entity picker") << u"EntityPickerFieldState"_s
                                       << u"reference form texts:2 focus flags:0"_s << none;
        QTest::newRow("selector lite") << u"SelectorListViewLiteState"_s
                                       << u"reference form texts:1 focus unset:1"_s << none;
        QTest::newRow("tracking report") << u"TrackingReportPageState"_s
                                         << u"reference form texts:1 filter:dvp"_s << none;
        QTest::newRow("visit report") << u"VisitReportPageState"_s
                                      << u"reference form texts:1 filter:dcvp"_s << none;
        QTest::newRow("daily history") << u"DailyHistoryReportState"_s
                                       << u"reference list page scroll filter:dp"_s << none;
        QTest::newRow("invoice grid") << u"InvoiceGridState"_s
                                      << u"reference grid scroll flags:0 unset:4"_s << none;
        // "flags:01" is two flags, false then true, and "numbers:0" is a single number with the
        // value 0.
        QTest::newRow("barcode grid") << u"BarcodeGridState"_s
                                      << u"reference grid scroll flags:01 numbers:0 unset:1"_s
                                      << none;
        QTest::newRow("received-cheque grid") << u"ChequeRecGridState"_s
                                              << u"reference grid flags:00 numbers:0 unset:2"_s
                                              << none;
        QTest::newRow("instalment list") << u"InstalmentListPageState"_s
                                         << u"reference list page scroll instalments flags:0"_s
                                         << none;
        // Same parts as the row above; the two recipes are told apart here by their one flag,
        // false there and true here.
        QTest::newRow("instalment list, other copy")
            << u"InstalmentListState"_s << u"reference list page scroll instalments flags:1"_s
            << none;
        QTest::newRow("entry kinds") << u"EntryKindsState"_s << u"reference pages numbers:0"_s
                                     << none;
        QTest::newRow("product paged list") << u"ProductPagedListState"_s
                                            << u"reference page scroll focus unset:1"_s << none;
        QTest::newRow("login") << u"LoginPageState"_s << u"reference texts:3 flags:1"_s
                               << QStringList {u"offlineListener"_s};
        // The three tabs must not exist before the mount; they are looked for after start() and
        // released ahead of the clock.
        QTest::newRow("home scaffold") << u"HomeScaffoldState"_s << u"reference frame tabs:3"_s
                                       << QStringList {u"tabs"_s, u"clock"_s};
        QTest::newRow("main menu") << u"MainMenuState"_s << u"reference"_s
                                   << QStringList {u"homeMenuBuilt"_s, u"windowListener"_s,
                                                   u"restoration"_s};
        QTest::newRow("paid-cheque form") << u"ChequePayFormState"_s << u"reference texts:1"_s
                                          << QStringList {u"text"_s, u"clock"_s};
        // A one-tab controller may exist before the mount, unlike the three tabs of the home
        // scaffold.
        QTest::newRow("customer list page") << u"CustomerListPageState"_s << u"reference tabs:1"_s
                                            << QStringList {u"tabs"_s, u"clock"_s};
        QTest::newRow("visitor map") << u"VisitorMapPageState"_s << u"reference"_s
                                     << QStringList {u"timer"_s};
        // QStringList(3, ...) is a list of three equal entries: one "text" step for each of the
        // three controllers.
        QTest::newRow("gallery maker") << u"GalleryMakerPageState"_s << u"reference texts:3"_s
                                       << QStringList(3, u"text"_s);
        QTest::newRow("wastage item form") << u"WastageItemFormState"_s << u"reference texts:5"_s
                                           << QStringList(5, u"text"_s);
        QTest::newRow("market list") << u"MarketListState"_s << u"reference form unset:1"_s
                                     << clock;
        QTest::newRow("visitor location") << u"VisitorLocationState"_s << u"reference tabs:2"_s
                                          << clock;
        QTest::newRow("assigning") << u"AssigningPageState"_s << u"reference unset:1"_s << clock;
        QTest::newRow("settlement") << u"SettlementPageState"_s << u"reference"_s << clock;
        QTest::newRow("reports screen") << u"ReportsScreenState"_s << u"reference"_s << clock;
        QTest::newRow("print preview") << u"PrintPreviewPageState"_s << u"reference"_s << clock;
    }
    // Runs one row in three stages: the parts present straight after creation, those that mount()
    // and start() add, and the steps of dispose(). A new part in a recipe needs its word in the
    // table, or the absence check for that part fails.
    void openAndClose()
    {
        QFETCH(QString, state);
        QFETCH(QString, holds);
        QFETCH(QStringList, released);
        // Declared before the state, so it is destroyed after it and the reference the state gets
        // from mount() stays valid for as long as the state lives.
        ProviderContainer scope;
        ScreenStateInputs inputs;
        // Passed in explicitly so that the rows with "list" can be compared with a known mode
        // further down.
        inputs.transListView = int(ListViewMode::TILE);
        std::unique_ptr<ScreenState> s = createScreenState(state, inputs);
        QVERIFY(s);
        // Nothing that needs the mounted state is there before the mount.
        QVERIFY(!s->reference());
        // Tabs may be there this early if the row says "tabs:1"; other lengths have to wait.
        QVERIFY(!s->tabs || holds.contains(u"tabs:1"_s));

        QHash<QString, QString> want;
        for (const QString &part : holds.split(u' ', Qt::SkipEmptyParts)) {
            // "texts:2" becomes the key "texts" with the value "2". A bare word such as "form"
            // gives colon -1, for which left() returns the whole word, and its value is an empty
            // string.
            const qsizetype colon = part.indexOf(u':');
            want.insert(part.left(colon), colon < 0 ? QString() : part.mid(colon + 1));
        }
        // Comparing two booleans checks both directions: a key that is missing though named fails,
        // and so does a key that is there though not named.
        QCOMPARE(!s->formKey.isEmpty(), want.contains(u"form"_s));
        QCOMPARE(!s->pageKey.isEmpty(), want.contains(u"page"_s));
        QCOMPARE(!s->frameKey.isEmpty(), want.contains(u"frame"_s));
        // A row without the word falls back to "0", so it demands an empty list.
        QCOMPARE(s->texts.size(), want.value(u"texts"_s, u"0"_s).toInt());
        for (const TextController *text : std::as_const(s->texts))
            QVERIFY(text->text.isEmpty());
        QCOMPARE(s->scroll != nullptr, want.contains(u"scroll"_s));
        if (s->scroll)
            QCOMPARE(s->scroll->offset, 0.0);
        QCOMPARE(s->focus != nullptr, want.contains(u"focus"_s));
        QCOMPARE(s->pages != nullptr, want.contains(u"pages"_s));
        if (s->pages)
            QCOMPARE(s->pages->initialPage, 0);
        // The list mode is the setting's at creation.
        QCOMPARE(s->listViewMode.has_value(), want.contains(u"list"_s));
        if (s->listViewMode)
            QCOMPARE(*s->listViewMode, ListViewMode::TILE);
        QCOMPARE(s->gridCommand != nullptr, want.contains(u"grid"_s));
        if (s->gridCommand)
            QCOMPARE(s->gridCommand->state(), (GridCommand {0, gridcmd::non}));
        // Rebuilds the notation from the state: flags {false, true} become "01". With no flags the
        // text stays empty, which equals the missing entry of a row without the word.
        QString flags;
        for (bool f : std::as_const(s->flags))
            flags += f ? u'1' : u'0';
        QCOMPARE(flags, want.value(u"flags"_s));
        // Joined without a separator, in the same way as the flags, so the order of the numbers
        // counts as well.
        QString numbers;
        for (int n : std::as_const(s->numbers))
            numbers += QString::number(n);
        QCOMPARE(numbers, want.value(u"numbers"_s));
        QCOMPARE(s->unsetValues, want.value(u"unset"_s, u"0"_s).toInt());
        QCOMPARE(s->reportFilter.has_value(), want.contains(u"filter"_s));
        // For "dp" the date range and the profile must be shown while the customer and the visitor
        // must not; a letter left out is checked as false.
        if (s->reportFilter) {
            // d date range, c customer, v visitor, p profile; never the products.
            const QString shown = want.value(u"filter"_s);
            QCOMPARE(s->reportFilter->showDateRange, shown.contains(u'd'));
            QCOMPARE(s->reportFilter->showCustomer, shown.contains(u'c'));
            QCOMPARE(s->reportFilter->showVisitor, shown.contains(u'v'));
            QCOMPARE(s->reportFilter->showProfile, shown.contains(u'p'));
            QVERIFY(!s->reportFilter->showProducts);
            QVERIFY(!s->reportFilter->section);
        }
        QCOMPARE(s->instalmentFilter.has_value(), want.contains(u"instalments"_s));
        if (s->instalmentFilter)
            QCOMPARE(s->instalmentFilter->take, 100);

        // The reference is null until this call and points into the scope afterwards; the rows
        // without "reference" must stay without one even when mounted.
        s->mount(&scope);
        QCOMPARE(s->reference() != nullptr, want.contains(u"reference"_s));
        s->start();
        // The tab length is checked here, after start(), because longer tab sets are not built at
        // creation.
        if (want.contains(u"tabs"_s)) {
            QVERIFY(s->tabs);
            QCOMPARE(s->tabs->length, want.value(u"tabs"_s).toInt());
            QCOMPARE(s->tabs->index, 0);
        }

        // Guarded pointers taken before the disposal: each turns null when its controller is
        // destroyed, which a plain pointer could not show.
        QList<QPointer<TextController>> texts;
        for (TextController *text : std::as_const(s->texts))
            texts.append(text);
        QStringList heard;
        // Sender and receiver live in one thread, so this runs inside dispose() at the moment of
        // each step, while the later parts have not yet been released.
        connect(s.get(), &ScreenState::releasedStep, this, [&](const QString &step) {
            heard.append(step);
            // Text controllers go in their order: the i-th "text" leaves the first i gone.
            if (step == u"text"_s) {
                // The step was appended just above, so the count includes it: at the third "text"
                // of the wastage form, three of the five pointers must be null.
                const auto gone = std::count_if(texts.begin(), texts.end(),
                                                [](const auto &t) { return t.isNull(); });
                QCOMPARE(gone, qsizetype(heard.count(u"text"_s)));
            }
        });
        s->dispose();
        // The order heard through the signal and the list the state keeps itself must both match
        // the row.
        QCOMPARE(heard, released);
        QCOMPARE(s->released(), released);
        QVERIFY(!s->reference());
        if (released.contains(u"tabs"_s))
            QVERIFY(!s->tabs);
        QVERIFY(!s->animationClock);
        // Closing twice releases nothing more.
        s->dispose();
        QCOMPARE(heard, released);
    }

    // Every state with a recipe opens and closes; an unknown name has none.
    void everyStateOpensAndCloses()
    {
        for (const QString &name : screenStateNames()) {
            // Made with default inputs and started without a mount, so each recipe has to cope
            // with having no scope.
            std::unique_ptr<ScreenState> s = createScreenState(name);
            QVERIFY2(s, qPrintable(name));
            s->start();
            s->dispose();
            QVERIFY2(s->disposed(), qPrintable(name));
            // The animation clock's bookkeeping always goes last.
            if (s->released().contains(u"clock"_s))
                QCOMPARE(s->released().last(), u"clock"_s);
        }
        // An unknown name gives a null pointer, which callers can test for.
        QVERIFY(!createScreenState(u"NoSuchState"_s));
    }

    // A page's state comes from its recipe, in the page's scope: mounted there and started while
    // the page lives, kept when the page is rebuilt in the same turn (a language switch),
    // disposed once the page goes.
    // The route pages hold theirs as the route's page builder makes them hold it.
    void pagesHoldTheirState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("screen"); // the route screen; empty: the page holds its own
        QTest::addColumn<QStringList>("released");
        QTest::newRow("sign-in page") << u"LoginPageState"_s << QString()
                                      << QStringList {u"offlineListener"_s};
        QTest::newRow("history tab") << u"TransFilterListState"_s << QString() << QStringList();
        QTest::newRow("home page") << u"MainMenuState"_s << u"HomePage"_s
                                   << QStringList {u"homeMenuBuilt"_s, u"windowListener"_s,
                                                   u"restoration"_s};
        QTest::newRow("about page") << u"AboutPageState"_s << u"AboutPage"_s << QStringList();
        QTest::newRow("settings page") << u"SettingsPageState"_s << u"SettingsPage"_s
                                       << QStringList();
        QTest::newRow("invoice settings page") << u"ImageUploaderState"_s
                                               << u"InvoiceSettingsPage"_s
                                               << QStringList {u"clock"_s};
    }
    // Follows one state through four steps: the page brings it into the scope, it matches a fresh
    // one from the same recipe, it survives the replacement of its page, and it is released once
    // no page follows.
    void pagesHoldTheirState()
    {
        QFETCH(QString, state);
        QFETCH(QString, screen);
        QFETCH(QStringList, released);
        // Set before the fixture and the pages are made, so that they start in offline mode; the
        // last line of the test empties it again.
        apiEnvironment().workMode = [] { return WorkMode::Offline; };
        test::FeatureFixture f({}, 1280);
        // The first two rows are picked by state name and the others by route screen. The last
        // branch takes whatever is left, so a new row needs a branch of its own or it gets the
        // invoice settings page.
        const auto build = [&]() -> QWidget * {
            QWidget *built = nullptr;
            if (state == u"LoginPageState"_s)
                built = new SignInPage(f.context());
            else if (state == u"TransFilterListState"_s)
                built = new HistoryTab(f.context());
            else if (screen == u"HomePage"_s)
                built = new HomePage(f.context());
            else if (screen == u"AboutPage"_s)
                built = new AboutPage(f.context());
            else if (screen == u"SettingsPage"_s)
                built = new SettingsPage(f.context());
            else
                built = new InvoiceSettingsPage(f.context());
            // Route pages are tied to their state here, before they are shown; for the rows with
            // an empty screen the page does this itself.
            if (!screen.isEmpty())
                holdScreenStateOf(screen, *f.scope, built);
            return f.show(built);
        };
        const ChangeNotifierProvider<ScreenState> &provider = screenStateProvider(state);
        // Absent before the page is built and present after it, which shows that the page, and not
        // a read by this test, created the state.
        QVERIFY(!f.scope->contains(provider));
        QWidget *shown = build();
        QVERIFY(f.scope->contains(provider));
        // Does not own the state, and becomes null when the scope destroys it; the wait near the
        // end relies on that.
        const QPointer<ScreenState> held = f.scope->read(provider);
        QVERIFY(held);
        QCOMPARE(held->reference(), f.scope.get());
        QVERIFY(held->started());
        // A second state, neither mounted nor started, serves as the yardstick. Counts, flags and
        // the presence of keys are compared, not the keys themselves.
        const std::unique_ptr<ScreenState> recipe = createScreenState(state);
        QCOMPARE(held->texts.size(), recipe->texts.size());
        QCOMPARE(held->flags, recipe->flags);
        QCOMPARE(held->unsetValues, recipe->unsetValues);
        QCOMPARE(held->pageKey.isEmpty(), recipe->pageKey.isEmpty());
        QCOMPARE(held->formKey.isEmpty(), recipe->formKey.isEmpty());
        // The planned steps can be read while the state is still alive; the steps really taken are
        // compared at the end.
        QCOMPARE(held->disposal, released);
        if (state == u"LoginPageState"_s) {
            // The password starts masked, as the recipe's flag says.
            auto *signIn = static_cast<SignInPage *>(shown);
            QCOMPARE(signIn->passwordField()->echoMode() == QLineEdit::Password,
                     held->flags.value(0));
            QVERIFY(held->listensToOfflineFlag());
        }

        // The old page goes and the new one comes without a return to the event loop in between,
        // so the new page holds the state before a deferred disposal can run.
        delete shown;
        shown = build();
        kv::test::letTurnsPass(); // the turns in which a deferred disposal would run
        // The same object, not an equal one: what the user had typed or chosen in it would survive
        // the rebuild.
        QCOMPARE(f.scope->read(provider), held.data());
        QVERIFY(!held->disposed());

        // Must listen before the page is deleted, or steps announced during the disposal could be
        // missed. What the spy has recorded stays readable after the state is gone.
        QSignalSpy steps(held.data(), &ScreenState::releasedStep);
        delete shown;
        // Disposal comes in a later turn, so both the scope's entry and the object are waited for.
        QTRY_VERIFY(!f.scope->contains(provider));
        QTRY_VERIFY(!held);
        QStringList heard;
        for (const QList<QVariant> &step : std::as_const(steps))
            heard.append(step.value(0).toString());
        QCOMPARE(heard, released);
        apiEnvironment().workMode = {};
    }

    // The two instalment lists and two openings of one screen never share a filter.
    void filtersAreTheirOwn()
    {
        auto first = createScreenState(u"InstalmentListPageState"_s);
        auto second = createScreenState(u"InstalmentListState"_s);
        first->instalmentFilter->customerRef = 5;
        QCOMPARE(second->instalmentFilter->customerRef, 0);
        // A list screen made after the setting changed starts in the new mode.
        auto before = createScreenState(u"DailyHistoryReportState"_s,
                                        {.transListView = int(ListViewMode::ITEM)});
        // The first state is still alive when this one is made with TABLE, and it keeps ITEM: the
        // mode is copied at creation, not looked up later.
        auto after = createScreenState(u"DailyHistoryReportState"_s,
                                       {.transListView = int(ListViewMode::TABLE)});
        QCOMPARE(*before->listViewMode, ListViewMode::ITEM);
        QCOMPARE(*after->listViewMode, ListViewMode::TABLE);
        QCOMPARE(after->reportFilter->dateRange.type, DateRangeType::day);
    }

    // The new-document kinds of the lines footer are the user's, taken once at creation.
    void allowedKindsAtCreation()
    {
        ScreenStateInputs inputs;
        // A cashier who may create just one kind of document, so exactly one kind and one label
        // are expected.
        inputs.access = test::accessOf(u"fa"_s, AppRoles::CASHER,
                                       {{TransType::CashPayDoc, Act::Create}});
        auto s = createScreenState(u"AccountDocLinesState"_s, inputs);
        QCOMPARE(s->allowedKinds, QList<TransType> {TransType::CashPayDoc});
        QCOMPARE(s->allowedLabels.size(), 1);
        QCOMPARE(s->gridCommand->state(), (GridCommand {0, gridcmd::non}));
        // Posting moves the first value from 0 to 1 along with the command.
        s->gridCommand->post(gridcmd::reload);
        QCOMPARE(s->gridCommand->state(), (GridCommand {1, gridcmd::reload}));
    }

    // The home page's state clears the menu flag at its start and at its disposal; the login
    // state stops listening to the offline flag when it goes.
    void registrationsEndWithTheState()
    {
        // Raised by hand so that the clearing can be seen. It is raised again before dispose(),
        // otherwise the clearing done by start() would hide a disposal that does nothing.
        homeMenuBuilt() = true;
        auto menu = createScreenState(u"MainMenuState"_s);
        menu->start();
        QVERIFY(!homeMenuBuilt());
        homeMenuBuilt() = true;
        menu->dispose();
        QVERIFY(!homeMenuBuilt());

        auto login = createScreenState(u"LoginPageState"_s);
        login->start();
        QVERIFY(login->listensToOfflineFlag());
        login->dispose();
        QVERIFY(!login->listensToOfflineFlag());

        // Each opening of the reports screen starts again from one tab.
        replaceReportsTabs(3);
        // Read after the three-tab controller is in place. Opening the screen must replace it
        // exactly once, giving made + 1 and one tab instead of three.
        const int made = reportsTabController().generation;
        auto reports = createScreenState(u"ReportsScreenState"_s);
        reports->start();
        QCOMPARE(reportsTabController().length, 1);
        QCOMPARE(reportsTabController().index, 0);
        QCOMPARE(reportsTabController().generation, made + 1);

        // The gallery maker's two lists are copies of what it was opened with.
        ScreenStateInputs inputs;
        inputs.images = {initImagex(1, u"/f/"_s, u"a.webp"_s)};
        auto gallery = createScreenState(u"GalleryMakerPageState"_s, inputs);
        gallery->start();
        // Growing one list to two images must leave the twin at one, so the two may not share
        // their content.
        gallery->images.append(initImagex(2, u"/f/"_s, u"b.webp"_s));
        QCOMPARE(gallery->imagesTwin.size(), 1);
    }

    // The visitor map draws only points that tracking reports gave, refreshes every
    // tracking period and stops when its screen goes.
    void visitorMap()
    {
        ScreenStateInputs inputs;
        // A period of 0 is raised to 1 second, which also keeps the wait for the first tick short;
        // 15 stays 15, as the last line checks.
        inputs.trackingPeriod = 0;
        auto state = createScreenState(u"VisitorMapPageState"_s, inputs);
        QVERIFY(state->map);
        VisitorMapState *map = state->map;
        QCOMPARE(map->periodSeconds(), 1);
        QSignalSpy rebuilt(map, &VisitorMapState::rebuildRequested);
        state->start();
        QVERIFY(map->isRunning());
        QVERIFY(rebuilt.wait(2500));
        // Ticks draw again but invent nothing.
        QCOMPARE(map->routeLines(), QList<QList<QPointF>> {QList<QPointF>()});
        Tracking point;
        point.visitorRef = 8;
        point.latitudes = 35.1;
        point.longitudes = 47.8;
        map->addReceivedPoint(point);
        // Has a visitor but no coordinates. It must be dropped: had it been kept, the first line
        // would hold two points instead of one.
        Tracking nowhere;
        nowhere.visitorRef = 8;
        map->addReceivedPoint(nowhere);
        Tracking other = point;
        other.visitorRef = 9;
        map->addReceivedPoint(other);
        // One line per visitor, 8 and then 9. Before any point arrived the result was a single
        // empty line, not an empty list.
        QCOMPARE(map->routeLines().size(), 2);
        QCOMPARE(map->routeLines().first(), QList<QPointF> {QPointF(35.1, 47.8)});
        // The map object has to outlive this call, since it is still asked afterwards whether it
        // is running.
        state->dispose();
        QVERIFY(!map->isRunning());
        // Counted before the pending turns run, so that a rebuild left in the queue would be
        // noticed too.
        const auto count = rebuilt.count();
        kv::test::letTurnsPass();
        QTest::qWait(1200); // longer than a tick, in which nothing may be rebuilt
        QCOMPARE(rebuilt.count(), count);
        QCOMPARE(trackingTimerSeconds(15), 15);
    }

    // The answer lies 1 to 7 days ahead and is never today itself.
    void nextWeekday_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        // 2026-12-18 is a Friday.
        QTest::newRow("Sunday from Friday") << int(TypeDay::Sunday) << QDate(2026, 12, 18)
                                            << QDate(2026, 12, 20);
        // Today is already the wanted day, so the result is a full week on: 20 + 7 = 27.
        QTest::newRow("Sunday from Sunday") << int(TypeDay::Sunday) << QDate(2026, 12, 20)
                                            << QDate(2026, 12, 27);
        QTest::newRow("Sunday from Saturday") << int(TypeDay::Sunday) << QDate(2026, 12, 19)
                                              << QDate(2026, 12, 20);
        QTest::newRow("Tuesday from Tuesday") << int(TypeDay::Tuesday) << QDate(2026, 12, 15)
                                              << QDate(2026, 12, 22);
        // Still within the same week: Monday the 14th plus 5 days is Saturday the 19th.
        QTest::newRow("Saturday from Monday") << int(TypeDay::Saturday) << QDate(2026, 12, 14)
                                              << QDate(2026, 12, 19);
    }
    void nextWeekday()
    {
        QFETCH(int, day);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(computeNextWeekdayDate(TypeDay(day), today), DateTime(expected, 0));
    }

    // The assigning screen's start: managers choose for themselves; anyone else plans the
    // visits of today's week day for its own customer entry.
    void assigningStart()
    {
        ProviderContainer scope;
        CustomerListFilter filter;
        // The fields start with values that show what the call touches: take goes from 55 to 100
        // and the visitor 3 is cleared, while lastVisit stays set.
        filter.lastVisit = true;
        filter.take = 55;
        filter.visitorRef = 3;
        startAssigningCustomerFilter(filter);
        QCOMPARE(filter.take, 100);
        QVERIFY(filter.lastVisit);
        QVERIFY(!filter.visitorRef);

        Profile manager = guestProfile();
        manager.appRole = AppRoles::MANAGER;
        // Checked ahead of the visitor, on the same scope and filter, because the visitor's plan
        // writes the very values that must still be untouched here.
        QVERIFY(!planOwnVisits(scope, manager, filter, QDate(2026, 12, 15)));
        QCOMPARE(scope.read(visitDayProvider), TypeDay::Sunday);
        QCOMPARE(scope.read(visitorSelectionProvider).id, 0);
        QVERIFY(!filter.lastVisitDate);

        Profile visitor = guestProfile();
        visitor.appRole = AppRoles::VISITOR;
        visitor.customerId = 31;
        visitor.name = u"Sara"_s;
        QVERIFY(planOwnVisits(scope, visitor, filter, QDate(2026, 12, 15))); // a Tuesday
        QCOMPARE(scope.read(visitDayProvider), TypeDay::Tuesday);
        QCOMPARE(scope.read(visitorSelectionProvider).id, 31);
        QCOMPARE(scope.read(visitorSelectionProvider).name, u"Sara"_s);
        // The profile's customerId, 31, ends up both in the visitor selection and in the filter.
        QCOMPARE(filter.lastVisitVisitorRef, std::optional<qint64>(31));
        // Planned on Tuesday the 15th, the visit date is the next Tuesday, the 22nd, by the same
        // rule as in nextWeekday().
        QCOMPARE(filter.lastVisitDate, std::optional<DateTime>(DateTime(QDate(2026, 12, 22), 0)));

        Customer visited;
        QVERIFY(!hasLastVisit(visited));
        // An empty Visit is enough: its presence counts, not its content.
        visited.VisitLast = Visit {};
        QVERIFY(hasLastVisit(visited));
    }

    // Each opening of the daily history report goes back to the last 30 days.
    void dailyHistoryRange()
    {
        DateRange range(DateTime(2020, 1, 1), DateTime(2020, 2, 1));
        const DateTime now(2026, 12, 16, 10, 30);
        // The range is changed in place and its 2020 dates are discarded. The current time is
        // passed in, so the result can be compared exactly.
        resetDailyHistoryRange(range, now);
        QCOMPARE(range.to, std::optional<DateTime>(now));
        // November has 30 days, so 30 days before 16 December is 16 November; the time of day,
        // 10:30, is kept.
        QCOMPARE(range.from, std::optional<DateTime>(DateTime(2026, 11, 16, 10, 30)));
    }

    // The last visit of each customer: the later one of a customer wins; offline, nothing is
    // asked and the map is empty.
    void lastVisits()
    {
        Visit first;
        first.id = 1;
        first.customerRef = 5;
        Visit later = first;
        later.id = 2;
        Visit other = first;
        other.id = 3;
        other.customerRef = 6;
        // Three visits of two customers give two entries. Visits 1 and 2 share customer 5 and,
        // being copies, every other field, so the one further down the list, 2, is kept.
        const QHash<qint64, Visit> map = lastVisitsByCustomer({first, other, later});
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(5).id, 2);

        // Set before the first read, because that read is what starts the loading.
        apiEnvironment().workMode = [] { return WorkMode::Offline; };
        ProviderContainer scope;
        scope.read(lastVisitsByCustomerProvider);
        QTRY_VERIFY(scope.read(lastVisitsByCustomerProvider).hasData());
        QVERIFY(scope.read(lastVisitsByCustomerProvider).value()->isEmpty());
        apiEnvironment().workMode = {};
    }
};

// Creates the application object that the widgets in these cases need. The include after it brings
// in the meta-object code, which a Q_OBJECT class declared in a source file requires.
QTEST_MAIN(TestScreenStates)
#include "test_screen_states.moc"
