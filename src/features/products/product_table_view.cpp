#include "features/products/product_table_view.h"

#include "core/number_text.h"
#include "core/language_profile.h"
#include "core/text_search.h"

#include "features/page_state.h"

#include "api/access_rights.h"
#include "api/error_decoding.h"
#include "api/repository_rule.h"
#include "api/server_settings.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "features/products/product_list_page.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/command_menu.h"
#include "features/products/product_grid_rows.h"
#include "features/products/product_providers.h"
#include "features/routes.h"
#include "localdb/stores/product_catalog.h"
#include "widgets/amount_line_edit.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"
#include "widgets/sheet_exchange.h"
#include "widgets/text_entry_dialog.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString noRowCheckedText()
{
    return Tr {u"هیچ ڕیزێک هەڵنەبژێردراوە"_s, u"هیچ ردیفی انتخاب نشده"_s, u"No row is checked"_s};
}

QString accessDeniedText()
{
    return Tr {u"ڕێگەپێنەدراوە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

bool mayUpdate(ProviderContainer &scope)
{
    const UserAccess access = currentUserAccess(scope);
    return access.hasAccess && access.hasAccess(TransType::Product, Act::Update);
}

bool mayUseTools(ProviderContainer &scope)
{
    const UserAccess access = currentUserAccess(scope);
    return access.hasAccess && access.hasAccess(TransType::Product, Act::FULL);
}

} // namespace

QString bulkToolRefusedText()
{
    return Tr {u"ڕاژەکار گۆڕانکارییەکەی جێبەجێ نەکرد"_s, u"سرور این تغییر را اعمال نکرد"_s,
               u"The server did not apply the change"_s};
}

QList<qint64> checkedProductIds(const GridModel &model)
{
    QList<qint64> ids;
    for (const GridRowData &row : model.checkedRows()) {
        const qint64 id = qint64(gridCellNumber(row.value(u"id"_s)));
        if (id != 0)
            ids.append(id);
    }
    return ids;
}

// The visitors' share is a number of 0 or more; the price change a percent that may lower
// the price; the rounding step a number of 0 or more, none when left empty.
const NumberReadRules visitorAmountRules {};
const NumberReadRules percentRules {.allowNegative = true};
const NumberReadRules roundRules {};

BulkToolRequest visitorAmountRequest(const QString &typed, const QList<qint64> &items)
{
    const std::optional<double> value = readTypedNumber(typed, visitorAmountRules).value;
    if (!value)
        return {std::nullopt,
                notANumberText(Tr {u"نرخی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Price"_s})};
    if (items.isEmpty())
        return {std::nullopt, noRowCheckedText()};
    return {ProductBulkUpdate {1, *value, 0, items}, {}};
}

BulkToolRequest priceChangeRequest(const QString &percent, const QString &round,
                                   const QList<qint64> &items)
{
    const std::optional<double> value = readTypedNumber(percent, percentRules).value;
    if (!value)
        return {std::nullopt, notANumberText(Tr {u"Percent"_s, u"درصد"_s, u"Percent"_s})};
    const NumberRead step = readTypedNumber(round, roundRules);
    if (!step.ok() && step.refusal != NumberRefusal::Empty)
        return {std::nullopt, notANumberText(Tr {u"Round"_s, u"گرد کردن"_s, u"Round"_s})};
    if (items.isEmpty())
        return {std::nullopt, noRowCheckedText()};
    return {ProductBulkUpdate {2, *value, step.value.value_or(0), items}, {}};
}

ProductTableView::ProductTableView(const PageContext &context, ProductTableOptions options,
                                   QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_options(std::move(options))
{
    setObjectName(u"productTable"_s);
    // The table beside the invoice and the one of the products pane keep a state each.
    m_state = &pageState<ProductTableViewState>(
        u"ProductTableViewState"_s, m_options.embedded ? u"embedded"_s : u"pane"_s, m_context, this,
        [] { return std::make_unique<ProductTableViewState>(); },
        [](const ProductTableViewState &) { return true; });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMenu();
    layout->addWidget(m_menu);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"productGrid"_s);
    const AppRoles role = currentUserAccess(*m_context.scope).role;
    QList<GridColumn> columns = productGridColumns(m_options.embedded, role);
    // The row's edit button only for those who may edit products; the stock history always.
    columns[0].rowActions = GridRowAction::View;
    if (mayUseTools(*m_context.scope))
        columns[0].rowActions |= GridRowAction::Edit;
    // The few columns of the picker are as wide as their titles.
    if (m_options.embedded)
        for (GridColumn &c : columns)
            c.width = qMax(c.width, double(fontMetrics().horizontalAdvance(c.title) + 32));
    else
        fitProductColumnWidths(columns, fontMetrics());
    m_grid->setColumns(columns);
    layout->addWidget(m_grid, 1);
    connect(m_grid->model(), &GridModel::displayChanged, this, [this] {
        while (!m_whenSettled.isEmpty() && !m_grid->model()->filterPending())
            m_whenSettled.takeFirst()();
    });

    GridScreenOptions screen;
    screen.layoutKey = gridKey();
    screen.store = settingsGridStore(m_context.scope->read(appSettingsProvider));
    screen.refreshMs = m_options.refreshMs;
    screen.layoutSaveMs = m_options.layoutSaveMs;
    m_screen = new GridScreenController(m_grid, screen, this);
    m_screen->setPageLoader([this](int page) { return fetchPage(page); });
    m_screen->setRefresh([this] { refreshValues(); });
    connect(m_screen, &GridScreenController::loadStarted, this, [this] {
        m_loadedIds.clear();
        m_rowKept.clear();
        m_products.clear();
        m_loadedAt.clear();
        m_changed.clear();
        m_updating.clear();
        m_joining.clear(); // the load reads them
        // What changes from here on reaches the rows through the refresh.
        m_changeMark = m_context.scope->read(productRepositoryProvider).catalog().changeMark();
    });
    m_emptyRetry.setSingleShot(true);
    m_emptyRetry.setInterval(qMax(1, m_options.refreshMs));
    connect(&m_emptyRetry, &QTimer::timeout, this, [this] { m_screen->reload(); });
    connect(m_screen, &GridScreenController::loaded, this, [this](int rows) {
        // The local catalogue may still be filling after sign-in: asked again a few times.
        if (rows == 0 && m_context.scope->read(productFilterProvider)->value.isEmpty()
            && m_emptyRetries < 3) {
            ++m_emptyRetries;
            m_emptyRetry.start();
        }
        // A narrow window fits the columns to their cells, once the rows are laid out in a
        // shown table: a table built hidden (the pane not yet selected) measures nothing.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && m_grid->view()->viewport()->height() > 0 && width() < 700)
                fitColumns();
        });
    });
    connect(m_screen, &GridScreenController::loadFailed, this, [](const QString &reason) {
        // Once; Refresh tries again.
        showLongSnackBar(reason);
    });

    connect(m_grid, &DataGrid::rowActionTriggered, this, &ProductTableView::onRowAction);
    connect(m_grid, &DataGrid::cellChanged, this,
            [this](const GridCellChange &change) { m_editedRow = change.rowIndex; });
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (m_editedRow && current.row() != *m_editedRow)
                    saveRow(*m_editedRow);
            });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_options.embedded)
            addCurrentToInvoice();
    });
    m_grid->view()->installEventFilter(this);
    connect(m_grid->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { patchRowsInSight(); });
    auto *results = m_context.scope->notifier(productResultProvider);
    connect(results, &NotifierBase::changed, this,
            [this, results] { onProductResult(results->state()); });
    // As it was before a rebuild; the right is asked again.
    setLocked(m_state->locked);
    // The first rows on the next turn, unless a load began meanwhile: the table is built in
    // one step and read in another (a page of a catalogue that changed is sorted again).
    QTimer::singleShot(1, this, [this] {
        if (!m_changeMark)
            m_screen->reload();
    });
}

QString ProductTableView::gridKey() const
{
    return m_options.embedded ? u"productList"_s : u"productListBerif"_s;
}

void ProductTableView::buildMenu()
{
    QList<MenuEntry> entries;
    const auto add = [&](const QString &english, const Tr &label, const QString &icon,
                         std::function<void()> action) {
        MenuEntry entry;
        entry.icon = namedIcon(icon);
        entry.label = label;
        // Labels show in wide windows where they fit, else as tooltips.
        entry.showLabel = false;
        entries.append(entry);
        m_commandNames.append(english);
        m_commandActions.append(std::move(action));
    };
    const bool embedded = m_options.embedded;
    add(u"Filters"_s, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, u"view-filter"_s,
        [this] { filterByCategory(); });
    if (!embedded)
        add(u"direction"_s, Tr {u"direction"_s, u"جهت"_s, u"direction"_s}, u"go-next"_s,
            [this] { m_enterMovesRight = !m_enterMovesRight; });
    if (mayUseTools(*m_context.scope))
        add(u"Add"_s, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}, u"list-add"_s, [this] {
            if (mayUseTools(*m_context.scope))
                pushRoute(*m_context.router, routes::productForm, std::nullopt);
        });
    // Beside the invoice the table is a picker: nothing to print or export there.
    if (!embedded && m_context.scope->read(featureServicesProvider).printGrid)
        add(u"Print"_s, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, u"document-print"_s, [this] {
            const auto print = m_context.scope->read(featureServicesProvider).printGrid;
            const QString title = serverSettings().titelReport + u" \r\n "_s
                + Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' '
                + Tr {u"کۆگا"_s, u"موجودی"_s, u"Stock"_s}.str() + u' '
                + Tr {u"بەرهەمەکان"_s, u"کالاها"_s, u"Products"_s}.str();
            QCoro::connect(print(m_grid, m_context, title, true), this, [] {});
        });
    if (!embedded)
        add(u"Barcode"_s, Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s}, u"view-barcode-qr"_s, [this] {
            // The sheet gets its own copy: nothing it does reaches this list.
            pushRoute(*m_context.router, routes::barcode, loadedProducts());
        });
    add(u"Best Fit"_s, Tr {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s},
        u"zoom-fit-best"_s, [this] { fitColumns(); });
    add(u"View"_s, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, u"view-list-icons"_s, [this] {
        if (m_options.onSwitchView)
            m_options.onSwitchView();
    });
    if (!embedded && mayUpdate(*m_context.scope))
        add(u"Edit"_s, Tr {u"گۆڕین"_s, u"ویرایش"_s, u"Edit"_s}, u"document-edit"_s,
            [this] { setLocked(!m_locked); });
    add(u"Refresh"_s, Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, u"view-refresh"_s,
        [this] {
            if (m_screen->isLoading())
                return;
            m_context.scope->read(productFilterProvider)->value.typeFlag = 0;
            m_screen->reload();
        });
    if (!embedded && mayUseTools(*m_context.scope))
        add(u"Tools"_s, Tr {u"Tools"_s, u"ابزار"_s, u"Tools"_s}, u"configure"_s,
            [this] { openTools(); });
    if (!embedded)
        add(u"Excel"_s, Tr {u"ئێکسڵ"_s, u"اکسل"_s, u"Excel"_s}, u"document-export"_s,
            [this] { QCoro::connect(exportGridToExcel(m_grid), this, [](const auto &) {}); });

    CommandMenu::Options options;
    options.commands = entries;
    options.expanded = true;
    // Beside the invoice the pane is narrow, whatever the window: icons with their tooltips.
    options.wideLabels = !m_options.embedded;
    options.onChanged = [this](const QString &text) {
        // The names show in the profile's digits and are typed in either: the words are
        // matched in Latin digits and in the profile's, whichever the names are kept in.
        const LanguageProfile &profile = currentProfile();
        const QString latin = toLatinDigits(profile, text.trimmed());
        const QString local = toLocalDigits(profile, latin);
        const MultiWordMatcher inLatin(latin);
        m_searchWords = inLatin.words();
        if (inLatin.words().isEmpty()) {
            m_grid->model()->setFilter({});
            return;
        }
        std::optional<MultiWordMatcher> inLocal;
        if (local != latin)
            inLocal.emplace(local);
        // One word is found in the name, the code or the barcode; several words all in the
        // name, so that a full name is not buried under codes that hold one of its words.
        // Over the whole catalogue the rows are matched away from the typing.
        m_grid->model()->setFilterAway([inLatin, inLocal](const GridRowData &row) {
            const GridRowCells cells = [&row](const QString &field) { return row.value(field); };
            const std::optional<QString> name = row.value(u"name"_s).toString();
            return inLatin.matches(name, &cells) || (inLocal && inLocal->matches(name, &cells));
        });
    };
    // Enter after typing asks for the words already matched or being matched: matching them
    // again had Down, which settles the match first, match the whole catalogue on the
    // interface thread.
    options.onSearch = [this, changed = options.onChanged](const QString &text) {
        const QString latin = toLatinDigits(currentProfile(), text.trimmed());
        if (MultiWordMatcher(latin).words() != m_searchWords)
            changed(text);
    };
    m_menu = new CommandMenu(m_context.scope, options, this);
    m_menu->searchBar()->setVisible(embedded);
    connect(m_menu->commands(), &ButtonRow::tapped, this, [this](int entry) {
        if (entry >= 0 && entry < m_commandActions.size())
            m_commandActions[entry]();
    });
    if (embedded)
        m_menu->searchBar()->field()->installEventFilter(this);
}

void ProductTableView::fitColumns()
{
    m_grid->view()->resizeColumnsToContents();
    const int count = m_grid->model()->columnCount();
    for (int i = 0; i < count; ++i)
        if (!m_grid->isHidden(i) && m_grid->view()->columnWidth(i) < m_grid->column(i).minWidth)
            m_grid->resizeColumn(i, m_grid->column(i).minWidth);
}

void ProductTableView::triggerCommand(const QString &englishName)
{
    const qsizetype at = m_commandNames.indexOf(englishName);
    if (at >= 0)
        m_commandActions[at]();
}

void ProductTableView::setLocked(bool locked)
{
    // Saving rows needs the right to change products, asked again at each unlock.
    m_locked = locked || m_options.embedded || !mayUpdate(*m_context.scope);
    m_state->locked = m_locked;
    m_grid->setCellEditing(!m_locked);
}

QCoro::Task<ApiResult<QList<GridRowData>>> ProductTableView::fetchPage(int page)
{
    QPointer<ProductTableView> self(this);
    ProductListFilter filter = m_context.scope->read(productFilterProvider)->value;
    filter.activeOnly = m_options.embedded;
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    const int pageSize = m_screen->options().pageSize;
    // A page the catalogue answers is read and built in parts, with a turn whenever they have
    // taken a few ms: the rows of a page of 1 000 held the interface thread for 50 ms and more.
    // The server's is one request.
    const bool fromCatalogue = readRoad(CallState::now(), {.localInBoth = true}) == Road::Local;
    const int part = fromCatalogue && pageSize % rowsPerTurn == 0 ? rowsPerTurn : pageSize;
    const int parts = pageSize / part;
    const double tax = serverSettings().priceTax;
    QList<GridRowData> rows;
    rows.reserve(pageSize);
    // The loaded records join with each part; a page that fails takes its own back, as its
    // rows never reach the grid.
    const qsizetype idsBefore = m_loadedIds.size(), productsBefore = m_products.size();
    QList<qint64> added;
    const auto failed = [this, idsBefore, productsBefore, &added] {
        for (const qint64 id : std::as_const(added))
            m_loadedAt.remove(id);
        m_loadedIds.resize(idsBefore);
        m_rowKept.resize(size_t(idsBefore));
        m_products.resize(productsBefore);
    };
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    for (int k = 0; k < parts; ++k) {
        if (k > 0 && sinceTurn.elapsed() >= msPerTurn) {
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
            sinceTurn.restart();
        }
        filter.take = part;
        filter.page = (page - 1) * parts + k + 1;
        // A large catalogue is sorted on a worker: the list then cuts its part from that.
        QCoro::Task<void> sorting = repository.prepareListProducts(filter);
        co_await sorting;
        if (!self)
            co_return ApiResult<QList<GridRowData>>(std::nullopt, std::nullopt, u"?"_s);
        QCoro::Task<ApiResult<QList<Product>>> task = repository.repoListProducts(filter);
        const ApiResult<QList<Product>> result = co_await task;
        if (!self)
            co_return ApiResult<QList<GridRowData>>(std::nullopt, std::nullopt, u"?"_s);
        if (!apiResultHasNoError(result) || !result.data()) {
            failed();
            co_return ApiResult<QList<GridRowData>>(
                std::nullopt, result.exception(),
                result.errorText().value_or(result.exception() ? QString() : u"?"_s));
        }
        for (const Product &p : *result.data()) {
            if (!m_loadedAt.contains(p.id)) {
                m_loadedAt.insert(p.id, fromCatalogue ? inCatalogue : m_products.size());
                added.append(p.id);
            }
            m_loadedIds.append(p.id);
            m_rowKept.push_back(!fromCatalogue);
            if (!fromCatalogue)
                m_products.append(p);
            rows.append(productToGridRow(p, tax));
        }
        if (result.data()->size() < part)
            break;
    }
    co_return initApiResultData(rows);
}

QCoro::Task<void> ProductTableView::filterByCategory()
{
    QPointer<ProductTableView> self(this);
    if (co_await openProductListFilter(this, m_context.scope) && self)
        m_screen->reload();
}

void ProductTableView::refreshValues()
{
    // A load under way: what changes meanwhile is taken at the first refresh after it.
    if (!m_changeMark || m_screen->isLoading())
        return;
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    const ProductCatalog &catalog = repository.catalog();
    const std::optional<QList<qint64>> changed = catalog.changedSince(*m_changeMark);
    if (!changed) {
        // The catalogue was emptied since: the list is read again.
        m_screen->reload();
        return;
    }
    m_changeMark = catalog.changeMark();
    const bool joining = !m_joining.isEmpty();
    const bool updating = !m_updating.isEmpty();
    for (const qint64 id : *changed)
        (m_loadedAt.contains(id) ? m_updating : m_joining).append(id);
    if (!updating && !m_updating.isEmpty())
        updateSome();
    // Products the catalogue took after the list was read (its first fill after sign-in goes
    // on while the desk is open) join the rows at their end, when the list's filter keeps them.
    if (!joining && !m_joining.isEmpty())
        joinSome();
    patchRowsInSight();
}

void ProductTableView::updateSome()
{
    if (m_updating.isEmpty() || m_screen->isLoading())
        return;
    // A refresh after sign-in changes most of the catalogue: each record is built anew, so a
    // turn takes what fits in its time (2 000 took 50 ms on a loaded machine).
    constexpr qsizetype share = 2000, timeCheckEvery = 50;
    const ProductCatalog &catalog = m_context.scope->read(productRepositoryProvider).catalog();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qsizetype taken = 0;
    while (taken < qMin(share, m_updating.size())) {
        if (taken > 0 && taken % timeCheckEvery == 0 && sinceTurn.elapsed() >= msPerTurn)
            break;
        const qint64 id = m_updating.at(taken++);
        const auto at = m_loadedAt.constFind(id);
        if (at == m_loadedAt.cend())
            continue;
        if (*at == inCatalogue) {
            m_changed.insert(id); // read from the catalogue when its row is patched
            continue;
        }
        if (std::optional<Product> p = catalog.findInCachedList(id)) {
            m_products[*at] = std::move(*p);
            m_changed.insert(id);
        }
    }
    m_updating.remove(0, taken);
    patchRowsInSight();
    if (!m_updating.isEmpty())
        QTimer::singleShot(0, this, [this] { updateSome(); });
}

void ProductTableView::joinSome()
{
    if (m_joining.isEmpty() || m_screen->isLoading())
        return;
    constexpr qsizetype share = 250;
    const QList<qint64> ids = m_joining.first(qMin(share, m_joining.size()));
    m_joining.remove(0, ids.size());
    ProductListFilter filter = m_context.scope->read(productFilterProvider)->value;
    filter.activeOnly = m_options.embedded;
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    const double tax = serverSettings().priceTax;
    QList<GridRowData> rows;
    for (const Product &p :
         repository.catalog().listedAmong(ids, filter, settingValues().showNegativeProduct)) {
        if (m_loadedAt.contains(p.id))
            continue; // noted more than once
        m_loadedAt.insert(p.id, inCatalogue);
        m_loadedIds.append(p.id);
        m_rowKept.push_back(false);
        rows.append(productToGridRow(p, tax));
    }
    m_grid->model()->appendRows(rows);
    if (!m_joining.isEmpty())
        QTimer::singleShot(0, this, [this] { joinSome(); });
}

void ProductTableView::patchRowsInSight()
{
    if (m_changed.isEmpty())
        return;
    const QTableView *view = m_grid->view();
    GridModel *model = m_grid->model();
    const int first = view->rowAt(0);
    if (first < 0)
        return;
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = model->displayedCount() - 1;
    for (int r = first; r <= last; ++r) {
        const qint64 id = qint64(gridCellNumber(model->displayedRow(r).value(u"id"_s)));
        // Once: what the user types into the row afterwards stays.
        if (!m_changed.remove(id))
            continue;
        const std::optional<Product> p = loadedProduct(id);
        if (!p)
            continue;
        if (gridCellNumber(model->displayedRow(r).value(u"value"_s)) != p->value)
            model->setCell(r, u"value"_s, p->value, false);
        if (gridCellNumber(model->displayedRow(r).value(u"price"_s)) != p->price)
            model->setCell(r, u"price"_s, p->price, false);
    }
}

QCoro::Task<bool> ProductTableView::saveRow(int displayRow)
{
    QPointer<ProductTableView> self(this);
    m_editedRow.reset();
    if (m_locked || displayRow < 0 || displayRow >= m_grid->model()->displayedCount())
        co_return false;
    const GridRowData row = m_grid->model()->displayedRow(displayRow);
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    // A refused row shows again what is stored, so that what the user sees is what is kept.
    const auto restore = [this, displayRow, &row, &repository] {
        const GridRowProduct stored
            = gridRowToProduct(row, m_products, &repository.catalog(), true, &m_loadedAt);
        if (stored.product && stored.product->id != 0)
            m_grid->model()->setRow(displayRow,
                                    productToGridRow(*stored.product, serverSettings().priceTax));
    };
    if (!mayUpdate(*m_context.scope)) {
        showLongSnackBar(accessDeniedText());
        restore();
        co_return false;
    }
    const GridRowProduct made
        = gridRowToProduct(row, m_products, &repository.catalog(), false, &m_loadedAt);
    if (!made.product) {
        showLongSnackBar(made.message);
        restore();
        co_return false;
    }
    QCoro::Task<ApiResult<Product>> task = made.product->id != 0
        ? repository.repoUpdateProduct(*made.product)
        : repository.repoCreateProduct(*made.product);
    const ApiResult<Product> result = co_await task;
    if (!self)
        co_return false;
    if (!apiResultHasNoError(result)) {
        showResultErrorDialog(this, result);
        co_return false;
    }
    if (result.data())
        if (const qsizetype at = m_loadedAt.value(result.data()->id, inCatalogue); at >= 0)
            m_products[at] = *result.data();
    showResultToast(this, Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s});
    Q_EMIT rowSaved(made.product->id);
    co_return true;
}

void ProductTableView::openTools()
{
    if (!mayUseTools(*m_context.scope))
        return;
    auto *visitor = new IconTextTile(namedIcon(u"user-identity"_s),
                                     Tr {u"بيی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Amount"_s});
    visitor->setObjectName(u"toolVisitor"_s);
    auto *price = new IconTextTile(namedIcon(u"view-currency-list"_s),
                                   Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s});
    price->setObjectName(u"toolPrice"_s);
    auto *excel
        = new IconTextTile(namedIcon(u"document-import"_s), Tr {u"ئێکسڵ"_s, u"اکسل"_s, u"Excel"_s});
    excel->setObjectName(u"toolExcel"_s);
    ItemListSheet *sheet = showItemListSheet(this, {visitor, price, excel});
    QPointer<ItemListSheet> open(sheet);
    connect(excel, &IconTextTile::tapped, this, [this, open] {
        if (open)
            open->close();
        pushRoute(*m_context.router, routes::productExcelImport);
    });
    connect(visitor, &IconTextTile::tapped, this, [this, open] {
        if (open)
            open->close();
        openVisitorTool();
    });
    connect(price, &IconTextTile::tapped, this, [this, open] {
        if (open)
            open->close();
        openPriceTool();
    });
}

void ProductTableView::openVisitorTool()
{
    QPointer<ProductTableView> self(this);
    QCoro::connect(showTextInputDialog(this,
                                       Tr {u"نرخی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Price"_s},
                                       QString(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}),
                                       QString(), numberEntryCheck(visitorAmountRules)),
                   this, [self](const std::optional<QString> &typed) {
                       if (!self || !typed)
                           return;
                       self->sendBulkTool(
                           visitorAmountRequest(*typed, checkedProductIds(*self->m_grid->model())));
                   });
}

void ProductTableView::openPriceTool()
{
    QPointer<ProductTableView> self(this);
    QCoro::connect(showTwoNumberDialog(this, Tr {u"Percent"_s, u"درصد"_s, u"Percent"_s},
                                       Tr {u"باشە"_s, u"تایید"_s, u"OK"_s},
                                       Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s},
                                       Tr {u"Round"_s, u"گرد کردن"_s, u"Round"_s},
                                       numberEntryCheck(percentRules),
                                       numberEntryCheck(roundRules, true)),
                   this, [self](const std::optional<QPair<QString, QString>> &typed) {
                       if (!self || !typed)
                           return;
                       self->sendBulkTool(priceChangeRequest(
                           typed->first, typed->second, checkedProductIds(*self->m_grid->model())));
                   });
}

QCoro::Task<bool> ProductTableView::sendBulkTool(BulkToolRequest tool)
{
    QPointer<ProductTableView> self(this);
    if (!tool.request) {
        showLongSnackBar(tool.message);
        Q_EMIT bulkToolDone(false);
        co_return false;
    }
    // The right may have changed since the sheet was offered.
    if (!mayUseTools(*m_context.scope)) {
        showLongSnackBar(accessDeniedText());
        Q_EMIT bulkToolDone(false);
        co_return false;
    }
    QCoro::Task<ApiResult<bool>> task = runProductBulkUpdate(*tool.request);
    const ApiResult<bool> result = co_await task;
    if (!self)
        co_return false;
    const bool ok = apiResultHasNoError(result) && result.data().value_or(false);
    if (ok) {
        showResultToast(this, QString());
    } else if (!apiResultHasNoError(result)) {
        showResultErrorDialog(this, result);
    } else {
        // The server answered that it did not apply the change.
        showLongSnackBar(bulkToolRefusedText());
    }
    Q_EMIT bulkToolDone(ok);
    co_return ok;
}

void ProductTableView::onRowAction(GridRowAction action, const GridCellContext &cell)
{
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    const GridRowProduct found
        = gridRowToProduct(cell.row, m_products, &repository.catalog(), true, &m_loadedAt);
    if (action == GridRowAction::Edit) {
        if (!found.product) {
            showLongSnackBar(found.message);
            return;
        }
        if (mayUseTools(*m_context.scope))
            pushRoute(*m_context.router, routes::productForm, *found.product);
        return;
    }
    if (action == GridRowAction::View) {
        auto holder = m_context.scope->read(cardexFilterProvider);
        holder->value.productRef
            = found.product ? std::optional<qint64>(found.product->id) : std::nullopt;
        holder->notifyListeners();
        pushRoute(*m_context.router, routes::reportCardex);
    }
}

void ProductTableView::onProductResult(const ApiResult<Product> &result)
{
    const ActionType action = result.actionType;
    if (action == ActionType::FOCUSE) {
        m_menu->searchBar()->field()->setFocus();
        m_menu->searchBar()->field()->selectAll();
        return;
    }
    if (!apiResultHasNoError(result))
        return;
    if (action == ActionType::ADD || action == ActionType::DEL || action == ActionType::REFRESH) {
        m_screen->reload();
        return;
    }
    if (action == ActionType::UPDATE && result.data()) {
        // Its row takes the new stock when it is in sight, else as it comes into sight.
        const auto at = m_loadedAt.constFind(result.data()->id);
        if (at == m_loadedAt.cend())
            return;
        // The catalogue's rows read its record, which the change went into.
        if (*at >= 0)
            m_products[*at].value = result.data()->value;
        m_changed.insert(result.data()->id);
        patchRowsInSight();
    }
}

std::optional<Product> ProductTableView::loadedProduct(qint64 id) const
{
    const auto at = m_loadedAt.constFind(id);
    if (at == m_loadedAt.cend())
        return std::nullopt;
    if (*at >= 0)
        return m_products.at(*at);
    return m_context.scope->read(productRepositoryProvider).catalog().findInCachedList(id);
}

QList<Product> ProductTableView::loadedProducts() const
{
    QList<Product> products;
    products.reserve(m_loadedIds.size());
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    const ProductCatalog &catalog = repository.catalog();
    qsizetype kept = 0;
    for (qsizetype row = 0; row < m_loadedIds.size(); ++row) {
        // The server's rows keep theirs in load order, doubles too.
        if (m_rowKept[size_t(row)])
            products.append(m_products.at(kept++));
        else if (std::optional<Product> p = catalog.findInCachedList(m_loadedIds.at(row)))
            products.append(std::move(*p));
    }
    return products;
}

void ProductTableView::addCurrentToInvoice()
{
    const QModelIndex current = m_grid->view()->currentIndex();
    if (!current.isValid() || !m_options.addToInvoice)
        return;
    const ProductRepository repository = m_context.scope->read(productRepositoryProvider);
    const GridRowProduct found = gridRowToProduct(m_grid->model()->displayedRow(current.row()),
                                                  m_products, &repository.catalog(), true,
                                                  &m_loadedAt);
    if (found.product)
        m_options.addToInvoice(*found.product);
    else
        showLongSnackBar(found.message);
}

void ProductTableView::whenSettled(std::function<void()> act)
{
    if (m_whenSettled.isEmpty() && !m_grid->model()->filterPending()) {
        act();
        return;
    }
    m_whenSettled.append(std::move(act));
}

bool ProductTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_grid->view()) {
            if (enter && m_options.embedded) {
                whenSettled([this] { addCurrentToInvoice(); });
                return true;
            }
            if (key->key() == Qt::Key_Up && m_options.embedded
                && m_grid->view()->currentIndex().row() <= 0) {
                m_menu->searchBar()->field()->setFocus();
                return true;
            }
        } else if (m_options.embedded && watched == m_menu->searchBar()->field()
                   && key->key() == Qt::Key_Down) {
            // Down goes to the first row of what was typed, not of the last answer shown. Its
            // match is left to the worker: done here it held the keys for 100 ms and more.
            m_grid->view()->setFocus();
            whenSettled([this] {
                m_grid->view()->setCurrentIndex(
                    m_grid->model()->index(0, m_grid->columnOf(u"name"_s)));
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
