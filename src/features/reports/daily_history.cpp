/*
 * Shows sales, income, expense and other figures per day, as a grid or as cards, with both views
 * reading the same filter and the same fetch function. They page differently: the grid moves a
 * date window back in time and reads each window whole, while the cards keep the chosen range and
 * ask for numbered pages. The cards' progress lives in the shared state, where a generation number
 * tells a current answer from one overtaken by a reload. Whether profit appears at all is decided
 * once, when the page is built.
 */
#include "features/reports/daily_history.h"

#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "features/start_hooks.h"
#include "widgets/async_value_view.h"
#include "widgets/grid_columns.h"
#include "widgets/icons.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const Tr wTitle {u"ڕاپۆرتی کاری رۆژانه"_s, u"گزارش عملکرد"_s, u"Info History Report"_s};
const Tr wDate {u"بەروار"_s, u"تاریخ"_s, u"Date"_s};
const Tr wSell {u"فرۆش"_s, u"فروش"_s, u"Sell"_s};
const Tr wProfit {u"قازانج"_s, u"سود"_s, u"Profit"_s};
const Tr wReceived {u"وەرگرتوە"_s, u"دریافتی"_s, u"received"_s};
const Tr wIncome {u"داهات"_s, u"درآمد"_s, u"Income"_s};
const Tr wExpense {u"خهرج"_s, u"هزینه"_s, u"Expense"_s};

// Serves both as the size asked for and as the test for the last page in fetchCards, so the two
// can't drift apart.
constexpr int cardPageSize = 20;

enum CardCommand { Filters = 1, View = 3, Print = 4, Refresh = 5 };

// A day that can't be parsed is shown as the text it came with.
QString dayText(const QString &day)
{
    const std::optional<DateTime> at = DateTime::fromIso(day);
    return at ? formatDate(*at) : day;
}

} // namespace

// Bounds that were chosen are kept and only missing ones are filled. The end must be settled
// first, because a missing start is counted from it: an end of 31 March without a start gives 1
// March.
DateRange dailyHistoryFirstWindow(const DateRange &chosen, const DateTime &now)
{
    DateRange window = chosen;
    if (!window.to)
        window.to = now;
    if (!window.from)
        window.from = window.to->addDays(-30);
    return window;
}

// A window starting on 31 March at midnight is followed by one from 1 March up to a microsecond
// before that midnight. Without a start, the step counts from 30 days before now.
DateRange dailyHistoryWindowBefore(const DateRange &window)
{
    DateRange before = window;
    const DateTime start = window.from.value_or(DateTime::currentDateTime().addDays(-30));
    // The new window ends just before the old one starts: a day on the bound shows once.
    before.to = start.addUSecs(-1);
    before.from = start.addDays(-30);
    return before;
}

// The take must cover the whole window, because the grid asks only for its first page. daysTo
// counts date changes, so 1 to 31 March gives 30 although 31 days are touched; adding 2 makes 32
// and leaves one to spare. A window within one day, or a reversed one, counts as 1 and gives 3.
int dailyHistoryWindowTake(const DateRange &window)
{
    if (!window.from || !window.to)
        return 32;
    return int(std::max<qint64>(1, window.from->toQDateTime().daysTo(window.to->toQDateTime())))
        + 2;
}

// The id keeps the raw day text while the date cell holds the formatted one. The profit cell is
// filled in every case; dailyHistoryColumns decides whether a column shows it.
GridRowData dailyHistoryGridRow(const DailyHistoryRow &row)
{
    return {{u"id"_s, row.day},        {u"date"_s, dayText(row.day)}, {u"sell"_s, row.sell},
            {u"profit"_s, row.profit}, {u"recive"_s, row.recive},     {u"income"_s, row.income},
            {u"outgo"_s, row.outgo}};
}

QList<GridColumn> dailyHistoryColumns(bool profit)
{
    GridColumn date;
    date.field = u"date"_s;
    date.title = wDate;
    date.width = 140;
    // The day reads in the profile's digits; sorting and the sheet keep the row's own text.
    date.formatter
        = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
    QList<GridColumn> columns {date, buildNumberGridColumn(u"sell"_s, wSell, false)};
    if (profit)
        columns.append(buildNumberGridColumn(u"profit"_s, wProfit, false));
    columns.append(buildNumberGridColumn(u"recive"_s, wReceived, false));
    columns.append(buildNumberGridColumn(u"income"_s, wIncome, false));
    columns.append(buildNumberGridColumn(u"outgo"_s, wExpense, false));
    return columns;
}

DailyHistoryReportPage::DailyHistoryReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"DailyHistoryReportPage"_s, wTitle, parent)
{
    // Read once here and used for the grid's column, the title above the cards and the profit box
    // on each card, so a later change of rights needs a new page.
    m_state->profit = currentUserAccess(scope()).holds(TransType::Flags, Act::Read, true);
    // Grid and cards both call the server through this one function in the state.
    m_state->fetch = [](StatisticsQuery query) { return dailyHistory(query); };
    // The page opens on the last 30 days up to now.
    resetDailyHistoryRange(m_state->filter.dateRange, DateTime::currentDateTime());
    m_state->filter.dateRange.type = DateRangeType::range;
    const std::shared_ptr<AppSettings> settings = scope().read(appSettingsProvider);

    ReportPageOptions options;
    options.reportKey = u"HistoryReport"_s;
    options.title = wTitle;
    options.store = settingsGridStore(settings);
    options.columns = dailyHistoryColumns(m_state->profit);
    options.toggleView = [this] { toggleView(); };
    // Each window is read whole, then the next one further back, until one comes back empty.
    options.fetch = [state = m_state](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        // Only a first page takes the window from the filter. Later pages use the one the previous
        // successful page left in the state.
        if (request.page <= 1)
            state->window
                = dailyHistoryFirstWindow(state->filter.dateRange, DateTime::currentDateTime());
        // The page number stays 1 because the window moves instead.
        const StatisticsQuery query {state->window, 1, dailyHistoryWindowTake(state->window)};
        const ApiResult<QList<DailyHistoryRow>> result = co_await state->fetch(query);
        // The window has not moved yet at this point, so asking for the same later page again
        // repeats the same days rather than skipping them.
        if (!apiResultHasNoError(result) || !result.data())
            co_return ReportPageResult {{}, false, result.errorText().value_or(QString())};
        QList<GridRowData> rows;
        for (const DailyHistoryRow &row : *result.data())
            rows.append(dailyHistoryGridRow(row));
        if (rows.isEmpty())
            co_return ReportPageResult {{}, true, std::nullopt};
        // Moved only after rows have arrived; a failed or empty answer leaves the window where it
        // was.
        state->window = dailyHistoryWindowBefore(state->window);
        co_return ReportPageResult {rows, false, std::nullopt};
    };
    options.filterCallback = [this](QWidget *host) -> QCoro::Task<bool> {
        ReportViewOptions form;
        // The dialog works directly on the filter that both fetches read, so no apply step is
        // needed to copy the range over.
        form.filter = &m_state->filter;
        co_return co_await showOrderItemsReportFilterDialog(host, new ReportView(form));
    };
    m_frame = new PagedGridView(options);

    m_cards = new QWidget;
    m_cards->setObjectName(u"dailyHistoryCards"_s);
    auto *column = new QVBoxLayout(m_cards);
    column->setContentsMargins(0, 0, 0, 0);
    ReportCommandMenuOptions menu;
    menu.entries = {
        {materialIcon(0xef4f), Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, Filters},
        {materialIcon(0xe8ad), Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, Print},
        {materialIcon(0xe5d5), Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, Refresh},
        {materialIcon(0xe8f4), Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, View},
    };
    m_menu = new ReportCommandMenu(menu);
    connect(m_menu, &ReportCommandMenu::entryTapped, this, [this](int value) {
        if (value == Filters)
            openFilters();
        else if (value == Refresh)
            reloadCards();
        else if (value == View)
            toggleView();
    });
    column->addWidget(m_menu);
    if (m_state->profit) {
        auto *title = new QLabel(wTitle);
        title->setObjectName(u"dailyHistoryTitle"_s);
        title->setAlignment(Qt::AlignCenter);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        m_title = title;
        column->addWidget(title);
    }
    m_cardsError = new LoadErrorPanel;
    // Retry calls fetchCards rather than reloadCards: the cards already loaded stay, and the page
    // that failed is asked for again.
    connect(m_cardsError->retryButton(), &QPushButton::clicked, this, [this] { fetchCards(); });
    column->addWidget(m_cardsError);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    m_cardColumn = new QVBoxLayout(list);
    // The stretch pushes the cards to the top and must remain the last item; showCards counts on
    // it being there.
    m_cardColumn->addStretch(1);
    m_scroll->setWidget(list);
    // Reaching the bottom asks for the next page. The signal can fire there repeatedly, and
    // loadMoreCards turns away calls made while a page is loading.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum())
            loadMoreCards();
    });
    column->addWidget(m_scroll, 1);

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    m_views->addWidget(m_cards);
    setBody(m_views);
    // Six figure columns do not fit a narrow window: the days show as cards there.
    if (!isWide())
        toggleView();
}

bool DailyHistoryReportPage::showsCards() const
{
    return m_views->currentWidget() == m_cards;
}

// Going back to the grid leaves it as it was. The cards load only when no page has arrived yet, so
// switching to and fro keeps them, while a failed first load is tried again.
void DailyHistoryReportPage::toggleView()
{
    if (showsCards()) {
        m_views->setCurrentWidget(m_frame);
        return;
    }
    m_views->setCurrentWidget(m_cards);
    if (m_state->cardPage == 0 && !m_state->cardsLoading)
        reloadCards();
}

QCoro::Task<void> DailyHistoryReportPage::openFilters()
{
    // Guards against the page being closed while its filter dialog is open.
    const QPointer<DailyHistoryReportPage> self = this;
    ReportViewOptions form;
    form.filter = &m_state->filter;
    co_await showOrderItemsReportFilterDialog(this, new ReportView(form));
    // Applied or not, the cards start again from their first page.
    if (self)
        self->reloadCards();
}

// Only the visible view is reloaded; the other keeps what it had.
void DailyHistoryReportPage::refresh()
{
    if (showsCards())
        reloadCards();
    else
        m_frame->reload();
}

// The generation goes up first, so an answer still under way is dropped when it arrives. Clearing
// cardsLoading is needed as well: left set by the overtaken request, it would make fetchCards
// return at once and the list would stay empty.
void DailyHistoryReportPage::reloadCards()
{
    ++m_state->generation;
    m_state->cards.clear();
    m_state->cardPage = 0;
    m_state->cardsDone = false;
    m_state->cardsLoading = false;
    m_cardsError->setError({});
    showCards();
    fetchCards();
}

// Page 0 means the first page has not arrived; that one is left to reloadCards and the retry
// button, so scrolling an empty list asks for nothing.
void DailyHistoryReportPage::loadMoreCards()
{
    if (m_state->cardsDone || m_state->cardsLoading || m_state->cardPage == 0)
        return;
    fetchCards();
}

QCoro::Task<void> DailyHistoryReportPage::fetchCards()
{
    // After the wait the page may be gone. The local shared pointer keeps the state alive for the
    // bookkeeping, while self must be checked before any widget is touched.
    const QPointer<DailyHistoryReportPage> self = this;
    const std::shared_ptr<State> state = m_state;
    if (state->cardsLoading || state->cardsDone)
        co_return;
    state->cardsLoading = true;
    const int generation = state->generation;
    const StatisticsQuery query {state->filter.dateRange, state->cardPage + 1, cardPageSize};
    const ApiResult<QList<DailyHistoryRow>> result = co_await state->fetch(query);
    // Leaves before touching cardsLoading, since that flag now belongs to the request the reload
    // started.
    if (generation != state->generation)
        co_return; // a reload started meanwhile
    state->cardsLoading = false;
    // cardPage is not advanced on failure, so the next attempt asks for the same page. An empty
    // error text is replaced by a general one.
    if (!apiResultHasNoError(result) || !result.data()) {
        if (self) {
            const QString why = result.errorText().value_or(QString());
            self->m_cardsError->setError(why.isEmpty() ? pageErrorText() : why);
        }
        co_return;
    }
    state->cardPage = query.page;
    state->cards.append(*result.data());
    // With 45 days the pages bring 20, 20 and 5, and the third ends the list. With exactly 40 a
    // third, empty page is needed to find the end.
    state->cardsDone = result.data()->size() < cardPageSize;
    if (self) {
        self->m_cardsError->setError({});
        self->showCards();
    }
}

void DailyHistoryReportPage::showCards()
{
    // Removes everything but the trailing stretch. A layout item does not own its widget, so both
    // are released separately, the widget through deleteLater in case one of its events is still
    // being handled.
    while (m_cardColumn->count() > 1) {
        QLayoutItem *item = m_cardColumn->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    int at = 0;
    // Inserting at a rising index keeps the days in the order received and in front of the
    // stretch. All loaded days are rebuilt, so after the second full page this makes 40 cards.
    for (const DailyHistoryRow &row : std::as_const(m_state->cards))
        m_cardColumn->insertWidget(at++, dayCard(row));
}

// Lays the figures out in two columns, with the date and the sales spanning both.
QWidget *DailyHistoryReportPage::dayCard(const DailyHistoryRow &row)
{
    auto *card = new QFrame;
    card->setObjectName(u"dayCard"_s);
    card->setProperty("kvRole", u"card"_s);
    auto *grid = new QGridLayout(card);
    const auto box = [](const QString &title, const QString &value, const QColor &tint) {
        auto *b = new QFrame;
        b->setObjectName(u"figureBox"_s);
        // Without this the widget would not paint the tint set as its palette's window colour. The
        // tints have an alpha of 40 out of 255, so the background shows through.
        b->setAutoFillBackground(true);
        QPalette p = b->palette();
        p.setColor(QPalette::Window, tint);
        b->setPalette(p);
        auto *l = new QVBoxLayout(b);
        auto *caption = new QLabel(title);
        caption->setWordWrap(true);
        // Digits are localised here, so callers pass the plainly formatted number.
        auto *figure = new QLabel(toLocalDigits(currentProfile(), value));
        QFont bold = figure->font();
        bold.setBold(true);
        figure->setFont(bold);
        l->addWidget(caption);
        l->addWidget(figure);
        return b;
    };
    auto *date = new QLabel(toLocalDigits(currentProfile(), dayText(row.day)));
    date->setObjectName(u"dayDate"_s);
    grid->addWidget(date, 0, 0, 1, 2);
    grid->addWidget(box(wSell, formatAmount(row.sell), QColor(76, 175, 80, 40)), 1, 0, 1, 2);
    grid->addWidget(box(wReceived, formatAmount(row.recive), QColor(33, 150, 243, 40)), 2, 0);
    grid->addWidget(box(wIncome, formatAmount(row.income), QColor(76, 175, 80, 40)), 2, 1);
    // Without the profit right the left cell of this row stays empty, and the expense box keeps
    // its place on the right.
    if (m_state->profit)
        grid->addWidget(box(wProfit, formatNumber(row.profit), QColor(255, 152, 0, 40)), 3, 0);
    grid->addWidget(box(wExpense, formatNumber(row.outgo), QColor(244, 67, 54, 40)), 3, 1);
    return card;
}

} // namespace kv
