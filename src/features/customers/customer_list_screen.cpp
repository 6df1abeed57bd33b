/*
 * Shows the customers as a scrolling list of cards, with search, filters, paging and a row of
 * action buttons on each card, and hands over to the table or the accounts pane when asked. The
 * screen changes the filter held by the customer notifier and asks it for a page; the notifier's
 * change signal then refills the card model and brings the end label, error panel and counter up
 * to date. The delegate paints the cards and turns clicks on the painted buttons into signals,
 * which the screen answers with routes, dialogs or a changed choice. In selection mode the same
 * screen ticks customers instead of editing them, and the chosen ones live in the filter, not in
 * the model. Work that waits on a page or a dialog checks that the screen still exists before
 * touching it.
 */
#include "features/customers/customer_list_screen.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "api/statistics_source.h"
#include "features/customers/customer_actions.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_rules.h"
#include "features/customers/customer_selection.h"
#include "features/list_statistics.h"
#include "features/page_state.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/session_data.h"
#include "api/field_repositories.h"
#include "models/user.h"
#include "widgets/async_value_view.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Cards are fetched 20 at a time. The action sizes are in pixels and are used by the painting, the
// size hint and the hit test alike, so a change here moves all three together; a button of 30 has
// to fit the row of 40.
constexpr int pageSize = 20;
constexpr int actionRowHeight = 40;
constexpr int actionSize = 30;
constexpr int actionGap = 8;

// How many customers are chosen, in the profile's digits.
QString chosenCountText(qsizetype chosen)
{
    return toLocalDigits(currentProfile(), QString::number(chosen));
}

} // namespace

// The View button walks ITEM, TILE2, TILE1, TABLE and back to ITEM. TILE is not a step of that
// round, but a stored setting can still hold it, and it then moves on like ITEM. A value outside
// the cases also lands on ITEM.
ListViewMode nextCustomerListView(ListViewMode mode)
{
    switch (mode) {
    case ListViewMode::ITEM:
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

// The order of this list is the order of the buttons on the card, because actionRect places a
// button by its index here. A plain list gives edit, call, turnover, products and newInvoice;
// selection mode with the last-visit filter gives choose, visitMark, turnover and products.
QList<CustomerCardAction> customerCardActions(bool selectionMode, bool lastVisitMode)
{
    QList<CustomerCardAction> actions;
    actions << (selectionMode ? CustomerCardAction::choose : CustomerCardAction::edit);
    actions << (lastVisitMode ? CustomerCardAction::visitMark : CustomerCardAction::call);
    actions << CustomerCardAction::turnover << CustomerCardAction::products;
    if (!selectionMode)
        actions << CustomerCardAction::newInvoice;
    return actions;
}

// The model keeps its own copy of the notifier's items and replaces it whole on each change, so
// row numbers from before a change must not be kept. The last call fills the model at once, since
// the notifier may already hold customers from earlier.
CustomerCardModel::CustomerCardModel(CustomerSelectorNotifier *list, bool selectionMode,
                                     bool administrator, QObject *parent)
    : QAbstractListModel(parent)
    , m_list(list)
    , m_selection(selectionMode)
    , m_administrator(administrator)
{
    const auto update = [this] {
        beginResetModel();
        m_rows = m_list ? m_list->state().items : QList<Customer>();
        endResetModel();
    };
    connect(list, &NotifierBase::changed, this, update);
    update();
}

int CustomerCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// A row out of range gives a default-constructed customer instead of failing, which is why the
// screen tests the id before it acts on one.
Customer CustomerCardModel::customerAt(int row) const
{
    return m_rows.value(row);
}

QVariant CustomerCardModel::data(const QModelIndex &index, int role) const
{
    // An index can outlive the rows it was made for, so the row is checked against the present
    // size before at() is used, which would assert.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Customer &c = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.name;
    case CustomerRole:
        return QVariant::fromValue(c);
    case RemainRole:
        return c.account.remain;
    case DayRole: {
        // The text depends on the filter as well as on the customer, so it is worked out on each
        // request and not kept with the row.
        const CustomerListFilter *filter = m_list ? &m_list->filter() : nullptr;
        return customerDayText(c, m_selection, filter && filter->lastVisit,
                               DateTime::currentDateTime());
    }
    case ActionsRole: {
        // The actions travel as integers in a variant list; the delegate casts them back in paint
        // and in editorEvent, so both see the same buttons in the same order.
        QVariantList actions;
        const bool lastVisit = m_list && m_list->filter().lastVisit;
        for (const CustomerCardAction a : customerCardActions(m_selection, lastVisit))
            actions << int(a);
        return actions;
    }
    case NearRole:
        return isNearLastVisit(c);
    case Qt::CheckStateRole:
        // Outside selection mode there is no check state at all, so the view treats the row as
        // having no box. In selection mode the tick is read from the filter's chosen customers
        // each time, so a repaint is enough to show a changed choice.
        if (!m_selection || !m_list)
            return {};
        return customerCardTicked(c, m_administrator, m_list->filter().selected) ? Qt::Checked
                                                                                 : Qt::Unchecked;
    default:
        return {};
    }
}

// The checkable flag lets the base delegate toggle a row from the keyboard with Space, which
// arrives in setData just as a click on the painted box does.
Qt::ItemFlags CustomerCardModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (m_selection)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Nothing is stored here: the wish to tick or untick is passed on by choiceChanged, and the screen
// decides what becomes of it. True therefore means that the request was taken, not that the tick
// has changed.
bool CustomerCardModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !m_selection || !index.isValid())
        return false;
    Q_EMIT choiceChanged(m_rows.at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

// Paints one card from top to bottom: the style's background, the name line, the balance line, the
// divider, the buttons and the day text. The positions are computed by hand for both directions,
// so a change to one side of a right-to-left choice needs its mirror image in the other.
void CustomerCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString name = opt.text;
    // The name is taken out of the option so that the style draws the background, selection and
    // focus without text; it is drawn again below in its own place and in bold.
    opt.text.clear();
    // The box is one of the card's own buttons.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const double remain = index.data(CustomerCardModel::RemainRole).toDouble();
    const BalanceClass kind = balanceClassOf(remain);
    const QPalette &pal = opt.palette;
    const QColor tone = kind == BalanceClass::debtor ? QColor(0xB3, 0x26, 0x1E)
        : kind == BalanceClass::creditor             ? pal.color(QPalette::Link)
                                                     : pal.color(QPalette::PlaceholderText);
    // On a selected card the balance colours give way to the highlight's text colour, as red or
    // link blue could be hard to read on the highlight.
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // What remains after the margins and the action row holds two text lines. With a font height
    // of 17 the card is 102 high, less 6 above and 46 below, which leaves 50, so 25 for the name
    // and 25 for the balance.
    QRect r = opt.rect.adjusted(8, 6, -8, -(6 + actionRowHeight));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool rtl = opt.direction == Qt::RightToLeft;
    // The dot in the balance colour, then the name in bold.
    const int dot = 8;
    // QRect::right() is the last pixel inside the rectangle, not the edge after it, so the
    // right-to-left dot is placed by subtracting its size from that pixel.
    const QRect dotRect(rtl ? r.right() - dot : r.left(), r.top() + 6, dot, dot);
    painter->setBrush(tone);
    painter->setPen(Qt::NoPen);
    painter->drawEllipse(dotRect);
    QFont bold = opt.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(text);
    // Room for the dot and a gap, 8 + 6 = 14 pixels, is cut from the side where the name begins,
    // and the lower half is left to the balance.
    const QRect nameRect = r.adjusted(rtl ? 0 : dot + 6, 0, rtl ? -(dot + 6) : 0, -r.height() / 2);
    painter->drawText(nameRect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(bold).elidedText(name, Qt::ElideRight, nameRect.width()));
    // The amount on the leading side, the class chip on the trailing side.
    painter->setFont(opt.font);
    const QRect lower = r.adjusted(0, r.height() / 2, 0, 0);
    painter->setPen(selected ? text : tone);
    painter->drawText(lower, Qt::AlignLeading | Qt::AlignVCenter, balanceAmountText(remain));
    painter->drawText(lower, Qt::AlignTrailing | Qt::AlignVCenter, balanceClassText(kind));
    // The divider, then the action row.
    painter->setPen(pal.color(QPalette::Midlight));
    // The divider sits 40 pixels above the card's last pixel row, on the upper edge of the space
    // that the size hint reserves for the buttons.
    const int dividerY = opt.rect.bottom() - actionRowHeight;
    painter->drawLine(QPoint(opt.rect.left() + 8, dividerY), QPoint(opt.rect.right() - 8, dividerY));
    QList<CustomerCardAction> actions;
    for (const QVariant &a : index.data(CustomerCardModel::ActionsRole).toList())
        actions << CustomerCardAction(a.toInt());
    const bool near = index.data(CustomerCardModel::NearRole).toBool();
    const QColor primary = pal.color(QPalette::Link);
    const QColor error(0xB3, 0x26, 0x1E);
    const QColor green(0x2E, 0x7D, 0x32);
    // Holds the box of the button drawn last, from which the day text finds its free space. It
    // stays invalid when the card has no actions, and the day is then not drawn.
    QRect last;
    for (const CustomerCardAction action : actions) {
        const QRect box = actionRect(opt.rect, opt.direction, actions, action);
        last = box;
        if (action == CustomerCardAction::choose) {
            // The tick is drawn with the style's own check box indicator, in a 20 pixel square
            // inside the 30 pixel button. The loop goes on from here because this button has
            // neither an icon nor a tinted background.
            QStyleOptionButton check;
            check.rect = box.adjusted(5, 5, -5, -5);
            check.state = QStyle::State_Enabled
                | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                        : QStyle::State_Off);
            check.palette = pal;
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, opt.widget);
            continue;
        }
        QColor tint = primary;
        QIcon icon;
        switch (action) {
        case CustomerCardAction::edit:
            icon = namedIcon(u"document-edit"_s);
            break;
        case CustomerCardAction::call:
            icon = materialIcon(0xE0B0, primary);
            break;
        // This mark shows a state as well as a button: a location sign in the link colour when the
        // last visit was near, a red warning sign when it was not.
        case CustomerCardAction::visitMark:
            tint = near ? primary : error;
            icon = namedIcon(near ? u"mark-location"_s : u"dialog-warning"_s);
            break;
        case CustomerCardAction::turnover:
            icon = namedIcon(u"view-financial-list"_s);
            break;
        case CustomerCardAction::products:
            tint = green;
            icon = namedIcon(u"view-list-details"_s);
            break;
        case CustomerCardAction::newInvoice:
            tint = error;
            icon = namedIcon(u"list-add"_s);
            break;
        case CustomerCardAction::choose:
            break;
        }
        // The background is the button's own tint at an alpha of 40 out of 255, so the icon stands
        // out on a faint patch of the same colour.
        QColor fill = tint;
        fill.setAlpha(40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 6, 6);
        icon.paint(painter, box.adjusted(5, 5, -5, -5));
    }
    // The day chip at the trailing end of the row.
    const QString day = toLocalDigits(currentProfile(), index.data(CustomerCardModel::DayRole).toString());
    if (!day.isEmpty() && last.isValid()) {
        // The day gets what is left beside the last button. On a left-to-right card 240 wide
        // starting at 0, the fifth button covers 160 to 189 and the row ends at 231, so the text
        // starts at 197 and has 231 - 189 - 8 = 34 pixels; longer text is elided.
        const QRect row(opt.rect.left() + 8, last.top(), opt.rect.width() - 16, last.height());
        const QRect free = rtl ? QRect(row.left(), row.top(), last.left() - row.left() - 8, row.height())
                               : QRect(last.right() + 8, row.top(), row.right() - last.right() - 8,
                                       row.height());
        painter->setPen(pal.color(QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(free, Qt::AlignTrailing | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(opt.font).elidedText(day, Qt::ElideRight, free.width()));
    }
    // A thin line between two cards.
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(opt.rect.bottomLeft() + QPoint(8, 0), opt.rect.bottomRight() - QPoint(8, 0));
    painter->restore();
}

// Two text lines, 28 pixels of spacing and the action row: a font height of 17 gives 34 + 28 + 40
// = 102. The height must not depend on the customer, because the list is set to uniform item sizes
// and applies one size to all rows.
QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The list lays each card over its whole width; the width asked here is the least.
    return QSize(240, option.fontMetrics.height() * 2 + 28 + actionRowHeight);
}

// The one place that knows where a button is, used by paint and by editorEvent, so that what is
// drawn is what can be clicked. Button i starts 8 + i * 38 pixels from the leading edge, so the
// third starts at 84; right to left, its last pixel lies 84 before the card's last pixel. An
// action that the card does not have gives a null rectangle, which contains no point.
QRect CustomerCardDelegate::actionRect(const QRect &card, Qt::LayoutDirection direction,
                                       const QList<CustomerCardAction> &actions,
                                       CustomerCardAction action)
{
    const int i = int(actions.indexOf(action));
    if (i < 0)
        return {};
    const int offset = 8 + i * (actionSize + actionGap);
    // Centres the button in the action row. On a card from 0 to 101 the top is 101 - 35 = 66, so
    // the button covers 66 to 95, below the divider at 61.
    const int top = card.bottom() - (actionRowHeight + actionSize) / 2;
    const int left = direction == Qt::RightToLeft ? card.right() - offset - actionSize + 1
                                                  : card.left() + offset;
    return QRect(left, top, actionSize, actionSize);
}

// Finds the painted button under the mouse, since the buttons are not widgets. A press on one is
// swallowed, the left button's release runs it, and a release of another mouse button is swallowed
// as well. Clicks beside the buttons go to the base class.
bool CustomerCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    const bool press = event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonDblClick;
    // Key events and the like are left to the base class, which is what makes Space tick a
    // checkable row.
    if (event->type() != QEvent::MouseButtonRelease && !press)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    QList<CustomerCardAction> actions;
    for (const QVariant &a : index.data(CustomerCardModel::ActionsRole).toList())
        actions << CustomerCardAction(a.toInt());
    for (const CustomerCardAction action : std::as_const(actions)) {
        if (!actionRect(option.rect, option.direction, actions, action).contains(mouse->position().toPoint()))
            continue;
        // The press is taken too, so that a button does not open the customer.
        if (press || mouse->button() != Qt::LeftButton)
            return true;
        // The tick goes through the model like an edit, so mouse and keyboard share the path by
        // way of setData and choiceChanged; the other actions are signalled with their index.
        if (action == CustomerCardAction::choose) {
            const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else {
            Q_EMIT actionTriggered(index, action);
        }
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

namespace {

// Automatic attempts after a failed load, counted in m_retries; when they are used up, the user
// has to ask.
constexpr int maxRetries = 3;

} // namespace

// Builds the cards page with the controls that the mode and the role allow, connects them, and
// then loads the first page. The table and the accounts pane are not built here but when first
// shown.
CustomerListScreen::CustomerListScreen(const PageContext &context, bool selectionMode,
                                       QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_selection(selectionMode)
{
    setObjectName(u"customerListScreen"_s);
    ProviderContainer &scope = *context.scope;
    m_customers = scope.notifier(customerSelectorProvider);
    const std::shared_ptr<AppSettings> settings = scope.read(appSettingsProvider);
    // The stored number is clamped before the cast, so a damaged setting still gives a valid mode:
    // 9 becomes 4 and -1 becomes 0.
    m_view = ListViewMode(qBound(0, settingValues().customerListView, 4));
    const UserAccess access = currentUserAccess(scope);
    const bool administrator = isManagerRole(access.role);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);
    m_cards = new QWidget(m_views);
    m_views->addWidget(m_cards);
    auto *layout = new QVBoxLayout(m_cards);
    auto *header = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"customerSearch"_s);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    m_search->setClearButtonEnabled(true);
    // The filter outlives this screen, so its search text is shown again. The search listens to
    // textEdited, which setText does not emit, so filling the box neither resets the filter nor
    // starts a load.
    m_search->setText(m_customers->filter().contain);
    connect(m_search, &QLineEdit::textEdited, this, &CustomerListScreen::searchChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &CustomerListScreen::searchSubmitted);
    header->addWidget(m_search, 1);
    // Buttons appear in the header in the order of these calls and are found again by key. A
    // button left out for the mode or the role has no entry, and the lookups elsewhere test for
    // null instead of repeating the condition.
    const auto addButton = [&](const QString &key, const QString &text, const QString &icon) {
        auto *b = new QPushButton(namedIcon(icon), text, this);
        b->setObjectName(u"customerList_"_s + key);
        header->addWidget(b);
        m_buttons.insert(key, b);
        return b;
    };
    connect(addButton(u"filters"_s, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s},
                      u"view-filter"_s),
            &QPushButton::clicked, this, [this] { openFilters(); });
    if (!m_selection)
        connect(addButton(u"add"_s, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}, u"list-add"_s),
                &QPushButton::clicked, this, &CustomerListScreen::addCustomer);
    if (m_selection) {
        auto *count = addButton(u"count"_s, chosenCountText(m_customers->filter().selected.size()),
                                u"checkmark"_s);
        connect(count, &QPushButton::clicked, this, [this] {
            toggleShowChosenOnly(m_customers->filter());
            reload(false);
        });
        if (administrator) {
            connect(addButton(u"selectAll"_s, Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Select"_s},
                              u"checkmark"_s),
                    &QPushButton::clicked, this, [this] {
                        // Chooses from the customers loaded so far; those on pages not yet fetched
                        // are not handed over.
                        chooseAllLoadedCustomers(m_customers->filter(), m_customers->state().items);
                        reload(false);
                    });
            connect(addButton(u"clearAll"_s, Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Select"_s},
                              u"edit-clear"_s),
                    &QPushButton::clicked, this, [this] {
                        clearChosenCustomers(m_customers->filter());
                        reload(false);
                    });
        }
    } else {
        connect(addButton(u"sms"_s, Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s}, u"mail-send"_s),
                &QPushButton::clicked, this, &CustomerListScreen::openSms);
        // A manager lists the cash boxes and bank accounts here too; on while customers show.
        if (administrator) {
            QPushButton *accounts = addButton(
                u"accounts"_s, Tr {u"حیسابەکان"_s, u"حسابها"_s, u"Accounts"_s}, u"view-bank"_s);
            accounts->setCheckable(true);
            accounts->setChecked(true);
            connect(accounts, &QPushButton::clicked, this, &CustomerListScreen::switchAccounts);
            // Kept across a rebuild of the page (a language switch).
            m_accountsSwitch = &pageState<CustomerListAccountsSwitch>(
                u"customerListAccounts"_s, context, this,
                [] { return std::make_unique<CustomerListAccountsSwitch>(); });
        }
        connect(addButton(u"view"_s, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, u"view-list-details"_s),
                &QPushButton::clicked, this, &CustomerListScreen::switchView);
    }
    layout->addLayout(header);
    // Kept so that the accounts pane can later be inserted right under the header.
    m_cardsLayout = layout;
    if (administrator) {
        m_statistics = new CustomerStatisticsStrip(context, this);
        layout->addWidget(m_statistics);
    }

    m_list = new QListView(this);
    m_list->setObjectName(u"customerCards"_s);
    // Lets the view measure one card instead of all of them, and relies on the size hint being the
    // same for every row.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The model and the delegate are children of the list and go with it.
    m_model = new CustomerCardModel(m_customers, m_selection, administrator, m_list);
    m_list->setModel(m_model);
    auto *cards = new CustomerCardDelegate(m_list);
    m_list->setItemDelegate(cards);
    connect(cards, &CustomerCardDelegate::actionTriggered, this,
            [this](const QModelIndex &index, CustomerCardAction action) {
                runCardAction(m_model->customerAt(index.row()), action);
            });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        openCustomer(m_model->customerAt(index.row()));
    });
    connect(m_model, &CustomerCardModel::choiceChanged, this,
            [this, administrator](const Customer &customer, bool chosen) {
                // The steps are put together for each tick, because they carry the customer
                // concerned and the user as of now. The callbacks hold guarded pointers, since a
                // visit check or its dialog can still be running when the page is closed.
                CustomerChoiceSteps steps;
                steps.administrator = administrator;
                // The visit check-in: the customer's last visit, the visits feature's dialog.
                steps.userCustomerId = currentUser().customerId;
                steps.userName = currentUser().name;
                steps.lastVisit = [](qint64 customerId) {
                    return VisitRepository().lastVisit(customerId);
                };
                if (const FeatureServices services = m_context.scope->read(featureServicesProvider);
                    services.visitDialog) {
                    // Set only when the visit dialog is available. If the screen has gone by the
                    // time the dialog is wanted, the answer is an empty optional, which is neither
                    // yes nor no.
                    steps.visitDialog = [self = QPointer<CustomerListScreen>(this), customer,
                                         open = services.visitDialog](const Visit &visit)
                        -> QCoro::Task<std::optional<bool>> {
                        if (!self)
                            co_return std::nullopt;
                        co_return co_await open(self, self->m_context.scope, customer, visit);
                    };
                }
                // A repaint suffices here, as the model reads the tick from the filter when asked.
                steps.rebuild = [list = QPointer<QListView>(m_list)] {
                    if (list)
                        list->viewport()->update();
                };
                steps.reload = [self = QPointer<CustomerListScreen>(this)] {
                    if (self)
                        self->reload(false);
                };
                toggleCustomerChoice(m_customers->filter(), customer, chosen, steps);
                if (QPushButton *count = m_buttons.value(u"count"_s))
                    count->setText(chosenCountText(m_customers->filter().selected.size()));
            });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The list scrolls by pixels, so this asks for the next page within 4 pixels of the
        // bottom. The signal comes many times there; fetchNext turns away the repeats while a page
        // is on its way.
        if (value >= m_list->verticalScrollBar()->maximum() - 4)
            fetchNext();
    });
    layout->addWidget(m_list, 1);
    // Under the cards: back to the top or the list again, and the filters from page 1.
    auto *floating = new QHBoxLayout;
    m_refresh = new ScrollTopRefreshButton(this);
    m_refresh->setObjectName(u"customerListRefresh"_s);
    m_refresh->setList(m_list);
    connect(m_refresh, &ScrollTopRefreshButton::refreshRequested, this,
            &CustomerListScreen::reloadCustomerList);
    floating->addWidget(m_refresh);
    floating->addStretch();
    auto *filterButton = new QToolButton(this);
    filterButton->setObjectName(u"customerListFilterButton"_s);
    filterButton->setIcon(namedIcon(u"view-filter"_s));
    filterButton->setToolTip(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s});
    connect(filterButton, &QToolButton::clicked, this, [this] { openFiltersFromFirstPage(); });
    floating->addWidget(filterButton);
    layout->addLayout(floating);
    m_end = new QLabel(Tr {u"هیچ شتێکیتر نەدۆزرایەوە!"_s, u"موارد بیشتر وجود ندارد!"_s,
                           u"No More Items Found!"_s},
                       this);
    m_end->setObjectName(u"customerListEnd"_s);
    m_end->setAlignment(Qt::AlignCenter);
    m_end->hide();
    layout->addWidget(m_end);
    m_error = new LoadErrorPanel(this);
    m_error->setObjectName(u"customerListError"_s);
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] {
        // Asking by hand gives the automatic retries their full count again.
        m_retries = 0;
        reload();
    });
    layout->addWidget(m_error);
    // Fires once, 4 seconds after a failed load. It is started in showState and stopped by each
    // reload, so an older retry does not follow a newer request.
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(4000);
    connect(m_retry, &QTimer::timeout, this, [this] { reload(); });
    connect(m_customers, &NotifierBase::changed, this, &CustomerListScreen::showState);

    // A customer saved or removed anywhere shows here.
    scope.listen(customerResultProvider, this, [this](const auto &, const ApiResult<Customer> &r) {
        const ActionType kind = r.actionType;
        if (kind == ActionType::ADD || kind == ActionType::EDIT || kind == ActionType::DEL
            || kind == ActionType::UPDATE)
            reload(false);
    });
    // The local copy that Both mode lists from has new rows: the list, or the search typed over a
    // copy that was still filling, is asked again.
    connect(&customerCacheStored(), &NotifierBase::changed, this, [this] {
        if (m_customers)
            reload(false);
    });
    setFocusProxy(m_search);
    // The order matters: the view is chosen, then its customers are loaded, and the remembered
    // accounts pane comes last, because switchAccounts uses the layout, list, labels and buttons
    // built above.
    showView();
    reload(false);
    if (m_accountsSwitch && m_accountsSwitch->showAccounts)
        switchAccounts();
}

// Brings up the page that fits m_view. The table is for the plain list; in selection mode a stored
// TABLE still shows the cards, where customers can be ticked. The table is built the first time it
// is needed and then kept, so later switches only change the visible page.
void CustomerListScreen::showView()
{
    if (m_view != ListViewMode::TABLE || m_selection) {
        m_views->setCurrentWidget(m_cards);
        setFocusProxy(m_search);
        return;
    }
    if (!m_grid) {
        CustomerGridOptions options;
        options.onSwitchView = [this] { switchView(); };
        // From the table, the accounts show in the cards' place (the view that follows it).
        if (m_buttons.value(u"accounts"_s))
            options.onShowAccounts = [this] {
                // Leaving the table moves the view from TABLE to ITEM, so the cards page is in
                // front before the accounts take the place of its list. The test keeps the toggle
                // from hiding accounts that are already switched on there.
                switchView();
                if (!m_showAccounts)
                    switchAccounts();
            };
        options.openFilters = [this]() -> QCoro::Task<bool> {
            QPointer<CustomerListScreen> self(this);
            const bool applied = co_await showCustomerFilterDialog(m_context, &m_panel, this);
            // The table is told that filters were applied only while the screen still exists,
            // since the dialog may close after it.
            co_return self && applied;
        };
        m_grid = new CustomerGridScreen(m_context, std::move(options), m_views);
        m_views->addWidget(m_grid);
    }
    m_views->setCurrentWidget(m_grid);
    setFocusProxy(m_grid);
}

// Null for a button that this mode or role does not have, such as "sms" in selection mode.
QPushButton *CustomerListScreen::button(const QString &key) const
{
    return m_buttons.value(key);
}

// Runs at every edit of the search text. A plain list drops its other filters, so the search
// covers all customers; in selection mode the filter is kept, as it also holds the choice, and
// just the category is cleared. The text is set after the reset so that it stands whatever the
// reset does.
void CustomerListScreen::searchChanged(const QString &text)
{
    CustomerListFilter &f = m_customers->filter();
    if (!m_selection)
        resetCustomerListFilter(f);
    f.categoryId = 0;
    f.contain = text;
    f.page = 1;
    reload(false);
}

// Enter repeats the search but asks the server, where typing does not. In selection mode the
// category is left as it is.
void CustomerListScreen::searchSubmitted()
{
    CustomerListFilter &f = m_customers->filter();
    if (!m_selection)
        resetCustomerListFilter(f);
    f.contain = m_search->text();
    f.page = 1;
    reload(true);
}

// Loads the list again from page 1. With askServer the filter is marked for a refresh from the
// server; without it the mark is left as it was. The filter must be complete before the call,
// because the fetch reads it.
void CustomerListScreen::reload(bool askServer)
{
    if (!m_customers)
        return;
    m_retry->stop();
    if (askServer)
        m_customers->filter().refreshFromServer = true;
    // While this is set, scrolling fetches nothing and showState neither shows the end label nor
    // starts a retry. That is why showState runs again after the flag is cleared: the notifier's
    // own signal may have come too early for those two.
    m_fetching = true;
    QPointer<CustomerListScreen> self(this);
    QCoro::connect(m_customers->fetchPage(1, pageSize), this, [self] {
        if (self) {
            self->m_fetching = false;
            self->showState();
        }
    });
}

// Continues from the key that the last page left. No key means the end of the list, and after an
// error scrolling does not go on either; a retry then starts again from page 1.
void CustomerListScreen::fetchNext()
{
    if (m_fetching || !m_customers || !m_customers->state().nextPageKey
        || !m_customers->state().error.isEmpty())
        return;
    m_fetching = true;
    QPointer<CustomerListScreen> self(this);
    QCoro::connect(m_customers->fetchPage(*m_customers->state().nextPageKey, pageSize), this,
                   [self] {
                       if (self) {
                           self->m_fetching = false;
                           self->showState();
                       }
                   });
}

// Swaps the card list for the cash boxes and bank accounts and back, under the same header. The
// accounts pane is built at its first showing and afterwards only shown or hidden.
void CustomerListScreen::switchAccounts()
{
    m_showAccounts = !m_showAccounts;
    if (m_showAccounts && !m_accounts) {
        // The accounts are the finance feature's pane, reached through the home panes.
        const PageBuilder build
            = m_context.scope->read(homePanesProvider).panes.value(u"accountRows"_s);
        PageContext context = m_context;
        // The context is copied so that the pane gets the cards page as its parent while the
        // screen's own context keeps its parent.
        context.parent = m_cards;
        if (build)
            m_accounts = build(context);
        if (!m_accounts) {
            // Without a builder, or when it returns nothing, the flag goes back and the list stays
            // visible.
            m_showAccounts = false;
            return;
        }
        // Index 1 is directly below the header, and the stretch of 1 gives the pane the height
        // that the hidden list leaves free.
        m_cardsLayout->insertWidget(1, m_accounts, 1);
    }
    if (m_accountsSwitch)
        m_accountsSwitch->showAccounts = m_showAccounts;
    // Either way both searches start empty.
    m_search->clear();
    // Clearing the box does not emit textEdited, so the filter's text has to be emptied
    // separately; the customers are loaded anew when the switch goes back to them.
    m_customers->filter().contain.clear();
    if (m_accounts)
        m_accounts->setVisible(m_showAccounts);
    m_search->setVisible(!m_showAccounts);
    m_list->setVisible(!m_showAccounts);
    if (QPushButton *accounts = m_buttons.value(u"accounts"_s))
        accounts->setChecked(!m_showAccounts);
    if (m_showAccounts) {
        // The end label and the error belong to the customers and are removed by hand, because
        // showState does nothing while the accounts are shown.
        m_end->hide();
        m_error->setError({});
        setFocusProxy(m_accounts);
        m_accounts->setFocus();
    } else {
        setFocusProxy(m_search);
        reload(false);
    }
}

// Brings the widgets around the list in line with the notifier: error panel, end label, counter
// and retry timer. It runs on each change of the notifier and again when a fetch finishes, so it
// must stand being called twice for one result.
void CustomerListScreen::showState()
{
    if (!m_customers || m_showAccounts)
        return;
    const auto &s = m_customers->state();
    m_error->setError(s.error);
    // A missing key counts as the end only without an error, so a failed load is not taken for a
    // finished list.
    const bool ended = !s.nextPageKey && s.error.isEmpty();
    m_end->setVisible(ended && !m_fetching);
    if (QPushButton *count = m_buttons.value(u"count"_s))
        count->setText(chosenCountText(m_customers->filter().selected.size()));
    // After an error only, and a few times: an empty or ended list is an answer.
    if (!s.error.isEmpty() && !m_fetching && m_retries < maxRetries && !m_retry->isActive()) {
        // Failures one to three each start the 4 second timer; after a fourth the count is already
        // 3 and the error panel stays until the user acts. The timer test above keeps a second
        // call for the same failure from counting twice.
        ++m_retries;
        m_retry->start();
    } else if (s.error.isEmpty() && !m_fetching) {
        // A load that worked ends the series, so a later failure has all its retries again.
        m_retries = 0;
    }
}

void CustomerListScreen::switchView()
{
    m_view = nextCustomerListView(m_view);
    // The new mode is kept for the next time the screen is built; without a settings object it is
    // written straight into the setting values that the constructor reads.
    if (const std::shared_ptr<AppSettings> settings = m_context.scope->read(appSettingsProvider))
        settings->setCustomerListView(int(m_view));
    else
        settingValues().customerListView = int(m_view);
    // Has to be read before showView, which changes the current page. It is true just for the step
    // from the table to the cards; between two card modes the loaded customers stay and nothing is
    // fetched.
    const bool toCards = m_views->currentWidget() != m_cards && m_view != ListViewMode::TABLE;
    showView();
    if (toCards) {
        // The table works on the same filter, which may have changed there, so the cards start
        // again from page 1.
        reload(false);
        m_search->setFocus();
    }
}

// The list is loaded again, from the server, only after the filters were applied; a cancelled
// dialog leaves it as it is. The guarded pointer is needed because the screen can be closed while
// the dialog is open.
QCoro::Task<void> CustomerListScreen::openFilters()
{
    QPointer<CustomerListScreen> self(this);
    const bool applied = co_await showCustomerFilterDialog(m_context, &m_panel, this);
    if (!self || !applied)
        co_return;
    reload(true);
}

// The full refresh: a plain list also loses its filters, a selection keeps them together with its
// choice, and a failed load gets all its retries again.
void CustomerListScreen::reloadCustomerList()
{
    CustomerListFilter &f = m_customers->filter();
    if (!m_selection)
        resetCustomerListFilter(f);
    f.page = 1;
    m_retries = 0;
    reload(true);
}

QCoro::Task<void> CustomerListScreen::openFiltersFromFirstPage()
{
    QPointer<CustomerListScreen> self(this);
    co_await showCustomerFilterDialog(m_context, &m_panel, this);
    if (!self)
        co_return;
    // Whatever the dialog answered.
    m_customers->filter().page = 1;
    reload(true);
}

// A manager gets the chooser, another user with the right to create goes straight to an empty
// form, and for a user without it nothing happens. The access check is itself a function that may
// be unset, which counts as no right, so it is tested before it is called.
void CustomerListScreen::addCustomer()
{
    const UserAccess access = currentUserAccess(*m_context.scope);
    const bool mayCreateCustomer = isManagerRole(access.role)
        || (access.hasAccess && access.hasAccess(TransType::Customer, Act::Create));
    if (!m_context.router)
        return;
    // A manager adds cash boxes and bank accounts from here too.
    if (isManagerRole(access.role)) {
        openAddChooser(mayCreateCustomer);
        return;
    }
    // An empty optional opens the form for a new customer; the edit button passes the customer
    // instead.
    if (mayCreateCustomer)
        pushRoute(*m_context.router, routes::customerForm, std::optional<Customer>());
}

void CustomerListScreen::openAddChooser(bool withCustomer)
{
    // The numbers come back as the dialog's result. They start at 1 because 0 is
    // QDialog::Rejected, so closing the dialog without a choice matches none of the branches
    // below.
    enum { customer = 1, cashbox, bankAccounts };
    QList<MenuEntry> entries;
    if (withCustomer)
        entries.append({namedIcon(u"list-add-user"_s),
                        Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}, customer});
    entries.append({namedIcon(u"wallet-open"_s), Tr {u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s}, cashbox});
    entries.append({namedIcon(u"view-bank"_s),
                    Tr {u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s}, bankAccounts});
    auto *dialog = new QDialog(window());
    dialog->setObjectName(u"customerAddChooser"_s);
    // open() returns at once and nobody holds on to the dialog, so it deletes itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *strip = new IconChoiceStrip(dialog);
    strip->setCloseOnChoice(true);
    strip->setEntries(entries);
    (new QVBoxLayout(dialog))->addWidget(strip);
    if (QWidget *w = window())
        dialog->resize(qMax(300, w->width() - 40), qMax(200, w->height() / 2));
    // The choice arrives after this method has returned, so the router is held by a guarded
    // pointer and checked again.
    connect(dialog, &QDialog::finished, this, [router = QPointer<Router>(m_context.router)](int chosen) {
        if (!router)
            return;
        if (chosen == customer)
            pushRoute(*router, routes::customerForm, std::optional<Customer>());
        else if (chosen == cashbox)
            pushRoute(*router, routes::cashbox, std::nullopt);
        else if (chosen == bankAccounts)
            pushRoute(*router, routes::bankAccounts, std::nullopt);
    });
    dialog->open();
}

// The message page receives the customers loaded so far, not all those that the filter would
// match.
void CustomerListScreen::openSms()
{
    if (m_context.router)
        pushRoute(*m_context.router, routes::sms, m_customers->state().items);
}

// Carries out a card button for the customer copied out of the model. An id of 0 stands for no
// customer, as from a row that has gone, and is ignored.
void CustomerListScreen::runCardAction(const Customer &customer, CustomerCardAction action)
{
    if (customer.id == 0)
        return;
    ProviderContainer &scope = *m_context.scope;
    switch (action) {
    case CustomerCardAction::edit:
        if (m_context.router)
            pushRoute(*m_context.router, routes::customerForm, std::optional(customer));
        break;
    case CustomerCardAction::call:
        // The call returns the reason for a failure as text; an empty text means that there is
        // nothing to report.
        if (const QString failed = dialCustomer(customer); !failed.isEmpty())
            showLaunchFailure(this, failed);
        break;
    case CustomerCardAction::turnover:
        openCustomerTurnover(scope, m_context.router, customer);
        break;
    case CustomerCardAction::products:
        openCustomerOrderItemsReport(scope, m_context.router, customer);
        break;
    case CustomerCardAction::newInvoice:
        startInvoiceForCustomer(scope, customer);
        break;
    // Ticking is handled by the model and choiceChanged and does not come this way; a click on the
    // visit mark does arrive here and has no action of its own.
    case CustomerCardAction::choose:
    case CustomerCardAction::visitMark:
        break;
    }
}

// Reached by activating a card, with Enter or the platform's activating click, as opposed to one
// of its buttons.
void CustomerListScreen::openCustomer(const Customer &customer)
{
    if (customer.id == 0 || !m_context.router)
        return;
    pushRoute(*m_context.router, routes::customerDetail, std::optional(customer));
}

namespace {

// The home pane is the plain list; false turns selection mode off.
QWidget *customerPane(const PageContext &context)
{
    return new CustomerListScreen(context, false, context.parent);
}

} // namespace

// The pane is offered under "account"; the cash boxes and bank accounts that switchAccounts looks
// up have a separate key, "accountRows".
HomePaneDeclarations customerPanes()
{
    return {{u"account"_s, &customerPane}};
}

} // namespace kv
