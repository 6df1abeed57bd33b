/*
 * Runs the report page that the cheque kinds share: a grid and a list of cards stacked in one
 * body, both fed by one cheque filter. The constructor only takes the kind and the settings;
 * build() has to follow, since it stores the shared ChequeReportCommon that almost every later
 * step reads. The bar, the search and the filter dialog write into that object, and refresh() or
 * reloadList() then loads the visible view again. Cards arrive page by page through fetchMore()
 * and are drawn by showListState(), while the summary figures load separately. Code that resumes
 * after a wait first checks that the page still exists.
 */
#include "features/cheques/cheque_report.h"

#include "api/statistics_loader.h"
#include "api/statistics_source.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/cheques/cheque_handoff.h"
#include "features/cheques/cheque_states.h"
#include "features/grid_screen.h"
#include "features/navigation.h"
#include "features/reports/statistics_report.h"
#include "models/trans_type_filter.h"
#include "platform/router/router.h"
#include "widgets/date_range_filter.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_view.h"
#include "widgets/search_field.h"
#include "widgets/wide_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

using S = LastactCheqeType;

// An unset or invalid date gives an empty string. The "fa" edition shows the Jalali date,
// zero-padded and in local digits: 2024-03-20 becomes 1403/01/01. Other editions show the
// Gregorian date as yyyy-MM-dd.
QString chequeDateText(const std::optional<DateTime> &date)
{
    if (!date)
        return {};
    const QDate d = date->date();
    if (!d.isValid())
        return {};
    if (currentProfile().editionCode == u"fa"_s) {
        const YearMonthDay j = gregorianToJalali(d.year(), d.month(), d.day());
        return toLocalDigits(currentProfile(), u"%1/%2/%3"_s.arg(j.year, 4, 10, QChar(u'0'))
                                                   .arg(j.month, 2, 10, QChar(u'0'))
                                                   .arg(j.day, 2, 10, QChar(u'0')));
    }
    return d.toString(u"yyyy-MM-dd"_s);
}

QWidget *buildChequeSummaryTiles(const ApiResult<QList<StatisticsItem>> &result, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"chequeSummaryTiles"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // A result without an error but also without data counts as failed, so the loop below can
    // dereference data(). An empty list is no failure and gives a box without tiles.
    if (!apiResultHasNoError(result) || !result.data()) {
        auto *failed = new QLabel(Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s}, box);
        failed->setObjectName(u"chequeSummaryFailed"_s);
        failed->setAlignment(Qt::AlignCenter);
        column->addWidget(failed);
        return box;
    }
    for (const StatisticsItem &item : *result.data()) {
        SummaryTileData data;
        data.value = item.valueStr;
        data.caption = item.label;
        data.count = item.count;
        column->addWidget(new ReportSummaryTile(data, box));
    }
    return box;
}

// For `all` both bounds are cleared, so dates from an earlier choice cannot go on filtering.
// Otherwise the end moves to the end of its day: a range ending on 5 May still takes in a cheque
// dated that afternoon.
void applyChequeDateRange(DateRange &range, DateTime start, DateTime end, DateRangeType type)
{
    range.type = type;
    if (type == DateRangeType::all) {
        range.from.reset();
        range.to.reset();
        return;
    }
    range.from = start;
    range.to = computeEndOfDay(end);
}

// The labels come in the key order of the label map, not in the order of the section's kinds. A
// label that stands for no kind is left out.
QStringList chequeKindChoices(TabTransList section)
{
    const QList<TransType> kinds = transTypesForFilter(section);
    QStringList out;
    const KindLabelMap &labels = transTypeByLabel();
    for (const QString &label : labels.keys()) {
        const std::optional<TransType> kind = labels.value(label);
        if (kind && kinds.contains(*kind))
            out.append(label);
    }
    return out;
}

// Sets the starting view, the report filter and the summary filter, which begins with the current
// day. The cheque filter behind common.filter is not touched here, yet build() reads it, so it has
// to be in place by then.
void ChequeReportPage::initCommon(ChequeReportCommon &common, const ChequeReportKind &kind)
{
    common.viewMode = enumFromIndex<ListViewMode>(settingValues().transListView, ListViewMode::TABLE);
    common.reportFilter.section = int(kind.section);
    // The section's own kind shows as chosen in the filter's Type field.
    common.reportFilter.kinds.clear();
    for (const TransType t : transTypesForFilter(kind.section))
        common.reportFilter.kinds.append(int(t));
    common.statisticsFilter = initStatisticsFilter(DateRangeArgsType::thisDay, kind.summaryKinds);
}

QString ChequeReportPage::reportTitle(const Tr &kindName)
{
    return Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' ' + kindName.str();
}

// The base is initialised before m_kind, so objectName and kindName are still intact when they are
// read; the move comes after. Without a scope, m_settings keeps its default value.
ChequeReportPage::ChequeReportPage(const PageContext &context, ChequeReportKind kind,
                                   ChequeReportEmbedding embedding, QWidget *parent)
    : FeaturePage(context, kind.objectName, reportTitle(kind.kindName), parent)
    , m_kind(std::move(kind))
    , m_embedding(embedding)
{
    if (context.scope)
        m_settings = context.scope->read(appSettingsProvider);
}

void ChequeReportPage::build(ChequeReportCommon *common)
{
    // Has to come first, because makeStateChooser() below already reads the filter through it.
    // Only the pointer is kept, so the object must live as long as the page uses it.
    m_common = common;
    if (m_embedding.embedded && titleBar())
        titleBar()->hide();

    m_stateFilter = makeStateChooser(true);
    m_search = new QLineEdit;
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    // The search runs on Return, not while typing, and surrounding blanks are dropped.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_common->filter->contain = m_search->text().trimmed();
        refresh();
    });
    ReportViewOptions bar = viewOptions();
    bar.barLayout = true;
    bar.leadingItems = {m_stateFilter};
    bar.trailingItems = {m_search};
    bar.onApplied = [this] { refresh(); };
    m_bar = new ReportView(bar);

    ReportPageOptions options;
    options.reportKey = m_kind.reportKey;
    options.title = m_embedding.embedded ? QString() : reportTitle(m_kind.kindName);
    options.store = settingsGridStore(m_settings);
    options.columns = m_kind.columns();
    options.showHeader = true;
    options.header = m_bar;
    options.toggleView = [this] { toggleView(); };
    options.filterCallback = [this](QWidget *host) { return showFilterDialog(host); };
    if (m_embedding.header)
        options.fixedValue = QVariant(true);
    options.fetch = gridFetcher();
    m_frame = new PagedGridView(options);
    connect(m_frame->grid(), &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                // Other row actions are ignored. A row without a usable id converts to 0 and is
                // stopped by the check below.
                if (action != GridRowAction::View)
                    return;
                const qint64 id = cell.row.value(u"id"_s).toLongLong();
                if (id > 0)
                    openRow(id);
            });

    auto *body = new QWidget;
    body->setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_embedding.header)
        column->addWidget(m_embedding.header);
    m_views = new QStackedWidget(body);
    // The order matters: index 0 is the grid and index 1 the card list, and showsCards() and
    // toggleView() rely on these numbers.
    m_views->addWidget(m_frame);
    m_views->addWidget(buildList());
    column->addWidget(m_views, 1);
    setBody(body);
    // A page that starts with cards never passes through toggleView(), so the figures and the
    // first page have to be started here.
    if (m_common->viewMode != ListViewMode::TABLE) {
        m_views->setCurrentIndex(1);
        loadSummary();
        reloadList();
    }
}

// "All" carries -1, which no list of states contains, and is stored as an empty list, meaning no
// restriction by state. `reloads` tells whether a choice lists again at once.
QComboBox *ChequeReportPage::makeStateChooser(bool reloads)
{
    auto *chooser = new QComboBox;
    chooser->setObjectName(u"stateFilter"_s);
    chooser->addItem(Tr {u"هەموو"_s, u"همه"_s, u"All"_s}, -1);
    for (S s : m_kind.states)
        chooser->addItem(chequeStateLabel(s), int(s));
    // The chooser can show one state, so the first of the filter counts. A state this kind does
    // not offer gives -1 from findData(), which qMax turns into index 0, "All".
    if (!m_common->filter->states.isEmpty())
        chooser->setCurrentIndex(qMax(0, chooser->findData(int(m_common->filter->states.first()))));
    // `activated` comes only from the user's choice, so the preselection above cannot start a
    // reload.
    connect(chooser, &QComboBox::activated, this, [this, chooser, reloads](int index) {
        const int value = chooser->itemData(index).toInt();
        m_common->filter->states = value < 0 ? QList<S>() : QList<S> {S(value)};
        // On the grid's bar the choice lists at once; in the dialog the dialog's close does.
        if (reloads)
            refresh();
    });
    return chooser;
}

// `row` puts the three fields side by side instead of one below the other; `compact` hides their
// headers. Changes go straight into the cheque filter and load nothing, which is left to whoever
// opened the dialog.
QWidget *ChequeReportPage::makeDateFields(bool row, bool compact)
{
    auto *box = new QWidget;
    box->setObjectName(u"chequeDateFields"_s);
    QBoxLayout *layout = row ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                             : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        QString key;
        QString title;
        // A pointer to the filter's member, so that one handler serves all three fields and still
        // writes to the right range.
        DateRange ChequeListFilter::*range;
    } fields[] = {
        {u"dateLastAct"_s,
         Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str() + u' '
             + Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s}.str(),
         &ChequeListFilter::dateLastAct},
        {u"exportDate"_s, Tr {u"بەرواری هەناردەکردن"_s, u"تاریخ صدور چک"_s, u"exportDate"_s},
         &ChequeListFilter::exportDate},
        {u"expireyDate"_s, Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s},
         &ChequeListFilter::expireyDate},
    };
    for (const auto &f : fields) {
        auto *field = new DateRangeField(box);
        field->setObjectName(f.key);
        field->setTitle(f.title);
        field->setHeaderShown(!compact);
        const DateRange &range = (*m_common->filter).*(f.range);
        // Set before `changed` is connected, so filling the field cannot write back into the
        // filter.
        field->setRange(range.from, range.to, range.type);
        connect(field, &DateRangeField::changed, this,
                [this, member = f.range](DateTime start, DateTime end, DateRangeType type) {
                    applyChequeDateRange((*m_common->filter).*member, start, end, type);
                });
        layout->addWidget(field, 1);
        m_dateFields.insert(f.key, field);
    }
    return box;
}

// Takes the keys "dateLastAct", "exportDate" and "expireyDate". Before makeDateFields() has run,
// or for another key, the result is null; after a second dialog it is that dialog's field.
DateRangeField *ChequeReportPage::dateField(const QString &range) const
{
    return m_dateFields.value(range);
}

// The bar and the dialog both get a pointer to the same report filter, so what is entered in one
// is there for the other. Only the bar adds onApplied; after the dialog the caller has to reload.
ReportViewOptions ChequeReportPage::viewOptions()
{
    ReportViewOptions options;
    options.filter = &m_common->reportFilter;
    options.typeLabels = chequeKindChoices(m_kind.section);
    options.pickers = reportServicePickers(context().scope);
    options.onApply = [this] { applyReportFilter(); };
    return options;
}

// A narrow window opens the cheque by itself. A wide one turns to the settlement screen first and
// then hands over kind and id.
void ChequeReportPage::openRow(qint64 id)
{
    if (!isWideLayout(this)) {
        openCheque(id);
        return;
    }
    ProviderContainer &s = scope();
    const TransType kind = m_kind.received ? TransType::ChequeRec : TransType::ChequePay;
    // Already on the settlement pane, another key still turns the screen to the kind's tab
    // and leaves the pane as it is.
    const bool there = s.notifier(navigationStackProvider)->state() == u"settlement"_s;
    setCurrentPage(s, there ? u"settlement."_s : u"settlement"_s, kind);
    s.notifier(chequeHandoffProvider)->hand(kind, id);
    // The report on a route of its own steps aside, so that the screen shows.
    if (!m_embedding.embedded && router())
        router()->popIfCurrent(context().state.pageKey);
}

// Only the customer has to be carried over from the report filter, with 0 for none chosen, because
// the state, the dates and the search write into the cheque filter themselves. The card list sets
// the page again to 1 in reloadList().
void ChequeReportPage::applyReportFilter()
{
    m_common->filter->page = 0;
    m_common->filter->customerRef = m_common->reportFilter.customerId.value_or(0);
}

QCoro::Task<bool> ChequeReportPage::showFilterDialog(QWidget *host)
{
    QPointer<ChequeReportPage> alive(this);
    const bool table = m_common->viewMode == ListViewMode::TABLE;
    const bool narrow = !isWideLayout(this);
    // Received cheques drop the date headers in a narrow window, the other kind does so whenever
    // the cards are showing, whatever the width.
    const bool compact = m_kind.received ? narrow : !table;
    ReportViewOptions form = viewOptions();
    // The grid already has a state chooser on its bar, so the dialog adds one only for the cards.
    // It does not reload by itself, as the list is started again after the dialog closes.
    if (!table)
        form.leadingItems = {makeStateChooser(false)};
    form.trailingItems = {makeDateFields(table, compact)};
    auto *view = new ReportView(form);
    // Called when the figures' own filter changes in the dialog, which may outlive the page, hence
    // the check. Nothing after the wait below touches a member, so no second check is needed
    // there.
    StatisticsReload reload(context().scope, [this, alive](const StatisticsFilter &) {
        if (alive)
            followSummary();
    });
    const bool confirmed
        = m_kind.received
              ? co_await showChequeReportFilterDialog(host ? host : this, view,
                                                      &m_common->statisticsFilter, reload)
              : co_await showReportFilterDialog(host ? host : this, view,
                                                &m_common->statisticsFilter, reload);
    co_return confirmed;
}

// Menu and title exist only on a page of its own; under a host m_menu stays null, which
// toggleView() has to allow for. The summary, the cards, the status line and the retry button
// share one scroll area, while the buttons stay fixed below it.
QWidget *ChequeReportPage::buildList()
{
    auto *page = new QWidget;
    page->setObjectName(u"chequeListPage"_s);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    if (!m_embedding.embedded) {
        ReportCommandMenuOptions menu;
        // Only the cards start again; the summary figures do not depend on the search text.
        menu.onSearch = [this](const QString &text) {
            m_common->filter->contain = text.trimmed();
            reloadList();
        };
        m_menu = new ReportCommandMenu(menu, content);
        column->addWidget(m_menu);
        m_listTitle = new QLabel(reportTitle(m_kind.kindName), content);
        m_listTitle->setObjectName(u"chequeListTitle"_s);
        m_listTitle->setAlignment(Qt::AlignCenter);
        column->addWidget(m_listTitle);
    }
    m_summary = new QWidget(content);
    m_summary->setObjectName(u"chequeSummary"_s);
    m_summaryLayout = new QVBoxLayout(m_summary);
    m_summaryLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_summary);
    m_cardsBox = new QWidget(content);
    m_cardsBox->setObjectName(u"chequeCards"_s);
    m_cardsLayout = new QVBoxLayout(m_cardsBox);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cardsBox);
    m_listStatus = new QLabel(content);
    m_listStatus->setObjectName(u"chequeListStatus"_s);
    m_listStatus->setAlignment(Qt::AlignCenter);
    column->addWidget(m_listStatus);
    m_retry = new QPushButton(Tr {u"دووبارە هەوڵ بدەوە"_s, u"تلاش مجدد"_s, u"Retry"_s}, content);
    m_retry->setObjectName(u"chequeListRetry"_s);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, [this] { fetchMore(); });
    column->addWidget(m_retry, 0, Qt::AlignCenter);
    column->addStretch(1);

    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(u"chequeCardScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    // The next page once the list has scrolled near its end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Within 40 pixels of the end counts as near: with a maximum of 1000, from 960 on. This
        // fires many times during one scroll, and fetchMore() drops the calls that come while a
        // page is loading.
        if (v >= m_scroll->verticalScrollBar()->maximum() - 40)
            fetchMore();
    });
    outer->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_confirm = new QPushButton(Tr {u"پەسەندکردن"_s, u"تایید"_s, u"Confirm"_s}, page);
    m_confirm->setObjectName(u"chequeListConfirm"_s);
    // Nothing is selected in the card list: confirming closes the route it stands on.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_embedding.embedded)
            handleBack();
    });
    buttons->addWidget(m_confirm);
    m_refresh = new ScrollTopRefreshButton(page);
    m_refresh->setList(m_scroll);
    connect(m_refresh, &ScrollTopRefreshButton::refreshRequested, this, [this] { reloadList(); });
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    m_filterButton = new QPushButton(Tr {u"فلتەرەکان"_s, u"فیلترها"_s, u"Filters"_s}, page);
    m_filterButton->setObjectName(u"chequeListFilter"_s);
    // Whether confirmed or not, the list starts again with what the form wrote.
    connect(m_filterButton, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
        // Held in the coroutine itself, so it can still be read if the page, and this handler with
        // it, went away while the dialog was open.
        QPointer<ChequeReportPage> alive(this);
        co_await showFilterDialog(this);
        if (alive)
            reloadList();
    });
    buttons->addWidget(m_filterButton);
    outer->addLayout(buttons);
    return page;
}

QList<QWidget *> ChequeReportPage::cardWidgets() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (QWidget *w = m_cardsLayout->itemAt(i)->widget())
            out << w;
    return out;
}

// False until build() has created the stack, so it can be asked early.
bool ChequeReportPage::showsCards() const
{
    return m_views && m_views->currentIndex() == 1;
}

void ChequeReportPage::toggleView()
{
    const bool toCards = m_common->viewMode == ListViewMode::TABLE;
    m_common->viewMode = toCards ? ListViewMode::TILE : ListViewMode::TABLE;
    // The stack has to turn before refresh() below, which looks at the visible index to decide
    // whether the grid or the cards load.
    m_views->setCurrentIndex(toCards ? 1 : 0);
    if (toCards) {
        // The search typed on the grid's bar still filters the cards, so the menu's field is made
        // to show it.
        if (m_menu && m_menu->searchField())
            m_menu->searchField()->setText(m_common->filter->contain);
        loadSummary();
        reloadList();
    } else {
        refresh();
    }
}

// Starts the cards from page 1. The order counts: the old notifier is cut off before
// restartList(), so its late changes cannot draw into the new list, and the current one is
// connected before fetchMore(), so the first page is not missed.
void ChequeReportPage::reloadList()
{
    m_common->filter->page = 1;
    if (QObject *old = listNotifier())
        old->disconnect(this);
    restartList();
    connect(listNotifier(), &NotifierBase::changed, this, [this] { showListState(); });
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = 0;
    // A fetch may still be running for the old list. Clearing the flag lets the new list load at
    // once; the old call finds another notifier when it resumes and returns.
    m_fetching = false;
    m_firstPending = true;
    m_listStatus->clear();
    m_retry->hide();
    fetchMore();
}

// Loads one page at a time and does nothing while another load runs or when no page is left. It
// picks the list's next page, then the failed one, then page 1 if the list has not been asked yet.
QCoro::Task<void> ChequeReportPage::fetchMore()
{
    QPointer<ChequeReportPage> alive(this);
    if (m_fetching || !listNotifier())
        co_return;
    // The first page of a fresh list, the next one while there is one, a failed one again.
    const int fetched = m_shown;
    std::optional<int> page = listNextPage();
    // Pages hold 20 cheques, so the failed page follows from the cards shown: with 40 cards it is
    // 40 / 20 + 1 = 3, with none it is 1.
    if (!page && listFailure())
        page = fetched / 20 + 1;
    if (!page && m_firstPending)
        page = 1;
    if (!page)
        co_return;
    m_firstPending = false;
    m_fetching = true;
    NotifierBase *list = listNotifier();
    // Comparing addresses alone is not enough: a new notifier could be created where a deleted one
    // stood. The QPointer turns null in that case.
    QPointer<NotifierBase> same(list);
    co_await fetchListPage(*page);
    // m_fetching is left alone here, since by now it belongs to the newer list's load.
    if (!alive || !same || listNotifier() != list)
        co_return;
    m_fetching = false;
    // A short list does not scroll: the next page comes without it.
    if (listNextPage() && m_scroll->verticalScrollBar()->maximum() == 0)
        QTimer::singleShot(0, this, [this] { fetchMore(); });
}

// Normally adds only the cards that are missing: growing from 20 to 40 cheques builds cards 20 to
// 39. A list that became shorter is cleared and drawn from the start, as the cards shown may no
// longer match.
void ChequeReportPage::showListState()
{
    const int size = listSize();
    if (size < m_shown) {
        while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_shown = 0;
    }
    for (int i = m_shown; i < size; ++i) {
        QWidget *card = makeCard(i, m_cardsBox);
        m_cardsLayout->addWidget(card);
        // A layout gives no room to a widget that is still hidden, so without this the activation
        // below would skip the new card.
        card->show();
    }
    // The new cards take their places now, not at the next layout pass.
    if (QLayout *layout = m_scroll->widget()->layout())
        layout->activate();
    m_shown = size;
    const std::optional<QString> failure = listFailure();
    m_retry->setVisible(failure.has_value());
    // A failure comes before the end-of-list text, because a failed load may have no next page
    // either. A failure without a message gets the general error text.
    if (failure)
        m_listStatus->setText(failure->isEmpty() ? pageErrorText() : *failure);
    else if (!listNextPage())
        m_listStatus->setText(noMoreItemsText());
    else
        m_listStatus->clear();
}

QCoro::Task<void> ChequeReportPage::loadSummary()
{
    if (ProviderContainer *scope = context().scope) {
        // Drops the stored figures first, so that the watch started next loads them anew instead
        // of showing the earlier result.
        scope->invalidate(statisticsResultProvider()(m_common->statisticsFilter));
        followSummary();
        co_return;
    }
    QPointer<ChequeReportPage> alive(this);
    StatisticsFilter filter = m_common->statisticsFilter;
    // Each load takes a number, and only the latest may draw: if call 1 answers after call 2 has
    // started, it finds 2 in m_summaryCalls and returns.
    const int call = ++m_summaryCalls;
    const ApiResult<QList<StatisticsItem>> result = co_await loadStatistics(filter, m_settings);
    if (!alive || call != m_summaryCalls)
        co_return;
    while (QLayoutItem *item = m_summaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_summaryLayout->addWidget(buildChequeSummaryTiles(result, m_summary));
}

// Shows the figures for the present statistics filter and redraws them when they change. It has to
// run again after the filter changes, because the watch is tied to the filter it was started with.
void ChequeReportPage::followSummary()
{
    ProviderContainer *scope = context().scope;
    if (!scope)
        return;
    ++m_summaryCalls; // an older direct load no longer shows
    // The watch belongs to this object, so deleting it ends the earlier one before a new one
    // starts.
    delete m_summaryWatch;
    m_summaryWatch = new QObject(this);
    using Figures = AsyncValue<ApiResult<QList<StatisticsItem>>>;
    const auto show = [this](const Figures &figures) {
        // While loading, the tiles already shown stay in place, so the summary does not flicker
        // empty.
        if (figures.isLoading())
            return;
        const ApiResult<QList<StatisticsItem>> result = figures.value().value_or(
            ApiResultFailure<QList<StatisticsItem>>(figures.error()));
        while (QLayoutItem *item = m_summaryLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_summaryLayout->addWidget(buildChequeSummaryTiles(result, m_summary));
    };
    // watch() returns the present figures, which are shown at once; later ones reach the same
    // lambda as a callback.
    show(scope->watch(statisticsResultProvider()(m_common->statisticsFilter), m_summaryWatch.data(),
                      show));
}

// Reloads only the view that is showing; the hidden one catches up in toggleView(). The summary
// figures are not loaded again here.
void ChequeReportPage::refresh()
{
    if (showsCards()) {
        reloadList();
        return;
    }
    ++m_common->generation;
    m_frame->reload();
}

} // namespace kv
