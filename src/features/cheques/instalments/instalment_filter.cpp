/*
 * Edits the filter of the instalment list through two widgets, a drawer shown in a dialog and a
 * bar. The scope holds one shared filter. The bar writes straight into it and then posts a reload
 * to the grid, while the drawer writes into the filter its caller passed and copies that to the
 * scope only when applied. Both use the same helpers for date ranges and customers and the same
 * chip, which only reports clicks and leaves the change to its owner.
 */
#include "features/cheques/instalments/instalment_filter.h"

#include "core/date_range.h"
#include "core/texts.h"
#include "features/feature_pages.h"
#include "widgets/date_range_filter.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// The filter sits behind a shared pointer so that readers of the scope edit one object; the bar's
// changes reach the list only because a later read gives that same object.
const Provider<std::shared_ptr<InstalmentListFilter>> instalmentFilterProvider(
    u"instalmentFilterProvider"_s, [](Ref) { return std::make_shared<InstalmentListFilter>(); });

InstalmentListFilter &instalmentFilter(ProviderContainer &scope)
{
    return *scope.read(instalmentFilterProvider);
}

QString instalmentStateLabel(InstalmentState state)
{
    switch (state) {
    case InstalmentState::ALL:
        return Tr {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s};
    case InstalmentState::LATE:
        return Tr {u"دواکەوتو"_s, u"دیرکرد"_s, u"Late"_s};
    case InstalmentState::UNSETTLED:
        return Tr {u"یهکلا نهکراو"_s, u"تسویه نشده"_s, u"Unsettled"_s};
    case InstalmentState::SETTLED:
        return Tr {u"یهکلایی کراو"_s, u"تسویه شده"_s, u"Settled"_s};
    }
    return {};
}

// The type is stored first, so it is set on both paths. For all, the bounds are emptied and the
// passed dates ignored. Otherwise the end is moved to the end of its day: an end picked as 10 May
// 09:00 still takes in an instalment of 10 May 17:00.
void setInstalmentRange(DateRange &range, const DateTime &start, const DateTime &end,
                        DateRangeType type)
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

// Another customer means another result list, so paging restarts at page 1 with 20 rows; staying
// on page 3 could ask for rows the new list does not have. No customer is stored as reference 0
// with an empty name, which the chip shows as nothing picked.
void setInstalmentCustomer(InstalmentListFilter &filter, const std::optional<Customer> &customer)
{
    filter.take = 20;
    filter.page = 1;
    filter.customerRef = customer ? customer->id : 0;
    filter.customerName = customer ? customer->name : QString();
}

// The service is looked up when the picker runs, not when it is made, so the scope must outlive
// the returned picker. A null scope or an unset service gives the same answer as a user who picks
// nobody.
InstalmentCustomerPicker programCustomerPicker(ProviderContainer *scope)
{
    return [scope](QWidget *context) -> QCoro::Task<std::optional<Customer>> {
        const auto pick = scope ? scope->read(featureServicesProvider).pickCustomer : nullptr;
        if (!pick)
            co_return std::nullopt;
        // The local copy of the service lives in the coroutine's frame, so nothing captured by the
        // lambda is needed once this wait begins.
        co_return co_await pick(context);
    };
}

namespace {

QString filtersText()
{
    return Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
}

void showRange(DateRangeField *field, const DateRange &range)
{
    field->setRange(range.from, range.to, range.type);
}

} // namespace

InstalmentCustomerChip::InstalmentCustomerChip(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_pick = new QToolButton(this);
    m_pick->setObjectName(u"customerPick"_s);
    m_pick->setIcon(namedIcon(u"user-identity"_s));
    m_pick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pick->setAutoRaise(true);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(u"customerClear"_s);
    m_clear->setIcon(namedIcon(u"edit-clear"_s));
    m_clear->setToolTip(Tr {u"سڕینەوە"_s, u"پاک کردن"_s, u"Clear"_s});
    row->addWidget(m_pick, 1);
    row->addWidget(m_clear);
    connect(m_pick, &QToolButton::clicked, this, &InstalmentCustomerChip::pickRequested);
    connect(m_clear, &QToolButton::clicked, this, &InstalmentCustomerChip::clearRequested);
    // Starts in the empty state, with the bare title and the clear button hidden, until the owner
    // sets a name.
    setCustomerName({});
}

// An empty name means no customer: the button then shows just the title. The name "Shop" gives
// "Customer : Shop" and brings up the clear button.
void InstalmentCustomerChip::setCustomerName(const QString &name)
{
    const QString title = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    m_pick->setText(name.isEmpty() ? title : title + u" : "_s + name);
    m_clear->setVisible(!name.isEmpty());
}

// The controls write into the caller's filter as they change, so that filter must outlive the
// drawer.
InstalmentFilterDrawer::InstalmentFilterDrawer(ProviderContainer *scope,
                                               InstalmentListFilter *filter,
                                               bool showExpireDateRange,
                                               InstalmentCustomerPicker picker, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_filter(filter)
    , m_picker(std::move(picker))
{
    setObjectName(u"InstalmentFilterDrawer"_s);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    m_apply = new QToolButton(this);
    m_apply->setObjectName(u"applyFilters"_s);
    m_apply->setIcon(namedIcon(u"view-filter"_s));
    m_apply->setText(filtersText());
    m_apply->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    top->addWidget(m_apply);
    outer->addLayout(top);

    auto *form = new QWidget;
    form->setMaximumWidth(400);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 0, 20, 100);
    auto *states = new QHBoxLayout;
    // This order must match the numeric values of the enum. The tick is read by value, but the
    // handler below stores a box's position, and stateBox() also looks a box up by value.
    for (InstalmentState s : {InstalmentState::ALL, InstalmentState::LATE,
                              InstalmentState::UNSETTLED, InstalmentState::SETTLED}) {
        auto *box = new QCheckBox(instalmentStateLabel(s), form);
        box->setObjectName(u"state"_s + QString::number(int(s)));
        box->setChecked(m_filter->statusRefs.contains(qint64(s)));
        // Connected after the initial tick on purpose. With statusRefs {1, 2}, ticking box 1 while
        // connected would run this handler before that box is in m_states, empty the list and
        // leave box 2 unticked. Each toggle rebuilds the list from all boxes, so ticks on 3 and
        // then 1 give {1, 3}.
        connect(box, &QCheckBox::toggled, this, [this] {
            m_filter->statusRefs.clear();
            for (int i = 0; i < m_states.size(); ++i)
                if (m_states[i]->isChecked())
                    m_filter->statusRefs.append(i);
        });
        m_states.append(box);
        states->addWidget(box);
    }
    column->addLayout(states);
    m_dateRange = new DateRangeField(form);
    m_dateRange->setObjectName(u"dateRange"_s);
    m_dateRange->setTitle(Tr {u"مەودا"_s, u"بازه"_s, u"Date Range"_s});
    showRange(m_dateRange, m_filter->dateRange);
    // The stored range is loaded before this connection, so loading it cannot be written back as
    // if the user had picked it.
    connect(m_dateRange, &DateRangeField::changed, this,
            [this](const DateTime &start, const DateTime &end, DateRangeType type) {
                setInstalmentRange(m_filter->dateRange, start, end, type);
            });
    column->addWidget(m_dateRange);
    // Without the flag the field is not built, and itemExpire keeps whatever the caller put there,
    // which apply() still copies along.
    if (showExpireDateRange) {
        m_expireRange = new DateRangeField(form);
        m_expireRange->setObjectName(u"expireRange"_s);
        m_expireRange->setTitle(Tr {u"کاتی بەسەرچون"_s, u"تاریخ انقضا"_s, u"expire Date"_s});
        showRange(m_expireRange, m_filter->itemExpire);
        connect(m_expireRange, &DateRangeField::changed, this,
                [this](const DateTime &start, const DateTime &end, DateRangeType type) {
                    setInstalmentRange(m_filter->itemExpire, start, end, type);
                });
        column->addWidget(m_expireRange);
    }
    m_customer = new InstalmentCustomerChip(form);
    m_customer->setCustomerName(m_filter->customerName);
    connect(m_customer, &InstalmentCustomerChip::pickRequested, this, [this] { pickCustomer(); });
    connect(m_customer, &InstalmentCustomerChip::clearRequested, this,
            &InstalmentFilterDrawer::clearCustomer);
    column->addWidget(m_customer);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *centre = new QWidget;
    auto *centred = new QHBoxLayout(centre);
    centred->addStretch(1);
    // The stretches 1:4:1 centre the form, whose width is capped at 400. A view about 600 wide
    // gives it roughly 400 with 100 on either side; beyond that the extra width goes to the sides.
    centred->addWidget(form, 4);
    centred->addStretch(1);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);
    connect(m_apply, &QToolButton::clicked, this, &InstalmentFilterDrawer::apply);
}

// An index outside the list gives a null pointer instead of failing, so callers should check the
// result.
QCheckBox *InstalmentFilterDrawer::stateBox(InstalmentState state) const
{
    return m_states.value(int(state));
}

// The whole filter is copied before the dialog closes, so whoever awaits the true answer already
// finds the new values in the scope. Closing in another way skips this copy, but edits already
// made stay in the caller's filter.
void InstalmentFilterDrawer::apply()
{
    if (m_scope)
        instalmentFilter(*m_scope) = *m_filter;
    DialogRoute::closeWith(this, true);
}

QCoro::Task<void> InstalmentFilterDrawer::pickCustomer()
{
    // The drawer can be destroyed while the picker is open. The guarded pointer is taken before
    // the wait and tested before any member is touched; a cancelled pick leaves the earlier
    // customer in place.
    const QPointer<InstalmentFilterDrawer> self(this);
    if (!m_picker)
        co_return;
    const std::optional<Customer> picked = co_await m_picker(this);
    if (!self || !picked)
        co_return;
    setInstalmentCustomer(*m_filter, picked);
    m_customer->setCustomerName(m_filter->customerName);
}

void InstalmentFilterDrawer::clearCustomer()
{
    setInstalmentCustomer(*m_filter, std::nullopt);
    m_customer->setCustomerName({});
}

// The caller's filter has to stay alive until the awaited answer comes, as the open drawer edits
// it directly.
QCoro::Task<bool> showInstalmentFilterDialog(QWidget *context, ProviderContainer *scope,
                                             InstalmentListFilter *filter,
                                             bool showExpireDateRange,
                                             InstalmentCustomerPicker picker)
{
    auto *drawer = new InstalmentFilterDrawer(scope, filter, showExpireDateRange, std::move(picker));
    co_return co_await showFilterDialog(context, drawer, FilterBoxKind::Responsive);
}

// A scope is required, because filter() dereferences it and the constructor already calls
// showFilter(). The command notifier may be null.
InstalmentFilterBar::InstalmentFilterBar(ProviderContainer *scope, GridCommandNotifier *command,
                                         InstalmentCustomerPicker picker, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_command(command)
    , m_picker(std::move(picker))
{
    setObjectName(u"InstalmentFilterBar"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(20);
    m_code = new QLineEdit(this);
    m_code->setObjectName(u"code"_s);
    m_code->setPlaceholderText(Tr {u"کۆد"_s, u"کد"_s, u"Code"_s});
    m_code->setClearButtonEnabled(true);
    m_code->addAction(namedIcon(u"edit-find"_s), QLineEdit::LeadingPosition);
    // Typing only records the text; the list waits for Enter or the filters button, so it is not
    // reloaded at each keystroke.
    connect(m_code, &QLineEdit::textEdited, this,
            [this](const QString &text) { filter().contain = text; });
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        filter().contain = m_code->text();
        reload();
    });
    // The clear button empties the text without an edit of the user's: the search goes.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The test on the stored text stops a second reload when the code has already been cleared
        // by another handler.
        if (text.isEmpty() && !filter().contain.isEmpty()) {
            filter().contain.clear();
            reload();
        }
    });
    row->addWidget(m_code, 1);
    m_dateRange = new DateRangeField(this);
    m_dateRange->setObjectName(u"dateRange"_s);
    connect(m_dateRange, &DateRangeField::changed, this,
            [this](const DateTime &start, const DateTime &end, DateRangeType type) {
                setInstalmentRange(filter().dateRange, start, end, type);
                reload();
            });
    row->addWidget(m_dateRange, 3);
    m_customer = new InstalmentCustomerChip(this);
    connect(m_customer, &InstalmentCustomerChip::pickRequested, this, [this] { pickCustomer(); });
    connect(m_customer, &InstalmentCustomerChip::clearRequested, this,
            &InstalmentFilterBar::clearCustomer);
    row->addWidget(m_customer, 1);
    m_filters = new QToolButton(this);
    m_filters->setObjectName(u"barFilters"_s);
    m_filters->setIcon(namedIcon(u"view-filter"_s));
    m_filters->setText(filtersText());
    m_filters->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bar has no pending edits to confirm, so this button just reloads, which also brings in a
    // code typed without Enter.
    connect(m_filters, &QToolButton::clicked, this, &InstalmentFilterBar::reload);
    row->addWidget(m_filters);
    showFilter();
}

// Fetched from the scope at each use instead of being kept, so the bar sees what a drawer has
// applied in the meantime.
InstalmentListFilter &InstalmentFilterBar::filter() const
{
    return instalmentFilter(*m_scope);
}

void InstalmentFilterBar::showFilter()
{
    const InstalmentListFilter &f = filter();
    // Setting the same text again would move the cursor to the end, hence the comparison. Signals
    // are blocked so that a text set from the filter is not taken for a change by the user.
    if (m_code->text() != f.contain) {
        const QSignalBlocker quiet(m_code);
        m_code->setText(f.contain);
    }
    showRange(m_dateRange, f.dateRange);
    m_customer->setCustomerName(f.customerName);
}

// Call it after the filter has been changed, since the command carries no filter of its own.
// Without a notifier the change is kept but no reload is posted.
void InstalmentFilterBar::reload()
{
    if (m_command)
        m_command->post(gridcmd::reload);
}

QCoro::Task<void> InstalmentFilterBar::pickCustomer()
{
    const QPointer<InstalmentFilterBar> self(this);
    if (!m_picker)
        co_return;
    const std::optional<Customer> picked = co_await m_picker(this);
    // The bar may be gone after the wait, so this comes before any use of its members. A cancelled
    // pick ends here too, without a needless reload.
    if (!self || !picked)
        co_return;
    setInstalmentCustomer(filter(), picked);
    showFilter();
    reload();
}

void InstalmentFilterBar::clearCustomer()
{
    setInstalmentCustomer(filter(), std::nullopt);
    showFilter();
    reload();
}

} // namespace kv
