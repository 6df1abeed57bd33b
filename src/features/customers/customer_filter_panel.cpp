/*
 * Lets the user narrow the customer list by state, date range, place, group, type and visitor. The
 * choices go into a CustomerFilterPanelState owned by the caller, which pairs a working filter
 * with the names shown for its ids. The shared filter changes only in apply, which copies the
 * choices over, tells the listeners and then emits applied; the dialog closes on that signal.
 * Pickers run as coroutines and write their answer into the state, after which showValues redraws
 * the rows. The panel keeps a plain pointer to the state, so the state must outlive it.
 */
#include "features/customers/customer_filter_panel.h"

#include "features/customers/customer_picker.h"
#include "features/selectors.h"
#include "features/visits/places.h"
#include "platform/state/provider_container.h"
#include "widgets/date_range_filter.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Tr filtersText()
{
    return Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
}

} // namespace

void CustomerFilterPanelState::setRange(const DateTime &start, const DateTime &end,
                                        DateRangeType kind)
{
    filter.dateRange.type = kind;
    // Without bounds the kind alone is kept, and the given start and end are ignored.
    if (kind == DateRangeType::all) {
        filter.dateRange.from.reset();
        filter.dateRange.to.reset();
        return;
    }
    filter.dateRange.from = start;
    // The end day counts in full: an end of 10 March 15:20 goes to the start of 11 March and back
    // one microsecond, giving 10 March 23:59:59.999999. Going by the next day's start also holds
    // on days when the clock changes. The start is kept with the time it came with.
    const QDate next = end.toQDateTime().date().addDays(1);
    filter.dateRange.to = DateTime::fromQDateTime(next.startOfDay()).addUSecs(-1);
}

void CustomerFilterPanelState::setPlace(const std::optional<Place> &place)
{
    // A picker closed without a choice gives no place, and the former one stays; clearPlace is
    // what removes it.
    if (!place)
        return;
    filter.placeRef = place->id;
    placeName = place->name;
}

void CustomerFilterPanelState::clearPlace()
{
    filter.placeRef = 0;
    placeName.clear();
}

void CustomerFilterPanelState::setGroup(qint64 id, const QString &name)
{
    // An id of 0 stands for no group: showValues then shows the bare title, whatever the name.
    filter.categoryId = id;
    groupName = name;
}

void CustomerFilterPanelState::clearGroup()
{
    filter.categoryId = 0;
    groupName.clear();
}

void CustomerFilterPanelState::setType(qint64 id, const QString &name)
{
    filter.type = int(id);
    typeName = name;
}

void CustomerFilterPanelState::clearType()
{
    filter.type = 0;
    typeName.clear();
}

void CustomerFilterPanelState::setVisitor(const std::optional<Customer> &visitor)
{
    // No visitor, or one whose id is not positive, leaves the former choice in place.
    if (!visitor || visitor->id <= 0)
        return;
    filter.visitorRef = visitor->id;
    visitorName = visitor->name;
}

void CustomerFilterPanelState::clearVisitor()
{
    filter.visitorRef.reset();
    visitorName.clear();
}

void CustomerFilterPanelState::chooseLastBuy()
{
    // Replaces the ticked states rather than joining them. LASTBUY is not among
    // customerFilterStates, so it has no tick box of its own.
    filter.states = {CustomerStateType::LASTBUY};
}

void CustomerFilterPanelState::applyTo(CustomerListFilter &shared) const
{
    // Copies just the six fields this panel edits. The rest of the shared filter, such as
    // showChosenOnly and the selected customers, belongs to other screens and must survive, so the
    // filter is not assigned as a whole. A new criterion in the panel needs a line here to take
    // effect.
    shared.states = filter.states;
    shared.dateRange = filter.dateRange;
    shared.placeRef = filter.placeRef;
    shared.categoryId = filter.categoryId;
    shared.type = filter.type;
    shared.visitorRef = filter.visitorRef;
}

QList<std::pair<CustomerStateType, Tr>> customerFilterStates()
{
    return {
        {CustomerStateType::UNTOLD, Tr {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s}},
        {CustomerStateType::DEBTOR, Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}},
        {CustomerStateType::CREDITOR, Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}},
        {CustomerStateType::VISITING, Tr {u"سەرداننەکراو"_s, u"در صف ویزیت"_s, u"Visiting"_s}},
        {CustomerStateType::VISITED, Tr {u"سەردانکراو"_s, u"ویزیت شده"_s, u"Visited"_s}},
    };
}

CustomerFilterPanel::CustomerFilterPanel(const PageContext &context,
                                         CustomerFilterPanelState *state, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(state)
{
    setObjectName(u"customerFilterPanel"_s);
    setMaximumWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(filtersText(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title);
    top->addStretch();
    layout->addLayout(top);

    m_states = new QListWidget(this);
    m_states->setObjectName(u"customerStates"_s);
    for (const auto &[value, text] : customerFilterStates()) {
        auto *item = new QListWidgetItem(text.str(), m_states);
        item->setData(Qt::UserRole, int(value));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(m_state->filter.states.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    // Room for exactly the five states without scrolling: rows of 20 with a frame of 1 give 100 +
    // 2 + 4 = 106. The 5 must follow the length of customerFilterStates.
    m_states->setFixedHeight(m_states->sizeHintForRow(0) * 5 + 2 * m_states->frameWidth() + 4);
    // Connected only after the rows are filled, because setting a check state also emits
    // itemChanged. Earlier, the handler would overwrite the saved states from a half-filled list
    // and use the message label before it exists. Each change rebuilds the states from the ticks,
    // so a LASTBUY set before is replaced: ticking Debtor then leaves DEBTOR alone.
    connect(m_states, &QListWidget::itemChanged, this, [this] {
        QList<CustomerStateType> chosen;
        for (int i = 0; i < m_states->count(); ++i) {
            if (m_states->item(i)->checkState() == Qt::Checked)
                chosen << CustomerStateType(m_states->item(i)->data(Qt::UserRole).toInt());
        }
        m_state->filter.states = chosen;
        // statesMessage counts the states in the filter, so they must be stored first.
        m_statesMessage->setText(statesMessage());
        m_statesMessage->setVisible(!m_statesMessage->text().isEmpty());
    });
    layout->addWidget(m_states);
    m_statesMessage = new QLabel(this);
    m_statesMessage->setObjectName(u"customerStatesMessage"_s);
    m_statesMessage->hide();
    layout->addWidget(m_statesMessage);

    m_range = new DateRangeField(this);
    m_range->setObjectName(u"customerRange"_s);
    const DateTime now = DateTime::currentDateTime();
    // The first of the current month at the present time of day: on 17 May at 14:30 this is 1 May
    // 14:30. It only fills the field when the state has no start; the state itself stays without
    // one until the field reports a change.
    const DateTime monthStart = DateTime::fromQDateTime(
        QDateTime(QDate(now.toQDateTime().date().year(), now.toQDateTime().date().month(), 1),
                  now.toQDateTime().time()));
    m_range->setRange(m_state->filter.dateRange.from.value_or(monthStart),
                      m_state->filter.dateRange.to.value_or(now), m_state->filter.dateRange.type);
    connect(m_range, &DateRangeField::changed, this,
            [this](DateTime start, DateTime end, DateRangeType kind) {
                m_state->setRange(start, end, kind);
            });
    layout->addWidget(m_range);

    // The clicks start a coroutine and drop its task; it runs on by itself while the picker is
    // open.
    connect(addRow(u"place"_s, Tr {u"شوێن"_s, u"موقعیت"_s, u"Place"_s}, true),
            &QPushButton::clicked, this, [this] { pickPlace(); });
    connect(addRow(u"group"_s, Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}, true),
            &QPushButton::clicked, this, [this] { pickGroup(ItemgroupPart::CustomersGroup); });
    connect(addRow(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, true), &QPushButton::clicked,
            this, [this] { pickGroup(ItemgroupPart::CustomersType); });
    // This row opens no picker: it sets the state and applies the whole filter at once, so in the
    // dialog one click also closes it. It has nothing to clear and therefore no clear button.
    connect(addRow(u"lastBuy"_s, Tr {u"دوا کڕین"_s, u"آخرین خرید"_s, u"last Buy"_s},
                   false),
            &QPushButton::clicked, this, [this] {
                m_state->chooseLastBuy();
                apply();
            });
    connect(addRow(u"visitor"_s, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}, true),
            &QPushButton::clicked, this, [this] { pickVisitor(); });
    // The clear buttons are looked up by key, so these connections must come after addRow has made
    // them.
    connect(m_clears.value(u"place"_s), &QAbstractButton::clicked, this, [this] {
        m_state->clearPlace();
        showValues();
    });
    connect(m_clears.value(u"group"_s), &QAbstractButton::clicked, this, [this] {
        m_state->clearGroup();
        showValues();
    });
    connect(m_clears.value(u"type"_s), &QAbstractButton::clicked, this, [this] {
        m_state->clearType();
        showValues();
    });
    connect(m_clears.value(u"visitor"_s), &QAbstractButton::clicked, this, [this] {
        m_state->clearVisitor();
        showValues();
    });

    m_apply = new QPushButton(filtersText(), this);
    m_apply->setObjectName(u"applyCustomerFilter"_s);
    m_apply->setIcon(namedIcon(u"view-filter"_s));
    m_apply->setMinimumHeight(45);
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, &CustomerFilterPanel::apply);
    layout->addWidget(m_apply);
    layout->addStretch();

    // The default pickers; setPickers can put others in their place. Only the type list offers an
    // entry for all, and only the group list one for none.
    m_pickPlace = [this](QWidget *over) { return openPlacePicker(over, *m_context.scope); };
    m_pickGroup = [this](QWidget *over, ItemgroupPart part) {
        SelectorListOptions options;
        options.showAll = part == ItemgroupPart::CustomersType;
        options.showNone = part == ItemgroupPart::CustomersGroup;
        options.showEditButton = false;
        return pickItemGroup(*m_context.scope, over, part, options);
    };
    m_pickVisitor = [](QWidget *over) {
        CustomerListFilter visitors;
        visitors.type = 3;
        return showCustomerPicker(over, visitors, {.showNoneEntry = true});
    };
    // Needs every row to exist; it also hides the clear buttons of rows without a value.
    showValues();
}

// Files the button, its title and, if asked for, the clear button under the key, which showValues
// and the accessors use later. The title is kept apart because the button's own text is rewritten
// with each value.
QPushButton *CustomerFilterPanel::addRow(const QString &key, const QString &title, bool clearable)
{
    auto *row = new QHBoxLayout;
    auto *button = new QPushButton(title, this);
    button->setObjectName(u"customerFilter_"_s + key);
    button->setFlat(true);
    button->setStyleSheet(u"text-align: start; padding: 6px;"_s);
    row->addWidget(button, 1);
    m_rows.insert(key, button);
    m_titles.insert(key, title);
    if (clearable) {
        auto *clear = new QToolButton(this);
        clear->setObjectName(u"customerFilterClear_"_s + key);
        clear->setIcon(materialIcon(IconCode::Clear));
        clear->setToolTip(Tr {u"سڕینەوە"_s, u"پاک کردن"_s, u"Clear"_s});
        row->addWidget(clear);
        m_clears.insert(key, clear);
    }
    // The cast relies on the constructor having installed a QVBoxLayout before the first row is
    // added.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    return button;
}

QPushButton *CustomerFilterPanel::rowButton(const QString &key) const
{
    return m_rows.value(key);
}

QAbstractButton *CustomerFilterPanel::clearButton(const QString &key) const
{
    return m_clears.value(key);
}

QString CustomerFilterPanel::statesMessage() const
{
    // One to three states give an empty text, which hides the message label; none or four and more
    // give a message.
    const qsizetype n = m_state->filter.states.size();
    if (n == 0)
        return Tr {u"لانیکەم یەک دانە هەڵبژێرە"_s, u"حداقل یک مورد را انتخاب کنید"_s,
                   u"Choose at least one"_s};
    if (n > 3)
        return Tr {u"زۆرترین سێ دانە"_s, u"حداکثر سه مورد"_s, u"Choose at most three"_s};
    return {};
}

void CustomerFilterPanel::setPickers(PlacePicker place, GroupPicker group, VisitorPicker visitor)
{
    // An empty function keeps the present picker, so a caller can replace just one of the three.
    if (place)
        m_pickPlace = std::move(place);
    if (group)
        m_pickGroup = std::move(group);
    if (visitor)
        m_pickVisitor = std::move(visitor);
}

void CustomerFilterPanel::showValues()
{
    const CustomerListFilter &f = m_state->filter;
    const auto show = [this](const QString &key, const QString &value) {
        QPushButton *row = m_rows.value(key);
        // The value goes on a second line under the title, as in "Place" above the place's name;
        // without a value the title stands alone and the clear button is hidden.
        row->setText(value.isEmpty() ? m_titles.value(key) : m_titles.value(key) + u"\n"_s + value);
        if (QWidget *clear = m_clears.value(key))
            clear->setVisible(!value.isEmpty());
    };
    show(u"place"_s, m_state->placeName);
    // Group and type go by the id, not the name. The colon keeps the text from being empty, so a
    // chosen id without a name still shows its clear button.
    show(u"group"_s, f.categoryId != 0 ? u" :"_s + m_state->groupName : QString());
    show(u"type"_s, f.type != 0 ? u": "_s + m_state->typeName : QString());
    show(u"visitor"_s, f.visitorRef && *f.visitorRef != 0 ? m_state->visitorName : QString());
}

void CustomerFilterPanel::apply()
{
    FilterHolder<CustomerListFilter> *shared = m_context.scope->read(customerFilterProvider);
    // The listeners must find the new values, so the copy comes before the notification, and
    // applied comes last because it may close the dialog around this panel.
    m_state->applyTo(shared->value);
    shared->notifyListeners();
    Q_EMIT applied();
}

QCoro::Task<void> CustomerFilterPanel::pickPlace()
{
    QPointer<CustomerFilterPanel> self(this);
    const std::optional<Place> place = co_await m_pickPlace(this);
    // The panel may have been destroyed while the picker was open; m_state must not be reached
    // through it then.
    if (!self)
        co_return;
    m_state->setPlace(place);
    showValues();
}

QCoro::Task<void> CustomerFilterPanel::pickGroup(ItemgroupPart part)
{
    QPointer<CustomerFilterPanel> self(this);
    const std::optional<Itemgroup> group = co_await m_pickGroup(this, part);
    if (!self || !group)
        co_return;
    // Any part other than CustomersGroup is stored as the type, so a further part would need its
    // own branch here.
    if (part == ItemgroupPart::CustomersGroup)
        m_state->setGroup(group->id, group->name);
    else
        m_state->setType(group->id, group->name);
    showValues();
}

QCoro::Task<void> CustomerFilterPanel::pickVisitor()
{
    QPointer<CustomerFilterPanel> self(this);
    const std::optional<Customer> visitor = co_await m_pickVisitor(this);
    if (!self)
        co_return;
    m_state->setVisitor(visitor);
    showValues();
}

QCoro::Task<bool> showCustomerFilterDialog(const PageContext &context,
                                           CustomerFilterPanelState *state, QWidget *over)
{
    // The panel sits in a scroll area, which takes ownership of it, so a low window can still
    // reach the apply button.
    auto *box = new QWidget;
    box->setObjectName(u"customerFilterDialog"_s);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *panel = new CustomerFilterPanel(context, state);
    scroll->setWidget(panel);
    layout->addWidget(scroll);
    box->setMinimumSize(420, 600);
    QObject::connect(panel, &CustomerFilterPanel::applied, panel,
                     [panel] { DialogRoute::closeWith(panel, true); });
    // True only when the filter was applied; a dialog closed in another way gives false. Edits
    // made before such a close remain in the caller's state, since the panel writes there
    // directly, but the shared filter has not received them.
    const std::optional<QVariant> answer = co_await showDialogRoute(over, box);
    co_return answer && answer->toBool();
}

} // namespace kv
