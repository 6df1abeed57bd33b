/*
 * Edits one TransListFilter through two interfaces, a dialog view with stacked fields and a bar
 * with the fields in a row. Both write each choice straight into the filter, using shared setters
 * for dates, customer and profile, so it has changed before a confirming button is pressed; the
 * buttons only announce it. To show another person the dialog swaps a single tile, while the bar
 * rebuilds its whole row from the filter. Both hold the filter by plain pointer, so it must
 * outlive them.
 */
#include "features/history/history_filters.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/history/history_state.h"
#include "models/log_action.h"
#include "widgets/profile_list.h"
#include "widgets/date_range_filter.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/menu_tile.h"
#include "widgets/setting_tiles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace kv {

void setHistoryDateRange(TransListFilter &filter, DateTime start, DateTime end,
                         DateRangeType type, bool wholeEndDay)
{
    filter.dateRange.type = type;
    // For this type the given start and end are ignored and both bounds are emptied, so no earlier
    // range lingers in the filter.
    if (type == DateRangeType::all) {
        filter.dateRange.from.reset();
        filter.dateRange.to.reset();
        return;
    }
    filter.dateRange.from = start;
    // The day's length in microseconds less one is the last instant of the end day: an end of 5
    // March 10:00 becomes 5 March 23:59:59.999999. Without wholeEndDay the end stays at 10:00.
    filter.dateRange.to = wholeEndDay ? DateTime(end.date(), 86'400'000'000LL - 1) : end;
}

// Name and reference are always set as a pair. No customer means an empty name and reference 0,
// and the empty name is also what makes the tile show nothing to clear.
void setHistoryCustomer(TransListFilter &filter, const std::optional<Customer> &customer)
{
    filter.accountName = customer ? customer->name : QString();
    filter.accountRef = customer ? customer->id : 0;
}

// Unlike accountName, ownerName is optional, so no profile is stored as nullopt with reference 0,
// and the tiles turn that into an empty string.
void setHistoryProfile(TransListFilter &filter, const std::optional<Profile> &profile)
{
    filter.ownerRef = profile ? profile->id : 0;
    filter.ownerName = profile ? std::optional<QString>(profile->name) : std::nullopt;
}

namespace {

const Tr filtersText {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
const Tr customerText {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
const Tr profileText {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s};

QPushButton *outlinedFiltersButton(QWidget *parent)
{
    auto *button = new QPushButton(namedIcon(u"view-filter"_s), filtersText, parent);
    button->setObjectName(u"filters"_s);
    button->setMinimumHeight(45);
    button->setStyleSheet(
        u"QPushButton{border:1px solid palette(highlight);border-radius:8px;padding:0 16px;}"_s);
    return button;
}

// The tile comes back without a parent and without connections; the caller puts it into a layout
// and wires tapped and cleared. It can be cleared only while it has a value.
MenuTile *personTile(const QString &name, const QString &title, const QString &value)
{
    MenuTile::Options options;
    options.title = title;
    options.value = value;
    options.icon = namedIcon(u"user-identity"_s);
    options.clearable = !value.isEmpty();
    options.direction = Qt::RightToLeft;
    auto *tile = new MenuTile(options);
    tile->setObjectName(name);
    return tile;
}

// Later, so a tile that triggered the change is not deleted under its own signal.
void later(QObject *owner, std::function<void()> work)
{
    // The owner is the timer's context object, so the work is dropped if the owner is destroyed
    // before the event loop comes round.
    QTimer::singleShot(0, owner, std::move(work));
}

} // namespace

// ---- The dialog ----

HistoryFilterView::HistoryFilterView(const PageContext &context, TransListFilter *filter,
                                     QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_filter(filter)
{
    setObjectName(u"historyFilterView"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *top = new QToolButton;
    top->setObjectName(u"filtersTop"_s);
    top->setIcon(namedIcon(u"view-filter"_s));
    top->setText(filtersText);
    top->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    top->setAutoRaise(true);
    connect(top, &QToolButton::clicked, this, &HistoryFilterView::confirm);
    bar->addWidget(top);
    layout->addLayout(bar);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget;
    scroll->setWidget(m_body);
    layout->addWidget(scroll, 1);
    // Must exist before build(), which casts the body's layout to QVBoxLayout and uses it without
    // a test.
    new QVBoxLayout(m_body);
    build();
}

// The selector's state and the filter's kinds are set together, then the panel is synced; it was
// given the address of m_kinds in build(), so m_kinds has to be current by then.
void HistoryFilterView::chooseKinds(MainFilterType main, SubFilterType sub)
{
    m_kinds = {main, sub};
    m_filter->typerefs = transTypesForFilter(main, sub);
    if (m_kindsPanel)
        m_kindsPanel->sync();
}

// With clear set the work is done without suspending. Otherwise the picker is awaited, and an
// empty answer leaves filter and tile as they were.
QCoro::Task<void> HistoryFilterView::pickHistoryFilterCustomer(bool clear)
{
    const QPointer<HistoryFilterView> self(this);
    if (clear) {
        setHistoryCustomer(*m_filter, std::nullopt);
        showCustomer();
        co_return;
    }
    // A copy in the coroutine's frame, so the picker function stays alive while its task runs.
    // Without a picker a tap does nothing.
    const FeatureServices services = m_context.scope->read(featureServicesProvider);
    if (!services.pickCustomer)
        co_return;
    QCoro::Task<std::optional<Customer>> picking = services.pickCustomer(this);
    const std::optional<Customer> customer = co_await picking;
    if (!self || !customer)
        co_return;
    setHistoryCustomer(*m_filter, customer);
    showCustomer();
}

QCoro::Task<void> HistoryFilterView::pickHistoryFilterProfile(bool clear)
{
    const QPointer<HistoryFilterView> self(this);
    if (clear) {
        setHistoryProfile(*m_filter, std::nullopt);
        showProfile();
        co_return;
    }
    QCoro::Task<std::optional<Profile>> picking = pickProfile(this);
    const std::optional<Profile> profile = co_await picking;
    // The view may be gone when the picker answers, so self is tested before m_filter is reached
    // through it.
    if (!self || !profile)
        co_return;
    setHistoryProfile(*m_filter, profile);
    showProfile();
}

void HistoryFilterView::confirm()
{
    // Emitted before the dialog is closed, so directly connected listeners run first.
    Q_EMIT confirmed();
    DialogRoute::closeWith(this, true);
}

void HistoryFilterView::build()
{
    auto *column = static_cast<QVBoxLayout *>(m_body->layout());
    column->setContentsMargins(20, 0, 20, 100);
    // A centred column of at most 500 pixels, as wide as that when there is room.
    auto *inner = new QWidget;
    inner->setMaximumWidth(500);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(inner, 100);
    centre->addStretch();
    column->addLayout(centre);
    column->addStretch();

    // The two-level kind selector.
    m_kindsPanel = new TransTypeFilterPanel(&m_kinds, m_filter);
    rows->addWidget(m_kindsPanel);
    rows->addSpacing(20);

    auto *dates = new DateRangeField;
    dates->setObjectName(u"dateRange"_s);
    const DateTime now = DateTime::currentDateTime();
    const QDate today = now.date();
    // Without stored bounds the field shows the first of the month up to now, on 18 May from 1 May
    // 00:00. This is for display only: the filter's own bounds stay unset until the field reports
    // a change.
    dates->setRange(m_filter->dateRange.from.value_or(DateTime(QDate(today.year(), today.month(), 1), 0)),
                    m_filter->dateRange.to.value_or(now), m_filter->dateRange.type);
    // The field shows what was chosen; only the filter needs telling.
    connect(dates, &DateRangeField::changed, this,
            [this](DateTime start, DateTime end, DateRangeType type) {
                // The final true extends the end to the whole day; the bar's date field passes
                // false and keeps the end as given.
                setHistoryDateRange(*m_filter, start, end, type, true);
            });
    rows->addWidget(dates);
    rows->addSpacing(20);

    m_customer = new QWidget;
    rows->addWidget(m_customer);
    showCustomer();
    rows->addSpacing(10);
    m_profile = new QWidget;
    rows->addWidget(m_profile);
    showProfile();
    rows->addSpacing(10);

    auto *offline = new SwitchSettingTile;
    offline->setObjectName(u"offline"_s);
    offline->setLabel(Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s});
    offline->setValue(m_filter->localOnly);
    connect(offline, &SwitchSettingTile::toggled, this, [this](bool on) { m_filter->localOnly = on; });
    rows->addWidget(offline);
    rows->addSpacing(10);

    auto *apply = outlinedFiltersButton(nullptr);
    connect(apply, &QPushButton::clicked, this, &HistoryFilterView::confirm);
    rows->addWidget(apply);
}

// old refers to the member pointer itself, so m_customer or m_profile already points to the fresh
// tile on return.
void HistoryFilterView::replaceTile(QWidget *&old, QWidget *fresh)
{
    // Read before the swap, because hiding the old tile takes its focus away.
    const bool focused = old->hasFocus();
    // replaceWidget gives back the layout item of the removed widget, and freeing that item is the
    // caller's duty.
    if (QLayoutItem *item = old->parentWidget()->layout()->replaceWidget(old, fresh))
        delete item;
    // Later: the tile that asked may still be in its own signal. Out of the tree now, so
    // finding the control by name finds the new one.
    old->hide();
    old->setObjectName(QString());
    old->setParent(nullptr);
    old->deleteLater();
    old = fresh;
    fresh->show();
    if (focused)
        fresh->setFocus();
}

// The text comes from the filter, so the filter has to be written before this is called.
void HistoryFilterView::showCustomer()
{
    auto *customer = personTile(u"customer"_s, customerText, m_filter->accountName);
    connect(customer, &MenuTile::tapped, this,
            [this] { QCoro::connect(pickHistoryFilterCustomer(), this, [] {}); });
    // Clearing waits a turn, while a tap does not: the clear branch runs straight through and
    // would replace the tile while its cleared signal is still being delivered.
    connect(customer, &MenuTile::cleared, this, [this] {
        later(this, [this] { QCoro::connect(pickHistoryFilterCustomer(true), this, [] {}); });
    });
    replaceTile(m_customer, customer);
}

void HistoryFilterView::showProfile()
{
    auto *profile = personTile(u"profile"_s, profileText, m_filter->ownerName.value_or(QString()));
    connect(profile, &MenuTile::tapped, this,
            [this] { QCoro::connect(pickHistoryFilterProfile(), this, [] {}); });
    connect(profile, &MenuTile::cleared, this, [this] {
        later(this, [this] { QCoro::connect(pickHistoryFilterProfile(true), this, [] {}); });
    });
    replaceTile(m_profile, profile);
}

// Choices reach the caller's filter while the dialog is open, so the filter must live until the
// task ends. Nothing is put back here when the answer is false.
QCoro::Task<bool> openHistoryFilterDialog(QWidget *context, PageContext page,
                                          TransListFilter *filter)
{
    auto *view = new HistoryFilterView(page, filter);
    QCoro::Task<bool> shown = showFilterDialog(context, view, FilterBoxKind::TwoThirds);
    co_return co_await shown;
}

// ---- The type filter bar ----

HistoryTypeFilterBar::HistoryTypeFilterBar(const PageContext &context, TransListFilter *filter,
                                           TabTransList section, QWidget *parent)
    : QFrame(parent)
    , m_context(context)
    , m_filter(filter)
    , m_section(section)
{
    setObjectName(u"typeFilterBar"_s);
    // Worked out once from the section and the user's access; rebuild() reuses the list, so later
    // changes of access do not reach this bar.
    m_labels = historyKindLabels(section, currentUserAccess(*context.scope));
    m_labels.removeFirst(); // "All" is choosing nothing
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    layout->addWidget(m_body);
    new QHBoxLayout(m_body);
    rebuild();
}

void HistoryTypeFilterBar::chooseKindLabels(const QStringList &labels)
{
    m_chosen = labels;
    // Choosing nothing lists the whole section again.
    const QList<TransType> kinds = kindsOfHistoryLabels(labels);
    // An empty list of kinds stands for the whole section, so the fallback also applies when the
    // chosen labels map to no kind.
    m_filter->typerefs = kinds.isEmpty() ? transTypesForFilter(m_section) : kinds;
}

// Discards the row and builds it anew from the filter, m_labels and m_chosen, so a choice must be
// in one of these to survive. Text typed into the search field is lost.
void HistoryTypeFilterBar::rebuild()
{
    auto *row = static_cast<QHBoxLayout *>(m_body->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        // The layout item is freed at once but its widget later, because a rebuild can start from
        // a callback that one of these widgets set off.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    row->setContentsMargins(0, 0, 0, 0);

    // "Type": a searchable list of the labels; the chosen ones show on the button.
    auto *type = new QToolButton;
    type->setObjectName(u"typeList"_s);
    type->setPopupMode(QToolButton::InstantPopup);
    type->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QString title = Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s};
    type->setText(m_chosen.isEmpty() ? title : title + u": "_s + m_chosen.join(u"، "_s));
    type->setEnabled(!m_labels.isEmpty());
    auto *menu = new QMenu(type);
    auto *searchAction = new QWidgetAction(menu);
    auto *search = new QLineEdit;
    search->setPlaceholderText(u"Search"_s);
    searchAction->setDefaultWidget(search);
    menu->addAction(searchAction);
    QList<QAction *> items;
    for (const QString &label : std::as_const(m_labels)) {
        QAction *item = menu->addAction(label);
        item->setCheckable(true);
        // Set before toggled is connected, so restoring the marks does not write to the filter.
        item->setChecked(m_chosen.contains(label));
        items << item;
    }
    // Each toggle collects the checked actions afresh, so the labels follow the menu's order and
    // not the order of clicking. The button's text is changed directly, since a rebuild would
    // discard the menu in use.
    for (QAction *item : std::as_const(items))
        connect(item, &QAction::toggled, this, [this, items, type, title] {
            QStringList chosen;
            for (QAction *a : items)
                if (a->isChecked())
                    chosen << a->text();
            chooseKindLabels(chosen);
            type->setText(chosen.isEmpty() ? title : title + u": "_s + chosen.join(u"، "_s));
        });
    // Searching only hides actions and leaves their marks alone, so a chosen label that does not
    // match still counts.
    connect(search, &QLineEdit::textChanged, menu, [items](const QString &text) {
        for (QAction *a : items)
            a->setVisible(text.isEmpty() || a->text().contains(text, Qt::CaseInsensitive));
    });
    type->setMenu(menu);
    row->addWidget(type, 2);

    auto *dates = new DateRangeField;
    dates->setObjectName(u"dateRange"_s);
    const DateTime now = DateTime::currentDateTime();
    // Without stored bounds the bar shows today from midnight up to now, where the dialog starts
    // at the first of the month. The filter is not written here either.
    dates->setRange(m_filter->dateRange.from.value_or(DateTime(now.date(), 0)),
                    m_filter->dateRange.to.value_or(now), m_filter->dateRange.type);
    connect(dates, &DateRangeField::changed, this,
            [this](DateTime start, DateTime end, DateRangeType type) {
                setHistoryDateRange(*m_filter, start, end, type, false);
                // Rebuilding discards the very field that sends this signal, so it waits for the
                // next turn.
                later(this, [this] { rebuild(); });
            });
    row->addWidget(dates, 3);

    auto *customer = personTile(u"customer"_s, customerText, m_filter->accountName);
    connect(customer, &MenuTile::tapped, this, [this] {
        const FeatureServices services = m_context.scope->read(featureServicesProvider);
        if (!services.pickCustomer)
            return;
        const QPointer<HistoryTypeFilterBar> self(this);
        // An empty answer changes nothing. A picked customer goes into the filter first, because
        // rebuild() reads the tile's text from there.
        QCoro::connect(services.pickCustomer(this), this,
                       [self](const std::optional<Customer> &picked) {
                           if (!self || !picked)
                               return;
                           setHistoryCustomer(*self->m_filter, picked);
                           self->rebuild();
                       });
    });
    connect(customer, &MenuTile::cleared, this, [this] {
        // The filter is cleared at once and only the redraw waits, so a reload requested in
        // between already runs without the customer.
        setHistoryCustomer(*m_filter, std::nullopt);
        later(this, [this] { rebuild(); });
    });
    row->addWidget(customer, 1);

    auto *profile = personTile(u"profile"_s, profileText, m_filter->ownerName.value_or(QString()));
    connect(profile, &MenuTile::tapped, this, [this] {
        const QPointer<HistoryTypeFilterBar> self(this);
        // Follows the customer tile's path, but pickProfile is called directly and needs no entry
        // in the feature services.
        QCoro::connect(pickProfile(this), this, [self](const std::optional<Profile> &picked) {
            if (!self || !picked)
                return;
            setHistoryProfile(*self->m_filter, picked);
            self->rebuild();
        });
    });
    connect(profile, &MenuTile::cleared, this, [this] {
        setHistoryProfile(*m_filter, std::nullopt);
        later(this, [this] { rebuild(); });
    });
    row->addWidget(profile, 1);
    row->addSpacing(20);

    auto *apply = outlinedFiltersButton(nullptr);
    apply->setObjectName(u"applyFilters"_s);
    // Nothing is written at this point: the choices are already in the filter, so the click is
    // simply passed on as reloadRequested.
    connect(apply, &QPushButton::clicked, this, &HistoryTypeFilterBar::reloadRequested);
    row->addWidget(apply);
}

} // namespace kv
