/*
 * Shows distribution documents as a paged grid under a row with an Add button and tabs, and lets
 * the user filter, open and delete them. Two filters are in play: the panel edits a draft in the
 * page state, and accepting the panel copies it over the applied filter in the provider, which
 * each page request reads. Changes to the applied filter must therefore come before a reload.
 * Fetched documents are also kept in the grid state, where opening and deleting look them up by
 * id. Rights are checked when controls are drawn and again when an action runs.
 */
#include "features/visits/distribution_list_page.h"
#include "widgets/signal_answer.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "widgets/button_row.h"
#include "widgets/date_range_filter.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/report_page.h"
#include "widgets/report_rows.h"
#include "widgets/wide_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroSignal>
#include <QFormLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString filtersText()
{
    return Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
}

QString distributorText()
{
    return Tr {u"دابەشکەر"_s, u"توزیع کننده"_s, u"Distributor"_s};
}

} // namespace

// The chips, the date range and the distributor tile start from the draft in `state` and write
// back to it at once. Nothing is undone on dismissal, so edits left without applying are still in
// the draft, though not in the applied filter.
DistributionFilterPanel::DistributionFilterPanel(DistributionListPageState &state, Picker pick,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_pick(std::move(pick))
{
    setObjectName(u"distributionFilterPanel"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    m_apply = new QPushButton(materialIcon(0xe152), filtersText(), this);
    m_apply->setObjectName(u"applyFilters"_s);
    m_apply->setFlat(true);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_apply);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *form = new QWidget;
    form->setMaximumWidth(400);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 0, 20, 100);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(2);
    // Chips are appended in the order of their status numbers, so the position in `m_chips` is the
    // status itself. The toggle handler depends on this.
    for (qint64 s = 0; s <= 4; ++s) {
        auto *chip = new QCheckBox(distributionStateLabel(s), form);
        chip->setObjectName(u"statusChip%1"_s.arg(s));
        // Set before the toggle is connected; otherwise the first checked chip would rewrite the
        // draft while later chips do not exist yet, and their statuses would be lost.
        chip->setChecked(m_state.panelFilter.statusRefs.contains(s));
        connect(chip, &QCheckBox::toggled, this, [this] {
            // Rebuilt from all the chips rather than patched, which keeps the list ascending and
            // free of duplicates: with chips 1 and 3 checked it is 1, 3, and with none it is
            // empty.
            QList<qint64> checked;
            for (int i = 0; i < m_chips.size(); ++i)
                if (m_chips[i]->isChecked())
                    checked.append(i);
            m_state.panelFilter.statusRefs = checked;
        });
        m_chips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    fields->addLayout(chips);

    m_range = new DateRangeFilter(form);
    m_range->setObjectName(u"distributionRange"_s);
    const DateRange &range = m_state.panelFilter.dateRange;
    m_range->setRange(range.from, range.to, range.type);
    // Connected after the stored range is set, so filling in the start values cannot write back to
    // the draft.
    connect(m_range, &DateRangeFilter::changed, this,
            [this](DateTime start, DateTime end, DateRangeType type) {
                setDistributionFilterRange(m_state.panelFilter, start, end, type);
            });
    fields->addWidget(m_range);

    // The tile gets a host of its own because it is replaced whenever the distributor changes; the
    // host holds its place between the range and the status box.
    m_distributorHost = new QWidget(form);
    auto *host = new QVBoxLayout(m_distributorHost);
    host->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_distributorHost);
    showDistributor();

    auto *status = new QComboBox(form);
    status->setObjectName(u"statusDropdown"_s);
    status->addItem(Tr {u"هەمو"_s, u"همه"_s, u"All"_s});
    status->setToolTip(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s});
    fields->addWidget(status);
    fields->addStretch(1);

    scroll->setWidget(form);
    column->addWidget(scroll, 1);
}

// Replaces the tile with one built from the current distributor name. Call it after each change of
// that name, since the tile takes its text and its clear button only when it is created.
void DistributionFilterPanel::showDistributor()
{
    if (m_distributor)
        m_distributor->deleteLater();
    MenuTile::Options options;
    options.title = distributorText();
    options.value = m_state.distributorName;
    options.clearable = !m_state.distributorName.isEmpty();
    options.backgroundColour = QColor(0xB3, 0xE5, 0xFC);
    m_distributor = new MenuTile(options, m_distributorHost);
    m_distributor->setObjectName(u"distributorTile"_s);
    connect(m_distributor, &MenuTile::tapped, this, [this] { pickDistributionFilterDistributor(); });
    connect(m_distributor, &MenuTile::cleared, this, [this] { pickDistributionFilterDistributor(true); });
    m_distributorHost->layout()->addWidget(m_distributor);
}

// With `clear` the distributor is dropped without asking. Otherwise the picker runs, and a
// cancelled choice leaves both the draft and the tile as they were.
QCoro::Task<void> DistributionFilterPanel::pickDistributionFilterDistributor(bool clear)
{
    if (clear) {
        setDistributionFilterDistributor(m_state.panelFilter, std::nullopt, &m_state.distributorName);
        showDistributor();
        co_return;
    }
    if (!m_pick)
        co_return;
    // The panel deletes itself on close, which can happen while the picker is open, so it is
    // checked before any member is touched again.
    QPointer<DistributionFilterPanel> self(this);
    QCoro::Task<std::optional<Customer>> ask = m_pick(this);
    const std::optional<Customer> chosen = co_await ask;
    if (!self || !chosen)
        co_return;
    setDistributionFilterDistributor(m_state.panelFilter, chosen, &m_state.distributorName);
    showDistributor();
}

DistributionListPage::DistributionListPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"DistributionListPage"_s,
                  Tr {u"لیستی دابەش"_s, u"لیست توزیع"_s, u"distribution list"_s}, parent)
{
    build();
}

DistributionListPage::DistributionListPage(const PageContext &context, Untitled, QWidget *parent)
    : FeaturePage(context, u"DistributionListPage"_s, Untitled {}, parent)
{
    build();
}

void DistributionListPage::build()
{
    // Must come first: `showTabs` reads the selected tab from this state, and the fetch below
    // keeps its documents in it.
    m_state = &pageState<DistributionListPageState>(u"distributionList"_s, context(), this, [] {
        return std::make_unique<DistributionListPageState>();
    });
    m_status = new ButtonRow;
    m_status->setObjectName(u"distributionStatus"_s);
    showTabs();
    connect(m_status, &ButtonRow::tapped, this, [this](int entry) {
        if (entry == 0) {
            addDistribution();
            return;
        }
        // Entry 0 is Add, so entry n stands for tab n - 1: a tap on entry 2 selects the tab at
        // index 1. The tabs are worked out anew from the edition here, hence the bounds check.
        const QList<DistributionTab> tabs = distributionTabs(currentProfile().editionCode);
        if (entry - 1 < tabs.size())
            selectDistributionTab(tabs.at(entry - 1));
    });

    ReportPageOptions options;
    options.reportKey = u"docList"_s;
    options.title = Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s};
    options.store = settingsGridStore(scope().read(appSettingsProvider));
    options.columns = distributionListColumns();
    // Delete is offered only to whom may delete a distribution, asked again when it runs.
    options.columns[0].rowActionsOf = [scope = &scope()](const GridRowData &) {
        return buildDistributionRowActions(currentUserAccess(*scope));
    };
    options.showHeader = true;
    options.header = m_status;
    // View keeps the choice of list or grid for the document lists; this list stays a grid.
    options.toggleView = [this] {
        const int mode = int(toggleListViewMode(ListViewMode(settingValues().transListView)));
        if (const auto settings = scope().read(appSettingsProvider))
            settings->setTransListView(mode);
        settingValues().transListView = mode;
    };
    options.filterCallback = [this](QWidget *) -> QCoro::Task<bool> {
        QCoro::Task<bool> shown = showDistributionFilterDialog();
        co_return co_await shown;
    };
    // The page may close while a page of rows is on its way: its state goes with it.
    options.fetch = [this, alive = QPointer<QObject>(this)](
                        ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        const auto documents = scope().read(featureServicesProvider).documents;
        // The generation is noted before the request and compared after it. If the view cleared
        // its records meanwhile, the late answer must not mix its documents into `loaded`.
        DistributionGridState *grid = &m_state->grid;
        const DocListFilter filter = distributionPageFilter(
            scope().read(distributionListFilterProvider)->value, request.page, request.take);
        const int generation = grid->generation;
        if (!documents)
            co_return ReportPageResult {{}, true, QString()};
        QCoro::Task<ApiResult<QList<Doc>>> call = documents->list(filter);
        const ApiResult<QList<Doc>> result = co_await call;
        if (!alive)
            co_return ReportPageResult {{}, true, std::nullopt};
        const bool current = generation == grid->generation;
        // Page 1 starts the kept documents afresh and later pages add to them. This happens before
        // the error check, so a failed first page leaves none behind.
        if (current && request.page == 1)
            grid->loaded.clear();
        if (!apiResultHasNoError(result) || !result.data())
            co_return ReportPageResult {{}, true, errorMessageOf(result)};
        QList<GridRowData> rows;
        for (const Doc &d : *result.data()) {
            if (current)
                grid->loaded.append(d);
            rows.append(buildDistributionGridRow(d));
        }
        // Fewer rows than asked for mark the last page: 37 of 50 ends the list. A full 50 does
        // not, so a total of exactly 50 takes one more request, which comes back empty.
        co_return ReportPageResult {rows, result.data()->size() < request.take, std::nullopt};
    };
    m_frame = new PagedGridView(options);
    // Each clearing of the view's records makes the requests still under way outdated for the kept
    // documents.
    connect(m_frame, &PagedGridView::recordsCleared, this, [this] { ++m_state->grid.generation; });
    connect(m_frame->grid(), &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                const qint64 id = cell.row.value(u"id"_s).toLongLong();
                if (action == GridRowAction::View)
                    openRow(id);
                else if (action == GridRowAction::Delete)
                    confirmDeleteDistributionRow(id);
            });
    setBody(m_frame);
}

// Rebuilds the whole row, so it has to run again after a tab change to move the mark.
void DistributionListPage::showTabs()
{
    const bool offerAdd = maySaveDistribution(currentUserAccess(scope()), Settle {});
    QList<MenuEntry> entries;
    MenuEntry add;
    add.icon = materialIcon(0xe145);
    add.label = Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s};
    add.showLabel = true;
    entries.append(add);
    for (DistributionTab tab : distributionTabs(currentProfile().editionCode)) {
        MenuEntry e;
        e.label = distributionTabLabel(tab);
        e.showLabel = true;
        e.value = 5;
        e.selected = m_state->grid.tabIndex == int(tab);
        entries.append(e);
    }
    m_status->setEntries(entries);
    // Without the right to save, Add is disabled rather than left out. The tabs thus keep their
    // positions, which the tap handler counts on.
    if (!m_status->buttons().isEmpty())
        m_status->buttons().first()->setEnabled(offerAdd);
}

void DistributionListPage::refresh()
{
    refreshDistributionList();
}

void DistributionListPage::refreshDistributionList()
{
    scope().read(distributionListFilterProvider)->value.page = 1;
    m_frame->reload();
}

void DistributionListPage::selectDistributionTab(DistributionTab tab)
{
    // The tab goes into the applied filter before the row is redrawn and the grid reloaded,
    // because both read what is set here.
    m_state->grid.selectTab(scope().read(distributionListFilterProvider)->value, tab);
    showTabs();
    m_frame->reload();
}

void DistributionListPage::addDistribution()
{
    // Asked again, as the button only reflects the rights at the time the row was last built.
    if (!maySaveDistribution(currentUserAccess(scope()), Settle {}))
        return;
    pushRoute(*router(), routes::distribution, RecordId {});
}

void DistributionListPage::openRow(qint64 id)
{
    // Only documents kept by the fetch can be opened; an id not among them, or a document of
    // another type, is ignored.
    const std::optional<Doc> doc = m_state->grid.findLoaded(id);
    if (!doc || doc->type != TransType::Distribution)
        return;
    pushRoute(*router(), routes::distribution, RecordId {doc->id});
}

// Asks for confirmation only if the document is still among the loaded ones and the user may
// delete it. The page may close while the question is open, so it is checked before going on.
QCoro::Task<void> DistributionListPage::confirmDeleteDistributionRow(qint64 id)
{
    QPointer<DistributionListPage> self(this);
    const std::optional<Doc> doc = m_state->grid.findLoaded(id);
    if (!doc || !mayDeleteDistribution(currentUserAccess(scope())))
        co_return;
    QCoro::Task<bool> ask = confirmDeletion(this);
    const bool confirmed = co_await ask;
    if (!self || !confirmed)
        co_return;
    QCoro::Task<void> remove = deleteDistributionRow(id);
    co_await remove;
}

QCoro::Task<void> DistributionListPage::deleteDistributionRow(qint64 id)
{
    QPointer<DistributionListPage> self(this);
    // Asked again: the rights may have changed while the question was open.
    const auto documents = scope().read(featureServicesProvider).documents;
    if (!documents || !mayDeleteDistribution(currentUserAccess(scope())))
        co_return;
    setBusy(true);
    QCoro::Task<ApiResult<Doc>> remove = documents->remove(id);
    ApiResult<Doc> result = co_await remove;
    // A page that has closed has no busy state to reset and nowhere to show the outcome.
    if (!self)
        co_return;
    setBusy(false);
    if (apiResultHasNoError(result)) {
        // The list is fetched again only after a successful deletion; on failure the rows stay and
        // the error is shown.
        m_frame->reload();
        showResultToast(this, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        co_return;
    }
    showResultErrorDialog(this, result);
}

// Returns true only if the panel was accepted and the page still exists; only then has the applied
// filter changed.
QCoro::Task<bool> DistributionListPage::showDistributionFilterDialog()
{
    QPointer<DistributionListPage> self(this);
    const bool wide = isWideLayout(context().window ? context().window : window());
    auto *panel = new DistributionFilterPanel(*m_state, scope().read(featureServicesProvider).pickCustomer,
                                              window());
    m_panel = panel;
    const QRect screen = window()->geometry();
    // On a wide layout the panel takes the full width and two thirds of the height, so a 1200 by
    // 900 window gives 1200 by 600. Otherwise it covers the window.
    if (wide)
        panel->resize(screen.width(), screen.height() * 2 / 3);
    else
        panel->resize(screen.size());
    panel->setModal(true);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->open();
    // `open` returns at once, so the coroutine waits here for the panel's result code. The page
    // may be gone by then, which is why `self` is tested before its state is read.
    const int answer = co_await answerOf(panel, &QDialog::finished);
    if (!self || answer != QDialog::Accepted)
        co_return false;
    scope().read(distributionListFilterProvider)->value = m_state->panelFilter;
    co_return true;
}

} // namespace kv
