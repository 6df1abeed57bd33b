/*
 * Shows six months of debit and credit per account, in a paged grid or as cards, both fed by the
 * same query and the same filter provider. The two views load on their own: the grid's fetch
 * callback asks again for each page and cuts its slice out of the answer, while the cards keep one
 * whole answer in m_cardRows. Card loads start in reloadCards, which numbers them so that
 * loadCards can drop an answer overtaken by a newer request. The free functions before the page
 * class turn an account record into titles, columns and cells.
 */
#include "features/reports/monthly_report.h"

#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "features/monthly_report_filter.h"
#include "widgets/amount_line_edit.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/widget_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const Tr debtorText {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
const Tr creditorText {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
const Tr monthText {u"مانگ"_s, u"ماه"_s, u"month"_s};

QString numberedMonth(int month)
{
    return monthText.str() + u' ' + QString::number(month);
}

} // namespace

QString monthLabel(const MonthlyAccountRow &row, int month)
{
    // The size is tested before at(), so a short list cannot be read past its end. With two
    // labels, month 2 reads element 1, while month 3 fails 2 >= 3 and becomes the numbered name.
    if (month >= 1 && row.monthLabels.size() >= month && !row.monthLabels.at(month - 1).isEmpty())
        return row.monthLabels.at(month - 1);
    return numberedMonth(month);
}

QString monthlyReportTitle()
{
    return Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' '
        + Tr {u"مانگانە"_s, u"ماهانه"_s, u"monthly"_s, u"شهري"_s}.str() + u' '
        + Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s}.str();
}

QList<GridColumn> monthlyReportColumns(const std::optional<MonthlyAccountRow> &first)
{
    QList<GridColumn> columns;
    GridColumn id;
    id.field = u"accountId"_s;
    id.title = Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s};
    id.type = GridColumnType::Number;
    id.numberPattern = u"#,###"_s;
    id.formatter = [](const QVariant &v) { return formatWithPattern(v.toDouble(), u"#,###"_s); };
    // Wide enough for a seven-digit account number with its separators.
    id.width = 110;
    id.minWidth = 80;
    GridColumn name;
    name.field = u"accountName"_s;
    name.title = Tr {u"ناو"_s, u"نام"_s, u"Name"_s};
    GridColumn date;
    date.field = u"lastCreditorDate"_s;
    date.title = creditorText.str() + u' ' + Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str();
    date.editable = false;
    // The digits change in the displayed text alone; the cell keeps the string that
    // monthlyCreditorDate cut.
    date.formatter = [](const QVariant &v) { return profileDigits(v.toString()); };
    columns << id << name << date;
    // Three fixed columns and two for each of six months make 3 + 6 * 2 = 15. The fields,
    // debitMonth1 to creditMonth6, must match the keys that monthlyAccountGridRow writes, or a
    // column finds no value.
    for (int month = 1; month <= 6; ++month) {
        // Without a record the titles are numbered. The page starts that way and replaces the
        // columns once an answer brings labels.
        const QString label = first ? monthLabel(*first, month) : numberedMonth(month);
        GridColumn debit = buildNumberGridColumn(u"debitMonth"_s + QString::number(month),
                                                 debtorText.str() + u' ' + label, false);
        GridColumn credit = buildNumberGridColumn(u"creditMonth"_s + QString::number(month),
                                                  creditorText.str() + u' ' + label, false);
        debit.footer = credit.footer = GridFooterKind::None;
        columns << debit << credit;
    }
    return columns;
}

QString monthlyCreditorDate(const MonthlyAccountRow &row)
{
    if (row.lastCreditorDate.isEmpty())
        return {};
    // Keeps what stands before the first T; a text without a T comes back whole.
    return row.lastCreditorDate.section(u'T', 0, 0);
}

GridRowData monthlyAccountGridRow(const MonthlyAccountRow &row)
{
    GridRowData cells {{u"accountId"_s, row.accountId},
                       {u"accountName"_s, row.accountName},
                       {u"lastCreditorDate"_s, monthlyCreditorDate(row)}};
    // The arrays count months from 0 and the fields from 1: debit[0] goes to debitMonth1 and
    // debit[5] to debitMonth6.
    for (int month = 0; month < 6; ++month) {
        cells.insert(u"debitMonth"_s + QString::number(month + 1), row.debit[month]);
        cells.insert(u"creditMonth"_s + QString::number(month + 1), row.credit[month]);
    }
    return cells;
}

// With 250 records and a take of 100, the offsets 0, 100 and 200 give 100, 100 and 50 rows, and
// the third slice is the last. With exactly 200 records the second slice is already the last,
// since 200 >= 200, so no empty page has to follow.
MonthlySlice monthlySlice(const QList<MonthlyAccountRow> &all, qsizetype loaded, int take)
{
    MonthlySlice slice;
    // Each page comes from a new answer, which may be shorter than the one before. If 80 records
    // are left when the offset is 100, both ends become 80 and the slice is empty and last.
    const qsizetype from = qMin(loaded, all.size());
    const qsizetype to = qMin(from + qsizetype(take), all.size());
    slice.rows = all.mid(from, to - from);
    slice.last = to >= all.size();
    return slice;
}

MonthlyAccountReportPage::MonthlyAccountReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"MonthlyAccountReportPage"_s, monthlyReportTitle(), parent)
    , m_mode(ListViewMode(settingValues().transListView))
{
    ReportPageOptions options;
    options.reportKey = u"accountMonthlyReport"_s;
    options.title = monthlyReportTitle();
    if (context.scope)
        options.store = settingsGridStore(context.scope->read(appSettingsProvider));
    options.columns = monthlyReportColumns();
    options.pageSize = 100;
    options.filterCallback = [](QWidget *host) { return showMonthlyFilterDialog(host); };
    options.toggleView = [this] { toggleView(); };
    // Every page asks the server again and takes its next rows of that fresh answer.
    auto held = std::make_shared<QPointer<PagedGridView>>();
    // The view takes this callback in its constructor, so the callback cannot capture the view
    // itself. It gets a shared box that is filled right after the view is built. The QPointers
    // turn null when the view or the container is destroyed.
    options.fetch = [held, titled = m_titled, scope = QPointer<ProviderContainer>(context.scope)](
                        ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        const ApiResult<QList<MonthlyAccountRow>> answer = co_await accountMonthlyReport(
            scope ? scope->read(monthlyAccountReportFilter) : MonthlyReportFilter {0});
        PagedGridView *frame = *held;
        // The view may be destroyed while the request runs. An empty last page then ends the load
        // without touching it.
        if (!frame)
            co_return ReportPageResult {{}, true, std::nullopt};
        // An error goes back with last = false, so a failed page does not count as the end of the
        // list. An answer without data takes the same way.
        if (!apiResultHasNoError(answer) || !answer.data())
            co_return ReportPageResult {{}, false, errorMessageOf(answer)};
        const QList<MonthlyAccountRow> &all = *answer.data();
        // The month titles are taken once, from the first answer that has records. An empty answer
        // leaves the flag unset, so a later one can still supply them.
        if (!all.isEmpty() && !*titled) {
            *titled = true;
            frame->replaceColumns(monthlyReportColumns(all.first()));
        }
        // Pages count from 1: page 3 with a take of 100 starts at (3 - 1) * 100 = 200. The cast
        // stands before the multiplication, so the product is computed in qsizetype and not in
        // int.
        const MonthlySlice slice
            = monthlySlice(all, qsizetype(request.page - 1) * request.take, request.take);
        QList<GridRowData> rows;
        for (const MonthlyAccountRow &row : slice.rows)
            rows.append(monthlyAccountGridRow(row));
        co_return ReportPageResult {rows, slice.last, std::nullopt};
    };
    m_frame = new PagedGridView(options);
    *held = m_frame;

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);

    m_cardPage = new QWidget;
    auto *column = new QVBoxLayout(m_cardPage);
    ReportCommandMenuOptions menu;
    const auto entry = [](char32_t icon, const Tr &label, int value) {
        MenuEntry e;
        e.icon = materialIcon(icon);
        e.label = label;
        e.value = value;
        e.showLabel = true;
        return e;
    };
    // The values 1, 2 and 3 come back through entryTapped, and the handler below tells the
    // commands apart by them, so both places must change together.
    menu.entries = {entry(0xef4f, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, 1),
                    entry(0xe5d5, Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, 2),
                    entry(0xe8f4, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, 3)};
    m_menu = new ReportCommandMenu(menu, m_cardPage);
    m_menu->setObjectName(u"cardMenu"_s);
    connect(m_menu, &ReportCommandMenu::entryTapped, this, [this](int value) {
        // The returned task is not awaited. A QCoro task starts at once and goes on running after
        // its task object is dropped.
        if (value == 1)
            runFilters();
        else if (value == 2)
            reloadCards();
        else if (value == 3)
            toggleView();
    });
    column->addWidget(m_menu);
    QLabel *title = plainLabel(monthlyReportTitle(), m_cardPage);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *scroll = new QScrollArea(m_cardPage);
    scroll->setObjectName(u"monthlyCards"_s);
    scroll->setWidgetResizable(true);
    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_cardsText = plainLabel(QString(), m_list);
    m_cardsText->setObjectName(u"cardsText"_s);
    m_cardsText->setWordWrap(true);
    m_cardsText->setAlignment(Qt::AlignCenter);
    m_listColumn->addWidget(m_cardsText);
    // The layout holds the text label first and the stretch last. showCards counts on this order
    // when it inserts the cards between them.
    m_listColumn->addStretch(1);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    auto *foot = new QHBoxLayout;
    auto *top = new ScrollTopRefreshButton(m_cardPage);
    top->setList(scroll);
    connect(top, &ScrollTopRefreshButton::refreshRequested, this, [this] { reloadCards(); });
    foot->addWidget(top);
    foot->addStretch(1);
    auto *filterButton = new QToolButton(m_cardPage);
    filterButton->setObjectName(u"filterButton"_s);
    filterButton->setIcon(materialIcon(0xef4f));
    connect(filterButton, &QToolButton::clicked, this, [this] { runFilters(); });
    foot->addWidget(filterButton);
    column->addLayout(foot);
    m_views->addWidget(m_cardPage);
    setBody(m_views);
    // This must come last: showMode needs both views in the stack, and in card mode it starts a
    // load that writes into the label and list built above.
    showMode();
}

bool MonthlyAccountReportPage::showsGrid() const
{
    return m_views->currentWidget() == m_frame;
}

void MonthlyAccountReportPage::showMode()
{
    const bool grid = m_mode == ListViewMode::TABLE;
    m_views->setCurrentWidget(grid ? static_cast<QWidget *>(m_frame) : m_cardPage);
    // The cards load when they are first shown. Later switches show the rows already held, and a
    // start in the grid sends no card query.
    if (!grid && !m_cardsLoaded)
        reloadCards();
}

void MonthlyAccountReportPage::toggleView()
{
    // A mode other than TILE turns into TILE. The choice is held in m_mode and is not written back
    // to the settings.
    m_mode = m_mode == ListViewMode::TILE ? ListViewMode::TABLE : ListViewMode::TILE;
    showMode();
}

QCoro::Task<bool> MonthlyAccountReportPage::runFilters()
{
    // The page may be destroyed while the dialog is open, so the guard is tested before a member
    // is used. The answer is a local value and can be returned either way.
    QPointer<MonthlyAccountReportPage> self(this);
    const bool confirmed = co_await showMonthlyFilterDialog(this);
    if (self && confirmed)
        reloadCards();
    co_return confirmed;
}

void MonthlyAccountReportPage::refresh()
{
    // The views hold separate answers, so both are loaded, whichever is on screen. This also
    // counts as the cards' first load.
    reloadCards();
    m_frame->reload();
}

QString MonthlyAccountReportPage::cardsText() const
{
    // isHidden reports what showCards set on the label itself. isVisible would also be false while
    // the whole page is off screen, and the text would then seem empty.
    return m_cardsText->isHidden() ? QString() : m_cardsText->text();
}

void MonthlyAccountReportPage::reloadCards()
{
    // Set when the load starts and not when it succeeds, so switching views during a load or after
    // a failed one sends no further query.
    m_cardsLoaded = true;
    showCards(Tr {u"چاوەڕێ بکە..."_s, u"در حال بارگذاری..."_s, u"Loading..."_s});
    loadCards(++m_cardGeneration);
}

QCoro::Task<void> MonthlyAccountReportPage::loadCards(int generation)
{
    QPointer<MonthlyAccountReportPage> self(this);
    const ApiResult<QList<MonthlyAccountRow>> answer
        = co_await accountMonthlyReport(scope().read(monthlyAccountReportFilter));
    // Two quick reloads get the numbers 1 and 2; the answer to 1 is dropped because 1 != 2, in
    // whichever order they arrive. The guard is tested first because m_cardGeneration belongs to
    // the page.
    if (!self || generation != m_cardGeneration)
        co_return;
    // The old rows go before the answer is checked, so that cardRows() is empty while an error is
    // shown.
    m_cardRows.clear();
    if (!apiResultHasNoError(answer) || !answer.data()) {
        const QString text = errorMessageOf(answer);
        // An empty text would tell showCards to draw rows, so an error without a message gets a
        // general caption.
        showCards(text.isEmpty() ? Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}.str()
                                 : text);
        co_return;
    }
    m_cardRows = *answer.data();
    if (m_cardRows.isEmpty()) {
        showCards(Tr {u"هیچ داتایەک بارنەکراوە. کلیکی لە دوگمەی بارکردن بکە بۆ دەستپێکردن."_s,
                      u"دادهای بارگذاری نشده. برای شروع دکمه بارگذاری را بزنید."_s,
                      u"No data loaded. Click the load button to begin."_s,
                      u"لم يتم تحميل بيانات. انقر على زر التحميل للبدء."_s});
        co_return;
    }
    showCards({});
}

void MonthlyAccountReportPage::showCards(const QString &text)
{
    // The old cards are found by the object name given to them below. They are deleted at once,
    // which also takes them out of the layout, so the positions used for the new cards are right.
    for (QFrame *card :
         m_list->findChildren<QFrame *>(u"monthlyCard"_s, Qt::FindDirectChildrenOnly))
        delete card;
    m_cardsText->setText(text);
    m_cardsText->setHidden(text.isEmpty());
    if (!text.isEmpty())
        return;
    // Position 0 belongs to the text label. Counting up from 1 keeps the cards in the order of the
    // answer and the stretch behind them.
    int at = 1;
    for (const MonthlyAccountRow &row : m_cardRows) {
        auto *card = new QFrame(m_list);
        card->setObjectName(u"monthlyCard"_s);
        card->setFrameShape(QFrame::StyledPanel);
        auto *lines = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        QLabel *chip = plainLabel(u"#"_s + profileDigits(QString::number(row.accountId)), card);
        chip->setFrameShape(QFrame::StyledPanel);
        head->addWidget(chip);
        QLabel *name = plainLabel(row.accountName, card);
        name->setWordWrap(true);
        // Room for two lines of text and 4 pixels: with a line spacing of 16 the name gets at most
        // 36.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
        head->addWidget(name, 1);
        lines->addLayout(head);
        if (!row.lastCreditorDate.isEmpty()) {
            QLabel *date = plainLabel(creditorText.str() + u' '
                                          + Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str() + u": "_s
                                          + profileDigits(monthlyCreditorDate(row)),
                                      card);
            date->setObjectName(u"creditorDate"_s);
            lines->addWidget(date);
        }
        for (int month = 1; month <= 6; ++month) {
            // Unlike monthLabel, a month without a label shows its bare number in the profile's
            // digits, without the word for month.
            const bool labelled
                = row.monthLabels.size() >= month && !row.monthLabels.at(month - 1).isEmpty();
            QLabel *label = plainLabel(labelled ? row.monthLabels.at(month - 1)
                                                : profileDigits(QString::number(month)),
                                       card);
            label->setObjectName(u"monthLabel"_s);
            lines->addWidget(label);
            auto *boxes = new QHBoxLayout;
            // Adds one captioned amount to this month's row. Both boxes get the stretch 1, so
            // debit and credit share the width evenly. The captures by reference hold because the
            // lambda is used within this pass of the loop.
            const auto box = [&](const Tr &caption, double value) {
                auto *b = new QFrame(card);
                b->setFrameShape(QFrame::StyledPanel);
                auto *r = new QHBoxLayout(b);
                r->addWidget(plainLabel(caption, b));
                QLabel *amount = plainLabel(profileDigits(formatAmount(value)), b);
                amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
                r->addWidget(amount, 1);
                boxes->addWidget(b, 1);
            };
            box(debtorText, row.debit[month - 1]);
            box(creditorText, row.credit[month - 1]);
            lines->addLayout(boxes);
        }
        m_listColumn->insertWidget(at++, card);
    }
}

} // namespace kv
