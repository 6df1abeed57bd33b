/*
 * Shows the stock ledger in two views, a paged grid and a card list, which ask the same repository
 * with the same filter. The constructor takes the shared filter when the page has a scope and a
 * private one otherwise, then builds both views over one state object. The grid works out its next
 * page from the lines already loaded and keeps those records, because its cells alone are not
 * enough to open a document. A command from either view ends in runLineCommand, which maps the
 * line's kind to an invoice, a wastage entry or nothing.
 */
#include "features/reports/cardex_report.h"

#include "api/api_environment.h"
#include "api/catalogue_repositories.h"
#include "api/error_decoding.h"
#include "api/repository_rule.h"
#include "api/wastage_repository.h"
#include "core/app_settings.h"
#include "features/reports/sales_report_cards.h"
#include "features/routes.h"
#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "features/invoices/lists/order_commands.h"
#include "features/reports/statistics_report.h"
#include "localdb/stores/product_catalog.h"
#include "models/connection_state.h"
#include "models/market.h"
#include "models/trans_type.h"
#include "widgets/grid_columns.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"

#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The minimum width is capped by the starting width: the default 70 gives a minimum of 60, while a
// column created at 50 would get 50, so the minimum never exceeds the width.
GridColumn plainNumber(const QString &field, const QString &title, bool hidden = false,
                       double width = 70)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.type = GridColumnType::Number;
    c.numberPattern = u"#,###"_s;
    c.width = width;
    c.minWidth = qMin(width, 60.0);
    c.hidden = hidden;
    return c;
}

GridColumn text(const QString &field, const QString &title, double width = 200)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.minWidth = qMin(width, 60.0);
    return c;
}

// Builds on plainNumber, so the column stays numeric, but shows its cells through formatNumber
// instead of relying on the pattern alone, and adds a sum in the footer.
GridColumn quantity(const QString &field, const QString &title)
{
    GridColumn c = plainNumber(field, title);
    c.formatter = [](const QVariant &v) { return formatNumber(v.toDouble()); };
    c.footer = GridFooterKind::Sum;
    return c;
}

// Used for unit prices and currency ratios, whose total would mean nothing, so the footer is
// switched off. The sum columns call buildNumberGridColumn directly and keep the footer it gives
// them.
GridColumn amount(const QString &field, const QString &title)
{
    GridColumn c = buildNumberGridColumn(field, title, false);
    c.footer = GridFooterKind::None;
    return c;
}

QString joined(const Tr &a, const Tr &b)
{
    return a.str() + u' ' + b.str();
}

// Both conditions must hold: a user who chose to work offline is refused even while the server is
// reachable. The grid and the cards test this before each request.
bool serverAnswers()
{
    return connectionState().serverReachable.value() && currentWorkMode() != WorkMode::Offline;
}

} // namespace

QString cardexReportTitle()
{
    return joined(Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s},
                  Tr {u"کارتی کاڵا"_s, u"کاردکس"_s, u"Cardex"_s});
}

// The line has one value, fee and sum, and incDec decides on which side they appear. The factors
// in and out are 1 and 0 or the reverse: an incoming line of value 5, fee 100 and sum 500 fills
// the In cells with those figures and the Out cells with 0. The remaining stock (valueR, feeR,
// sumR) is copied as it stands. The keys must match the field names in cardexReportColumns.
GridRowData buildCardexGridRow(const CardexRow &l)
{
    const double in = l.incDec ? 1 : 0;
    const double out = l.incDec ? 0 : 1;
    // A refTable number that matches no known type leaves the kind text empty; the row is still
    // built.
    const std::optional<TransType> type = transTypeFromIndex(l.refTable);
    const QString kind = type ? transTypeName(*type) : QString();
    return {
        {u""_s, QString()},
        {u"id"_s, l.id},
        {u"date"_s, toLocalDigits(currentProfile(), formatDateTime(l.date))},
        {u"productRef"_s, l.productRef},
        {u"productItemRef"_s, l.productItemRef ? QVariant(*l.productItemRef) : QVariant()},
        {u"customerRef"_s, l.customer ? QVariant(l.customer->id) : QVariant()},
        {u"customerName"_s, l.customer ? QVariant(l.customer->name) : QVariant()},
        {u"refTable"_s, kind},
        {u"refId"_s, l.refId},
        {u"incDec"_s, l.incDec ? 1 : 0},
        {u"unitName"_s, l.productItem.productQuantity.unitName},
        {u"valueIn"_s, l.value * in},
        {u"feeIn"_s, l.fee * in},
        {u"sumIn"_s, l.sum * in},
        {u"valueOut"_s, l.value * out},
        {u"feeOut"_s, l.fee * out},
        {u"sumOut"_s, l.sum * out},
        {u"valueR"_s, l.valueR},
        {u"feeR"_s, l.feeR},
        {u"sumR"_s, l.sumR},
        {u"currency"_s, currencyTable().nameOf(l.currencyRef)},
        {u"currencyRatioM"_s, l.currencyRatioM},
        {u"currencyRatioD"_s, l.currencyRatioD},
    };
}

// Returns a copy, so the caller can go on using the record after the loaded list is cleared by a
// reload. The first match wins, and a row without an "id" cell searches for 0.
std::optional<CardexRow> findCardexRecordForRow(const QList<CardexRow> &loaded,
                                                const GridRowData &row)
{
    const qint64 id = row.value(u"id"_s).toLongLong();
    for (const CardexRow &l : loaded)
        if (l.id == id)
            return l;
    return std::nullopt;
}

// Each field name must also be a key of buildCardexGridRow, or its cells have nothing to show. The
// row carries the currency cells in either case; only the columns depend on multiCurrency.
QList<GridColumn> cardexReportColumns(bool multiCurrency)
{
    const Tr id {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
    const Tr goods {u"بەرهەم"_s, u"کالا"_s, u"Goods"_s};
    const Tr customer {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    const Tr value {u"ڕادە"_s, u"مقدار"_s, u"Value"_s};
    const Tr per {u"نرخ"_s, u"فی واحد"_s, u"Per"_s};
    const Tr sum {u"کۆ"_s, u"جمع"_s, u"Sum"_s};
    const Tr buy {u"کڕین"_s, u"خرید"_s, u"Buy"_s};
    const Tr sell {u"فرۆش"_s, u"فروش"_s, u"Sell"_s};
    const Tr stock {u"بون"_s, u"موجودی"_s, u"Stock"_s};
    QList<GridColumn> c;
    GridColumn actions = buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit);
    c.append(actions);
    c.append(plainNumber(u"id"_s, id));
    c.append(text(u"date"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}));
    // The product references, like refId and incDec further down, are created hidden: they belong
    // to the column set without showing at first.
    c.append(plainNumber(u"productRef"_s, goods, true));
    c.append(plainNumber(u"productItemRef"_s, goods, true));
    c.append(plainNumber(u"customerRef"_s, joined(id, customer), false, 200));
    c.append(text(u"customerName"_s, customer));
    c.append(text(u"refTable"_s, Tr {u"بەش"_s, u"بخش"_s, u"Part"_s}));
    c.append(plainNumber(u"refId"_s, id, true));
    c.append(plainNumber(u"incDec"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, true));
    c.append(text(u"unitName"_s, Tr {u"یەکە"_s, u"نام واحد"_s, u"Unit Name"_s}));
    c.append(quantity(u"valueIn"_s, joined(value, buy)));
    c.append(amount(u"feeIn"_s, joined(per, buy)));
    c.append(buildNumberGridColumn(u"sumIn"_s, joined(sum, buy), false));
    c.append(quantity(u"valueOut"_s, joined(value, sell)));
    c.append(amount(u"feeOut"_s, joined(per, sell)));
    c.append(buildNumberGridColumn(u"sumOut"_s, joined(sum, sell), false));
    c.append(quantity(u"valueR"_s, joined(value, stock)));
    c.append(amount(u"feeR"_s, joined(per, stock)));
    c.append(buildNumberGridColumn(u"sumR"_s, joined(sum, stock), false));
    if (multiCurrency) {
        c.append(text(u"currency"_s, Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, 70));
        c.append(amount(u"currencyRatioM"_s, Tr {u"لێکدان"_s, u"ضرب"_s, u"Multiplication"_s}));
        c.append(amount(u"currencyRatioD"_s, Tr {u"دابەشکردن"_s, u"تقسیم"_s, u"Division"_s}));
    }
    return c;
}

ReportFilter cardexReportFilter()
{
    return ReportFilter(true, false, true, false, std::nullopt, false);
}

// Leaves the page size alone. Page 0 is only a reset, since both views write the real page before
// they ask. Product 0 stands for no product, and the constructor reads it that way too.
void applyReportFilterToCardex(const ReportFilter &from, CardexFilter &to)
{
    to.page = 0;
    to.dateRange = from.dateRange;
    to.productRef = from.productId.value_or(0);
}

// A refTable that matches no known type counts as no invoice, so such a line opens nothing.
bool cardexLineIsInvoice(const CardexRow &line)
{
    static const QList<TransType> invoices {TransType::Buy, TransType::Sell, TransType::RevertSell,
                                            TransType::RevertBuy, TransType::PreSell};
    const std::optional<TransType> type = transTypeFromIndex(line.refTable);
    return type && invoices.contains(*type);
}

bool cardexLineIsWastage(const CardexRow &line)
{
    static const QList<TransType> wastages {TransType::Wastages, TransType::ContrastPositive,
                                            TransType::ContrastNegative, TransType::WastageSell,
                                            TransType::WastageNonSell, TransType::Use,
                                            TransType::UseInProduction};
    const std::optional<TransType> type = transTypeFromIndex(line.refTable);
    return type && wastages.contains(*type);
}

// The invoice test comes first and settles both commands. A Sell line gives InvoiceDetail for View
// and InvoiceEdit for Edit; a Use line gives Wastage for Edit but None for View.
CardexLineTarget cardexLineTarget(const CardexRow &line, CardexLineCommand command)
{
    if (cardexLineIsInvoice(line))
        return command == CardexLineCommand::View ? CardexLineTarget::InvoiceDetail
                                                  : CardexLineTarget::InvoiceEdit;
    if (cardexLineIsWastage(line) && command == CardexLineCommand::Edit)
        return CardexLineTarget::Wastage;
    return CardexLineTarget::None;
}

QCoro::Task<bool> openWastageOfCardexLine(PageContext context, qint64 wastageId)
{
    // The router can be destroyed while the record loads. The QPointer then turns null and the
    // check after the wait returns false instead of pushing a route on a dead object.
    QPointer<Router> router(context.router);
    const ApiResult<WastageRecord> answer = co_await WastageRepository().get(wastageId);
    if (!router || !apiResultHasNoError(answer) || !answer.data())
        co_return false;
    pushRoute(*router, routes::wastage, std::optional<WastageRecord>(*answer.data()));
    co_return true;
}

// The reference points into the shared filter while that exists and into the page's own copy
// otherwise, so it should be fetched anew rather than kept across a wait.
CardexFilter &CardexReportPage::cardexFilter() const
{
    return m_state->cardex();
}

// The order matters: the filter source is settled before the product, range and view mode are
// read, and showMode runs last because it needs the stack, the frame and the cards.
CardexReportPage::CardexReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"CardexReportPage"_s, cardexReportTitle(), parent)
{
    if (context.scope) {
        // Without a scope the holder stays null, State::cardex() falls back to the page's own
        // filter, and the settings pointer stays empty.
        m_state->shared = context.scope->notifier(cardexFilterProvider);
        m_state->settings = context.scope->read(appSettingsProvider);
    }
    // The product the report was opened for stays chosen in the filter view, so that a new
    // date range keeps it.
    const CardexFilter &now = m_state->cardex();
    if (now.productRef && *now.productRef) {
        m_state->filter.productId = *now.productRef;
        // The name comes from the cached product list only. A product not found there is still
        // chosen by its id, just without a name from here.
        if (const std::optional<Product> p = ProductCatalog().findInCachedList(*now.productRef))
            m_state->filter.productName = p->name;
    }
    m_state->filter.dateRange = now.dateRange;
    // The general list setting gives the starting mode; a mode kept for this report overrides it.
    // m_keptMode may be null, and then the setting stands.
    m_state->mode = ListViewMode(settingValues().transListView);
    if ((m_keptMode = keptReportViewMode(u"cardexReportView"_s, context, this)))
        m_state->mode = *m_keptMode;

    ReportPageOptions options;
    options.reportKey = u"CardexReport"_s;
    options.title = cardexReportTitle();
    options.store = settingsGridStore(m_state->settings);
    options.columns = cardexReportColumns(currencyTable().size() > 1);
    options.fetch = [state = m_state](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        // The first page starts over, whatever its size; the pages of load-all follow on
        // from the lines already loaded.
        if (request.page == 1) {
            // The records are cleared together with the generation step, so an answer still on its
            // way from the earlier run can be recognised and can't mix its lines into the new
            // list.
            state->loaded.clear();
            ++state->generation;
        }
        const int generation = state->generation;
        // No local copy of the ledger: without the server the report says so.
        if (!serverAnswers())
            co_return ReportPageResult {{}, false, connectionRefusalText().str()};
        // The request works on a copy of the filter, while the page and a load-all size are also
        // written back to the live one. A size already in the filter wins over request.take, and
        // the card loader writes its size there too.
        CardexFilter asked = state->cardex();
        if (request.take >= reportLoadAllTake)
            state->cardex().take = reportLoadAllTake;
        asked.take = state->cardex().take > 0 ? state->cardex().take : request.take;
        // The page follows from the lines held, not from request.page: with 40 lines loaded and a
        // take of 20 it is 40 / 20 + 1 = 3. This is why loaded must be emptied before a first
        // page.
        asked.page = int(state->loaded.size() / asked.take) + 1;
        state->cardex().page = asked.page;
        const ProductRepository repository;
        const ApiResult<QList<CardexRow>> answer = co_await repository.repoListCardex(asked);
        ReportPageResult result;
        if (!apiResultHasNoError(answer) || !answer.data()) {
            const QString why = errorMessageOf(answer);
            result.error = why.isEmpty() ? u"Something Went Wrong!"_s : why;
            co_return result;
        }
        // A newer first page was asked for during the wait. The late lines are dropped before they
        // reach the rows or the loaded list.
        if (generation != state->generation)
            co_return result;
        for (const CardexRow &l : *answer.data())
            result.rows.append(buildCardexGridRow(l));
        // Rows and records grow together; the row commands rely on finding each shown row's record
        // here.
        state->loaded.append(*answer.data());
        // A short page marks the end. With 40 lines and a take of 20 the second page is still
        // full, so a third request follows, comes back empty and ends the list.
        result.lastPage = answer.data()->size() < asked.take;
        co_return result;
    };
    options.filterCallback = [this](QWidget *host) { return openFilterDialog(host); };
    options.toggleView = [this] { toggleView(); };
    m_frame = new PagedGridView(options);
    QObject::connect(m_frame->grid(), &DataGrid::rowActionTriggered, m_frame,
                     [this](GridRowAction action, const GridCellContext &cell) {
                         // The row holds refTable as translated text, so the command needs the
                         // original record to tell which kind of document it is. A row whose
                         // record is no longer loaded is ignored.
                         const std::optional<CardexRow> line
                             = findCardexRecordForRow(m_state->loaded, cell.row);
                         if (!line)
                             return;
                         if (action == GridRowAction::View)
                             runLineCommand(*line, CardexLineCommand::View);
                         else if (action == GridRowAction::Edit)
                             runLineCommand(*line, CardexLineCommand::Edit);
                     });

    // The cards: each page written into the shared filter, 20 lines at a time.
    m_cards = new CardexCardList(
        [state = m_state](int page, int take) -> QCoro::Task<ApiResult<QList<CardexRow>>> {
            // The refusal is returned as a failed result, so the card list handles it like an
            // error from the server.
            if (!serverAnswers())
                co_return connectionRefusal<QList<CardexRow>>();
            state->cardex().page = page;
            state->cardex().take = take;
            // Copied after page and take are set, so the request keeps its values even if the
            // shared filter changes during the wait.
            const CardexFilter asked = state->cardex();
            const ProductRepository repository;
            co_return co_await repository.repoListCardex(asked);
        },
        [this](const CardexRow &line) -> QWidget * {
            auto *card = new CardexRowCard(line);
            // The handler captures the line by value, because the reference passed to this builder
            // need not outlive the call. The card's "open" is the same command as the grid's Edit.
            connect(card, &ReportRowCard::actionPressed, this, [this, line](const QString &name) {
                if (name == u"view"_s)
                    runLineCommand(line, CardexLineCommand::View);
                else if (name == u"open"_s)
                    runLineCommand(line, CardexLineCommand::Edit);
            });
            return card;
        });
    ReportCardPageOptions cardOptions;
    cardOptions.title = cardexReportTitle();
    cardOptions.list = m_cards;
    cardOptions.filters = [this] { runCardFilters(); };
    cardOptions.offerPrint = true;
    cardOptions.refresh = [this] { m_cards->reload(); };
    cardOptions.toggleView = [this] { toggleView(); };
    m_cardPage = new ReportCardPage(cardOptions);

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    m_views->addWidget(m_cardPage);
    setBody(m_views);
    showMode();
}

// Asks the stack which widget is in front rather than the stored mode, so it tells what is really
// shown.
bool CardexReportPage::showsGrid() const
{
    return m_views->currentWidget() == m_frame;
}

void CardexReportPage::showMode()
{
    const bool grid = m_state->mode == ListViewMode::TABLE;
    // The two views are different widget classes, so one side is cast to QWidget to give the
    // conditional expression a common type.
    m_views->setCurrentWidget(grid ? static_cast<QWidget *>(m_frame) : m_cardPage);
    // The cards start from page 1 each time they are shown for this opening.
    if (!grid)
        m_cards->reload();
}

// The new mode is also written through m_keptMode when there is one, the same place the
// constructor reads its starting mode from.
void CardexReportPage::toggleView()
{
    m_state->mode = toggledListViewMode(m_state->mode);
    if (m_keptMode)
        *m_keptMode = m_state->mode;
    showMode();
}

// The dialog edits the report filter held in the state; onApply then carries the range and product
// over to the cardex filter that the requests use. The answer matters to the grid, while the cards
// ignore it.
QCoro::Task<bool> CardexReportPage::openFilterDialog(QWidget *host)
{
    ReportViewOptions form;
    form.filter = &m_state->filter;
    form.pickers = reportServicePickers(context().scope);
    form.onApply = [state = m_state] { applyReportFilterToCardex(state->filter, state->cardex()); };
    co_return co_await showOrderItemsReportFilterDialog(host, new ReportView(form));
}

QCoro::Task<void> CardexReportPage::runCardFilters()
{
    // The page may be closed while the dialog is open, so no member is touched after the wait
    // until this pointer has been checked.
    QPointer<CardexReportPage> self(this);
    co_await openFilterDialog(this);
    if (!self)
        co_return;
    m_state->cardex().page = 1;
    m_cards->reload();
}

void CardexReportPage::runLineCommand(const CardexRow &line, CardexLineCommand command)
{
    switch (cardexLineTarget(line, command)) {
    case CardexLineTarget::InvoiceDetail:
        viewOrderCommand(context(), line.refId);
        break;
    case CardexLineTarget::InvoiceEdit:
        // The edit command is told which view it was started from, so the way differs between grid
        // and cards.
        editOrderCommand(context(), line.refId,
                         showsGrid() ? OrderEditWay::Grid : OrderEditWay::Card);
        break;
    case CardexLineTarget::Wastage:
        // The task is not awaited: the page stays usable while the entry loads, and a false answer
        // changes nothing here.
        openWastageOfCardexLine(context(), line.refId);
        break;
    case CardexLineTarget::None:
        break;
    }
}

// The grid reloads even while hidden, because showMode does not reload it when it comes back.
// Hidden cards can be skipped, since showMode starts them from page 1 whenever they are shown.
void CardexReportPage::refresh()
{
    m_frame->reload();
    if (!showsGrid())
        m_cards->reload();
}

} // namespace kv
