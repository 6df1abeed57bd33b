/*
 * Builds a scrolling page of product cards under one summary figure. The cards come from a product
 * list shared through the scope: fetchMore asks it for a page, and showProducts appends cards for
 * the records not drawn yet, counted by m_shown. refresh empties the cards and the list's state,
 * then starts loadSummary and fetchMore, and neither waits for the other. The loading steps are
 * coroutines that may resume after the page is closed, so they check a QPointer to the page before
 * touching its members again.
 */
#include "features/reports/stock_report.h"

#include "api/statistics_loader.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/products/product_paged_notifier.h"
#include "features/products/product_providers.h"
#include "features/reports/report_card_list.h"
#include "widgets/async_value_view.h"
#include "widgets/button_row.h"
#include "widgets/icons.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int kPageSize = 20;

QString shown(const QString &text)
{
    return toLocalDigits(currentProfile(), text);
}

// Leaves the currency symbol out, so the chips show bare figures in the digits of the current
// language.
QString amountText(double value)
{
    AmountOptions plain;
    plain.symbol = false;
    return shown(formatAmount(value, plain));
}

// Handed out as a Tr rather than as text, so it can serve as a caption by itself or be joined to a
// price word through str().
Tr stockWord()
{
    return Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s};
}
Tr priceWord()
{
    return Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s};
}
Tr purchaseWord()
{
    return Tr {u"نرخی کڕین"_s, u"قیمت خرید"_s, u"Purchase Price"_s};
}

// A caption above its value, tinted with the figure's colour.
QWidget *chip(const QString &caption, const QString &value, const QColor &colour)
{
    auto *box = new QFrame;
    box->setObjectName(u"stockChip"_s);
    // The selector names the box, because QLabel is a QFrame too and a plain QFrame rule would
    // draw the border around both labels as well.
    box->setStyleSheet(u"#stockChip { border: 1px solid %1; border-radius: 8px; }"_s.arg(colour.name()));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 4, 8, 4);
    auto *top = new QLabel(caption);
    top->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
    auto *bottom = new QLabel(value);
    bottom->setObjectName(u"stockChipValue"_s);
    QFont bold = bottom->font();
    bold.setBold(true);
    bottom->setFont(bold);
    column->addWidget(top);
    column->addWidget(bottom);
    return box;
}

QWidget *stockRowCard(const Product &p)
{
    const QColor green(0x4C, 0xAF, 0x50), blue(0x21, 0x96, 0xF3), orange(0xFF, 0x98, 0x00);
    auto *card = new QFrame;
    card->setObjectName(u"stockRowCard"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    auto *name = new QLabel(p.name);
    name->setWordWrap(true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    head->addWidget(name, 1);
    head->addWidget(new QLabel(shown(p.code + u" #"_s + QString::number(p.id))));
    column->addLayout(head);
    QString stock = shown(formatNumber(p.value));
    // The same quantity split into the product's units; it is empty for some products, and then
    // the bare number stands alone without trailing spaces.
    const QString units = formatQuantityInUnits(p, p.value);
    if (!units.isEmpty())
        stock += u"  "_s + units;
    column->addWidget(chip(stockWord(), stock, green));
    auto *prices = new QHBoxLayout;
    prices->addWidget(chip(priceWord(), amountText(p.price), blue), 1);
    prices->addWidget(chip(purchaseWord(), amountText(p.lastPurchasePrice), orange), 1);
    column->addLayout(prices);
    const StockValues values = stockValuesOf(p);
    auto *worth = new QHBoxLayout;
    worth->addWidget(chip(stockWord().str() + u' ' + priceWord().str(), amountText(values.atPrice), blue), 1);
    // Two words joined make the caption, in English "Stock Purchase Price", which sets the worth
    // of the whole stock apart from the price of one unit in the row above.
    worth->addWidget(chip(stockWord().str() + u' ' + purchaseWord().str(),
                          amountText(values.atPurchasePrice), orange),
                     1);
    column->addLayout(worth);
    return card;
}

} // namespace

QString stockReportTitle()
{
    return Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' ' + stockWord().str();
}

StockValues stockValuesOf(const Product &p)
{
    // Price times quantity on hand: with 3 in stock, a price of 50 and a last purchase price of 40
    // this gives 150 and 120. A negative quantity gives negative values.
    return {p.price * p.value, p.lastPurchasePrice * p.value};
}

ReportFilter stockReportFilter()
{
    return ReportFilter(false, false, false, false, std::nullopt, false);
}

StockReportPage::StockReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"StockReportPage"_s, stockReportTitle(), parent)
{
    // Without a scope both members stay null. The page is still built, but it has no list to
    // fetch, which is why the methods below test m_products first.
    if (context.scope) {
        m_settings = context.scope->read(appSettingsProvider);
        m_products = context.scope->notifier(productPagedProvider);
    }
    m_mode = ListViewMode(settingValues().transListView);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The value is what entryTapped reports back, so the numbers given in the entries must match
    // the branches of the handler below.
    const auto entry = [](char32_t icon, const Tr &label, int value) {
        MenuEntry e;
        e.icon = materialIcon(icon);
        e.label = label;
        e.value = value;
        e.showLabel = true;
        return e;
    };
    ReportCommandMenuOptions menu;
    menu.entries = {entry(0xef4f, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, 1),
                    entry(0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, 4),
                    entry(0xe5d5, Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, 5),
                    entry(0xe8f4, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, 3)};
    m_menu = new ReportCommandMenu(menu, content);
    m_menu->setObjectName(u"stockMenu"_s);
    connect(m_menu, &ReportCommandMenu::entryTapped, this, [this](int value) {
        if (value == 1)
            runFilters();
        else if (value == 5)
            refresh();
        else if (value == 3)
            toggleView();
        // Print (4): the stock cards have no print of their own.
    });
    column->addWidget(m_menu);
    auto *title = new QLabel(stockReportTitle());
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_summary = new QWidget;
    m_summary->setObjectName(u"stockSummary"_s);
    m_summaryLayout = new QVBoxLayout(m_summary);
    m_summaryLayout->setContentsMargins(0, 5, 0, 5);
    column->addWidget(m_summary);
    m_cards = new QVBoxLayout;
    column->addLayout(m_cards);
    // A failed page says why, with Retry; the cards before it stay.
    m_error = new LoadErrorPanel(content);
    m_error->setObjectName(u"stockListError"_s);
    m_error->setError(QString());
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] {
        // Takes the old reason away before asking again. The list still holds the key of the page
        // to fetch, so the retry continues from there and keeps the cards already drawn.
        m_error->setError(QString());
        fetchMore();
    });
    column->addWidget(m_error);
    column->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"stockCards"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    // The next page once the list has scrolled near its end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // With a maximum of 1000 this holds from 960 on. One scroll can raise the signal many
        // times; m_fetching in fetchMore drops the repeats while a page is on its way.
        if (v >= m_scroll->verticalScrollBar()->maximum() - 40)
            fetchMore();
    });
    // The list is shared, so it can also change from outside this page; the cards then follow
    // without a fetch of their own.
    if (m_products)
        connect(m_products, &NotifierBase::changed, this, [this] { showProducts(); });
    setBody(m_scroll);
    // Has to come last, since it uses the layouts and the error panel created above.
    refresh();
}

QList<QWidget *> StockReportPage::cards() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget *w = m_cards->itemAt(i)->widget())
            out << w;
    return out;
}

void StockReportPage::refresh()
{
    // takeAt only detaches the item, so the card and its layout item are both deleted here, the
    // card first because it is reached through the item.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Zeroed together with the cards and before the state is reset, so that a change signal from
    // the list finds the counter and the empty layout in agreement.
    m_shown = 0;
    if (m_products) {
        m_products->filter().page = 1;
        m_products->setState({});
    }
    loadSummary();
    fetchMore();
}

QCoro::Task<void> StockReportPage::fetchMore()
{
    QPointer<StockReportPage> alive(this);
    // Nothing is asked without a list, while another page is on its way, or when the list has no
    // next page key, which ends the scrolling.
    if (!m_products || m_fetching || !m_products->state().nextPageKey)
        co_return;
    m_fetching = true;
    const int page = *m_products->state().nextPageKey;
    co_await m_products->fetchProductPage(page, kPageSize);
    // The page may have been deleted during the wait, so this test must come before m_fetching or
    // any other member is touched.
    if (!alive)
        co_return;
    m_fetching = false;
    // The change signal may have drawn these records already; m_shown makes a second call add
    // nothing.
    showProducts();
}

void StockReportPage::showProducts()
{
    if (!m_products)
        return;
    const QList<Product> &records = m_products->state().records;
    // Fewer records than were drawn means the list was restarted, so the old cards no longer
    // belong to it and all are rebuilt from index 0.
    if (records.size() < m_shown) { // started again elsewhere
        while (QLayoutItem *item = m_cards->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_shown = 0;
    }
    for (qsizetype i = m_shown; i < records.size(); ++i)
        if (records.at(i).id > 0) // not the "All" and "NONE" entries
            m_cards->addWidget(stockRowCard(records.at(i)));
    // Counts records, not cards. If 2 of 20 records are skipped for their id, 18 cards are drawn
    // but m_shown is 20, so the next page correctly starts at index 20.
    m_shown = int(records.size());
    m_error->setError(m_products->state().error);
}

QCoro::Task<void> StockReportPage::runFilters()
{
    QPointer<StockReportPage> self(this);
    ReportViewOptions form;
    form.filter = m_filter.get();
    // The view's only act: the list from its start; it offers no range to apply.
    form.onApply = [products = m_products] {
        if (products)
            products->filter().page = 0;
    };
    co_await showOrderItemsReportFilterDialog(this, new ReportView(form));
    if (!self)
        co_return;
    // Runs whether or not the filter was applied, and sets the page number to 1 itself.
    refresh();
}

void StockReportPage::toggleView()
{
    m_mode = toggledListViewMode(m_mode);
}

QCoro::Task<void> StockReportPage::loadSummary()
{
    QPointer<StockReportPage> alive(this);
    // Asks for the Stock figure alone and without a date range, as stock is a present quantity and
    // not a sum over a period.
    StatisticsFilter filter = initStatisticsFilter(DateRangeArgsType::non, {InfoType::Stock});
    const ApiResult<QList<StatisticsItem>> result = co_await loadStatistics(filter, m_settings);
    if (!alive)
        co_return;
    // Cleared only after the answer has come, so the old figure stays visible while loading. When
    // two loads overlap, the later answer replaces the earlier one instead of adding a second
    // tile.
    while (QLayoutItem *item = m_summaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!apiResultHasNoError(result) || !result.data()) {
        auto *failed = new QLabel(Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s});
        failed->setObjectName(u"stockSummaryFailed"_s);
        failed->setAlignment(Qt::AlignCenter);
        m_summaryLayout->addWidget(failed);
        co_return;
    }
    // A successful answer without figures leaves the summary blank rather than marked as failed;
    // constFirst below also needs at least one item.
    if (result.data()->isEmpty())
        co_return;
    const StatisticsItem &first = result.data()->constFirst();
    SummaryTileData data;
    data.value = first.valueStr;
    data.caption = first.label;
    data.count = first.count;
    m_summaryLayout->addWidget(new ReportSummaryTile(data));
}

} // namespace kv
