/*
 * Shows the income and expense documents as a paged grid or as cards, with search, filter, edit
 * and removal. Both views ask the repository for pages with a copy of the one filter in
 * inOutListFilterProvider, so a change is written there first and reload() then brings it to both.
 * The filter dialog works on the page state, and applyFilter() carries dates, party and group over
 * to the list filter. Grid rows hold display values, so the fetched records are kept in the state
 * and found again by id. Rights are tested when actions are offered and again before a document is
 * edited or removed.
 */
#include "features/finance/inout/inout_list.h"

#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "api/statistics_source.h"
#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/inout/inout_records.h"
#include "features/grid_screen.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "features/selectors.h"
#include "models/market.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "widgets/error_message_dialog.h"
#include "widgets/grid_columns.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/in_sight.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/selector_list_view.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

const ChangeNotifierProvider<FilterHolder<InOutListFilter>> inOutListFilterProvider(
    u"inOutListFilterProvider"_s);

namespace {

QString expenseTrackerText()
{
    return Tr {u"خەرجی داهات"_s, u"هزینه و درآمد"_s, u"Expense Tracker"_s};
}
QString reportHeading()
{
    return QString(Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}) + u' ' + expenseTrackerText();
}
QString groupText()
{
    return Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s};
}

// One card per document: the kind and number with the date, the group and the party, the
// amount, and the edit and delete buttons the user's rights allow.
class InOutCardDelegate : public PagedItemDelegate
{
public:
    // The rights come in as a function, not as a value: it is asked at each painting and each
    // event, so a card follows the rights the user holds at that moment.
    InOutCardDelegate(PagedListModel<InOut> *model, std::function<GridRowActions(const InOut &)> actions,
                      QObject *parent)
        : PagedItemDelegate(parent)
        , m_model(model)
        , m_actions(std::move(actions))
    {
    }
    // Either may stay unset; editorEvent() tests them before calling, and the event then counts as
    // not handled.
    std::function<void(const InOut &)> onEdit;
    std::function<void(const InOut &)> onDelete;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The card fills the viewport less 4 pixels, but is at least 240 wide. The height is three
        // text lines plus 60 for insets and buttons: with a font height of 18 that is 24 * 3 + 60
        // = 132. The text then ends 82 below the box's top and the buttons start at 87, a gap of 5
        // that holds for other font sizes too.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        return {qMax(240, (view ? view->viewport()->width() : option.rect.width()) - 4),
                (option.fontMetrics.height() + 6) * 3 + 60};
    }

protected:
    void paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const override
    {
        // Rows from recordCount() on have no record behind them, so the model must not be asked
        // for one. The return stands before save(), which needs its restore() at the end.
        if (index.row() >= m_model->recordCount())
            return;
        const InOut &d = m_model->record(index.row());
        const QPalette &pal = option.palette;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The same insets as in buttons(); if they differ, the buttons leave their place in the
        // card.
        const QRect box = option.rect.adjusted(6, 4, -6, -4);
        QPainterPath card;
        card.addRoundedRect(QRectF(box), 16, 16);
        painter->fillPath(card, pal.color(QPalette::Base));
        // The thicker highlighted border shows which card has the focus, and so which one Return
        // and Delete act on.
        painter->setPen(QPen(option.state & QStyle::State_HasFocus ? pal.color(QPalette::Highlight)
                                                                  : pal.color(QPalette::Mid),
                             option.state & QStyle::State_HasFocus ? 2 : 1));
        painter->drawPath(card);
        // A true type is income, green here and under "Creditor" in the grid; false is expense,
        // red and under "Debtor".
        const QColor kindColour = d.type ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
        const int lineH = option.fontMetrics.height() + 6;
        // One line's rectangle, moved down by its own height for each further line of text.
        QRect line = box.adjusted(16, 10, -16, 0);
        line.setHeight(lineH);
        QFont bold = option.font;
        bold.setBold(true);
        const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::Alignment end = Qt::AlignRight | Qt::AlignVCenter;
        painter->setFont(bold);
        painter->setPen(kindColour);
        painter->drawText(line, int(start),
                          inOutKindText(d.type) + u"  #"_s
                              + toLocalDigits(currentProfile(), QString::number(d.id)));
        painter->setPen(pal.color(QPalette::Text));
        painter->drawText(line, int(end), toLocalDigits(currentProfile(), formatDateTime(d.date)));
        line.translate(0, lineH);
        painter->setFont(option.font);
        // Group and party share this line from opposite ends. Each is cut to half the width, so
        // with 400 pixels neither goes beyond 200 and they can't run into each other.
        painter->drawText(line, int(start), option.fontMetrics.elidedText(d.subName, Qt::ElideRight,
                                                                        line.width() / 2));
        painter->setPen(kindColour);
        painter->drawText(line, int(end), option.fontMetrics.elidedText(d.customerName, Qt::ElideRight,
                                                                      line.width() / 2));
        line.translate(0, lineH);
        painter->setPen(pal.color(QPalette::Text));
        painter->drawText(line, int(start),
                          inOutKindText(d.type) + (d.type ? u"  ↓"_s : u"  ↑"_s));
        painter->setFont(bold);
        painter->drawText(line, int(end), toLocalDigits(currentProfile(), formatAmount(d.amount)));
        line.translate(0, lineH);
        // An icon is painted under the same right that editorEvent() asks for, so a button that
        // isn't seen doesn't react either.
        const GridRowActions actions = m_actions(d);
        const Buttons b = buttons(option);
        if (actions & GridRowAction::Edit)
            namedIcon(u"document-edit"_s).paint(painter, b.edit);
        if (actions & GridRowAction::Delete)
            namedIcon(u"edit-delete"_s).paint(painter, b.remove);
        painter->restore();
    }

    // Handles the painted buttons and their keys. The icons are no widgets, so a click is matched
    // against the rectangles buttons() gives for the same option. False leaves the event
    // unhandled, as for a click elsewhere on the card or an action without its right.
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (index.row() >= m_model->recordCount())
            return false;
        const InOut d = m_model->record(index.row());
        const GridRowActions actions = m_actions(d);
        // The release is what counts, not the press; a position outside both rectangles falls
        // through to false.
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const Buttons b = buttons(option);
            if ((actions & GridRowAction::Edit) && b.edit.contains(at) && onEdit) {
                onEdit(d);
                return true;
            }
            if ((actions & GridRowAction::Delete) && b.remove.contains(at) && onDelete) {
                onDelete(d);
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The keyboard's way to the two buttons, under the same rights: Return or Enter edits,
            // Delete removes.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (actions & GridRowAction::Edit)
                && onEdit) {
                onEdit(d);
                return true;
            }
            if (key == Qt::Key_Delete && (actions & GridRowAction::Delete) && onDelete) {
                onDelete(d);
                return true;
            }
        }
        return false;
    }

private:
    struct Buttons
    {
        QRect edit;
        QRect remove;
    };
    // At the card's foot, on the reading side's end; a right-to-left view mirrors them.
    Buttons buttons(const QStyleOptionViewItem &option) const
    {
        // With an item 400 wide from x = 0 the box runs from 6 to 393. Left to right, delete
        // stands at 393 - 16 - 28 = 349 and edit at 349 - 28 - 12 = 309; right to left, delete
        // stands at 22 and edit at 62. Delete is the outer one in both. Painting and hit testing
        // both come here, so a change of place needs no second edit.
        const QRect box = option.rect.adjusted(6, 4, -6, -4);
        const int size = 28;
        const int y = box.bottom() - size - 8;
        const bool rtl = option.direction == Qt::RightToLeft;
        const int x1 = rtl ? box.left() + 16 : box.right() - 16 - size;
        const int x2 = rtl ? x1 + size + 12 : x1 - size - 12;
        return {QRect(x2, y, size, size), QRect(x1, y, size, size)};
    }

    PagedListModel<InOut> *m_model;
    std::function<GridRowActions(const InOut &)> m_actions;
};

} // namespace

// The keys must match the fields in inOutColumns(), and recordOf() needs "id" to find the document
// again. The amount goes into one of two columns and the other stays an empty value, not 0: an
// income of 500 has creditor 500 and no debtor, which keeps the two sums apart.
GridRowData inOutGridRow(const InOut &d)
{
    return {{u""_s, QVariant()},
            {u"id"_s, d.id},
            {u"date"_s, formatDateTime(d.date)},
            {u"type"_s, inOutKindText(d.type)},
            {u"customerName"_s, d.customerName},
            {u"recPayAmount"_s, d.recPayAmount},
            {u"creditor"_s, d.type ? QVariant(d.amount) : QVariant()},
            {u"debtor"_s, d.type ? QVariant() : QVariant(d.amount)},
            {u"subName"_s, d.subName},
            {u"currency"_s, currencyTable().nameOf(d.currencyRef)},
            {u"description"_s, d.description}};
}

QList<GridColumn> inOutColumns(bool manyCurrencies)
{
    // Plain text column; a title given without a width gets 200, as the description does.
    const auto text = [](const QString &field, const QString &title, double width = 200) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        return c;
    };
    // The action column has to stay first: the list's constructor sets the rights of each row on
    // columns[0].
    QList<GridColumn> columns {buildRowActionsGridColumn(GridRowAction::Edit | GridRowAction::Delete)};
    GridColumn id = text(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 70);
    id.type = GridColumnType::Number;
    id.numberPattern = u"#,###"_s;
    // The date reads in the profile's digits; sorting and the sheet keep the row's own text.
    GridColumn date = text(u"date"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, 140);
    date.formatter = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
    // The texts take what they need, so the amounts stand in sight on a narrow pane.
    columns << id << date << text(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, 100)
            << text(u"customerName"_s, Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}, 150)
            << text(u"subName"_s, groupText(), 120)
            << buildNumberGridColumn(u"creditor"_s, Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s},
                                     false)
            << buildNumberGridColumn(u"debtor"_s, Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}, false)
            << buildNumberGridColumn(u"recPayAmount"_s,
                                     Tr {u"وه\u200F رگرتن و پێدان"_s, u"دریافت و پرداخت"_s,
                                         u"Rec & Pay"_s},
                                     false);
    // The row carries the currency's name in either case; here it is only decided whether a column
    // shows it.
    if (manyCurrencies)
        columns << text(u"currency"_s, Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, 70);
    columns << text(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    return columns;
}

// Rights are held per kind, so two rows of one list can differ: a user with Update on income but
// not on expense gets the edit button on the income rows alone. Grid and cards both ask here.
GridRowActions inOutRowActions(const InOut &d, const UserAccess &access)
{
    GridRowActions out;
    const TransType kind = inOutKind(d);
    if (access.holds(kind, Act::Update))
        out |= GridRowAction::Edit;
    if (access.holds(kind, Act::Delete))
        out |= GridRowAction::Delete;
    return out;
}

// The figures start with the current day and the settled income and outgo; the filter dialog gets
// this same object to change.
InOutListState::InOutListState()
    : statistics(initStatisticsFilter(DateRangeArgsType::thisDay,
                                      {InfoType::IncomeSettled, InfoType::OutgoSettled}))
{
}

// Builds both views at once and shows one, so switching later needs no building. The order
// matters: the group tile exists before buildCards(), which may place it, and the cards' label
// exists before loadStatistics() fills it.
InOutListView::InOutListView(const PageContext &context, bool embedded, QWidget *header,
                             QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_embedded(embedded)
    , m_state(&pageState<InOutListState>(u"inOutList"_s, context, this, [] {
        // The settings choose the view when the state is made. From then on the state's own flag
        // counts, and toggleView() changes that flag without writing the setting.
        auto made = std::make_unique<InOutListState>();
        made->table = settingValues().transListView == int(ListViewMode::TABLE);
        return made;
    }))
{
    setObjectName(u"InOutListView"_s);
    ProviderContainer *scope = context.scope;
    m_pickGroup = [scope](QWidget *host) -> QCoro::Task<std::optional<Coding>> {
        // This filter is shared through the scope, so it may still stand on another type. It is
        // then set to 7 and the picker starts again from page 1, or it would offer the entries of
        // the other type; if it is 7 already, the picker keeps what it has.
        ListQueryArgs &filter = scope->read(codingFilterProvider)->value;
        CodingPickerNotifier *picker = scope->notifier(codingPickerProvider);
        if (filter.type != 7) {
            filter.type = 7;
            filter.page = 1;
            picker->restart();
        }
        QCoro::Task<std::optional<Coding>> chosen = openSelectorPicker(host, picker);
        co_return co_await chosen;
    };
    // Both this and the group picker are replaceable functions; setDeleteConfirmation() and
    // setGroupPicker() put others in their place.
    m_confirmDelete = [](QWidget *host) { return confirmDeletion(host); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    layout->addWidget(m_views, 1);

    // The group tile is the report's own header control in both views.
    m_groupTile = new IconTextTile(namedIcon(u"view-list-details"_s), groupText());
    m_groupTile->setObjectName(u"groupTile"_s);
    connect(m_groupTile, &IconTextTile::tapped, this, [this] { pickGroup(); });

    ReportPageOptions options;
    options.reportKey = u"inOutReport"_s;
    options.title = embedded ? QString()
                             : QString(Tr {u"دۆخی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s});
    if (scope)
        options.store = settingsGridStore(scope->read(appSettingsProvider));
    options.columns = inOutColumns(currencyTable().size() > 1);
    // The row has only display values, so the rights are asked for the record behind it. A row
    // without a record gets no actions.
    options.columns[0].rowActionsOf = [this](const GridRowData &row) {
        const std::optional<InOut> d = recordOf(row);
        return d ? inOutRowActions(*d, currentUserAccess(*m_context.scope)) : GridRowActions();
    };
    options.toggleView = [this] { toggleView(); };
    // openFilterDialog() reloads both views itself once the dialog is confirmed, so nothing is
    // left for the grid to do and the answer is false.
    options.filterCallback = [this](QWidget *) -> QCoro::Task<bool> {
        QCoro::Task<void> ask = openFilterDialog();
        co_await ask;
        co_return false;
    };
    options.fetch = [state = m_state, holder = QPointer<FilterHolder<InOutListFilter>>(
                                          scope->read(inOutListFilterProvider)),
                     alive = QPointer<QObject>(this)](
                        ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        if (!holder)
            co_return ReportPageResult {{}, true, std::nullopt};
        // Page 1 means the list starts anew: the kept records go and the generation moves on. Say
        // page 2 was asked for at generation 4 and a reload makes it 5; when the late answer
        // comes, 4 no longer equals 5 and its rows are not mixed into the new list.
        if (request.page == 1) {
            state->loaded.clear();
            ++state->generation;
        }
        const int generation = state->generation;
        // A copy, because grid and cards page through the same filter each at its own pace;
        // writing page and take into the shared value would let one disturb the other.
        InOutListFilter filter = holder->value;
        // The grid asks for (rows loaded / take) + 1.
        filter.page = request.page;
        filter.take = request.take;
        QCoro::Task<ApiResult<QList<InOut>>> call = InOutRepository().list(filter);
        const ApiResult<QList<InOut>> result = co_await call;
        // A page of a list started again since is not kept.
        if (!alive || generation != state->generation)
            co_return ReportPageResult {{}, true, std::nullopt};
        // A failed page adds no rows and hands its message to the grid; records of earlier pages
        // stay.
        if (!apiResultHasNoError(result) || !result.data())
            co_return ReportPageResult {{}, true, errorMessageOf(result)};
        QList<GridRowData> rows;
        // Record and row are added together, so a row the grid receives has its record in the
        // state for recordOf().
        for (const InOut &d : *result.data()) {
            state->loaded.append(d);
            rows.append(inOutGridRow(d));
        }
        // Fewer rows than asked for mark the end. With a take of 50, 30 rows end the list, while
        // exactly 50 leave it open; if there were no more, the next page comes back empty and ends
        // it.
        co_return ReportPageResult {rows, result.data()->size() < request.take, std::nullopt};
    };
    options.showHeader = true;
    // An own container, since the group tile comes and goes here: toggleView() reaches it through
    // the grid's options and adds to its layout, so it must keep one.
    auto *gridHeader = new QWidget;
    auto *gridHeaderRow = new QVBoxLayout(gridHeader);
    gridHeaderRow->setContentsMargins(0, 0, 0, 0);
    // A widget can stand in one place only. The given header goes to the view that is shown first,
    // and buildCards() gets none when the grid has taken it.
    if (header && m_state->table)
        gridHeaderRow->addWidget(header);
    options.header = gridHeader;
    m_grid = new PagedGridView(options);
    // The tracker is read for its amounts.
    keepColumnsInSight(m_grid->grid(), {u"creditor"_s, u"debtor"_s, u"recPayAmount"_s});
    connect(m_grid->grid(), &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                // The kept records are cleared as soon as page 1 is asked for, before its answer
                // is there. An action on a row from before finds nothing then and is dropped.
                const std::optional<InOut> d = recordOf(cell.row);
                if (!d)
                    return;
                if (action == GridRowAction::Edit)
                    editDocument(*d);
                else if (action == GridRowAction::Delete)
                    removeDocument(*d);
            });
    m_views->addWidget(m_grid);
    buildCards(header && !m_state->table ? header : nullptr);
    m_views->addWidget(m_cardPane);
    m_views->setCurrentWidget(m_state->table ? static_cast<QWidget *>(m_grid) : m_cardPane);
    // The cards' case is handled in buildCards(); exactly one of the two places takes the tile.
    if (m_state->table)
        gridHeaderRow->addWidget(m_groupTile);
    loadStatistics();
}

// A reference to the shared value itself. Callers change it in place and then call reload(), which
// is what brings the change to the rows.
InOutListFilter &InOutListView::filter() const
{
    return m_context.scope->read(inOutListFilterProvider)->value;
}

bool InOutListView::showsTable() const
{
    return m_views->currentWidget() == m_grid;
}

// Searches by id and not by position, so the order in which the grid shows its rows doesn't
// matter.
std::optional<InOut> InOutListView::recordOf(const GridRowData &row) const
{
    const qint64 id = row.value(u"id"_s).toLongLong();
    for (const InOut &d : m_state->loaded)
        if (d.id == id)
            return d;
    return std::nullopt;
}

// Fills the card pane from top to bottom: buttons, menu and heading, section header, group tile,
// figures, list. The caller adds the pane to the stack.
void InOutListView::buildCards(QWidget *header)
{
    m_cardPane = new QWidget;
    m_cardPane->setObjectName(u"inOutCards"_s);
    auto *column = new QVBoxLayout(m_cardPane);
    auto *top = new QHBoxLayout;
    auto *refresh = new ScrollTopRefreshButton(m_cardPane);
    refresh->setObjectName(u"scrollTopRefresh"_s);
    top->addWidget(refresh);
    top->addStretch(1);
    auto *filterButton = new QToolButton(m_cardPane);
    filterButton->setObjectName(u"filter"_s);
    filterButton->setIcon(namedIcon(u"view-filter"_s));
    filterButton->setToolTip(Tr {u"فلتەر"_s, u"فیلتر"_s, u"Filters"_s});
    connect(filterButton, &QToolButton::clicked, this, [this] { openFilterDialog(); });
    top->addWidget(filterButton);
    column->addLayout(top);
    // Embedded, none of this is made, so searchField(), cardMenu() and heading() return null
    // there.
    if (!m_embedded) {
        m_menu = new QWidget(m_cardPane);
        m_menu->setObjectName(u"cardMenu"_s);
        auto *menu = new QHBoxLayout(m_menu);
        menu->setContentsMargins(0, 0, 0, 0);
        auto *reloadButton = new QPushButton(namedIcon(u"view-refresh"_s),
                                             Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s},
                                             m_menu);
        reloadButton->setObjectName(u"refresh"_s);
        connect(reloadButton, &QPushButton::clicked, this, [this] { reload(); });
        auto *view = new QPushButton(namedIcon(u"view-list-details"_s),
                                     Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, m_menu);
        view->setObjectName(u"view"_s);
        connect(view, &QPushButton::clicked, this, [this] { toggleView(); });
        // Starts with the text still set in the shared filter, so the field shows what the list is
        // being searched for.
        m_search = new QLineEdit(filter().contain, m_menu);
        m_search->setObjectName(u"search"_s);
        m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
        // The search runs on Return, not with each letter, as it fetches both views again.
        connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
        menu->addWidget(reloadButton);
        menu->addWidget(view);
        menu->addWidget(m_search, 1);
        column->addWidget(m_menu);
        m_heading = plainLabel(reportHeading(), m_cardPane);
        m_heading->setObjectName(u"heading"_s);
        m_heading->setAlignment(Qt::AlignCenter);
        m_heading->setProperty("kvRole", u"title"_s);
        column->addWidget(m_heading);
    }
    if (header)
        column->addWidget(header);
    if (!m_state->table)
        column->addWidget(m_groupTile);
    m_statistics = plainLabel(m_cardPane);
    m_statistics->setObjectName(u"statistics"_s);
    m_statistics->setWordWrap(true);
    column->addWidget(m_statistics);

    QPointer<FilterHolder<InOutListFilter>> holder(m_context.scope->read(inOutListFilterProvider));
    m_cardModel = new PagedListModel<InOut>(
        PagedListModel<InOut>::PageFetcher(
            [holder](int page, int size) -> QCoro::Task<ApiResult<QList<InOut>>> {
                // Without the filter holder the page is an empty success, not an error, so no
                // request is sent and no message is due.
                if (!holder)
                    co_return ApiResultData<QList<InOut>>(QList<InOut>());
                // Copied for the same reason as in the grid's fetch; page and size are the card
                // model's own.
                InOutListFilter filter = holder->value;
                filter.page = page;
                filter.take = size;
                QCoro::Task<ApiResult<QList<InOut>>> call = InOutRepository().list(filter);
                co_return co_await call;
            }),
        this);
    m_cards = new PagedListView(m_cardPane);
    m_cards->setObjectName(u"inOutCardList"_s);
    // Cards take their width from the viewport through sizeHint(), so there is normally nothing to
    // scroll to sideways.
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate belongs to the card list, the model to this view; the callbacks lead to the
    // same two methods the grid's row actions use.
    auto *delegate = new InOutCardDelegate(
        m_cardModel,
        [this](const InOut &d) { return inOutRowActions(d, currentUserAccess(*m_context.scope)); },
        m_cards);
    delegate->onEdit = [this](const InOut &d) { editDocument(d); };
    delegate->onDelete = [this](const InOut &d) { removeDocument(d); };
    m_cards->setItemDelegate(delegate);
    m_cards->setModel(m_cardModel);
    refresh->setList(m_cards);
    // Refreshes the cards alone; the grid keeps its rows until reload().
    connect(refresh, &ScrollTopRefreshButton::refreshRequested, this, [this] {
        m_cardModel->refresh();
    });
    column->addWidget(m_cards, 1);
}

// Switches between views that are both built already; nothing is fetched, as reload() keeps the
// hidden one up to date as well.
void InOutListView::toggleView()
{
    m_state->table = !showsTable();
    // The group tile follows the view it stands in.
    if (m_state->table) {
        // Adding the tile to this layout takes it out of the other one, so it needs no removal
        // first.
        m_grid->options().header->layout()->addWidget(m_groupTile);
        m_views->setCurrentWidget(m_grid);
    } else {
        auto *column = static_cast<QVBoxLayout *>(m_cardPane->layout());
        // Right above the figures, the same place buildCards() gives it. The place is looked up
        // because the number of widgets above differs between the embedded list and the page.
        column->insertWidget(column->indexOf(m_statistics), m_groupTile);
        m_views->setCurrentWidget(m_cardPane);
    }
}

void InOutListView::reload()
{
    m_grid->reload();
    m_cardModel->refresh();
}

void InOutListView::search(const QString &text)
{
    // Outer blanks are dropped: " rent " searches for "rent", and blanks alone become an empty
    // text.
    filter().contain = text.trimmed();
    filter().page = 1;
    reload();
}

// Sets the state and the tile's label; the list filter gets the id later, in applyFilter(). A
// group named "Rent" reads "Group : Rent". Without an id the name is dropped as well, so no old
// name stays on the tile.
void InOutListView::setGroup(std::optional<qint64> id, const QString &name)
{
    m_state->groupId = id;
    m_state->groupName = id ? name : QString();
    m_groupTile->setLabel(m_state->groupName.isEmpty() ? groupText()
                                                       : groupText() + u" : "_s + m_state->groupName);
}

QCoro::Task<void> InOutListView::pickGroup()
{
    QPointer<InOutListView> self(this);
    QCoro::Task<std::optional<Coding>> pick = m_pickGroup(this);
    const std::optional<Coding> chosen = co_await pick;
    // The view may have been closed while the picker was open; its members must not be touched
    // then.
    if (!self)
        co_return;
    if (chosen)
        setGroup(chosen->id, chosen->name);
    else
        setGroup(std::nullopt, QString());
}

// Runs when the report form applies. A party or group that isn't chosen is sent as 0: group 12
// gives subref 12, no group gives 0. The rows are not fetched here; openFilterDialog() does that
// after the confirmation.
void InOutListView::applyFilter()
{
    InOutListFilter &f = filter();
    f.page = 0;
    f.dateRange = m_state->report.dateRange;
    f.customerRef = m_state->report.customerId.value_or(0);
    f.subref = m_state->groupId.value_or(0);
}

QCoro::Task<void> InOutListView::openFilterDialog()
{
    // The form edits the report filter of the page state through a pointer, so what was entered is
    // there at the next opening. The local filter handed over by address lives in the coroutine's
    // frame and so stays valid while the dialog is awaited.
    QPointer<InOutListView> self(this);
    ReportViewOptions form;
    form.filter = &m_state->report;
    form.onApply = [this] { applyFilter(); };
    TransListFilter history;
    QCoro::Task<bool> ask = showInOutReportFilterDialog(
        this, new ReportView(form), &m_state->statistics, &filter(), m_state->groupId, &history,
        StatisticsReload(m_context.scope, [this](const StatisticsFilter &) { followStatistics(); }));
    const bool confirmed = co_await ask;
    if (!self || !confirmed)
        co_return;
    // applyFilter() leaves the page at 0. Both fetches put their own page number into their copy,
    // so the rows start at page 1 through reload().
    filter().page = 1;
    reload();
}

void InOutListView::loadStatistics()
{
    // The figures of the filter as it is, asked again; a confirmed filter dialog asks them in
    // the scope itself and the label follows them from there.
    if (m_context.scope)
        m_context.scope->invalidate(statisticsResultProvider()(m_state->statistics));
    followStatistics();
}

// Ties the label to the figures of the statistics filter as it stands now. The provider is keyed
// by that filter, so a changed filter needs a new watch; calling this again replaces the old one.
void InOutListView::followStatistics()
{
    if (!m_context.scope)
        return;
    delete m_statisticsWatch;
    m_statisticsWatch = new QObject(this);
    QPointer<QLabel> label(m_statistics);
    // Serves twice: for the value watch() returns at once and for each later change. While figures
    // are loading the label keeps its text, so it doesn't flicker empty between two results.
    const auto show = [label](const AsyncValue<ApiResult<QList<StatisticsItem>>> &figures) {
        if (!label || figures.isLoading())
            return;
        const std::optional<ApiResult<QList<StatisticsItem>>> &result = figures.value();
        // An error, no result and a result without data all show the same failure text.
        if (!result || !apiResultHasNoError(*result) || !result->data()) {
            label->setText(Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s});
            return;
        }
        QStringList lines;
        for (const StatisticsItem &item : *result->data())
            lines.append(item.label + u": "_s + toLocalDigits(currentProfile(), item.valueStr));
        // All figures go side by side, three blanks apart; the label's word wrap breaks them on a
        // narrow pane.
        label->setText(lines.join(u"   "_s));
    };
    show(m_context.scope->watch(statisticsResultProvider()(m_state->statistics),
                                m_statisticsWatch.data(), show));
}

// Opens a document in one of two ways: in the settlement page of a wide layout, or as a route of
// its own on a narrow one. The right is tested here again, as the method can be called without a
// row or card having offered the action.
void InOutListView::editDocument(const InOut &d)
{
    ProviderContainer &scope = *m_context.scope;
    if (!currentUserAccess(scope).holds(inOutKind(d), Act::Update))
        return;
    // The list's record is set first, so the form has something to show; the document is then
    // asked for by id, and the page changes without waiting for the answer.
    if (isWideLayout(this)) {
        // The settlement screen's income and expense tab shows it.
        scope.notifier(inOutEditProvider)->set(d);
        // No captures: a coroutine's parameters are copied into its frame, while a lambda's
        // captures would go with the temporary lambda at the end of this statement.
        [](QPointer<ProviderContainer> scope, qint64 id) -> QCoro::Task<void> {
            QCoro::Task<ApiResult<InOut>> load = loadInOutAction(*scope, id);
            co_await load;
        }(QPointer<ProviderContainer>(&scope), d.id);
        // Outgo is passed for an income document too; the two kinds share one tab.
        setCurrentPage(scope, u"settlement"_s, TransType::Outgo);
        return;
    }
    // The route gets just the id, not the record. Without a router nothing opens.
    if (m_context.router)
        pushRoute(*m_context.router, routes::inout, RecordId(d.id));
}

// Tests the right, asks for confirmation, removes behind a wait dialog and then reports. Each wait
// can outlast the view, so it is checked after each one before a member or a dialog is used.
QCoro::Task<void> InOutListView::removeDocument(const InOut &d)
{
    QPointer<InOutListView> self(this);
    ProviderContainer *scope = m_context.scope;
    if (!currentUserAccess(*scope).holds(inOutKind(d), Act::Delete))
        co_return;
    QCoro::Task<bool> ask = m_confirmDelete(this);
    const bool yes = co_await ask;
    if (!self || !yes)
        co_return;
    const qint64 id = d.id;
    QCoro::Task<ApiResult<InOut>> call
        = runBehindWaitDialog<InOut>(this, [scope, id] { return removeInOut(*scope, id); });
    const ApiResult<InOut> result = co_await call;
    if (!self)
        co_return;
    // After a failure the message is shown and the rows stay as they are; both views are fetched
    // again only once the removal has succeeded.
    if (!apiResultHasNoError(result)) {
        openErrorMessageDialog(this, errorMessageOf(result));
        co_return;
    }
    showResultToast(this, savedNoticeText(id));
    reload();
}

// The list on its own page: not embedded, so the cards have menu and heading, and without a
// section header.
InOutReportPage::InOutReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"InOutReportPage"_s, reportHeading(), parent)
{
    m_list = new InOutListView(context, false, nullptr, this);
    setBody(m_list);
}

void InOutReportPage::refresh()
{
    // Fetches the rows of both views; the figures have their own way through loadStatistics().
    m_list->reload();
}

} // namespace kv
