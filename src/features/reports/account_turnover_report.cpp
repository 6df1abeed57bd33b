/*
 * Shows journal lines as a grid or as a list of cards, for the account turnover and, with the log
 * flag, for the database log. Both forms read one filter holder; the presets change it and notify,
 * and an open page answers by reloading both forms. The page state keeps the view mode, the values
 * of the filter form and the fetched records through which a grid row is traced back to its
 * journal line. The filter form works on its own ReportFilter, which is copied into the line
 * filter when applied. In pick mode the chosen lines go out through linesPicked before the page is
 * popped.
 */
#include "features/reports/account_turnover_report.h"

#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/texts.h"
#include "features/finance/accounts/trans_roll_print.h"
#include "features/grid_screen.h"
#include "features/history/history_filters.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/print/grid_printout.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/invoices/print/receipt_print.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/reports/account_report_cards.h"
#include "features/reports/statistics_report.h"
#include "features/screen_states.h"
#include "models/trans_type.h"
#include "models/user.h"
#include "widgets/choice_dialog.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/search_field.h"
#include "widgets/wait_dialog.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The caller takes ownership of the holder. Its logs flag makes the card fetch ask for the log
// instead of the journal.
TransFilterHolder *makeLogFilter()
{
    auto *holder = new TransFilterHolder;
    holder->value.logs = true;
    return holder;
}

} // namespace

const ChangeNotifierProvider<TransFilterHolder>
    databaseLogFilterProvider(u"databaseLogFilterProvider"_s, [](Ref) {
        return std::unique_ptr<TransFilterHolder>(makeLogFilter());
    });

// Narrows the turnover to one account and drops the limits on kinds and codings, so all its lines
// can show. Other fields, such as the date range and the search text, stay as they were.
void presetTurnoverForAccount(ProviderContainer &scope, qint64 accountRef, const QString &name)
{
    TransFilterHolder *holder = scope.notifier(accountTurnoverFilterProvider);
    TransListFilter &f = holder->value;
    f.accountRef = accountRef;
    f.accountName = name;
    f.typerefs.clear();
    f.codingRefNot.reset();
    f.codingRefNots.clear();
    f.page = 1;
    // Comes last because an open page reloads at once on this signal and must find every field
    // already set.
    holder->notifyListeners();
}

// The counterpart for kinds: the account is cleared, so lines of all accounts can show. With no
// account name in the filter, each card shows its own.
void presetTurnoverForKinds(ProviderContainer &scope, const QList<TransType> &kinds,
                            const QList<qint64> &excludedCodings)
{
    TransFilterHolder *holder = scope.notifier(accountTurnoverFilterProvider);
    TransListFilter &f = holder->value;
    f.accountRef = 0;
    f.accountName.clear();
    f.typerefs = kinds;
    f.codingRefNots = excludedCodings;
    f.page = 1;
    holder->notifyListeners();
}

ListViewMode toggledReportView(ListViewMode mode)
{
    return mode == ListViewMode::TILE ? ListViewMode::TABLE : ListViewMode::TILE;
}

// Fields left open in the form become 0 or empty and so replace an earlier preset, such as its
// account. The search text and the logs flag are left alone. Nobody is notified; the caller has to
// reload.
void applyReportFilterToLines(const ReportFilter &from, TransListFilter &to)
{
    to.page = 0;
    to.dateRange = from.dateRange;
    to.accountRef = from.customerAccountRef.value_or(0);
    to.accountName = from.customerName.value_or(QString());
    to.typerefs.clear();
    for (int kind : from.kinds)
        to.typerefs.append(TransType(kind));
    to.ownerRef = from.profileId.value_or(0);
    to.ownerName = from.profileName.value_or(QString());
    to.codingRefNot = 0;
    to.codingRefNots.clear();
}

QString accountTurnoverTitle()
{
    return Tr {u"دۆخی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s};
}

// The state and the filter are set up first because the grid's options and the card page use them.
// showMode() comes at the end, when both views exist, and starts the first card page if the cards
// are the view on show.
TransReportPage::TransReportPage(const PageContext &context, bool log, bool pick,
                                 const QString &objectName, const QString &title, QWidget *parent)
    : FeaturePage(context, objectName, title, parent)
    , m_log(log)
    , m_pick(pick)
{
    const QString stateName = log ? u"databaseLogReport"_s : u"accountTurnoverReport"_s;
    if (context.scope) {
        m_state = &pageState<TransReportState>(
            stateName, context, this,
            [] {
                auto s = std::make_unique<TransReportState>();
                // The saved setting only gives the starting view; toggling afterwards changes this
                // state and not the setting. showMode() treats any value but TABLE as cards.
                s->mode = ListViewMode(settingValues().transListView);
                return s;
            },
            [](const TransReportState &) { return true; });
        m_filter = context.scope->notifier(log ? databaseLogFilterProvider
                                               : accountTurnoverFilterProvider);
    } else {
        // Without a scope there is no provider to ask. All such pages share this one state, so the
        // view mode carries over between them, while each has a filter holder of its own.
        static TransReportState loose;
        m_state = &loose;
        m_ownFilter.reset(log ? makeLogFilter() : new TransFilterHolder);
        m_filter = m_ownFilter.get();
    }
    // Set on every construction, so that the holder fits this page whatever it held before.
    m_filter->value.logs = log;

    ReportPageOptions options;
    options.reportKey = u"transReport"_s;
    options.title = log ? title : accountTurnoverTitle();
    if (context.scope)
        options.store = settingsGridStore(context.scope->read(appSettingsProvider));
    options.columns = transReportColumns(log, severalCurrencies());
    // The page itself is not captured, because a request may outlast it. If the holder is gone, a
    // default filter is used.
    options.fetch = [filter = QPointer<TransFilterHolder>(m_filter), records = m_state->records](
                        ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        return fetchTransReportPage(filter ? filter->value : TransListFilter(), request, records);
    };
    options.filterCallback = [this](QWidget *host) { return openFilterDialog(host); };
    options.toggleView = [this] { toggleView(); };
    options.showConfirmButton = pick;
    options.onConfirm = [this](const QList<GridRowData> &ticked) {
        QList<Trans> lines;
        // Grid rows do not carry the journal line, so each ticked row is looked up in the loaded
        // records; a row without a record is left out.
        for (const GridRowData &row : ticked)
            if (const std::optional<Trans> line = findTransRecordForRow(gridRecords(), row))
                lines.append(*line);
        Q_EMIT linesPicked(lines);
        popRouteIfPossible(router());
    };
    m_frame = new PagedGridView(options);
    connect(m_frame, &PagedGridView::recordsCleared, this, [records = m_state->records] {
        // When the grid drops its rows, the lines behind them go too, so that a row cannot be
        // traced to a line from an earlier load.
        ++records->generation;
        records->loaded.clear();
    });
    connect(m_frame->grid(), &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                onGridAction(int(action), cell.row);
            });

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    m_cardPage = buildCardPage();
    m_views->addWidget(m_cardPage);
    setBody(m_views);

    // A caller's preset reloads what is open: the cards and the grid follow the new account.
    connect(m_filter, &NotifierBase::changed, this, [this] {
        m_accountHeading->setText(m_filter->value.accountName);
        refresh();
    });
    showMode();
}

ActionTypeFilter *TransReportPage::actionFilter() const
{
    return m_actions;
}

ReportView *TransReportPage::filterView() const
{
    return m_view;
}

bool TransReportPage::showsGrid() const
{
    return m_views->currentWidget() == m_frame;
}

QWidget *TransReportPage::buildCardPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    ReportCommandMenuOptions menu;
    const auto entry = [](char32_t icon, const Tr &label, int value) {
        MenuEntry e;
        e.icon = materialIcon(icon);
        e.label = label;
        e.value = value;
        e.showLabel = true;
        return e;
    };
    // The numbers 1 to 4 are what entryTapped hands back and must agree with the cases of the
    // switch below.
    menu.entries = {entry(0xef4f, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, 1),
                    entry(0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, 2),
                    entry(0xe5d5, Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, 3),
                    entry(0xe8f4, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, 4)};
    menu.onSearch = [this](const QString &text) { search(text); };
    m_menu = new ReportCommandMenu(menu, page);
    m_menu->setObjectName(u"cardMenu"_s);
    connect(m_menu, &ReportCommandMenu::entryTapped, this, [this](int value) {
        switch (value) {
        case 1:
            runFilters();
            break;
        case 2:
            printLines();
            break;
        case 3:
            m_cards->reload();
            break;
        case 4:
            toggleView();
            break;
        default:
            break;
        }
    });
    column->addWidget(m_menu);
    m_heading = plainLabel(title(), page);
    m_heading->setObjectName(u"heading"_s);
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);
    m_accountHeading = plainLabel(m_log ? QString() : m_filter->value.accountName, page);
    m_accountHeading->setObjectName(u"accountHeading"_s);
    m_accountHeading->setAlignment(Qt::AlignCenter);
    // The log is not tied to one account, so its heading stays hidden and each card names the
    // account instead.
    m_accountHeading->setVisible(!m_log);
    column->addWidget(m_accountHeading);

    m_cards = new TransCardList(
        [filter = QPointer<TransFilterHolder>(m_filter)](
            int page, int take) -> QCoro::Task<ApiResult<QList<Trans>>> {
            // A holder that is gone yields an empty page, which ends the list without showing an
            // error.
            if (!filter)
                co_return ApiResultData<QList<Trans>>(QList<Trans>());
            // Works on a copy, so the page and take set here do not reach the shared holder, and a
            // filter changed during the wait does not alter this request.
            TransListFilter f = filter->value;
            f.page = page;
            f.take = take;
            // The repository lives in the coroutine's frame and so stays alive until the answer
            // has come.
            const TransRepository repository;
            QCoro::Task<ApiResult<QList<Trans>>> call
                = f.logs ? repository.logs(f) : repository.list(f);
            const ApiResult<QList<Trans>> answer = co_await call;
            co_return answer;
        },
        [this](const Trans &line) { return cardOf(line); }, page);
    column->addWidget(m_cards, 1);

    m_foot = new QWidget(page);
    m_foot->setObjectName(u"footRow"_s);
    auto *foot = new QHBoxLayout(m_foot);
    // This button serves the cards only; the grid has its own confirm button, switched on by the
    // same flag.
    if (m_pick) {
        m_pickButton = new QToolButton(m_foot);
        m_pickButton->setObjectName(u"pickButton"_s);
        m_pickButton->setIcon(materialIcon(0xe876));
        m_pickButton->setText(Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Pick"_s});
        connect(m_pickButton, &QToolButton::clicked, this, [this] { pickLines(); });
        foot->addWidget(m_pickButton);
        foot->addStretch(1);
    }
    m_scrollTop = new ScrollTopRefreshButton(m_foot);
    m_scrollTop->setList(m_cards);
    connect(m_scrollTop, &ScrollTopRefreshButton::refreshRequested, this, [this] {
        m_filter->value.page = 1;
        m_cards->reload();
    });
    foot->addWidget(m_scrollTop);
    foot->addStretch(1);
    auto *filterButton = new QToolButton(m_foot);
    filterButton->setObjectName(u"filterButton"_s);
    filterButton->setIcon(materialIcon(0xef4f));
    connect(filterButton, &QToolButton::clicked, this, [this] { runFilters(); });
    foot->addWidget(filterButton);
    column->addWidget(m_foot);
    return page;
}

TransLineCard *TransReportPage::cardOf(const Trans &line)
{
    TransLineCardOptions o;
    o.log = m_log;
    // When the filter names one account, the heading already shows it and the cards leave it out.
    o.showAccount = m_log || m_filter->value.accountName.isEmpty();
    o.pickable = m_pick;
    // On log cards and on pages without a scope both rights stay false, so Edit and Delete are not
    // offered.
    if (!m_log && context().scope) {
        const UserAccess access = currentUserAccess(scope());
        o.mayEdit = turnoverLineMayEdit(line, access, currentUser().id);
        o.mayDelete = turnoverLineMayDelete(line, access, currentUser().id);
    }
    auto *card = new TransLineCard(line, o);
    // The line is captured by value, so the action does not depend on the list still holding it.
    connect(card, &TransLineCard::actionPressed, this,
            [this, line](const QString &name) { onCardAction(line, name); });
    return card;
}

// The cards are loaded when first shown, not while the grid is in front. Since only an empty list
// triggers this, one that came back without lines is asked again each time it is shown, while a
// filled one is kept as it is.
void TransReportPage::showMode()
{
    const bool grid = m_state->mode == ListViewMode::TABLE;
    m_views->setCurrentWidget(grid ? static_cast<QWidget *>(m_frame) : m_cardPage);
    if (!grid && m_cards->items().isEmpty() && !m_cards->isLoading())
        m_cards->reload();
}

void TransReportPage::toggleView()
{
    m_state->mode = toggledReportView(m_state->mode);
    showMode();
}

// The holder is not notified, so only the cards reload; the grid meets the new text at its next
// fetch.
void TransReportPage::search(const QString &text)
{
    m_filter->value.contain = text;
    m_filter->value.page = 1;
    m_cards->reload();
}

// The hidden view is reloaded as well, so that switching does not bring back lines of the old
// filter.
void TransReportPage::refresh()
{
    m_cards->reload();
    m_frame->reload();
}

// Serves both the grid's filter callback and runFilters() of the cards. Reloading is left to the
// caller, which gets true when the dialog was confirmed.
QCoro::Task<bool> TransReportPage::openFilterDialog(QWidget *host)
{
    ReportViewOptions form;
    // The form edits the page state directly, so its choices are still there when the dialog is
    // opened again.
    form.filter = &m_state->reportFilter;
    form.pickers = reportServicePickers(context().scope);
    if (m_log) {
        // The log's own choice, the action letters, leads the filter panel.
        m_actions = new ActionTypeFilter(&m_filter->value);
        // This item works on the line filter itself, because applyReportFilterToLines() carries no
        // action letters over.
        form.leadingItems = {m_actions};
    }
    form.onApply = [filter = QPointer<TransFilterHolder>(m_filter), state = m_state] {
        // The holder may disappear while the dialog is open; applying then does nothing.
        if (filter)
            applyReportFilterToLines(state->reportFilter, filter->value);
    };
    m_view = new ReportView(form);
    const bool confirmed = co_await showFilterDialog(host, m_view, FilterBoxKind::Responsive);
    co_return confirmed;
}

QCoro::Task<void> TransReportPage::runFilters()
{
    QPointer<TransReportPage> self(this);
    co_await openFilterDialog(this);
    // The page may have been closed during the dialog, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    // Whatever the answer, the cards start again from the first page.
    m_filter->value.page = 1;
    m_cards->reload();
}

// Builds the same job as printLines(), so the two agree on which lines are printed.
QList<Trans> TransReportPage::printedLines() const
{
    return transLinesPrintJob(m_cards->items(), m_filter->value.accountName).lines;
}

void TransReportPage::printLines()
{
    // Takes only lines already loaded as cards: with two pages scrolled in, no more than 40. Pages
    // not yet fetched are not printed, even when the grid is the view on show.
    const TransLinesPrintJob job
        = transLinesPrintJob(m_cards->items(), m_filter->value.accountName);
    openPrintViewer(context(), transLinesPrintRequest(job));
}

// With the grid in front the result is empty, as the grid's ticks are handled by its own confirm
// button. The signal goes out even when nothing is ticked, so receivers must cope with an empty
// list.
QList<Trans> TransReportPage::pickLines()
{
    const QList<Trans> lines = showsGrid() ? QList<Trans>() : m_cards->tickedLines();
    Q_EMIT linesPicked(lines);
    popRouteIfPossible(router());
    return lines;
}

// The names are those the buttons get in TransLineCard; a new button there needs its branch here.
void TransReportPage::onCardAction(const Trans &line, const QString &name)
{
    if (name == u"order"_s) {
        // Other kinds have no order to open, and the press is ignored.
        if (isTradeKind(line.type))
            viewOrderCommand(context(), line.idRef);
    } else if (name == u"edit"_s) {
        // The card may have been drawn some time ago, so the right is checked again against the
        // user's present access.
        if (!turnoverLineMayEdit(line, currentUserAccess(scope()), currentUser().id))
            return;
        // In pick mode the host's own handler, if it set one, takes the place of opening the
        // document.
        if (m_pick && m_lineOpening)
            m_lineOpening(line);
        else
            openLineDocument(scope(), line, SourceType::NON);
    } else if (name == u"print"_s) {
        printTransactionSource(this, context(), line);
    } else if (name == u"delete"_s) {
        deleteLine(line);
    }
}

// The line is taken by value because this coroutine waits: the caller's line belongs to a card's
// connection, which is gone once a reload deletes the card.
QCoro::Task<void> TransReportPage::deleteLine(Trans line)
{
    QPointer<TransReportPage> self(this);
    // In pick mode a deletion given by the host replaces the question and the removal below; both
    // views are reloaded once it is done.
    if (m_pick && m_lineDeletion) {
        QCoro::Task<void> deletion = m_lineDeletion(line);
        co_await deletion;
        if (self)
            refresh();
        co_return;
    }
    const std::optional<int> answer = co_await showYesNoDialog(
        this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    // A missing answer counts as 0, so nothing but an explicit 1 goes on to delete.
    if (!self || answer.value_or(0) != 1)
        co_return;
    // The right is asked again when the deletion runs, not only when the button was drawn.
    if (!turnoverLineMayDelete(line, currentUserAccess(scope()), currentUser().id))
        co_return;
    QPointer<ScreenState> screen(watchScreenState(scope(), u"TransFilterListState"_s, this));
    // Without a screen state there is nothing to run the removal on, so it stops before the wait
    // dialog appears.
    if (!screen)
        co_return;
    WaitDialogHandle wait = showWaitDialog(this);
    co_await removeLineDocument(*screen, line, SourceType::NON);
    wait.close();
}

// Handles the row buttons of the grid. View opens trade kinds only. Edit goes to the host's
// handler in pick mode, with the report left open, and otherwise opens the line's document; on the
// log it does nothing.
void TransReportPage::onGridAction(int action, const GridRowData &row)
{
    const std::optional<Trans> line = findTransRecordForRow(gridRecords(), row);
    // The records may have been cleared since the row was drawn; without its line there is nothing
    // to act on.
    if (!line)
        return;
    if (GridRowAction(action) == GridRowAction::View) {
        if (isTradeKind(line->type))
            viewOrderCommand(context(), line->idRef);
    } else if (GridRowAction(action) == GridRowAction::Edit && !m_log && m_pick && m_lineOpening) {
        m_lineOpening(*line);
    } else if (GridRowAction(action) == GridRowAction::Edit && !m_log) {
        // A document that opens on the home page (or in no screen) needs the report out of
        // the way first.
        const std::optional<QString> route = documentRouteByType(line->type);
        // For example, a kind without a route, or one whose route is home, closes the report
        // before its document opens; a kind with another route leaves the report in place.
        if (!route || *route == u"home"_s)
            popRouteIfPossible(router());
        openLineDocument(scope(), *line, SourceType::NON);
    }
}

// The turnover form of the report, with log fixed to false. The page title puts the word for
// report in front, in English "Report Account Turnover", while the grid uses the shorter title
// alone.
AccountTurnoverReportPage::AccountTurnoverReportPage(const PageContext &context, bool pick,
                                                     QWidget *parent)
    : TransReportPage(
        context, false, pick, u"AccountTurnoverReportPage"_s,
        Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' ' + accountTurnoverTitle(), parent)
{
}

} // namespace kv
