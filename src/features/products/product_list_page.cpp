/*
 * Shows the products as a table or as a paged list and applies the user's search, category, sort
 * and view choices. The list page's commands change one shared filter in place, the one
 * productFilterProvider holds, and the change shows once refreshList refreshes the model. The
 * model's fetcher then has the shared paged notifier load a page and passes on the records that
 * page added. ProductsTab builds the view that the stored mode calls for and builds anew when the
 * mode is toggled, so a list page keeps one mode for its whole life.
 */
#include "features/products/product_list_page.h"

#include "api/access_rights.h"
#include "api/statistics_source.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "features/products/category_picker.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/command_menu.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "models/enum_names.h"
#include "features/products/product_providers.h"
#include "features/products/product_table_view.h"
#include "features/routes.h"
#include "models/model_context.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/item_list_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// The modes form a ring: ITEM, TILE, TILE2, TILE1, TABLE and back to ITEM. With no default label,
// a compiler can warn when a new enumerator is not handled here; a value outside the enum ends at
// ITEM.
ListViewMode nextProductViewMode(ListViewMode mode)
{
    switch (mode) {
    case ListViewMode::ITEM:
        return ListViewMode::TILE;
    case ListViewMode::TILE:
        return ListViewMode::TILE2;
    case ListViewMode::TILE2:
        return ListViewMode::TILE1;
    case ListViewMode::TILE1:
        return ListViewMode::TABLE;
    case ListViewMode::TABLE:
        break;
    }
    return ListViewMode::ITEM;
}

ListViewMode currentProductViewMode()
{
    return enumFromIndex<ListViewMode>(settingValues().productListView, ListViewMode::TABLE);
}

// The mode goes to the stored settings, the values in memory and the model context. Without a
// settings object it still changes in memory, where currentProductViewMode reads it. What is
// stored is the enumerator's number, so reordering ListViewMode would change the meaning of
// settings already saved.
void storeProductViewMode(ProviderContainer &scope, ListViewMode mode)
{
    if (const auto settings = scope.read(appSettingsProvider))
        settings->writeInt(u"productListView"_s, int(mode));
    settingValues().productListView = int(mode);
    modelContext().productListView = mode;
}

// Only stores the choice; the caller has to refresh the list, as sortBy does.
void storeProductSort(ProviderContainer &scope, SortFieldName sort)
{
    if (const auto settings = scope.read(appSettingsProvider))
        settings->writeInt(u"productListSort"_s, int(sort));
    settingValues().productListSort = int(sort);
}

// A new text drops the other narrowing fields reset here and returns to page 1, but leaves
// groupId, categoryId and saleinapp alone, so a search stays within the chosen category.
void applyProductSearch(ProductListFilter &filter, const QString &text, bool submitted)
{
    filter.contain.clear();
    filter.containNum.clear();
    filter.typeFlag = 0;
    filter.visitorGroupRef.reset();
    filter.updateDate.reset();
    filter.type = 0;
    filter.page = 1;
    filter.contain = text.trimmed();
    // Typing does not clear the flag either: a server refresh already asked for still stands.
    if (submitted)
        filter.refreshFromServer = true;
}

// At most one of the two ids is set, so a group and a category never narrow the list together. A
// choice with id 7 gives groupId 7 and categoryId 0 when it is a group, and groupId 0 and
// categoryId 7 when it is not.
void applyCategoryChoice(ProductListFilter &filter, const CategoryChoice &choice)
{
    filter.typeFlag = 0;
    filter.groupName = choice.name; // the label of the menu's first entry
    filter.groupId = choice.group ? choice.id : 0;
    filter.categoryId = choice.group ? 0 : choice.id;
    filter.page = 1;
    filter.refreshFromServer = true;
}

// Gives true only when a category was chosen and written to the filter; the caller then has to
// refresh the list itself.
QCoro::Task<bool> openProductListFilter(QWidget *context, ProviderContainer *scope)
{
    QPointer<QWidget> alive(context);
    // A copy, not a reference: it must keep the old values while the picker changes the shared
    // filter.
    const ProductListFilter before = scope->read(productFilterProvider)->value;
    const auto settings = scope->read(appSettingsProvider);
    const std::optional<CategoryItem> chosen = co_await openGroupPickerDialog(
        context, scope, settings ? settings->loadShowProductSubImage() : true);
    // The widget may have been destroyed while the dialog was open.
    if (!alive)
        co_return false;
    ProductListFilter &filter = scope->read(productFilterProvider)->value;
    // Choosing a group in the picker moves the shared filter already; closed, nothing changes.
    if (!chosen) {
        filter = before;
        co_return false;
    }
    applyCategoryChoice(filter, {.group = false, .id = chosen->id, .name = chosen->name});
    co_return true;
}

namespace {

bool isManager(ProviderContainer &scope)
{
    const AppRoles role = currentUserAccess(scope).role;
    return isManagerRole(role);
}

// hasAccess is a callable that can be unset; in that case the answer is no.
bool mayDo(ProviderContainer &scope, Act act)
{
    const UserAccess access = currentUserAccess(scope);
    return access.hasAccess && access.hasAccess(TransType::Product, act);
}

// A page of the shared paged list: a plain coroutine, so that what it needs lives in its own
// frame, not in a fetcher that may go with its page.
QCoro::Task<ApiResult<QList<Product>>> fetchListedProducts(QPointer<ProductPagedNotifier> paged,
                                                           int page, int size)
{
    if (!paged)
        co_return ApiResultFailure<QList<Product>>(u"?"_s);
    // Marks where the new page's records begin. With 40 records held before page 2 and 60 after
    // it, mid(40) returns the 20 new ones; page 1 counts from 0 and returns the whole list.
    const qsizetype before = page == 1 ? 0 : paged->state().records.size();
    QCoro::Task<void> fetch = paged->fetchProductPage(page, size);
    co_await fetch;
    // The notifier can go while the load is awaited, so it is tested again before its state is
    // read.
    if (!paged)
        co_return ApiResultFailure<QList<Product>>(u"?"_s);
    // Passed on as a failure, so that a failed load is not taken for an empty page.
    if (!paged->state().error.isEmpty())
        co_return ApiResultFailure<QList<Product>>(paged->state().error);
    co_return initApiResultData(paged->state().records.mid(before));
}

} // namespace

ProductListPage::ProductListPage(const PageContext &context, Options options, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_options(std::move(options))
    , m_mode(currentProductViewMode())
{
    setObjectName(u"productListPage"_s);
    // Has to be set before buildMenu, which reads saleInApp for the command's selected mark, and
    // before followStatistics, which reads the statistics filter.
    m_state = &pageState<ProductListPageState>(u"ProductListPageState"_s, m_context, this, [] {
        return std::make_unique<ProductListPageState>(newProductListPageState());
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMenu();
    layout->addWidget(m_menu);

    if (isManager(*m_context.scope)) {
        m_statistics = new QWidget(this);
        m_statistics->setObjectName(u"productStatistics"_s);
        auto *tiles = new QHBoxLayout(m_statistics);
        tiles->setContentsMargins(8, 4, 8, 4);
        layout->addWidget(m_statistics);
        // Comes after the tiles' layout is made, because figures already at hand are shown at once
        // and showStatistics works on that layout.
        followStatistics();
    }

    auto *notifier = m_context.scope->notifier(productPagedProvider);
    QPointer<ProductPagedNotifier> paged(notifier);
    m_model = new PagedListModel<Product>(
        PagedListModel<Product>::PageFetcher([paged](int page, int size) {
            return fetchListedProducts(paged, page, size);
        }),
        this);
    m_list = new PagedListView(this);
    m_list->setObjectName(u"productList"_s);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // ITEM keeps the view's plain one-per-row list. The other modes flow in wrapped rows: Adjust
    // lays the items out again when the width changes, and Static keeps the user from dragging
    // them about.
    if (m_mode != ListViewMode::ITEM) {
        m_list->setViewMode(QListView::IconMode);
        m_list->setResizeMode(QListView::Adjust);
        m_list->setWrapping(true);
        m_list->setMovement(QListView::Static);
        m_list->setSpacing(1);
    }
    m_delegate = new ProductItemDelegate(m_model, m_mode, mayDo(*m_context.scope, Act::Update),
                                         m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setModel(m_model);
    layout->addWidget(m_list, 1);
    connect(m_delegate, &ProductItemDelegate::opened, this, &ProductListPage::openDetail);
    connect(m_delegate, &ProductItemDelegate::addPressed, this, &ProductListPage::openDetail);
    connect(m_delegate, &ProductItemDelegate::editPressed, this, &ProductListPage::editProduct);
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        // A row at or past recordCount has no product behind it, so activating it does nothing.
        if (index.row() < m_model->recordCount())
            openDetail(m_model->record(index.row()));
    });
    connect(m_model, &PagedListModelBase::pageLoaded, this, &ProductListPage::onPageLoaded);

    auto *floating = new QHBoxLayout;
    m_refresh = new ScrollTopRefreshButton(this);
    m_refresh->setList(m_list);
    floating->addWidget(m_refresh);
    floating->addStretch(1);
    layout->addLayout(floating);
    connect(m_refresh, &ScrollTopRefreshButton::refreshRequested, this, [this] {
        ProductListFilter &f = m_context.scope->read(productFilterProvider)->value;
        f.page = 1;
        f.typeFlag = 0;
        f.refreshFromServer = true;
        refreshList();
    });

    // A product written elsewhere shows at once; a new unsaved one, or a load, changes nothing.
    auto *results = m_context.scope->notifier(productResultProvider);
    connect(results, &NotifierBase::changed, this, [this, results] {
        const ActionType action = results->state().actionType;
        if (action == ActionType::ADD || action == ActionType::UPDATE || action == ActionType::DEL
            || action == ActionType::REFRESH || action == ActionType::EDIT)
            refreshList();
    });

    m_retry.setSingleShot(true);
    m_retry.setInterval(m_options.emptyRetryMs);
    // Refreshes the model directly. Going through refreshList would set m_retries back to 0, and
    // an empty catalogue would be asked for without end.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        ++m_retries;
        m_model->refresh();
    });
}

// The entries, m_commandNames and m_commandActions are parallel: one index means the same command
// in all three, so commands must be added through the add lambda. The names stay English whatever
// the language of the labels, which lets triggerCommand and the label updates find a command. A
// second call would append the names and actions again.
void ProductListPage::buildMenu()
{
    QList<MenuEntry> entries;
    const auto add = [&](const QString &english, const QString &label, const QString &icon,
                         std::function<void()> action, bool selected = false) {
        MenuEntry entry;
        entry.icon = namedIcon(icon);
        entry.label = label;
        // Labels show in wide windows where they fit, else as tooltips.
        entry.showLabel = false;
        entry.selected = selected;
        entries.append(entry);
        m_commandNames.append(english);
        m_commandActions.append(std::move(action));
    };
    ProviderContainer &scope = *m_context.scope;
    const ProductListFilter &filter = scope.read(productFilterProvider)->value;
    add(u"Category"_s, filter.groupName, u"view-filter"_s, [this] { filterByCategory(); });
    if (isManager(scope))
        add(u"saleInApp"_s, Tr {u"فرۆشی ئەپ"_s, u"فروش در اپ"_s, u"saleInApp"_s},
            u"checkmark"_s, [this] { toggleSaleInApp(); }, m_state->saleInApp);
    if (!m_options.compact)
        add(u"Sort"_s, Tr {u"رێکخستن"_s, u"مرتب سازی"_s, u"Sort"_s}, u"view-list-text"_s,
            [this] { openSort(); });
    if (mayDo(scope, Act::FULL))
        add(u"Add"_s, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}, u"list-add"_s, [this] {
            // Asked again at the press, since the user's rights may have changed after the menu
            // was built.
            if (mayDo(*m_context.scope, Act::FULL))
                pushRoute(*m_context.router, routes::productForm, std::nullopt);
        });
    if (!m_options.compact)
        add(u"Gallery"_s, Tr {u"گەلەری"_s, u"گالری"_s, u"Gallery"_s}, u"viewimage"_s, [this] {
            // Takes the whole catalogue, not the records the filter has left in the list.
            const QList<Product> all
                = m_context.scope->read(productRepositoryProvider).catalog().all();
            pushRoute(*m_context.router, routes::catalog, all);
        });
    add(u"View"_s, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, u"view-list-icons"_s, [this] {
        if (m_options.onSwitchView)
            m_options.onSwitchView();
    });

    CommandMenu::Options options;
    options.commands = entries;
    options.expanded = true;
    options.backButton = true;
    options.wideLabels = true;
    options.onBack = [this] { setCurrentPage(*m_context.scope, u"dashboard"_s); };
    // Each change of the text refreshes the list, but only a submitted search sets
    // refreshFromServer.
    options.onChanged = [this](const QString &text) {
        applyProductSearch(m_context.scope->read(productFilterProvider)->value, text, false);
        refreshList();
    };
    options.onSearch = [this](const QString &text) {
        applyProductSearch(m_context.scope->read(productFilterProvider)->value, text, true);
        refreshList();
    };
    m_menu = new CommandMenu(m_context.scope, options, this);
    connect(m_menu->commands(), &ButtonRow::tapped, this, [this](int entry) {
        if (entry >= 0 && entry < m_commandActions.size())
            m_commandActions[entry]();
    });
}

ProductListPageState newProductListPageState()
{
    ProductListPageState state;
    state.statisticsFilter.types = {InfoType::Stock};
    return state;
}

// The watch is bound to m_statisticsWatch, so replacing that object drops the watch of an earlier
// call. On the first call the pointer is null, and deleting null does nothing.
void ProductListPage::followStatistics()
{
    delete m_statisticsWatch;
    m_statisticsWatch = new QObject(this);
    using Figures = AsyncValue<ApiResult<QList<StatisticsItem>>>;
    const auto show = [this](const Figures &figures) {
        // The tiles already shown stay in place until the new figures or an error arrive.
        if (figures.isLoading())
            return;
        showStatistics(figures.value().value_or(
            ApiResultFailure<QList<StatisticsItem>>(figures.error())));
    };
    // The value watch returns is shown straight away; later ones reach the same lambda as the
    // callback.
    show(m_context.scope->watch(statisticsResultProvider()(m_state->statisticsFilter),
                                m_statisticsWatch.data(), show));
}

void ProductListPage::showStatistics(const ApiResult<QList<StatisticsItem>> &result)
{
    QLayout *tiles = m_statistics->layout();
    // takeAt only detaches an item and leaves it to the caller, so the widget and its layout item
    // are both deleted here. The widget goes first because it is reached through the item.
    while (QLayoutItem *item = tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!apiResultHasNoError(result) || !result.data()) {
        auto *failed = new QLabel(Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s});
        failed->setObjectName(u"statisticsFailed"_s);
        tiles->addWidget(failed);
        return;
    }
    for (const StatisticsItem &item : *result.data()) {
        if (!item.visible)
            continue;
        SummaryTileData data;
        data.value = toLocalDigits(currentProfile(), item.valueStr);
        data.caption = item.label;
        data.count = item.count;
        data.icon = materialIcon(0xe6c4);
        // Any tile asks for the figures anew.
        data.onTap = [self = QPointer<ProductListPage>(this)] {
            if (self)
                self->m_context.scope->invalidate(
                    statisticsResultProvider()(self->m_state->statisticsFilter));
        };
        auto *tile = new SummaryTile(data);
        tile->setObjectName(u"statisticsTile_"_s + enumName(item.kind));
        tiles->addWidget(tile);
    }
}

QList<SummaryTile *> ProductListPage::statisticsTiles() const
{
    // The statistics strip is made only for managers; for other roles the list is empty.
    return m_statistics ? m_statistics->findChildren<SummaryTile *>() : QList<SummaryTile *>();
}

// A name not in the menu is ignored. That includes commands left out for this user or layout, such
// as Sort in compact mode.
void ProductListPage::triggerCommand(const QString &englishName)
{
    const qsizetype at = m_commandNames.indexOf(englishName);
    if (at >= 0)
        m_commandActions[at]();
}

// Stops a retry that is still waiting and restores the full number of retries, so each refresh
// asked for here starts afresh.
void ProductListPage::refreshList()
{
    m_retry.stop();
    m_retries = 0;
    m_model->refresh();
}

void ProductListPage::onPageLoaded(int page, int received)
{
    // An empty catalogue may still be filling: asked again a few times, then left empty.
    const ProductListFilter &f = m_context.scope->read(productFilterProvider)->value;
    // Only an unfiltered first page is retried, since a search may rightly find nothing. With
    // emptyRetries at 3, the first empty load sees m_retries at 0 and starts the timer; each
    // timeout adds one, and the load after the third sees 3 and stops, which makes four loads in
    // all.
    if (page == 1 && received == 0 && f.isEmpty() && m_retries < m_options.emptyRetries)
        m_retry.start();
}

QCoro::Task<void> ProductListPage::filterByCategory()
{
    QPointer<ProductListPage> self(this);
    ProviderContainer *scope = m_context.scope;
    // The page is tested after the wait, since it may be closed while the picker is open; no
    // member may be touched before that test.
    if (!co_await openProductListFilter(this, scope) || !self)
        co_return;
    // This is a copy of the button row's entries, so the new label shows only once setEntries
    // hands it back.
    QList<MenuEntry> entries = m_menu->commands()->entries();
    const qsizetype at = m_commandNames.indexOf(u"Category"_s);
    if (at >= 0) {
        entries[at].label = scope->read(productFilterProvider)->value.groupName;
        m_menu->commands()->setEntries(entries);
    }
    refreshList();
}

// The page state, the shared filter and the button's mark have to change together. The filter gets
// 1 when the switch is on and 2 when it is off.
void ProductListPage::toggleSaleInApp()
{
    m_state->saleInApp = !m_state->saleInApp;
    m_context.scope->read(productFilterProvider)->value.saleinapp = m_state->saleInApp ? 1 : 2;
    QList<MenuEntry> entries = m_menu->commands()->entries();
    const qsizetype at = m_commandNames.indexOf(u"saleInApp"_s);
    if (at >= 0) {
        entries[at].selected = m_state->saleInApp;
        m_menu->commands()->setEntries(entries);
    }
    refreshList();
}

// The sort is not part of the shared filter: it is put in the settings first, so that the reload
// that follows can use it.
void ProductListPage::sortBy(SortFieldName sort)
{
    storeProductSort(*m_context.scope, sort);
    refreshList();
}

void ProductListPage::openSort()
{
    QList<QWidget *> tiles;
    QList<QPair<SortFieldName, Tr>> choices {
        {SortFieldName::updateDate, Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s}},
        {SortFieldName::id, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}},
        {SortFieldName::name, Tr {u"ناو"_s, u"نام"_s, u"Name"_s}},
    };
    QList<IconTextTile *> made;
    for (const auto &choice : choices) {
        auto *tile = new IconTextTile(namedIcon(u"view-list-text"_s), choice.second);
        tile->setObjectName(u"sort_"_s + choice.second.en);
        tiles.append(tile);
        made.append(tile);
    }
    QPointer<ItemListSheet> sheet = showItemListSheet(this, tiles);
    // Tile i was made from choices[i], so the index pairs them. The sort is copied into the lambda
    // because choices is a local that is gone by the time a tile is tapped.
    for (int i = 0; i < made.size(); ++i) {
        const SortFieldName sort = choices[i].first;
        connect(made[i], &IconTextTile::tapped, this, [this, sheet, sort] {
            if (sheet)
                sheet->close();
            sortBy(sort);
        });
    }
}

void ProductListPage::editProduct(const Product &product)
{
    // The delegate was told of this right when the page was built; it is asked again here in case
    // it has changed since.
    if (!mayDo(*m_context.scope, Act::Update))
        return;
    // With the right to change products the form, else the details.
    pushRoute(*m_context.router, routes::productForm, product);
}

void ProductListPage::openDetail(const Product &product)
{
    pushRoute(*m_context.router, routes::productDetail, product);
}

ProductsTab::ProductsTab(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_mode(currentProductViewMode())
{
    setObjectName(u"productsTab"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void ProductsTab::toggleViewMode()
{
    m_mode = nextProductViewMode(m_mode);
    // Must come before the rebuild: a new ProductListPage takes its mode from
    // currentProductViewMode, not from m_mode, and would otherwise open in the old one.
    storeProductViewMode(*m_context.scope, m_mode);
    // After the press that asked for it has returned.
    QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
}

void ProductsTab::build()
{
    // The old view is hidden at once but deleted only when control returns to the event loop, so
    // the two views are never visible together and calls still running in the old one can finish.
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    const auto toggle = [this] { toggleViewMode(); };
    if (m_mode == ListViewMode::TABLE) {
        m_table = new ProductTableView(m_context, {false, toggle, {}}, this);
        m_current = m_table;
    } else {
        m_listPage = new ProductListPage(m_context, {false, toggle}, this);
        m_current = m_listPage;
    }
    m_layout->addWidget(m_current);
    m_current->show();
}

// Passes no parent, unlike embeddedProductsPane, so the caller has to take ownership of the
// widget.
QWidget *productsPane(const PageContext &context)
{
    return new ProductsTab(context);
}

QWidget *embeddedProductsPane(const PageContext &context)
{
    ProductTableOptions options;
    options.embedded = true;
    ProviderContainer *scope = context.scope;
    // The callback stays unset when no such service exists as the pane is built.
    if (scope->read(featureServicesProvider).addToInvoice)
        options.addToInvoice = [scope](const Product &product) {
            // Looked up anew at each use, so a service replaced or removed since then is
            // respected.
            if (const auto add = scope->read(featureServicesProvider).addToInvoice)
                add(*scope, product);
        };
    return new ProductTableView(context, options, context.parent);
}

HomePaneDeclarations productPanes()
{
    return {{u"products"_s, &productsPane}};
}

} // namespace kv
