/*
 * Shows two lists, the first with products or customers that have no assignment and the second
 * with those of the chosen group or visitor, and moves records between them. The mode and the
 * selection live in two providers: the page writes them, and the lists read them at each load, so
 * they must be set before a reload. A reload empties the grid, asks the list for its rows and
 * feeds them in by a timer, with a generation number deciding which load still counts. Moves and
 * visit date edits are written to the server first and kept on screen only when it accepts them.
 */
#include "features/visits/assign_board.h"

#include "api/catalogue_repositories.h"
#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/date_format.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/selectors.h"
#include "features/start_hooks.h"
#include "models/list_filters.h"
#include "widgets/async_value_view.h"
#include "widgets/drag_scroll.h"
#include "widgets/icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Starts with nothing chosen, which the board recognises by id 0.
AssignmentSelectionNotifier::AssignmentSelectionNotifier()
    : Notifier<Itemgroup>(initItemgroup())
{
}

const NotifierProvider<AssignmentModeNotifier> assignmentModeProvider(u"assignmentModeProvider"_s);
const NotifierProvider<AssignmentSelectionNotifier>
    assignmentSelectionProvider(u"assignmentSelectionProvider"_s);

namespace {

// A window wider than this shows the two lists side by side; at 700 or less they go into tabs.
constexpr int narrowWidth = 700;

Tr noSelectionText()
{
    return Tr {u"تکایە هەندێک داتا دابنێ."_s, u"اطلاعاتی را تعیین کنید."_s,
               u"Plase enter some data."_s};
}

bool persianProfile()
{
    return currentProfile().localeCode.startsWith(u"fa"_s);
}

// Reads a typed day and returns it at 00:00, or nothing when the text is no date. With a Persian
// profile the Jalali form is tried first, and a text that is not one falls through to the ISO
// form.
std::optional<DateTime> readVisitDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (persianProfile()) {
        if (const std::optional<JalaliDateTime> j = parseJalaliDateText(trimmed))
            return DateTime(j->toDateTime().toQDateTime().date(), 0);
    }
    // Ten characters are the length of yyyy-MM-dd, so a time written after the day is ignored.
    const QDate iso = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (iso.isValid())
        return DateTime(iso, 0);
    return std::nullopt;
}

QString visitDateText(const std::optional<DateTime> &date)
{
    return date ? formatDate(*date) : QString();
}

} // namespace

// ProductsGroup must stay first: the page starts in that mode and leaves its new combo box on the
// first item, so another order would show a mode that is not in force.
QList<std::pair<TypeAssigning, Tr>> assignmentModeNames()
{
    return {
        {TypeAssigning::ProductsGroup, Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}},
        {TypeAssigning::CustomersToVisitors, Tr {u"کڕیاران"_s, u"مشتریان"_s, u"Customers"_s}},
        {TypeAssigning::VisitorsToProductsGroup, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}},
    };
}

// Builds the query of a customer list. The first list asks with reference 0, the same value that
// move() writes when it takes an assignment back; the second asks with the selection. In
// VisitorsToProductsGroup the reference is the category, otherwise the visitor: selection 12 in
// the second list gives type 3 with catRef 12, or type 2 with visitorRef 12.
CustomerListFilter assignmentCustomerFilter(TypeAssigning mode, bool firstList, qint64 selection)
{
    CustomerListFilter filter;
    initCustomerListFilter(filter);
    const bool visitors = mode == TypeAssigning::VisitorsToProductsGroup;
    filter.type = visitors ? 3 : 2;
    const qint64 ref = firstList ? 0 : selection;
    if (visitors)
        filter.catRef = ref;
    else
        filter.visitorRef = ref;
    return filter;
}

// Decides whether a new date moves the last visit or makes a new plan. Only a stored visit whose
// next date is still to come is moved. Say it is the 10th, 09:00, and the new day is the 20th: a
// visit made on the 3rd with next date the 17th keeps its date and gets the 20th as next date; a
// plan with both on the 17th gets the 20th in both. A next date of the 10th at 00:00 has passed,
// so a new plan results.
Visit visitForNewVisitDate(const std::optional<Visit> &last, const DateTime &day, qint64 visitor,
                           qint64 customer, const DateTime &now)
{
    if (last && last->id != 0 && last->dateNext && *last->dateNext > now) {
        Visit moved = *last;
        // A plan is only its day; a visit that took place keeps when and by whom.
        if (last->date == *last->dateNext)
            moved.date = day;
        moved.dateNext = day;
        return moved;
    }
    Visit plan;
    plan.date = day;
    plan.dateNext = day;
    plan.visitorRef = visitor;
    plan.customerRef = customer;
    return plan;
}

AssignmentGridState::AssignmentGridState(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_loading = new QProgressBar(this);
    m_loading->setObjectName(u"assignmentGridLoading"_s);
    // A range from 0 to 0 turns the bar into a busy indicator, as the number of rows is unknown
    // until the answer comes.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumHeight(4);
    m_loading->hide();
    layout->addWidget(m_loading);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    // The timer returns to the event loop between chunks, so the window can paint and take input
    // while a long list is filled.
    m_chunks.setInterval(1);
    connect(&m_chunks, &QTimer::timeout, this, &AssignmentGridState::appendChunk);
    connect(&m_commands, &NotifierBase::changed, this, [this] { reloadAssignmentGrid(this); });
}

// Moves up to chunkRows rows from the front of m_pending into the grid at each tick of the timer.
// The tick that takes the last rows also ends the load and emits loaded(). An empty answer needs
// one tick too, which goes straight to that end; so does a load whose grid is gone, and its
// remaining rows are dropped.
void AssignmentGridState::appendChunk()
{
    if (m_grid && !m_pending.isEmpty()) {
        const qsizetype n = qMin<qsizetype>(chunkRows, m_pending.size());
        const QList<GridRowData> chunk = m_pending.first(n);
        m_pending.remove(0, n);
        // Whoever hears the new rows may post a reload: that one is then in charge.
        const int generation = m_generation;
        m_grid->model()->appendRows(chunk);
        if (generation != m_generation)
            return;
    }
    if (!m_pending.isEmpty() && m_grid)
        return;
    m_chunks.stop();
    m_pending.clear();
    m_loading->hide();
    Q_EMIT loaded();
}

// Runs one load from the emptied grid to the start of the row timer. Raising the generation first
// makes earlier loads outdated, and stopping the timer and dropping the pending rows keeps their
// leftovers out of the emptied grid. loadRows() is awaited, so a further reload, or the end of the
// widget, can come in between.
QCoro::Task<void> reloadAssignmentGrid(AssignmentGridState *screen)
{
    if (!screen || screen->m_commands.state().command != gridcmd::reload)
        co_return;
    // The widget may be destroyed while the rows are awaited; after that only this pointer may be
    // asked, not the raw one.
    const QPointer<AssignmentGridState> self(screen);
    const int generation = ++screen->m_generation;
    screen->m_chunks.stop();
    screen->m_pending.clear();
    if (DataGrid *grid = screen->m_grid) {
        grid->model()->setRows({});
        grid->view()->clearSelection();
        grid->view()->setCurrentIndex(QModelIndex());
        screen->m_loading->show();
        // The records go together with the rows, since move() looks up the record behind a row by
        // its id.
        screen->clearRecords();
    }
    QCoro::Task<std::optional<QList<GridRowData>>> loading = screen->loadRows();
    std::optional<QList<GridRowData>> rows = co_await std::move(loading);
    // An outdated load leaves without touching the progress bar or emitting loaded(), because the
    // newer load does both. The pointer is tested first, as the generation is read through it.
    if (!self || generation != self->m_generation)
        co_return;
    // Nothing instead of a list means that the load failed. It still counts as finished, so the
    // bar goes and loaded() is emitted, with the grid left empty.
    if (!rows || !self->m_grid) {
        self->m_loading->hide();
        Q_EMIT self->loaded();
        co_return;
    }
    self->m_pending = std::move(*rows);
    self->m_chunks.start();
}

// Builds the grid for one of four cases: products or customers, first or second list. The field
// names given to the columns must match the keys that productRow() and customerRow() fill, or the
// cells stay blank.
AssigningList::AssigningList(AssignmentBoardPage *board, bool products, bool firstList,
                             QWidget *parent)
    : AssignmentGridState(parent)
    , m_board(board)
    , m_products(products)
    , m_first(firstList)
{
    setObjectName(firstList ? u"assigningFirstList"_s : u"assigningSecondList"_s);
    m_error = new LoadErrorPanel(this);
    m_error->setError(QString());
    // The cast holds because the base constructor installs a QVBoxLayout. Index 0 puts the error
    // panel above the progress bar and the grid.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_error);
    DataGrid *rows = grid();
    // The move button is a solid arrow, drawn the same way in every direction: to the left
    // in the first list, to the right in the second ("west" and "east" of the icon font).
    rows->setProperty("kvRowActionGlyphs",
                      QVariantMap {{QString::number(int(GridRowAction::View)),
                                    uint(firstList ? 0xF1E6 : 0xF1DF)}});
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] { reload(); });

    QList<GridColumn> columns;
    // Appends a column and returns a pointer into the list. The next append may move the elements,
    // so a caller must finish with the pointer before it adds another column.
    const auto column = [&](const QString &field, const Tr &title, GridColumnType type,
                            double width, const QString &pattern = u"#,###"_s) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.type = type;
        c.width = width;
        c.editable = false;
        if (type == GridColumnType::Number) {
            c.numberPattern = pattern;
            // The pattern is captured by value because the formatter is used long after this
            // lambda's arguments are gone.
            c.formatter = [pattern](const QVariant &v) {
                return toLocalDigits(currentProfile(),
                                     formatWithPattern(gridCellNumber(v), pattern));
            };
        }
        columns.append(c);
        return &columns.last();
    };
    // The move button stands first, where the pointer and Tab meet it before the wide columns.
    GridColumn *action
        = column(QString(), Tr {QString(), QString(), QString()}, GridColumnType::Text, 100);
    // This column has an empty field name; the rows carry their id under the same empty key.
    action->minWidth = 100;
    action->rowActions = GridRowAction::View;
    action->footer = GridFooterKind::Count;
    if (products) {
        column(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, GridColumnType::Number, 70);
        column(u"name"_s, Tr {u"ناو"_s, u"نام"_s, u"Name"_s}, GridColumnType::Text, 180)->frozen
            = true;
        column(u"value"_s, Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, GridColumnType::Number, 90,
               u"#,##0.###"_s);
        column(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, GridColumnType::Text, 90);
        column(u"group"_s, Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}, GridColumnType::Text, 120);
        column(u"barcode"_s, Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s}, GridColumnType::Text, 120);
    } else {
        column(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, GridColumnType::Number, 70);
        column(u"name"_s, Tr {u"ناو"_s, u"نام"_s, u"Name"_s}, GridColumnType::Text, 180)->frozen
            = true;
        column(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, GridColumnType::Text, 90);
        column(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, GridColumnType::Text, 100);
        column(u"group"_s, Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}, GridColumnType::Text, 100);
        column(u"creditor"_s, Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s},
               GridColumnType::Number, 110, currentProfile().numberPattern);
        column(u"debtor"_s, Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}, GridColumnType::Number,
               110, currentProfile().numberPattern);
        column(u"address"_s, Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}, GridColumnType::Text,
               200);
        if (!firstList) {
            GridColumn *date = column(u"visitDate"_s,
                                      Tr {u"بەرواری سەردان"_s, u"تاریخ مراجعه"_s, u"Visit Date"_s},
                                      GridColumnType::Text, 120);
            date->editable = true;
        }
    }
    rows->setColumns(columns);
    // Editing takes both this switch and an editable column, so the visit date in the second
    // customer list is the one cell that can be typed into.
    rows->setCellEditing(!products && !firstList);
    // Dragging with any pointer scrolls the rows, as on a touch screen.
    enableGridDragScroll(rows);

    connect(rows, &DataGrid::rowActionTriggered, this,
            [this](GridRowAction, const GridCellContext &cell) {
                // The id comes from the row itself, not from its position, so sorting does not
                // matter. The task is not awaited: the move goes on by itself after this handler
                // returns.
                if (m_board)
                    m_board->move(this, cell.row.value(u"id"_s).toLongLong());
            });
    connect(rows, &DataGrid::cellChanged, this, [this](const GridCellChange &change) {
        // m_restoring marks cells that the code sets itself; without it, putting back an old date
        // would be taken for a new edit and sent to the server. An edit that leaves the value as
        // it was is dropped as well.
        if (change.field == u"visitDate"_s && !m_restoring && change.previous != change.value)
            visitDateEdited(change);
    });
}

// Turns a customer into a grid row. The visit date shown is the next date of the last visit, not
// the day it took place, and stays blank for a customer without one in m_lastVisits, so that map
// must be filled before the rows are made.
GridRowData AssigningList::customerRow(const Customer &c) const
{
    const std::optional<Visit> last = m_lastVisits.contains(c.id)
        ? std::optional<Visit>(m_lastVisits.value(c.id))
        : std::nullopt;
    return {
        {QString(), c.id},
        {u"id"_s, c.id},
        {u"name"_s, c.name},
        {u"code"_s, c.code},
        {u"type"_s, c.type ? c.type->name : QString()},
        {u"group"_s, c.cat ? c.cat->name : QString()},
        {u"creditor"_s, c.account.creditor},
        {u"debtor"_s, c.account.debtor},
        {u"address"_s, c.addressPrint},
        {u"visitDate"_s, last ? visitDateText(last->dateNext) : QString()},
    };
}

GridRowData AssigningList::productRow(const Product &p) const
{
    return {
        {QString(), p.id},         {u"id"_s, p.id},     {u"name"_s, p.name},
        {u"value"_s, p.value},     {u"code"_s, p.code}, {u"group"_s, p.category.name},
        {u"barcode"_s, p.barcode},
    };
}

void AssigningList::clearRecords()
{
    m_customers.clear();
    m_productRows.clear();
}

// Asks the server for the rows of this list. An empty list means there is nothing to show; nothing
// at all means that the load failed or was overtaken. Mode and selection are read once, before the
// first wait, so a change made meanwhile cannot mix two queries in one answer.
QCoro::Task<std::optional<QList<GridRowData>>> AssigningList::loadRows()
{
    const QPointer<AssigningList> self(this);
    const int generation = loadGeneration();
    // Asked after each wait, before a member is touched. The pointer comes first, since the
    // generation can be read only while the list exists.
    const auto stale = [&] { return !self || generation != loadGeneration(); };
    m_error->setError(QString());
    if (!m_board)
        co_return QList<GridRowData>();
    const TypeAssigning mode = m_board->mode();
    const qint64 selection = m_board->selection().id;
    // A second list without a selection lists nothing.
    if (!m_first && selection == 0)
        co_return QList<GridRowData>();
    // Counts the loads that reach the server, once each, even when a load sends two requests; the
    // early returns above are not counted.
    ++m_requests;
    QList<GridRowData> rows;
    if (m_products) {
        ProductListFilter filter = createProductListFilter();
        // The same values that move() writes: 0 for a product without a group, otherwise the
        // group's id.
        filter.visitorGroupRef = m_first ? 0 : selection;
        const ProductRepository repository;
        QCoro::Task<ApiResult<QList<Product>>> listing = repository.repoListProducts(filter);
        const ApiResult<QList<Product>> answer = co_await std::move(listing);
        if (stale())
            co_return std::nullopt;
        if (!apiResultHasNoError(answer)) {
            m_error->setError(errorMessageOf(answer));
            co_return std::nullopt;
        }
        // The full products are kept beside the rows, because a move sends the whole record back
        // and a row holds only the shown fields.
        m_productRows = answer.data().value_or(QList<Product>());
        for (const Product &p : m_productRows)
            rows.append(productRow(p));
        co_return rows;
    }
    // The visits are read before the customers because customerRow() takes the date from them. The
    // first list has no date column and skips this request. If the reading fails, the customers
    // are still listed, with blank dates.
    m_lastVisits.clear();
    if (!m_first) {
        const VisitRepository repository;
        QCoro::Task<ApiResult<QList<Visit>>> reading = repository.lastVisits(VisitListFilter());
        const ApiResult<QList<Visit>> visits = co_await std::move(reading);
        if (stale())
            co_return std::nullopt;
        if (apiResultHasNoError(visits) && visits.data())
            m_lastVisits = lastVisitsByCustomer(*visits.data());
    }
    const CustomerListFilter filter = assignmentCustomerFilter(mode, m_first, selection);
    const CustomerRepository repository;
    QCoro::Task<ApiResult<QList<Customer>>> listing = repository.repoListCustomers(filter);
    const ApiResult<QList<Customer>> answer = co_await std::move(listing);
    if (stale())
        co_return std::nullopt;
    if (!apiResultHasNoError(answer)) {
        m_error->setError(errorMessageOf(answer));
        co_return std::nullopt;
    }
    m_customers = answer.data().value_or(QList<Customer>());
    for (const Customer &c : m_customers)
        rows.append(customerRow(c));
    co_return rows;
}

// Adds the record as well as the row, so that the customer can be moved back without a reload.
void AssigningList::appendCustomer(const Customer &customer)
{
    m_customers.append(customer);
    grid()->model()->appendRows({customerRow(customer)});
}

void AssigningList::appendProduct(const Product &product)
{
    m_productRows.append(product);
    grid()->model()->appendRows({productRow(product)});
}

// Takes out the record and its row after a successful move. The row is searched among the
// displayed ones because removeDisplayedRow() takes an index in that order, and the loop ends at
// once since the removal shifts the later indexes.
void AssigningList::removeRecord(qint64 id)
{
    if (m_products)
        m_productRows.removeIf([id](const Product &p) { return p.id == id; });
    else
        m_customers.removeIf([id](const Customer &c) { return c.id == id; });
    GridModel *model = grid()->model();
    for (int row = 0; row < model->displayedCount(); ++row) {
        if (model->displayedRow(row).value(u"id"_s).toLongLong() == id) {
            model->removeDisplayedRow(row);
            break;
        }
    }
}

// Writes a typed visit date to the server and puts the old one back when that is not possible. The
// change is taken by value: the coroutine goes on after the grid's signal has returned, when a
// reference to its argument would no longer hold.
QCoro::Task<void> AssigningList::visitDateEdited(GridCellChange change)
{
    const QPointer<AssigningList> self(this);
    const qint64 customer
        = grid()->model()->displayedRow(change.rowIndex).value(u"id"_s).toLongLong();
    const qint64 visitor = m_board ? m_board->selection().id : 0;
    // Copies the change and the guarded pointer, so it can also be called after the wait.
    const auto restore = [self, change] {
        if (!self)
            return;
        self->m_restoring = true;
        self->grid()->model()->setCell(change.rowIndex, change.field, change.previous, false);
        self->m_restoring = false;
    };
    const std::optional<DateTime> day = readVisitDate(change.value.toString());
    // The edit is undone without a request when the text is no date, no selection or customer is
    // known, or the user is not a manager. The board is tested before its scope is used.
    if (!day || visitor == 0 || customer == 0 || !m_board
        || !isManagerRole(currentUserAccess(m_board->scope()).role)) {
        restore();
        Q_EMIT visitDateWritten(false);
        co_return;
    }
    const std::optional<Visit> last = m_lastVisits.contains(customer)
        ? std::optional<Visit>(m_lastVisits.value(customer))
        : std::nullopt;
    const Visit visit
        = visitForNewVisitDate(last, *day, visitor, customer, DateTime::currentDateTime());
    const VisitRepository visits;
    // Id 0 marks a plan that the server does not have yet, so it is created; a moved visit keeps
    // its id and is updated.
    QCoro::Task<ApiResult<Visit>> writing
        = visit.id == 0 ? visits.create(visit) : visits.update(visit);
    const ApiResult<Visit> answer = co_await std::move(writing);
    if (!self)
        co_return;
    if (!apiResultHasNoError(answer)) {
        restore();
        showMessageSnackBar(this, errorMessageOf(answer));
        Q_EMIT visitDateWritten(false);
        co_return;
    }
    // The server's version counts, or the visit that was sent when the answer carries none.
    // Storing it lets the next edit of this customer move the same plan instead of adding a second
    // one. The cell is set again so that it shows the date in the usual format, whatever form was
    // typed.
    Visit written = answer.data().value_or(visit);
    m_lastVisits.insert(customer, written);
    m_restoring = true;
    grid()->model()->setCell(change.rowIndex, change.field, visitDateText(written.dateNext), false);
    m_restoring = false;
    Q_EMIT visitDateWritten(true);
}

// Sets the shared mode and selection, builds the two panels and then fills them. The lists come
// last because they are added to the panels' layouts and read both providers as they load.
AssignmentBoardPage::AssignmentBoardPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"AssignmentBoardPage"_s,
                  Tr {u"Assigning"_s, u"تخصیص"_s, u"Assigning"_s}, parent)
{
    // The board starts on products with nothing chosen.
    scope().notifier(assignmentModeProvider)->setState(TypeAssigning::ProductsGroup);
    scope().notifier(assignmentSelectionProvider)->setState(initItemgroup());

    m_firstPanel = new QWidget;
    auto *first = new QVBoxLayout(m_firstPanel);
    auto *band = new QHBoxLayout;
    band->addWidget(new QLabel(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, m_firstPanel));
    m_mode = new QComboBox(m_firstPanel);
    m_mode->setObjectName(u"assignmentMode"_s);
    for (const auto &[mode, text] : assignmentModeNames())
        m_mode->addItem(text.str(), int(mode));
    band->addWidget(m_mode, 1);
    first->addLayout(band);

    m_secondPanel = new QWidget;
    auto *second = new QVBoxLayout(m_secondPanel);
    auto *tile = new QHBoxLayout;
    m_group = new QPushButton(m_secondPanel);
    m_group->setObjectName(u"assignmentGroup"_s);
    m_group->setLayoutDirection(Qt::RightToLeft);
    tile->addWidget(m_group, 1);
    m_clear = new QToolButton(m_secondPanel);
    m_clear->setObjectName(u"assignmentGroupClear"_s);
    m_clear->setIcon(namedIcon(u"edit-clear"_s));
    tile->addWidget(m_clear);
    second->addLayout(tile);

    auto *body = new QWidget;
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The width is taken once, here; without a window or a parent the lists go into tabs.
    const QWidget *window = context.window ? context.window : context.parent;
    if (window && window->width() > narrowWidth) {
        layout->addWidget(m_firstPanel, 1);
        layout->addWidget(m_secondPanel, 1);
    } else {
        m_tabs = new QTabWidget(body);
        m_tabs->setObjectName(u"assignmentTabs"_s);
        m_tabs->setTabPosition(QTabWidget::South);
        m_tabs->addTab(m_firstPanel, namedIcon(u"go-previous"_s), QString());
        m_tabs->addTab(m_secondPanel, namedIcon(u"go-next"_s), QString());
        layout->addWidget(m_tabs);
    }
    setBody(body);

    // activated comes only from a choice by the user, so the setCurrentIndex() in chooseMode()
    // does not call back into it.
    connect(m_mode, &QComboBox::activated, this,
            [this](int index) { chooseMode(TypeAssigning(m_mode->itemData(index).toInt())); });
    connect(m_group, &QPushButton::clicked, this, [this] { pickSelection(); });
    connect(m_clear, &QToolButton::clicked, this, [this] { choose(initItemgroup()); });
    makeLists();
    showSelection();
}

TypeAssigning AssignmentBoardPage::mode() const
{
    return scope().notifier(assignmentModeProvider)->state();
}

Itemgroup AssignmentBoardPage::selection() const
{
    return scope().notifier(assignmentSelectionProvider)->state();
}

// Makes the lists fit the mode and loads them. Both customer modes use the same columns, so a
// change between them only reloads; a change to or from products deletes both lists and builds new
// ones. The two are always made together, so testing the first is enough.
void AssignmentBoardPage::makeLists()
{
    const bool products = mode() == TypeAssigning::ProductsGroup;
    if (m_first && m_first->isProductList() == products) {
        m_first->reload();
        m_second->reload();
        return;
    }
    // A load may still be waiting in these lists; it finds its guarded pointer empty and stops.
    delete m_first;
    delete m_second;
    m_first = new AssigningList(this, products, true, m_firstPanel);
    m_second = new AssigningList(this, products, false, m_secondPanel);
    m_firstPanel->layout()->addWidget(m_first);
    m_secondPanel->layout()->addWidget(m_second);
    m_first->reload();
    m_second->reload();
}

// With a name the button reads like "Group: North", without one just "Group". The clear button
// shows only while there is something to clear.
void AssignmentBoardPage::showSelection()
{
    const Itemgroup chosen = selection();
    const QString title = Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s};
    m_group->setText(chosen.name.isEmpty() ? title : title + u": "_s + chosen.name);
    m_clear->setVisible(chosen.id != 0);
}

// Both providers are written before makeLists(), because the lists read them as soon as they load.
// The combo box is set too, for callers other than the box itself.
void AssignmentBoardPage::chooseMode(TypeAssigning mode)
{
    m_mode->setCurrentIndex(m_mode->findData(int(mode)));
    scope().notifier(assignmentModeProvider)->setState(mode);
    // A new mode forgets the chosen group or visitor.
    scope().notifier(assignmentSelectionProvider)->setState(initItemgroup());
    showSelection();
    makeLists();
}

// Only the second list is loaded again: the first one asks with reference 0 whatever the selection
// is.
void AssignmentBoardPage::choose(const Itemgroup &chosen)
{
    scope().notifier(assignmentSelectionProvider)->setState(chosen);
    showSelection();
    if (m_second)
        m_second->reload();
}

void AssignmentBoardPage::refresh()
{
    // With the same kind of list this reloads both and keeps the grids.
    makeLists();
}

// Lets the user pick a visitor in CustomersToVisitors and a group in the other modes. A dismissed
// picker leaves the selection as it was, and the page may be gone by the time the picker answers,
// hence the guarded pointer.
QCoro::Task<void> AssignmentBoardPage::pickSelection()
{
    const QPointer<AssignmentBoardPage> self(this);
    if (mode() == TypeAssigning::CustomersToVisitors) {
        // This local copy keeps the picker function alive while its answer is awaited.
        const FeatureServices services = scope().read(featureServicesProvider);
        if (!services.pickVisitor)
            co_return;
        QCoro::Task<std::optional<Customer>> picking = services.pickVisitor(this);
        const std::optional<Customer> visitor = co_await std::move(picking);
        if (self && visitor)
            choose(initItemgroup(visitor->id, visitor->name));
        co_return;
    }
    const std::optional<Itemgroup> group
        = co_await pickItemGroup(scope(), this, ItemgroupPart::CustomersGroup);
    if (self && group)
        choose(initItemgroup(group->id, group->name));
}

// Moves one record to the other list. A copy with the new reference is written to the server, and
// only after its consent does the row leave one list and join the other, without a reload. The
// move is refused for users who are not managers and while nothing is selected.
QCoro::Task<void> AssignmentBoardPage::move(AssigningList *list, qint64 id)
{
    const QPointer<AssignmentBoardPage> self(this);
    // A change of mode can delete the lists during the write, so after the wait they are reached
    // through guarded pointers, not through the argument.
    const QPointer<AssigningList> from(list);
    if (!isManagerRole(currentUserAccess(scope()).role)) {
        Q_EMIT moved(false);
        co_return;
    }
    const qint64 s = selection().id;
    if (s == 0) {
        showMessageSnackBar(this, noSelectionText());
        Q_EMIT moved(false);
        co_return;
    }
    // The direction follows from the list: with selection 7, a record from the first list gets
    // reference 7, and one from the second gets 0.
    const bool assign = list->isFirstList();
    const QPointer<AssigningList> to(assign ? m_second : m_first);
    if (list->isProductList()) {
        const auto found = std::find_if(list->products().begin(), list->products().end(),
                                        [id](const Product &p) { return p.id == id; });
        if (found == list->products().end())
            co_return;
        // The change is made on a copy, so the record in the list stays as it was when the server
        // refuses.
        Product changed = *found;
        changed.visitorGroupRef = assign ? s : 0;
        changed.visitorGroup = assign ? initItemgroup(s) : initItemgroup();
        const ProductRepository repository;
        QCoro::Task<ApiResult<Product>> writing = repository.repoUpdateProduct(changed);
        const ApiResult<Product> answer = co_await std::move(writing);
        if (!self)
            co_return;
        if (!apiResultHasNoError(answer)) {
            showMessageSnackBar(this, errorMessageOf(answer));
            Q_EMIT moved(false);
            co_return;
        }
        if (from)
            from->removeRecord(id);
        // The server's product is shown, or the copy that was sent when the answer carries none.
        if (to)
            to->appendProduct(answer.data().value_or(changed));
        Q_EMIT moved(true);
        co_return;
    }
    const auto found = std::find_if(list->customers().begin(), list->customers().end(),
                                    [id](const Customer &c) { return c.id == id; });
    if (found == list->customers().end())
        co_return;
    Customer changed = *found;
    // cat and catRef change together: the row takes its group from the one, the query asks by the
    // other. In the other customer mode only the visitor changes and the category stays.
    if (mode() == TypeAssigning::VisitorsToProductsGroup) {
        changed.cat = assign ? initItemgroup(s) : initItemgroup();
        changed.catRef = assign ? s : 0;
    } else {
        changed.visitorRef = assign ? s : 0;
    }
    const CustomerRepository repository;
    QCoro::Task<ApiResult<Customer>> writing = repository.repoUpdateCustomer(changed);
    const ApiResult<Customer> answer = co_await std::move(writing);
    if (!self)
        co_return;
    if (!apiResultHasNoError(answer)) {
        showMessageSnackBar(this, errorMessageOf(answer));
        Q_EMIT moved(false);
        co_return;
    }
    // Record and row leave the source list before the copy joins the target, each only if that
    // list still exists.
    if (from)
        from->removeRecord(id);
    if (to)
        to->appendCustomer(changed);
    Q_EMIT moved(true);
}

} // namespace kv
