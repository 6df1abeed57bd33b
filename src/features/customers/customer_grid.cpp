/*
 * Shows the customers as a table whose rows can be edited in place and saved one at a time. A
 * customer becomes a row of cells, and an edited row becomes a customer again by laying its cells
 * over the loaded record with the same id, so the loaded records must stay in step with the rows.
 * Loads, saves and balance updates share the number of the one edited row: a reload first saves
 * that row and waits while it is refused. Several steps are coroutines, so they check that the
 * screen still exists after each wait before they touch its members.
 */
#include "features/customers/customer_grid.h"

#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/command_menu.h"
#include "features/customers/customer_actions.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_form.h"
#include "features/money_forms.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/session_data.h"
#include "widgets/button_row.h"
#include "widgets/error_message_dialog.h"
#include "widgets/grid_columns.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/search_app_bar.h"
#include "widgets/sheet_exchange.h"

#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The formatter changes what is painted, not the cell's value, so a row read back for saving still
// holds the digits as they were stored or typed. It asks for the current profile on each call
// instead of capturing one.
GridColumn textColumn(const QString &field, const Tr &title, double width = 200)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.formatter = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
    return c;
}

// Not editable because a balance belongs to the customer's account: customerFromGridRow does not
// read these two cells, so text typed here would never reach a save.
GridColumn balanceColumn(const QString &field, const Tr &title)
{
    GridColumn c = buildNumberGridColumn(field, title, false);
    c.width = 120;
    c.numberPattern = currentProfile().numberPattern;
    c.editable = false;
    c.formatter = [](const QVariant &v) {
        return toLocalDigits(currentProfile(), formatAmount(gridCellNumber(v)));
    };
    return c;
}

// A date cell holds the stored "yyyy-MM-dd"; it shows as the profile writes dates (Jalali in
// the Persian profile).
GridColumn dateColumn(const QString &field, const Tr &title, bool hidden)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = 120;
    c.hidden = hidden;
    c.editable = false;
    c.formatter = [](const QVariant &v) {
        const QString text = v.toString();
        if (text.isEmpty())
            return QString();
        // The cell's value stays the ISO day whatever the profile shows, and ISO days order as
        // plain text just as they do as dates: "2024-03-09" comes before "2024-10-01".
        const std::optional<DateTime> date = DateTime::fromIso(text);
        return date ? toLocalDigits(currentProfile(), formatDate(*date)) : QString();
    };
    return c;
}

// The stored local day as it is: a round through the time zone costs more than the rest of
// the row.
QString isoDay(const DateTime &date)
{
    // The fifth of March 2024 gives "2024-03-05", the form the date column's formatter parses
    // back.
    return date.date().toString(Qt::ISODate);
}

Tr plaseEnterName()
{
    return Tr {u"تکایە ناوی هەڵبژێرە."_s, u"لطفا نام را تعیین کنید"_s, u"Plase Enter Name"_s};
}

Tr noItemsFound()
{
    return Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s};
}

// Managers pass without a look at the single rights. Anyone else needs the access callback to be
// set and to grant the act on customers; with no callback the answer is no. The access is read
// anew on each call, so a change of user counts at the next question.
bool mayDo(ProviderContainer &scope, Act act)
{
    const UserAccess access = currentUserAccess(scope);
    return isManagerRole(access.role)
        || (access.hasAccess && access.hasAccess(TransType::Customer, act));
}

} // namespace

// The field names are a contract with customerToGridRow, which fills the cells under the same
// keys, and with customerFromGridRow, which reads some of them back. A column made editable here
// also needs a line in customerFromGridRow, or its edits are dropped at the save.
QList<GridColumn> customerGridColumns()
{
    QList<GridColumn> out;
    // The account's turnover, the customer's page and the products sold to the customer (the
    // third slot, drawn with a cart).
    GridColumn row = buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit
                                               | GridRowAction::Print);
    row.title = Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s};
    row.width = 220;
    row.minWidth = 220;
    row.rowCheckBox = true;
    row.editable = false;
    row.inFilterMenu = false;
    buildGridRowCountFooter(row);
    out << row;
    GridColumn id = textColumn(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s});
    id.width = 70;
    id.editable = false;
    out << id;
    GridColumn name = textColumn(u"name"_s, Tr {u"ناو"_s, u"نام"_s, u"Name"_s}, 180);
    // The name stays in view while the other columns scroll sideways, so the customer of a row can
    // still be told.
    name.frozen = true;
    out << name;
    // Codes show as they are typed, as the form shows them: a code of letters and Kurdish
    // digits would read backwards ("C-2" as "2-C") in a right-to-left cell.
    GridColumn code = textColumn(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, 100);
    code.formatter = [](const QVariant &v) { return v.toString(); };
    out << code;
    GridColumn national
        = textColumn(u"nationalCode"_s, Tr {u"کۆدی تایبهت"_s, u"کد ملی"_s, u"National Code"_s}, 120);
    // Copied from the code column, so the national code is also shown exactly as stored, without
    // local digits.
    national.formatter = code.formatter;
    national.hidden = true;
    out << national;
    out << textColumn(u"mobile"_s, Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s}, 130);
    GridColumn type = textColumn(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, 110);
    // Type and group show the names of linked records. A typed name could not be turned back into
    // a link here, so both are chosen elsewhere.
    type.editable = false;
    out << type;
    GridColumn group = textColumn(u"group"_s, Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}, 110);
    group.editable = false;
    out << group;
    out << balanceColumn(u"creditor"_s, Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s});
    out << balanceColumn(u"debtor"_s, Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s});
    GridColumn address = textColumn(u"address"_s, Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}, 160);
    address.editable = false;
    out << address;
    out << textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    out << dateColumn(u"dateCreate"_s, Tr {u"بەرواری دروستکردن"_s, u"تاریخ ایجاد"_s, u"Date Create"_s},
                      false);
    out << dateColumn(u"date"_s, Tr {u"دوا کڕین"_s, u"آخرین خرید"_s, u"last Buy"_s}, true);
    return out;
}

// The row is a flat copy: later changes to the customer do not reach it, which is why
// setBalanceCells updates the cells and the loaded record separately. A missing type, group,
// creation date or last transaction gives an empty cell.
GridRowData customerToGridRow(const Customer &c)
{
    GridRowData row;
    row.insert(QString(), c.id);
    row.insert(u"id"_s, c.id);
    row.insert(u"name"_s, c.name);
    row.insert(u"code"_s, c.code);
    row.insert(u"nationalCode"_s, c.nationalCode);
    row.insert(u"mobile"_s, c.mobile);
    row.insert(u"type"_s, c.type ? c.type->name : QString());
    row.insert(u"group"_s, c.cat ? c.cat->name : QString());
    row.insert(u"creditor"_s, c.account.creditor);
    row.insert(u"debtor"_s, c.account.debtor);
    // The column called "address" shows the printed address.
    row.insert(u"address"_s, c.addressPrint);
    row.insert(u"description"_s, c.description);
    row.insert(u"dateCreate"_s, c.dateCreate.isValid() ? isoDay(c.dateCreate) : QString());
    row.insert(u"date"_s, c.transaction ? isoDay(c.transaction->date) : QString());
    return row;
}

// Returns either a customer or the message that says why there is none. The name is checked before
// the lookup, so a row with a blank name is refused for the name even when its record is not
// loaded either.
GridRowCustomer customerFromGridRow(const GridRowData &row, const QList<Customer> &loaded)
{
    const QString name = row.value(u"name"_s).toString().trimmed();
    if (name.isEmpty())
        return {std::nullopt, plaseEnterName()};
    const Customer *found = findGridRecordForRow(loaded, row, [](const Customer &c) { return c.id; });
    if (!found)
        return {std::nullopt, noItemsFound()};
    // Starting from a copy of the loaded record keeps everything the grid does not show or does
    // not let the user edit, such as the account, type and group. Building a fresh customer from
    // the cells would blank those at the save.
    Customer c = *found;
    c.name = name;
    // The stored value is the fallback for a key the row lacks; a cell that is present but empty
    // does clear the field. Unlike the name, these texts are not trimmed.
    c.code = row.value(u"code"_s, c.code).toString();
    c.nationalCode = row.value(u"nationalCode"_s, c.nationalCode).toString();
    c.mobile = row.value(u"mobile"_s, c.mobile).toString();
    c.description = row.value(u"description"_s, c.description).toString();
    return {c, {}};
}

CustomerGridScreen::CustomerGridScreen(const PageContext &context, CustomerGridOptions options,
                                       QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_options(std::move(options))
{
    setObjectName(u"customerGrid"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The menu can be built before the grid exists because its actions reach m_grid through this
    // screen when they are tapped, not while they are added.
    buildMenu();
    layout->addWidget(m_menu);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"customerGridTable"_s);
    m_grid->setColumns(customerGridColumns());
    m_grid->setProperty("kvRowActionGlyphs",
                        QVariantMap {{QString::number(int(GridRowAction::Print)), 0xe8cc}});
    layout->addWidget(m_grid, 1);

    GridScreenOptions screen;
    screen.layoutKey = u"customerList"_s;
    screen.store = settingsGridStore(m_context.scope->read(appSettingsProvider));
    screen.refreshMs = m_options.refreshMs;
    screen.layoutSaveMs = m_options.layoutSaveMs;
    m_screen = new GridScreenController(m_grid, screen, this);
    m_screen->setPageLoader([this](int page) { return fetchPage(page); });
    m_screen->setRefresh([this] { refreshBalances(); });
    // Pages append to m_customers, so a load has to begin with it empty or customers would pile up
    // twice. The edited row's number is dropped too, since after the load it could point at
    // another customer.
    connect(m_screen, &GridScreenController::loadStarted, this, [this] {
        m_customers.clear();
        m_editedRow.reset();
    });
    connect(m_screen, &GridScreenController::loaded, this, [this] {
        // The time from which refreshBalances asks for changes; taken again after each load,
        // because the rows just loaded are the new starting point.
        m_watermark = CustomersLocalService().getsLastUpdate();
        // A narrow window fits the columns to their cells, once the rows are laid out in a
        // shown table (a hidden one would measure the headers only).
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && m_grid->view()->viewport()->height() > 0 && width() < 700)
                fitColumns();
        });
    });
    connect(m_screen, &GridScreenController::loadFailed, this, [](const QString &reason) {
        // Once; "Refresh" tries again.
        showLongSnackBar(reason);
    });
    connect(m_grid, &DataGrid::rowActionTriggered, this, &CustomerGridScreen::onRowAction);
    // Just the row's number is kept, not the old values: one row at a time can be waiting for its
    // save.
    connect(m_grid, &DataGrid::cellChanged, this,
            [this](const GridCellChange &change) { m_editedRow = change.rowIndex; });
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                m_lastEnterColumn.reset();
                // Leaving an edited row is what saves it; moving between cells of the same row
                // does not. The task is not awaited here, so its outcome shows through the
                // messages and the rowSaved and rowRefused signals.
                if (m_editedRow && current.row() != *m_editedRow)
                    saveRow(*m_editedRow);
            });
    m_grid->view()->installEventFilter(this);

    // Saves made anywhere: a new or removed customer reloads (after this grid's own pending
    // row is saved); a balance update changes only that row's two balance cells.
    m_context.scope->listen(customerResultProvider, this,
                            [this](const auto &, const ApiResult<Customer> &result) {
                                // Failed results change nothing in the grid.
                                if (!apiResultHasNoError(result))
                                    return;
                                const ActionType kind = result.actionType;
                                if (kind == ActionType::ADD || kind == ActionType::DEL)
                                    reloadAfterSaving();
                                else if (kind == ActionType::UPDATE && result.data())
                                    setBalanceCells(*result.data());
                            });
    // New rows in the local copy that Both mode reads.
    connect(&customerCacheStored(), &NotifierBase::changed, this, [this] { reloadAfterSaving(); });
    // The grid opens read only, and the Edit command unlocks it. The first load comes last, when
    // the loader and the connections above are in place to receive it.
    setLocked(true);
    m_screen->reload();
}

// Entries, names and actions are appended together, so the same index means the same command in
// all three. Commands depend on the user's rights and on the services and options present, so a
// command's index is not fixed; code that wants a certain one goes through triggerCommand.
void CustomerGridScreen::buildMenu()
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
    add(u"Filters"_s, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, u"view-filter"_s, [this] {
        if (!m_options.openFilters)
            return;
        // The filter dialog can stay open longer than this screen, so the answer is used only if
        // the screen is still there.
        QPointer<CustomerGridScreen> self(this);
        QCoro::connect(m_options.openFilters(), this, [self](bool applied) {
            if (self && applied)
                self->reloadAfterSaving();
        });
    });
    add(u"direction"_s, Tr {u"direction"_s, u"جهت"_s, u"direction"_s}, u"go-next"_s,
        [this] { m_enterMovesRight = !m_enterMovesRight; });
    if (mayDo(*m_context.scope, Act::Create))
        add(u"Add"_s, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}, u"list-add"_s, [this] {
            // The right is asked again at the tap, because the menu is built once and the user's
            // access may have changed since.
            if (mayDo(*m_context.scope, Act::Create) && m_context.router)
                pushRoute(*m_context.router, routes::customerForm, std::optional<Customer>());
        });
    if (mayDo(*m_context.scope, Act::Update))
        add(u"Edit"_s, Tr {u"گۆڕین"_s, u"ویرایش"_s, u"Edit"_s}, u"document-edit"_s,
            [this] { setLocked(!m_locked); });
    if (m_context.scope->read(featureServicesProvider).printGrid) {
        // Portrait from the entry, landscape from its second button.
        const auto printOn = [this](bool portrait) {
            const auto print = m_context.scope->read(featureServicesProvider).printGrid;
            QCoro::connect(
                print(m_grid, m_context, Tr {u"کڕیاران"_s, u"مشتریان"_s, u"Customers"_s}, portrait),
                this, [] {});
        };
        add(u"Print"_s, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, u"document-print"_s,
            [printOn] { printOn(true); });
        entries.last().secondButton = true;
        // Keyed by the entry's index in the menu, so this has to follow the add call directly: the
        // entry just added is the last one, at size minus one.
        m_secondActions.insert(int(entries.size()) - 1, [printOn] { printOn(false); });
    }
    add(u"Best Fit"_s, Tr {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s},
        u"zoom-fit-best"_s, [this] { fitColumns(); });
    if (m_options.onShowAccounts)
        add(u"Accounts"_s, Tr {u"حیسابەکان"_s, u"حسابها"_s, u"Accounts"_s}, u"view-bank"_s,
            [this] { m_options.onShowAccounts(); });
    add(u"View"_s, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, u"view-list-icons"_s, [this] {
        if (m_options.onSwitchView)
            m_options.onSwitchView();
    });
    add(u"Refresh"_s, Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, u"view-refresh"_s,
        [this] {
            // The filter is shared through the scope, so the request for fresh data is left in it
            // for the next fetchPage, which passes it on once and clears it. If a refused row
            // holds the reload back, the request stays in the filter until then.
            FilterHolder<CustomerListFilter> *shared = m_context.scope->read(customerFilterProvider);
            shared->value.page = 1;
            shared->value.refreshFromServer = true;
            reloadAfterSaving();
        });
    add(u"Excel"_s, Tr {u"ئێکسڵ"_s, u"اکسل"_s, u"Excel"_s}, u"document-export"_s,
        [this] { QCoro::connect(exportGridToExcel(m_grid), this, [](const auto &) {}); });
    if (mayDo(*m_context.scope, Act::Create))
        add(u"Customer Excel tools"_s,
            Tr {u"ئامرازەکانی ئێکسڵی کڕیار"_s, u"ابزارهای اکسل مشتری"_s, u"Customer Excel tools"_s},
            u"document-import"_s, [this] {
                if (mayDo(*m_context.scope, Act::Create) && m_context.router)
                    pushRoute(*m_context.router, routes::customerExcelImport);
            });

    CommandMenu::Options options;
    options.commands = entries;
    options.expanded = true;
    options.wideLabels = true;
    m_menu = new CommandMenu(m_context.scope, options, this);
    m_menu->searchBar()->setVisible(false);
    connect(m_menu->commands(), &ButtonRow::tapped, this, [this](int entry) {
        // An index without an action is ignored.
        if (entry >= 0 && entry < m_commandActions.size())
            m_commandActions[entry]();
    });
    connect(m_menu->commands(), &ButtonRow::secondTapped, this, [this](int entry) {
        if (const auto found = m_secondActions.constFind(entry);
            found != m_secondActions.constEnd())
            (*found)();
    });
}

// Finds a command by its English name, which does not change with the language or the user's
// rights. A name that is not in the menu does nothing.
void CustomerGridScreen::triggerCommand(const QString &englishName)
{
    const qsizetype at = m_commandNames.indexOf(englishName);
    if (at >= 0)
        m_commandActions[at]();
}

// A request to unlock without the right to update leaves the grid locked. Locking never asks for
// the right, and saveRow refuses rows while the grid is locked.
void CustomerGridScreen::setLocked(bool locked)
{
    // Saving rows needs the right to change customers, asked again at each unlock.
    m_locked = locked || !mayDo(*m_context.scope, Act::Update);
    m_grid->setCellEditing(!m_locked);
}

// The way to reload that keeps typed text, used by the filters, the Refresh command and the
// listeners for changes made elsewhere. Calling the controller's reload directly would skip the
// save of the edited row, whose number loadStarted then forgets.
QCoro::Task<void> CustomerGridScreen::reloadAfterSaving()
{
    QPointer<CustomerGridScreen> self(this);
    // The row being edited is saved first: a reload would drop what was typed. A row the
    // checks or the server refuse keeps the rows as they are; the reload waits for its save.
    if (m_editedRow) {
        QCoro::Task<bool> saving = saveRow(*m_editedRow);
        const bool saved = co_await saving;
        if (!self)
            co_return;
        // Both tests matter: a refused save leaves m_editedRow set, so there is still typed text
        // to protect. If the save failed but no row is marked any more, for instance because a
        // load began meanwhile, nothing is left to lose and the reload goes ahead.
        if (!saved && m_editedRow) {
            m_reloadWaiting = true;
            co_return;
        }
    }
    m_reloadWaiting = false;
    // A load already running is not started a second time.
    if (!m_screen->isLoading())
        m_screen->reload();
}

QCoro::Task<ApiResult<QList<GridRowData>>> CustomerGridScreen::fetchPage(int page)
{
    QPointer<CustomerGridScreen> self(this);
    FilterHolder<CustomerListFilter> *shared = m_context.scope->read(customerFilterProvider);
    // Written into the shared filter, so its other readers see this page size and page number too.
    shared->value.take = 1000;
    shared->value.page = page;
    CustomerListFilter filter = shared->value;
    // Cleared after the copy was taken: this request still carries the flag, while the following
    // pages do not ask for a fresh fetch again.
    shared->value.refreshFromServer = false;
    QCoro::Task<ApiResult<QList<Customer>>> task = CustomerRepository().repoListCustomers(filter);
    const ApiResult<QList<Customer>> result = co_await task;
    // Also taken when the call succeeded without data. With neither an error text nor an exception
    // to pass on, "?" stands in as the text, so the failure is not left without one.
    if (!self || !apiResultHasNoError(result) || !result.data())
        co_return ApiResult<QList<GridRowData>>(
            std::nullopt, result.exception(),
            result.errorText().value_or(result.exception() ? QString() : u"?"_s));
    QList<GridRowData> rows;
    rows.reserve(result.data()->size());
    for (const Customer &c : *result.data()) {
        // Records and rows are added in one pass, so each row handed to the grid has its record in
        // m_customers for customerFromGridRow to find.
        m_customers.append(c);
        rows.append(customerToGridRow(c));
    }
    co_return initApiResultData(rows);
}

// Touches two cells instead of reloading, so the scroll position and an edit in another cell
// survive. A customer without a displayed row still gets its loaded record updated below.
void CustomerGridScreen::setBalanceCells(const Customer &customer)
{
    GridModel *model = m_grid->model();
    for (int r = 0; r < model->displayedCount(); ++r) {
        if (qint64(gridCellNumber(model->displayedRow(r).value(u"id"_s))) != customer.id)
            continue;
        // An unchanged amount is not written, which spares the model a needless change.
        if (gridCellNumber(model->displayedRow(r).value(u"debtor"_s)) != customer.account.debtor)
            model->setCell(r, u"debtor"_s, customer.account.debtor, false);
        if (gridCellNumber(model->displayedRow(r).value(u"creditor"_s)) != customer.account.creditor)
            model->setCell(r, u"creditor"_s, customer.account.creditor, false);
        break;
    }
    // saveRow builds the customer it sends from these records, so without this step the next save
    // of the row would carry the older balance.
    for (Customer &loaded : m_customers) {
        if (loaded.id == customer.id)
            loaded.account = customer.account;
    }
}

// Called by the grid controller's refresh. Before the first load has finished there is no starting
// time, and so nothing to compare with.
void CustomerGridScreen::refreshBalances()
{
    if (!m_watermark)
        return;
    const ApiResult<QList<Customer>> changed = CustomersLocalService().getsUpdates(*m_watermark);
    if (!apiResultHasNoError(changed) || !changed.data())
        return;
    for (const Customer &c : *changed.data()) {
        setBalanceCells(c);
        // Also when the grid has no row of it.
        if (c.updateDate > *m_watermark)
            m_watermark = c.updateDate;
    }
}

// Saves one displayed row and returns true when the save went through without an error. False
// covers a locked grid, a row number out of range, a missing right, a refused row, a failed call
// and a screen closed during the wait; callers tell a refused row by m_editedRow still being set.
QCoro::Task<bool> CustomerGridScreen::saveRow(int displayRow)
{
    QPointer<CustomerGridScreen> self(this);
    if (m_locked || displayRow < 0 || displayRow >= m_grid->model()->displayedCount())
        co_return false;
    if (!mayDo(*m_context.scope, Act::Update))
        co_return false;
    // A copy, so typing during the call does not alter what is being saved.
    const GridRowData row = m_grid->model()->displayedRow(displayRow);
    const GridRowCustomer made = customerFromGridRow(row, m_customers);
    if (!made.customer) {
        // The row stays edited: the next change of row tries again.
        showLongSnackBar(made.message);
        Q_EMIT rowRefused(made.message);
        co_return false;
    }
    // Cleared before the wait, so that a change of row during the call does not send the same row
    // again, and an edit made meanwhile marks its row afresh. A failed call puts the mark back
    // below.
    m_editedRow.reset();
    QCoro::Task<ApiResult<Customer>> task = made.customer->id != 0
        ? updateCustomerRecord(m_context.scope, *made.customer)
        : createCustomerRecord(m_context.scope, *made.customer);
    const ApiResult<Customer> result = co_await task;
    if (!self)
        co_return false;
    if (!apiResultHasNoError(result)) {
        m_editedRow = displayRow;
        showResultErrorDialog(this, result);
        Q_EMIT rowRefused(result.errorText().value_or(QString()));
        co_return false;
    }
    if (result.data()) {
        // The server's answer replaces the loaded record, so the next edit of this row builds on
        // what was really stored.
        for (Customer &loaded : m_customers) {
            if (loaded.id == result.data()->id)
                loaded = *result.data();
        }
        Q_EMIT rowSaved(result.data()->id);
    }
    // Carries out the reload that was held back while this row was refused. The row is no longer
    // marked by now, so the reload does not save it a second time.
    if (m_reloadWaiting)
        reloadAfterSaving();
    co_return true;
}

void CustomerGridScreen::onRowAction(GridRowAction action, const GridCellContext &cell)
{
    if (action == GridRowAction::View) {
        openCustomerTurnover(cell.row);
        return;
    }
    if (action == GridRowAction::Edit)
        openCustomerPageForRow(cell.row);
    if (action == GridRowAction::Print)
        openProductsSoldForRow(cell.row);
}

// The customer handed on carries the row's current cells, including text typed but not saved yet.
void CustomerGridScreen::openProductsSoldForRow(const GridRowData &row)
{
    if (!m_context.scope)
        return;
    const GridRowCustomer made = customerFromGridRow(row, m_customers);
    if (!made.customer) {
        showLongSnackBar(made.message);
        return;
    }
    openCustomerOrderItemsReport(*m_context.scope, m_context.router, *made.customer);
}

// The report is opened by the customer's account reference, not by the customer's id.
void CustomerGridScreen::openCustomerTurnover(const GridRowData &row)
{
    if (!m_context.scope)
        return;
    const GridRowCustomer made = customerFromGridRow(row, m_customers);
    // No customer found: the report opens on every account.
    showAccountTurnover(*m_context.scope, m_context.router,
                        made.customer ? made.customer->accountRef : 0, false);
}

// Like the other row actions, this passes the loaded record with the row's cells over it; here a
// row without a usable customer shows the reason and opens nothing.
void CustomerGridScreen::openCustomerPageForRow(const GridRowData &row)
{
    if (!m_context.router)
        return;
    const GridRowCustomer made = customerFromGridRow(row, m_customers);
    if (!made.customer) {
        showLongSnackBar(made.message);
        return;
    }
    pushRoute(*m_context.router, routes::customerDetail, std::optional(*made.customer));
}

// Enter opens the row's page, and a second Enter in the last shown column saves the row. If that
// column is at position 12, the first Enter there stores 12 and opens the page; the next finds 12
// again, saves, and stores 0, so the one after opens the page once more. A change of row forgets
// the position. Handled keys return true, so the table does not act on them as well.
bool CustomerGridScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QTableView *view = m_grid->view();
            const QModelIndex current = view->currentIndex();
            if (current.isValid()) {
                // The visual position among the shown columns, the frozen ones counted.
                int lastVisible = -1;
                // Searched from the right in visual order, since columns at the end may be hidden
                // and the order on screen can differ from the order in the model.
                for (int v = view->horizontalHeader()->count() - 1; v >= 0; --v) {
                    if (!view->isColumnHidden(view->horizontalHeader()->logicalIndex(v))) {
                        lastVisible = v;
                        break;
                    }
                }
                const int index = view->horizontalHeader()->visualIndex(current.column());
                if (index == lastVisible && m_lastEnterColumn == index) {
                    m_lastEnterColumn = 0;
                    saveRow(current.row());
                    return true;
                }
                m_lastEnterColumn = index;
                // Enter opens the customer's page, not the turnover before it.
                m_grid->triggerRowAction(GridRowAction::Edit, current.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv

// Used by the Best Fit command and after a load in a narrow window. The widths are measured first
// and then raised where needed: the row column has a least width of 220, so a measured 90 becomes
// 220. Hidden columns are left alone.
void kv::CustomerGridScreen::fitColumns()
{
    // Each column to its cells, never below its own least width (the row column holds the
    // row's buttons).
    m_grid->view()->resizeColumnsToContents();
    const int count = m_grid->model()->columnCount();
    for (int i = 0; i < count; ++i)
        if (!m_grid->isHidden(i) && m_grid->view()->columnWidth(i) < m_grid->column(i).minWidth)
            m_grid->resizeColumn(i, m_grid->column(i).minWidth);
}
