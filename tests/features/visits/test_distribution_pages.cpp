// The distribution list and editor against the development server: the list pages in as it
// scrolls, its tabs reach the server, a refused and a confirmed delete; the editor creates and
// then updates with the distributor in creatorRef, shows the distributor of a stored one and
// keeps it, removes lines (saving a stored one), and lays itself out at 700 and 701 pixels.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/accounting_repositories.h"
#include "api/auth_operations.h"
#include "api/local_record_stores.h"
#include "api/session_token.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "features/cheques/settlements/distribution_lines.h"
#include "features/finance/documents/doc_form.h"
#include "features/grid_screen.h"
#include "features/invoices/lists/order_lists.h"
#include "features/money_forms.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/session_data.h"
#include "features/settlement_state.h"
#include "features/visits/distribution_list_page.h"
#include "features/visits/distribution_page.h"
#include "models/person_account.h"
#include "widgets/amount_field.h"
#include "widgets/async_value_view.h"
#include "widgets/button_row.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/date_range_filter.h"
#include "widgets/error_message_dialog.h"
#include "widgets/menu_tile.h"
#include "widgets/paged_list.h"
#include "widgets/report_page.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename D> D *openDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<D *>(top); dialog && dialog->isVisible())
            return dialog;
        for (D *dialog : top->findChildren<D *>())
            if (dialog->isVisible())
                return dialog;
    }
    return nullptr;
}

// The document form the editor opened in its dialog; none while no such dialog is up.
DocPage *documentForm()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == u"distributionDocumentDialog"_s && top->isVisible())
            return top->findChild<DocPage *>();
    return nullptr;
}

void typeAmount(AmountField *field, const QString &text)
{
    field->entry()->setFocus();
    field->entry()->selectAll();
    QTest::keyClick(field->entry(), Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field->entry(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    QTest::keyClick(field->entry(), Qt::Key_Return);
}

Customer cabTraders()
{
    Customer c;
    c.id = 4;
    c.name = u"Cab Traders"_s;
    c.accountRef = 110300004;
    c.account = createAccount(110300004, u"Cab Traders"_s);
    return c;
}

FeatureServices managerServices()
{
    FeatureServices s;
    s.userAccess = [] { return test::accessOf(currentProfile().editionCode, AppRoles::MANAGER); };
    s.pickCustomer = [](QWidget *) -> QCoro::Task<std::optional<Customer>> { co_return cabTraders(); };
    return s;
}

// The server's store lives for the whole test: each test lists its own distributions by a
// mark in their subject.
void listOnly(test::FeatureFixture &f, const QString &mark)
{
    f.scope->read(distributionListFilterProvider)->value.contain = mark;
}

// A distribution stored on the server through the program's repository.
qint64 stored(qint64 status, qint64 creator, int day, const QString &subject)
{
    Settle s = createSettle({.date = DateTime(2026, 11, day, 10), .type = TransType::Distribution});
    s.statusRef = status;
    s.subject = subject;
    s.creatorRef = creator;
    SettlementRepository repo(std::make_shared<LocalSettleStore>());
    const ApiResult<Settle> made = QCoro::waitFor(repo.create(s));
    return made.data() ? made.data()->id : 0;
}

QJsonObject serverSettlement(const test::PeerServer &peer, qint64 id)
{
    for (const QJsonValue &v : test::serverRows(peer, u"accounting.settlements"_s))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

void scrollToEnd(PagedGridView *frame)
{
    QScrollBar *bar = frame->grid()->view()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace

class TestDistributionPages : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init()
    {
        m_server.freshDatabase();
        m_server.peer.reset();
    }

    // 25 distributions come into view page by page; a tab lists its status alone, All again
    // every status; the tabs of the edition.
    void listPagesAndTabs()
    {
        const qint64 bare = stored(1, 0, 1, u"paging"_s);
        for (int i = 0; i < 24; ++i)
            stored(i % 2 ? 2 : 1, 110300004, 2 + i, u"paging"_s);
        test::FeatureFixture f(managerServices(), 1200);
        listOnly(f, u"paging"_s);
        f.window->resize(1200, 500);
        auto *page = f.show(new DistributionListPage(f.context()));
        QTRY_VERIFY(page->frame()->loadedRows() >= 20);
        QCOMPARE(page->frame()->requests().first(), (ReportPageRequest {1, 20}));
        QTRY_VERIFY(page->frame()->loadedRows() == 25 || (scrollToEnd(page->frame()), false));
        QCOMPARE(page->frame()->requests().at(1), (ReportPageRequest {2, 20}));
        QCOMPARE(page->state().grid.loaded.size(), 25);
        // Newest first; the one without a creator shows no distributor.
        QCOMPARE(page->state().grid.loaded.last().id, bare);
        DataGrid *grid = page->frame()->grid();
        const GridRowData last = grid->model()->displayedRow(grid->model()->displayedCount() - 1);
        QCOMPARE(last.value(u"distributor"_s).toString(), QString());
        QCOMPARE(grid->model()->displayedRow(0).value(u"distributor"_s).toString(), u"Cab Traders"_s);
        QVERIFY(f.window->grab().save(test::screenshotPath(u"distribution_list_fa"_s)));

        QStringList labels;
        for (const MenuEntry &e : page->statusRow()->entries())
            labels << e.label;
        QVERIFY(labels.contains(u"تحویل شده"_s));
        page->selectDistributionTab(DistributionTab::Send);
        QTRY_COMPARE(page->frame()->loadedRows(), 12);
        for (const Doc &d : page->state().grid.loaded)
            QCOMPARE(d.statusRef, 2);
        QVERIFY(page->statusRow()->entries().at(3).selected);
        page->selectDistributionTab(DistributionTab::All);
        QTRY_VERIFY(page->frame()->loadedRows() == 25 || (scrollToEnd(page->frame()), false));

        test::useProfile(u"en"_s);
        test::FeatureFixture ku(managerServices(), 1200);
        listOnly(ku, u"paging"_s);
        auto *kurdish = ku.show(new DistributionListPage(ku.context()));
        QCOMPARE(kurdish->statusRow()->entries().size(), 5); // Add and four tabs
        for (const MenuEntry &e : kurdish->statusRow()->entries())
            QVERIFY(e.label != u"گەیندراوە"_s);
        QTRY_VERIFY(kurdish->frame()->loadedRows() >= 20);
        QVERIFY(ku.window->grab().save(test::screenshotPath(u"distribution_list_ku"_s)));
        test::useProfile(u"fa"_s);
    }

    // The panel edits its own filter: the chips replace the statuses, "all" clears the dates,
    // the distributor is chosen and cleared (0); dismissed, nothing reloads; applied, the list
    // reloads with it. A column change stores the layout under "state.docList" when the
    // saver's timer fires.
    void filterPanelAndLayout()
    {
        stored(1, 110300004, 6, u"panel"_s);
        stored(1, 0, 7, u"panel"_s);
        stored(2, 110300004, 8, u"panel"_s);
        test::FeatureFixture f(managerServices(), 1200);
        listOnly(f, u"panel"_s);
        auto *page = f.show(new DistributionListPage(f.context()));
        QTRY_COMPARE(page->frame()->loadedRows(), 3);
        const qsizetype asked = page->frame()->requests().size();
        // Applied, the panel's filter replaces the list's whole filter, the mark included.
        page->state().panelFilter.contain = u"panel"_s;

        page->frame()->run(ReportMenuCommand::Filters);
        DistributionFilterPanel *panel = nullptr;
        QTRY_VERIFY((panel = page->openPanel()) && panel->isVisible());
        panel->statusChips().at(1)->click();
        QCOMPARE(page->state().panelFilter.statusRefs, QList<qint64> {1});
        QVERIFY(panel->grab().save(test::screenshotPath(u"distribution_filter_panel_fa"_s)));
        panel->rangeField()->selectType(DateRangeType::all);
        QVERIFY(!page->state().panelFilter.dateRange.from && !page->state().panelFilter.dateRange.to);
        QTest::mouseClick(panel->distributorTile(), Qt::LeftButton);
        QTRY_COMPARE(page->state().distributorName, u"Cab Traders"_s);
        QCOMPARE(page->state().panelFilter.creatorRef, std::optional<qint64>(110300004));
        QTRY_VERIFY(panel->distributorTile()->clearButton() && panel->distributorTile()->options().clearable);
        QCoro::waitFor(panel->pickDistributionFilterDistributor(true));
        QCOMPARE(page->state().panelFilter.creatorRef, std::optional<qint64>(0));
        QCOMPARE(page->state().distributorName, QString());
        panel->reject();
        QTRY_VERIFY(!page->openPanel());
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be asked
        QCOMPARE(page->frame()->requests().size(), asked);
        QVERIFY(f.scope->read(distributionListFilterProvider)->value.statusRefs.isEmpty());

        // Opened again it keeps its choices; applied, the list shows them.
        page->frame()->run(ReportMenuCommand::Filters);
        QTRY_VERIFY((panel = page->openPanel()) && panel->isVisible());
        QVERIFY(panel->statusChips().at(1)->isChecked());
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(page->frame()->requests().size() > asked);
        QTRY_COMPARE(page->frame()->loadedRows(), 2);
        for (const Doc &d : page->state().grid.loaded)
            QCOMPARE(d.statusRef, 1);
        // No chip at all lists every status again.
        page->frame()->run(ReportMenuCommand::Filters);
        QTRY_VERIFY((panel = page->openPanel()) && panel->isVisible());
        panel->statusChips().at(1)->click();
        panel->statusChips().at(1)->click();
        panel->statusChips().at(1)->click();
        QVERIFY(page->state().panelFilter.statusRefs.isEmpty());
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(page->frame()->loadedRows(), 3);

        QVERIFY(!page->frame()->saveTimer().isActive());
        page->frame()->grid()->resizeColumn(3, 230);
        QVERIFY(page->frame()->saveTimer().isActive());
        QVERIFY(QMetaObject::invokeMethod(const_cast<QTimer *>(&page->frame()->saveTimer()), "timeout"));
        const std::optional<QJsonObject> layout
            = settingsGridStore(f.scope->read(appSettingsProvider)).read(u"state.docList"_s);
        QVERIFY(layout);
        QCOMPARE(layout->value(u"distributor"_s).toObject().value(u"width"_s).toDouble(), 230.0);

        // View keeps the other mode for the document lists; the list stays a grid.
        settingValues().transListView = int(ListViewMode::TABLE);
        page->frame()->run(ReportMenuCommand::View);
        QCOMPARE(settingValues().transListView, int(ListViewMode::TILE));
        QCOMPARE(f.scope->read(appSettingsProvider)->readInt(u"transListView"_s, 0), int(ListViewMode::TILE));
        page->frame()->run(ReportMenuCommand::View);
        QCOMPARE(settingValues().transListView, int(ListViewMode::TABLE));
        QVERIFY(page->frame()->grid()->isVisible());
    }

    // A user without the right on distributions is offered neither Add, Delete nor Save, and
    // the server refuses such a user's write.
    void rightsOfferedAndEnforced()
    {
        stored(1, 110300004, 9, u"rights"_s);
        FeatureServices seller;
        seller.userAccess = [] { return test::accessOf(currentProfile().editionCode, AppRoles::SELLER); };
        test::FeatureFixture f(seller, 1200);
        listOnly(f, u"rights"_s);
        auto *page = f.show(new DistributionListPage(f.context()));
        QTRY_COMPARE(page->frame()->loadedRows(), 1);
        QVERIFY(!page->statusRow()->buttons().first()->isEnabled());
        DataGrid *grid = page->frame()->grid();
        const GridRowActions offered = grid->column(0).rowActionsOf(grid->model()->displayedRow(0));
        QVERIFY(offered.testFlag(GridRowAction::View));
        QVERIFY(!offered.testFlag(GridRowAction::Delete));
        auto *editor = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(editor->header()->distributorTile());
        QVERIFY(!editor->saveButton()->isEnabled());

        Credential credential;
        credential.username = u"seller"_s;
        credential.password = u"seller-pass-26"_s;
        const ApiResult<Token> login = QCoro::waitFor(remoteLogin(credential));
        QVERIFY(login.data());
        sessionToken().setAccessToken(login.data()->accessToken);
        Settle s = createSettle({.type = TransType::Distribution});
        s.subject = u"refused"_s;
        SettlementRepository repo(std::make_shared<LocalSettleStore>());
        const ApiResult<Settle> refused = QCoro::waitFor(repo.create(s));
        sessionToken().setAccessToken(test::PeerServer::token());
        QVERIFY(!apiResultHasNoError(refused));
        QVERIFY(refused.exception());
        QVERIFY2(refused.exception()->describe().contains(u"Forbidden"_s), qPrintable(refused.exception()->describe()));
        for (const QJsonValue &v : test::serverRows(m_server.peer, u"accounting.settlements"_s))
            QVERIFY(v.toObject().value(u"subject"_s).toString() != u"refused"_s);
    }

    // A failed "Docs" answer shows its reason with Retry, which lists the distributions.
    void failedLoadOffersRetry()
    {
        stored(2, 110300004, 10, u"retry"_s);
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"Docs"_s},
                                                         {u"message"_s, u"Server busy"_s}}}});
        test::FeatureFixture f(managerServices(), 1200);
        listOnly(f, u"retry"_s);
        auto *page = f.show(new DistributionListPage(f.context()));
        QTRY_VERIFY(!page->frame()->errorPanel()->errorText().isEmpty());
        QCOMPARE(page->frame()->loadedRows(), 0);
        QTest::mouseClick(page->frame()->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(page->frame()->loadedRows(), 1);
        QVERIFY(page->frame()->errorPanel()->errorText().isEmpty());
    }

    // Delete asks "Checking" and removes the document on the server; a refused one shows its
    // error once and keeps the row.
    void deleteRows()
    {
        const qint64 first = stored(1, 110300004, 3, u"deleting"_s);
        const qint64 second = stored(2, 110300004, 4, u"deleting"_s);
        test::FeatureFixture f(managerServices(), 800);
        listOnly(f, u"deleting"_s);
        m_server.peer.reset();
        auto *page = f.show(new DistributionListPage(f.context()));
        QTRY_COMPARE(page->frame()->loadedRows(), 2);
        DataGrid *grid = page->frame()->grid();

        // Answered No, nothing is removed.
        QVERIFY(grid->triggerRowAction(GridRowAction::Delete, 0));
        ChoiceDialog *no = nullptr;
        QTRY_VERIFY((no = openDialog<ChoiceDialog>()));
        no->button(ChoiceDialog::No)->click();
        test::letTurnsPass();
        QTest::qWait(100); // a while in which nothing may be removed
        QVERIFY(!serverSettlement(m_server.peer, second).isEmpty());
        QCOMPARE(m_server.peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray().size(), 0);

        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"DocRemove"_s},
                                                         {u"message"_s, u"Forbidden"_s}}}});
        QVERIFY(grid->triggerRowAction(GridRowAction::Delete, 0));
        ChoiceDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
        question->button(ChoiceDialog::Yes)->click();
        ErrorMessageDialog *error = nullptr;
        QTRY_VERIFY((error = openDialog<ErrorMessageDialog>()));
        QSet<ErrorMessageDialog *> shown;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<ErrorMessageDialog *>(top); d && d->isVisible())
                shown.insert(d);
            for (ErrorMessageDialog *d : top->findChildren<ErrorMessageDialog *>())
                if (d->isVisible())
                    shown.insert(d);
        }
        QCOMPARE(shown.size(), 1);
        error->close();
        QVERIFY(!serverSettlement(m_server.peer, second).isEmpty());
        QCOMPARE(page->frame()->loadedRows(), 2);

        QVERIFY(grid->triggerRowAction(GridRowAction::Delete, 0));
        QTRY_VERIFY((question = openDialog<ChoiceDialog>()));
        question->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY(serverSettlement(m_server.peer, second).isEmpty());
        QTRY_COMPARE(page->frame()->loadedRows(), 1);
        QCOMPARE(page->state().grid.loaded.first().id, first);
    }

    // Id 0 is new: the first Save creates it with the distributor in creatorRef and shows its
    // id, a second updates; reopened, it shows its distributor and a Save keeps it.
    void createThenUpdate()
    {
        test::FeatureFixture f(managerServices(), 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->header()->distributorTile());
        QCOMPARE(f.scope->read(currentSettlementProvider).id, 0);
        QCoro::waitFor(page->header()->chooseDistributor());
        QCOMPARE(f.scope->read(selectedPartyAccountProvider).id, 110300004);
        QTRY_VERIFY(page->header()->distributorTile()->isVisible());
        // The turnover button asks for the distributor's account.
        QTest::mouseClick(page->header()->turnoverButton(), Qt::LeftButton);
        QCOMPARE(f.scope->read(accountTurnoverFilterProvider)->value.accountRef, 110300004);
        QTest::keyClicks(page->subjectField(), u"North route"_s);
        QCoro::waitFor(page->save());
        const qint64 id = f.scope->read(currentSettlementProvider).id;
        QVERIFY(id > 0);
        QJsonObject server = serverSettlement(m_server.peer, id);
        QCOMPARE(server.value(u"refTable"_s).toInt(), 53);
        QCOMPARE(server.value(u"creatorRef"_s).toInteger(), 110300004);
        QCOMPARE(server.value(u"subject"_s).toString(), u"North route"_s);
        QCOMPARE(page->idField()->text(), toLocalDigits(currentProfile(), QString::number(id)));
        QCOMPARE(savedNoticeText(id), u"شماره"_s + toLocalDigits(currentProfile(), QString::number(id)));

        page->header()->statusBox()->setCurrentIndex(2);
        Q_EMIT page->header()->statusBox()->activated(2);
        QCoro::waitFor(page->save());
        int withId = 0;
        for (const QJsonValue &v : test::serverRows(m_server.peer, u"accounting.settlements"_s))
            withId += v.toObject().value(u"subject"_s).toString() == u"North route"_s ? 1 : 0;
        QCOMPARE(withId, 1);
        QCOMPARE(serverSettlement(m_server.peer, id).value(u"statusRef"_s).toInt(), 2);

        // A refused save shows the server's error and keeps what is on screen.
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"SettlementUpdate"_s},
                                                         {u"message"_s, u"Forbidden"_s}}}});
        page->subjectField()->setFocus();
        QTest::keyClicks(page->subjectField(), u" 2"_s);
        QCoro::waitFor(page->save());
        ErrorMessageDialog *refused = nullptr;
        QTRY_VERIFY((refused = openDialog<ErrorMessageDialog>()));
        refused->close();
        QCOMPARE(f.scope->read(currentSettlementProvider).subject.value_or(QString()), u"North route 2"_s);
        QCOMPARE(serverSettlement(m_server.peer, id).value(u"subject"_s).toString(), u"North route"_s);
        delete page;

        // Opened again in a fresh scope: the distributor comes from creatorRef.
        test::FeatureFixture g(managerServices(), 1200);
        auto *again = g.show(new DistributionPage(g.context(), id));
        QTRY_COMPARE(g.scope->read(currentSettlementProvider).id, id);
        QTRY_COMPARE(again->header()->distributorTile()->options().value.value_or(QString()), u"Cab Traders"_s);
        QCOMPARE(again->header()->statusBox()->currentText(), u"ارسال"_s);
        QCoro::waitFor(again->save());
        QCOMPARE(serverSettlement(m_server.peer, id).value(u"creatorRef"_s).toInteger(), 110300004);
        delete again;

        // A new one takes a stored one by the number typed into its ID field; a text that is
        // no number does nothing.
        test::FeatureFixture h(managerServices(), 1200);
        auto *byId = h.show(new DistributionPage(h.context(), 0));
        QTRY_VERIFY(byId->header()->distributorTile());
        byId->idField()->setText(u"abc"_s);
        QTest::keyClick(byId->idField(), Qt::Key_Return);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may load
        QCOMPARE(h.scope->read(currentSettlementProvider).id, 0);
        byId->idField()->setText(toLocalDigits(currentProfile(), QString::number(id)));
        QTest::keyClick(byId->idField(), Qt::Key_Return);
        QTRY_COMPARE(h.scope->read(currentSettlementProvider).id, id);
        QTRY_COMPARE(h.scope->read(selectedPartyAccountProvider).id, 110300004);
    }

    // A stored distribution delivered shows "Delivered" in its status in every edition, though
    // only the Persian list offers the entry.
    void deliveredShowsInEveryEdition()
    {
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            test::FeatureFixture f(managerServices(), 1200);
            const qint64 id = stored(3, 110300004, 7, u"delivered"_s);
            QVERIFY(id > 0);
            auto *page = f.show(new DistributionPage(f.context(), id));
            QTRY_COMPARE_WITH_TIMEOUT(f.scope->read(currentSettlementProvider).id, id, 10000);
            QTRY_COMPARE(page->header()->statusBox()->currentData().toInt(), 3);
            QCOMPARE(page->header()->statusBox()->currentText(),
                     Tr({u"گەیندراوە"_s, u"تحویل شده"_s, u"Delivered"_s}).str());
            // The turnover button opens the distributor's account turnover.
            QTRY_COMPARE(f.scope->read(selectedPartyAccountProvider).id, 110300004);
            QTest::mouseClick(page->header()->turnoverButton(), Qt::LeftButton);
            QCOMPARE(f.router->current().name, u"reportTrans"_s);
            QCOMPARE(f.scope->read(accountTurnoverFilterProvider)->value.accountRef, 110300004);
            f.router->pop();
        }
        test::useProfile(u"fa"_s);
    }

    // A picker closed without a choice changes neither the distributor nor the distribution.
    void cancelledPicker()
    {
        FeatureServices services = managerServices();
        services.pickCustomer = [](QWidget *) -> QCoro::Task<std::optional<Customer>> { co_return std::nullopt; };
        test::FeatureFixture f(services, 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->header()->distributorTile());
        const Settle before = f.scope->read(currentSettlementProvider);
        QCoro::waitFor(page->header()->chooseDistributor());
        QCOMPARE(f.scope->read(selectedPartyAccountProvider).id, 0);
        QCOMPARE(f.scope->read(currentSettlementProvider).creatorRef, before.creatorRef);
        QCOMPARE(page->header()->distributorTile()->options().value.value_or(QString()), QString());
    }

    // Removing a line of an unsaved distribution sends nothing; of a saved one saves it.
    void removingLines()
    {
        test::FeatureFixture f(managerServices(), 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->showsGrid());
        Trans a = createTrans({.id = 7001, .accountRef = 110300004, .debtor = 250});
        Trans b = createTrans({.id = 7002, .accountRef = 110300005, .debtor = 90});
        f.scope->notifier(currentSettlementProvider)->addTransToSettlement({a, b});
        // Lines added by the editor's actions show at once.
        QCOMPARE(page->linesGrid()->model()->displayedCount(), 2);
        QVERIFY(f.window->grab().save(test::screenshotPath(u"distribution_lines_"_s + currentProfile().editionCode)));
        // A receipt's line opens its document; an invoice's opens nothing here.
        Trans receipt = createTrans({.id = 7003, .type = TransType::CashRecDoc, .accountRef = 110300004, .docRef = 61});
        f.scope->notifier(currentSettlementProvider)->addTransToSettlement({receipt});
        QVERIFY(page->linesGrid()->triggerRowAction(GridRowAction::View, 2));
        QCOMPARE(f.router->current().name, u"doc"_s);
        QCOMPARE(f.router->current().extra.toLongLong(), 61);
        f.router->pop();
        f.scope->notifier(currentSettlementProvider)->removeSettleItem(7003);
        m_server.peer.reset();
        QCoro::waitFor(page->removeLine(7001));
        QCOMPARE(page->linesGrid()->model()->displayedCount(), 1);
        QCOMPARE(m_server.peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray().size(), 0);

        Settle saved = f.scope->read(currentSettlementProvider);
        saved.id = stored(1, 110300004, 5, u"lines"_s);
        f.scope->notifier(currentSettlementProvider)->set(saved);
        f.scope->notifier(selectedPartyAccountProvider)->set(createAccount(110300004, u"Cab Traders"_s));
        m_server.peer.reset();
        QCoro::waitFor(page->removeLine(7002));
        QCOMPARE(page->linesGrid()->model()->displayedCount(), 0);
        const QJsonArray sent = m_server.peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().toObject().value(u"fields"_s).toArray().contains(u"SettlementUpdate"_s));
    }

    // Picked invoices join by their first journal line; one whose lines cannot be found is
    // left out and named, the others are added and show in the grid at once.
    void addingInvoices()
    {
        test::FeatureFixture f(managerServices(), 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->showsGrid());
        Order sale;
        sale.id = 100;
        sale.type = TransType::Sell;
        Order unknown;
        unknown.id = 999999;
        unknown.type = TransType::Sell;
        const QList<qint64> skipped = QCoro::waitFor(page->addInvoices({unknown, sale}));
        QCOMPARE(skipped, QList<qint64> {999999});
        const Settle s = f.scope->read(currentSettlementProvider);
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items.first().trans.idRef, 100);
        QCOMPARE(s.items.first().trans.type, TransType::Sell);
        QCOMPARE(page->linesGrid()->model()->displayedCount(), 1);
        ErrorMessageDialog *named = nullptr;
        QTRY_VERIFY((named = openDialog<ErrorMessageDialog>()));
        bool says = false;
        for (QLabel *l : named->findChildren<QLabel *>())
            says = says || l->text().contains(toLocalDigits(currentProfile(), u"999999"_s));
        QVERIFY(says);
        named->close();
        // Nothing picked adds nothing.
        QCOMPARE(QCoro::waitFor(page->addInvoices({})).size(), 0);
        QCOMPARE(f.scope->read(currentSettlementProvider).items.size(), 1);
    }

    // "Cash receipts" written into a Type cell, in any of the languages, opens the document
    // form on a new cash receipt of the distributor's account; another text opens nothing.
    void typeCellOpensCashReceipt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("English") << u"Cash receipts"_s << true;
        QTest::newRow("Persian") << u"دریافت نقد"_s << true;
        QTest::newRow("Kurdish with its dot") << u".وەرگرتنی نەقدی"_s << true;
        QTest::newRow("other text") << u"Receipts"_s << false;
    }
    void typeCellOpensCashReceipt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        test::FeatureFixture f(managerServices(), 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->showsGrid());
        f.scope->notifier(selectedPartyAccountProvider)->set(createAccount(110300004, u"Cab Traders"_s));
        f.scope->notifier(currentSettlementProvider)->addTransToSettlement(
            {createTrans({.id = 7101, .accountRef = 110300004, .debtor = 40})});
        GridModel *model = page->linesGrid()->model();
        const int type = page->linesGrid()->columnOf(u"type"_s);
        QVERIFY(model->setData(model->index(0, type), typed, Qt::EditRole));
        test::letTurnsPass(); // the turns in which a form would open
        DocPage *form = documentForm();
        QCOMPARE(form != nullptr, opens);
        if (!opens)
            return;
        const Doc doc = form->doc();
        QCOMPARE(doc.type, TransType::CashRecDoc);
        QCOMPARE(doc.accountFromRef, 110300004);
        QCOMPARE(f.scope->read(selectedPartyAccountProvider).id, 110300004);
        form->window()->close();
    }

    // The receipt saved in that form joins the distribution by the distributor's journal
    // line, and the distributor stays; a form closed without saving adds nothing.
    void aSavedReceiptJoins()
    {
        QVERIFY(QCoro::waitFor(loadCashBoxes()));
        test::FeatureFixture f(managerServices(), 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->showsGrid());
        f.scope->notifier(selectedPartyAccountProvider)
            ->set(createAccount(110300004, u"Cab Traders"_s));
        f.scope->notifier(currentSettlementProvider)
            ->addTransToSettlement(
                {createTrans({.id = 7301, .accountRef = 110300004, .debtor = 40})});
        GridModel *model = page->linesGrid()->model();
        const int type = page->linesGrid()->columnOf(u"type"_s);
        QVERIFY(model->setData(model->index(0, type), u"Cash receipts"_s, Qt::EditRole));
        DocPage *form = nullptr;
        QTRY_VERIFY((form = documentForm()));
        form->window()->close();
        QTRY_VERIFY(!documentForm());
        QCOMPARE(f.scope->read(currentSettlementProvider).items.size(), 1);

        QVERIFY(model->setData(model->index(0, type), u"Cash receipts"_s, Qt::EditRole));
        QTRY_VERIFY((form = documentForm()));
        QTRY_VERIFY(form->state().loaded);
        typeAmount(form->amountField(), u"75"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!documentForm(), 10000);
        // The editor reads the dialog's answer from the event loop after the dialog hides.
        QTRY_COMPARE(f.scope->read(currentSettlementProvider).items.size(), 2);
        const Settle s = f.scope->read(currentSettlementProvider);
        const Trans joined = s.items.last().trans;
        QVERIFY(joined.id > 0); // the journal line the server made
        QVERIFY(joined.docRef > 0);
        QCOMPARE(joined.type, TransType::CashRecDoc);
        QCOMPARE(customerIdOfAccount(joined.accountRef), 4);
        QCOMPARE(model->displayedCount(), 2);
        QCOMPARE(f.scope->read(selectedPartyAccountProvider).id, 110300004);
        QCOMPARE(page->header()->distributorTile()->options().value.value_or(QString()),
                 u"Cab Traders"_s);
    }

    // Which side of a saved document joins: the distributor's, from side first, in its own
    // account or its account in a currency; none when neither side is his.
    void distributorSideOfADocument_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("side"); // 0 none, 1 from, 2 to
        QTest::newRow("from side") << qint64(110300004) << qint64(1101001) << 1;
        QTest::newRow("to side in a currency") << qint64(1101001) << qint64(1103000041) << 2;
        QTest::newRow("another person") << qint64(110300005) << qint64(1101001) << 0;
        QTest::newRow("no accounts") << qint64(0) << qint64(0) << 0;
    }
    void distributorSideOfADocument()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, side);
        Doc doc = initDoc({.type = TransType::CashRecDoc});
        doc.id = 88;
        doc.accountFromRef = from;
        doc.accountToRef = to;
        doc.from = createTrans({.id = 1, .accountRef = from, .creditor = 30});
        doc.to = createTrans({.id = 2, .accountRef = to, .debtor = 30});
        const std::optional<Trans> line = distributorLineOfDocument(doc, 110300004);
        QCOMPARE(line.has_value(), side != 0);
        if (!line)
            return;
        QCOMPARE(line->id, side == 1 ? 1 : 2);
        QCOMPARE(line->docRef, 88);
        QCOMPARE(line->type, TransType::CashRecDoc);
    }

    // The two report buttons hand the distribution's invoices to the order-lines reports.
    void orderItemsReportsOfTheInvoices()
    {
        test::FeatureFixture f(managerServices(), 1200);
        auto *page = f.show(new DistributionPage(f.context(), 0));
        QTRY_VERIFY(page->showsGrid());
        f.scope->notifier(currentSettlementProvider)
            ->addTransToSettlement(
                {createTrans(
                     {.id = 7401, .type = TransType::Sell, .idRef = 100, .accountRef = 110300004}),
                 createTrans({.id = 7402,
                              .type = TransType::Sell,
                              .idRef = 101,
                              .accountRef = 110300004})});
        QVERIFY(page->orderItemsButton()->isVisible() && page->orderItemsAggButton()->isVisible());
        QTest::mouseClick(page->orderItemsButton(), Qt::LeftButton);
        QCOMPARE(f.router->current().name, u"orderItemsReport"_s);
        QCOMPARE(f.scope->read(orderItemsFilterProvider)->value.factorIds,
                 (QList<qint64> {100, 101}));
        f.router->pop();
        f.scope->notifier(orderItemsFilterProvider)->value.factorIds.clear();
        QTest::mouseClick(page->orderItemsAggButton(), Qt::LeftButton);
        QCOMPARE(f.router->current().name, u"orderItemsAggReport"_s);
        QCOMPARE(f.scope->read(orderItemsFilterProvider)->value.factorIds,
                 (QList<qint64> {100, 101}));
        f.router->pop();
        f.scope->notifier(orderItemsFilterProvider)->value.factorIds.clear();
    }

    // At 700 pixels the cards, the end text and the sums show and the header stacks; at 701 the
    // grid and the groups side by side. The balance is green above 0, pink otherwise.
    void layoutsAndSums()
    {
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            test::FeatureFixture f(managerServices(), 700);
            f.window->resize(700, 700);
            auto *page = f.show(new DistributionPage(f.context(), 0));
            QTRY_VERIFY(!page->showsGrid());
            QVERIFY(page->sumsBar()->isVisible());
            QVERIFY(page->header()->isStacked());
            QLabel *end = page->narrowLines()->findChild<QLabel *>(u"noMoreItems"_s);
            QTRY_VERIFY(end);
            QCOMPARE(end->text(), noMoreItemsText());
            Settle s = f.scope->read(currentSettlementProvider);
            s.sumCreditor = 500;
            s.sumDebtor = 200;
            f.scope->notifier(currentSettlementProvider)->set(s);
            QCOMPARE(page->balanceLabel()->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
            s.sumCreditor = 200;
            s.sumDebtor = 200;
            f.scope->notifier(currentSettlementProvider)->set(s);
            QCOMPARE(page->balanceLabel()->palette().color(QPalette::WindowText), QColor(0xE9, 0x1E, 0x63));
            QVERIFY(f.window->grab().save(test::screenshotPath(u"distribution_narrow_"_s + code)));

            f.window->resize(701, 700);
            QTRY_VERIFY(page->showsGrid());
            QVERIFY(!page->sumsBar()->isVisible());
            QVERIFY(!page->header()->isStacked());
            f.window->resize(1200, 700);
            Trans line = createTrans({.id = 7201, .accountRef = 110300004, .debtor = 250});
            line.account = createAccount(110300004, u"Cab Traders"_s);
            f.scope->notifier(currentSettlementProvider)->addTransToSettlement({line});
            test::letTurnsPass();
            QVERIFY(f.window->grab().save(test::screenshotPath(u"distribution_wide_"_s + code)));
        }
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestDistributionPages)
#include "test_distribution_pages.moc"
