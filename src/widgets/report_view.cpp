/*
 * Builds the filter widgets that a ReportFilter switches on and lays them out once, as a one-line
 * bar or as a scrolling form. A pick travels from a tile's button through pick() to a choose
 * method, which writes into the filter, repaints the tile with showTile() and ends in
 * fieldsChanged(). The filter is held by pointer and shared with the caller, so it must outlive
 * this widget. Choices only change the filter; apply() is what runs the callbacks and emits the
 * signal.
 */
#include "widgets/report_view.h"

#include "api/catalogue_cache.h"
#include "api/customer_list_notifier.h"
#include "core/texts.h"
#include "models/trans_type.h"
#include "widgets/date_range_filter.h"
#include "widgets/entity_picker_field.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/searchable_dropdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// This and the titles below hand Tr the Kurdish, Persian and English text by position, so a new
// one must keep that order.
QString filtersText()
{
    return Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
}
QString customerTitle()
{
    return Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
}
QString visitorTitle()
{
    return Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s};
}
QString profileTitle()
{
    return Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s};
}
QString productTitle()
{
    return Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s};
}
QString rangeTitle()
{
    return Tr {u"مەودا"_s, u"بازه"_s, u"Date Range"_s};
}
QString typeTitle()
{
    return Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s};
}

} // namespace

ReportView::ReportView(ReportViewOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    Q_ASSERT(m_options.filter);
    setObjectName(m_options.barLayout ? u"reportFilterBar"_s : u"reportFilterForm"_s);
    ReportFilter &f = *m_options.filter;

    // The order of the blocks from here on is the order of m_fields, which drives both the layout
    // and fieldRoles().
    if (f.section) {
        auto *box = new QFrame(this);
        box->setFrameShape(QFrame::StyledPanel);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(6, 2, 6, 2);
        line->addWidget(new QLabel(typeTitle() + u":  "_s, box));
        m_type = new SearchableDropdown(box);
        m_type->setObjectName(u"reportType"_s);
        m_type->setItems(m_options.typeLabels);
        // A kind the report was opened with shows as chosen.
        for (const QString &label : m_options.typeLabels)
            if (f.kinds.size() == 1 && transTypeByLabel().value(label) == TransType(f.kinds.first()))
                m_type->setValue(label);
        // Connected after the preselection, so a signal raised by setValue could not reach
        // chooseType and rewrite the kinds. Only a filter with exactly one kind preselects a
        // label; with two the field starts unset.
        connect(m_type, &SearchableDropdown::picked, this, &ReportView::chooseType);
        line->addWidget(m_type, 1);
        m_fields.append({u"type"_s, box});
    }
    if (f.showDateRange) {
        m_range = new DateRangeField(this);
        m_range->setObjectName(u"reportDateRange"_s);
        m_range->setTitle(rangeTitle());
        m_range->setHeaderShown(!m_options.barLayout);
        // The stored range goes in before the connection is made, so filling the field cannot
        // write back into the filter.
        m_range->setRange(f.dateRange.from, f.dateRange.to, f.dateRange.type);
        connect(m_range, &DateRangeField::changed, this, &ReportView::setDateRange);
        m_fields.append({u"dateRange"_s, m_range});
    }
    if (f.showProducts) {
        Tile t = makeTile(u"products"_s, productTitle(), m_options.pickers.product,
                          [this](const auto &p) { chooseProduct(p); });
        m_fields.append({u"products"_s, t.box});
    }
    if (f.showCustomer) {
        if (m_options.barLayout) {
            // The bar searches the customers in place, in a list of its own.
            m_customers = new CustomerListNotifier(CustomerListFilter(), CustomerRepository(), this);
            EntityPickerOptions o;
            o.label = customerTitle();
            o.initialText = f.customerName.value_or(QString());
            m_customerPicker = new EntityPickerField(m_customers, o, this);
            m_customerPicker->setObjectName(u"reportCustomer"_s);
            connect(m_customerPicker, &EntityPickerField::entityChosen, this,
                    [this](const PickerEntry &entry) {
                        // The entry brings the id and name used here, and the account is looked up
                        // by id among the customers the list holds at this moment. If none
                        // matches, the account stays empty while the id and name are still taken.
                        std::optional<qint64> account;
                        for (const Customer &c : m_customers->state().items) {
                            if (c.id == entry.id)
                                account = c.accountRef;
                        }
                        chooseCustomer(PickedRecord {entry.id, entry.name, account});
                    });
            // A search typed while the device's copy of the customers was still filling found
            // nothing; it is asked again once the copy has stored them.
            connect(&customerCacheStored(), &NotifierBase::changed, m_customerPicker,
                    [picker = m_customerPicker] { picker->refresh(); });
            m_fields.append({u"customer"_s, m_customerPicker});
        } else {
            Tile t = makeTile(u"customer"_s, customerTitle(), m_options.pickers.customer,
                              [this](const auto &p) { chooseCustomer(p); });
            m_fields.append({u"customer"_s, t.box});
        }
    }
    if (f.showProfile) {
        Tile t = makeTile(u"profile"_s, profileTitle(), m_options.pickers.profile,
                          [this](const auto &p) { chooseProfile(p); });
        m_fields.append({u"profile"_s, t.box});
    }
    if (f.showVisitor) {
        Tile t = makeTile(u"visitor"_s, visitorTitle(), m_options.pickers.visitor,
                          [this](const auto &p) { chooseVisitor(p); });
        m_fields.append({u"visitor"_s, t.box});
    }
    // These calls need the tiles already built, because showTile finds them by role. A role
    // without a tile, such as the customer in the bar or a field switched off, is passed over.
    showTile(u"customer"_s, f.customerName);
    showTile(u"visitor"_s, f.visitorName);
    showTile(u"profile"_s, f.profileName);
    showTile(u"products"_s, f.productName);

    m_apply = new QPushButton(materialIcon(0xe152), filtersText(), this);
    m_apply->setObjectName(u"reportApply"_s);
    connect(m_apply, &QPushButton::clicked, this, &ReportView::apply);

    if (m_options.barLayout) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        auto *line = new QHBoxLayout;
        for (const auto &[role, w] : m_fields) {
            // Whether a name is present is read once, here, so a pick made later does not change
            // the field's share of the width.
            const bool chosen = (role == u"customer"_s && f.customerName)
                                || (role == u"visitor"_s && f.visitorName)
                                || (role == u"profile"_s && f.profileName)
                                || (role == u"products"_s && f.productName);
            // Stretch factors share out the width: a date range, a chosen customer and an unchosen
            // visitor stand at 4 : 2 : 1.
            line->addWidget(w, role == u"type"_s ? 2 : role == u"dateRange"_s ? 4 : chosen ? 2 : 1);
        }
        line->addSpacing(8);
        // Laying out the given items makes them children of this view, so they are deleted with
        // it.
        for (QWidget *w : m_options.leadingItems)
            line->addWidget(w);
        line->addWidget(m_apply);
        column->addLayout(line);
        for (QWidget *w : m_options.trailingItems)
            column->addWidget(w);
        // The bar is complete here; the top action and the scroll area below belong to the form
        // alone.
        return;
    }
    // The form page: a bar with the filter action, then the fields in one column, at most
    // 500 wide.
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    auto *action = new QToolButton(this);
    action->setObjectName(u"reportApplyAction"_s);
    action->setIcon(materialIcon(0xe152));
    action->setToolTip(filtersText());
    connect(action, &QToolButton::clicked, this, &ReportView::apply);
    top->addWidget(action);
    page->addLayout(top);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    inner->setMaximumWidth(500);
    auto *column = new QVBoxLayout(inner);
    // The fields were created as children of the view; adding them to this layout moves them under
    // the inner widget, so they scroll with it.
    for (const auto &[role, w] : m_fields)
        column->addWidget(w);
    for (QWidget *w : m_options.leadingItems)
        column->addWidget(w);
    // In the form the trailing items come before the apply button, whereas in the bar they lie
    // below the whole line.
    for (QWidget *w : m_options.trailingItems)
        column->addWidget(w);
    column->addWidget(m_apply);
    // Takes up the spare height, so the fields stay together at the top of a tall page.
    column->addStretch(1);
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    centre->addStretch(1);
    // The inner column asks for 10 of 12 parts. In a holder 1200 wide, margins aside, that would
    // be 1000, but the maximum of 500 caps it and the rest is split evenly between the two sides.
    centre->addWidget(inner, 10);
    centre->addStretch(1);
    scroll->setWidget(holder);
    page->addWidget(scroll, 1);
}

QStringList ReportView::fieldRoles() const
{
    QStringList out;
    for (const auto &[role, w] : m_fields)
        out.append(role);
    return out;
}

// Gives null for a role the filter did not ask for, so callers must test the result.
QWidget *ReportView::field(const QString &role) const
{
    for (const auto &[r, w] : m_fields) {
        if (r == role)
            return w;
    }
    return nullptr;
}

// Builds one titled box with a pick button and a clear button and files it in m_tiles under its
// role. The value button has no text until showTile() runs for the same role.
ReportView::Tile ReportView::makeTile(const QString &role, const QString &title,
                                      RecordPicker picker,
                                      std::function<void(const std::optional<PickedRecord> &)> choose)
{
    Tile t;
    t.box = new QFrame(this);
    t.box->setObjectName(u"reportField_"_s + role);
    static_cast<QFrame *>(t.box)->setFrameShape(QFrame::StyledPanel);
    auto *line = new QHBoxLayout(t.box);
    line->setContentsMargins(6, 2, 6, 2);
    line->addWidget(new QLabel(title, t.box));
    t.value = new QPushButton(t.box);
    t.value->setObjectName(u"reportPick_"_s + role);
    t.value->setFlat(true);
    line->addWidget(t.value, 1);
    t.clear = new QToolButton(t.box);
    t.clear->setObjectName(u"reportClear_"_s + role);
    t.clear->setIcon(materialIcon(0xe14c)); // clear
    t.clear->setToolTip(Tr {u"سڕینەوە"_s, u"پاک کردن"_s, u"Clear"_s});
    line->addWidget(t.clear);
    connect(t.value, &QPushButton::clicked, this,
            [this, picker, choose] { pick(picker, choose); });
    // Clearing calls choose directly, without pick(), so it works even where no picker was given.
    connect(t.clear, &QToolButton::clicked, this, [choose] { choose(std::nullopt); });
    m_tiles.insert(role, t);
    return t;
}

void ReportView::showTile(const QString &role, const std::optional<QString> &value)
{
    const auto found = m_tiles.constFind(role);
    if (found == m_tiles.constEnd())
        return;
    // An absent name and an empty one look the same: an ellipsis and no clear button.
    const bool set = value && !value->isEmpty();
    found->value->setText(set ? *value : QString(u"…"_s));
    found->clear->setVisible(set);
}

// The picker and choose are taken by value so that the coroutine holds its own copies, still valid
// after the click handler has returned.
QCoro::Task<void> ReportView::pick(RecordPicker picker,
                                   std::function<void(const std::optional<PickedRecord> &)> choose)
{
    if (!picker)
        co_return;
    // The view may be destroyed while the picker is open, and choose captures it, so the guard is
    // tested after the wait.
    QPointer<ReportView> self(this);
    const std::optional<PickedRecord> picked = co_await picker(this);
    // A picker closed without a choice changes nothing.
    if (self && picked)
        choose(picked);
}

void ReportView::setDateRange(DateTime start, DateTime end, DateRangeType type)
{
    DateRange &range = m_options.filter->dateRange;
    range.type = type;
    // Here the start and end arguments are ignored and both bounds emptied, so an earlier range
    // cannot linger under the new type.
    if (type == DateRangeType::all) {
        range.from.reset();
        range.to.reset();
        fieldsChanged();
        return;
    }
    range.from = start;
    // Only the end is adjusted; the start is stored exactly as given.
    range.to = computeEndOfDay(end);
    fieldsChanged();
}

// Every change shows the fields again with the filter's values; the customer field in place
// then drops a text typed without a choice.
void ReportView::fieldsChanged()
{
    // The picker exists only in the bar. Tiles are repainted by showTile() in the choose methods
    // before this runs.
    if (m_customerPicker)
        m_customerPicker->setValueText(m_options.filter->customerName.value_or(QString()));
}

void ReportView::chooseType(const QString &label)
{
    // Emptied first, so the filter ends with at most one kind, and a label that yields none leaves
    // the list empty.
    m_options.filter->kinds.clear();
    if (const std::optional<TransType> kind = transTypeByLabel().value(label))
        m_options.filter->kinds.append(int(*kind));
    fieldsChanged();
}

void ReportView::chooseCustomer(const std::optional<PickedRecord> &customer)
{
    ReportFilter &f = *m_options.filter;
    if (!customer) {
        f.clearCustomer();
    } else {
        f.customerId = customer->id;
        f.customerName = customer->name;
        // Written even when empty: going from a customer with account 12 to one without must not
        // leave 12 beside the new id.
        f.customerAccountRef = customer->accountRef;
    }
    // In the form this updates the tile; in the bar it finds none, and fieldsChanged() writes the
    // name into the picker instead.
    showTile(u"customer"_s, f.customerName);
    fieldsChanged();
}

void ReportView::chooseVisitor(const std::optional<PickedRecord> &visitor)
{
    ReportFilter &f = *m_options.filter;
    if (!visitor) {
        f.clearVisitor();
    } else {
        // Only the id and name are kept; an account in the picked record is not used for visitors.
        f.visitorId = visitor->id;
        f.visitorName = visitor->name;
    }
    showTile(u"visitor"_s, f.visitorName);
    fieldsChanged();
}

void ReportView::chooseProfile(const std::optional<PickedRecord> &profile)
{
    ReportFilter &f = *m_options.filter;
    // An empty value comes from the clear button, since pick() drops a picker closed without a
    // choice.
    if (!profile) {
        f.clearProfile();
    } else {
        f.profileId = profile->id;
        f.profileName = profile->name;
    }
    showTile(u"profile"_s, f.profileName);
    fieldsChanged();
}

void ReportView::chooseProduct(const std::optional<PickedRecord> &product)
{
    ReportFilter &f = *m_options.filter;
    if (!product) {
        f.clearProduct();
    } else {
        f.productId = product->id;
        f.productName = product->name;
    }
    // The role must match the one given to makeTile, here the plural "products", or the tile would
    // keep its old text.
    showTile(u"products"_s, f.productName);
    fieldsChanged();
}

// The order is fixed: onApply, then onApplied, then the signal, and last the closing of the
// dialog.
void ReportView::apply()
{
    // Either callback may destroy this view, and m_options goes with it, so the guard is tested
    // before each further use of a member.
    QPointer<ReportView> self(this);
    if (m_options.onApply)
        m_options.onApply();
    if (self && m_options.onApplied)
        m_options.onApplied();
    if (!self)
        return;
    Q_EMIT applied();
    // Only the form in a filter dialog closes anything: its dialog, with true.
    if (!m_options.barLayout)
        DialogRoute::closeWith(this, true);
}

} // namespace kv
