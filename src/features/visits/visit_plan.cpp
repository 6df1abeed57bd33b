/*
 * Shows and saves the customers planned for a visitor on a weekday. The chosen visitor and day
 * live in shared providers, and the ticked customers live in the selected map of the shared
 * customer filter, so the page's methods read their input from there rather than from the widgets.
 * For a manager, loadPlan fetches the stored plan, sets the ticks and keeps a copy; savePlan
 * compares the ticks with that copy, creating and removing visits by the difference. For a
 * visitor, loadPlan just narrows the shared filter and reloads the list. The coroutines check
 * after each wait that the page still exists.
 */
#include "features/visits/visit_plan.h"

#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/customers/customer_list_screen.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/shared_providers.h"
#include "features/start_hooks.h"
#include "platform/log/logger.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const Tr saveText {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s};

// Compares calendar dates and ignores the time: 08:00 and 23:00 of one date are the same day.
bool sameDay(const DateTime &a, const DateTime &b)
{
    return a.toQDateTime().date() == b.toQDateTime().date();
}

} // namespace

QList<std::pair<TypeDay, QString>> visitDayNames()
{
    // A name missing from the profile's list falls back to the system locale's. QLocale counts
    // Monday as 1 to Sunday as 7, so day 0 asks for 7, while day 3 asks for 3, Wednesday.
    const QStringList names = currentProfile().weekdayNames;
    QList<std::pair<TypeDay, QString>> out;
    for (int d = 0; d < 7; ++d)
        out.append({TypeDay(d), names.value(d, QLocale().dayName(d == 0 ? 7 : d))});
    return out;
}

// A missing visit, one with id 0 or one without a next date is no plan. The test for dateNext must
// come before it is dereferenced.
bool isPlanOf(const std::optional<Visit> &visit, qint64 visitor, const DateTime &day)
{
    return visit && visit->id != 0 && visit->visitorRef == visitor && visit->dateNext
        && sameDay(visit->date, day) && sameDay(*visit->dateNext, day);
}

Visit newPlanVisit(qint64 visitor, qint64 customer, const DateTime &day)
{
    // Both dates get the same day because isPlanOf recognises a plan by that pair; with another
    // dateNext, the next save would not take the visit for a plan.
    Visit plan;
    plan.date = day;
    plan.dateNext = day;
    plan.visitorRef = visitor;
    plan.customerRef = customer;
    plan.syncFlag = SyncFlag::NON;
    return plan;
}

VisitPlanPage::VisitPlanPage(const PageContext &context, QMap<qint64, Customer> remembered,
                             QWidget *parent)
    : FeaturePage(context, u"AssigningPage"_s, QString(), parent)
    , m_remembered(std::move(remembered))
{
    m_manager = isManagerRole(currentUserAccess(scope()).role);
    setTitle(m_manager ? Tr {u"Assigning"_s, u"تخصیص"_s, u"Assigning"_s}.str()
                       : Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s}.str());
    // Without the manager role m_save stays null, so users of saveButton() must allow for that.
    if (m_manager) {
        m_save = new QPushButton(saveText.str());
        m_save->setObjectName(u"visitPlanSave"_s);
        addTitleAction(m_save);
        connect(m_save, &QPushButton::clicked, this, [this] { savePlan(); });
    }
    // A reference into the shared provider, not a copy: the assigning setup has to be written to
    // it before the customer list is built further down.
    CustomerListFilter &filter = scope().notifier(customerFilterProvider)->value;
    startAssigningCustomerFilter(filter);

    auto *body = new QWidget;
    body->setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 0, 10, 0);
    auto *tile = new QHBoxLayout;
    m_visitor = new QPushButton(body);
    m_visitor->setObjectName(u"visitPlanVisitor"_s);
    m_visitor->setEnabled(m_manager);
    tile->addWidget(m_visitor, 1);
    m_clear = new QToolButton(body);
    m_clear->setObjectName(u"visitPlanVisitorClear"_s);
    m_clear->setIcon(namedIcon(u"edit-clear"_s));
    tile->addWidget(m_clear);
    layout->addLayout(tile);
    m_day = new QComboBox(body);
    m_day->setObjectName(u"visitPlanDay"_s);
    for (const auto &[day, name] : visitDayNames())
        m_day->addItem(name, int(day));
    layout->addWidget(m_day);

    const QDate today = QDate::currentDate();
    // Done before the list is built and before the day box reads visitDayProvider, so both start
    // from what this call has set.
    if (!m_manager) {
        // A visitor's plan is his own, opened on today's day.
        planOwnVisits(scope(), currentUser(), filter, today);
    }
    m_customers = new CustomerListScreen(context, true, body);
    layout->addWidget(m_customers, 1);
    setBody(body);

    // The box is placed by the day stored as item data, not by position, so the order of the
    // entries does not matter here.
    m_day->setCurrentIndex(m_day->findData(int(scope().read(visitDayProvider))));
    // The activated signal comes from the user's choice and not from setCurrentIndex, so chooseDay
    // can move the box without calling itself again.
    connect(m_day, &QComboBox::activated, this,
            [this](int index) { chooseDay(TypeDay(m_day->itemData(index).toInt())); });
    connect(m_visitor, &QPushButton::clicked, this, [this] { pickVisitor(); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (!m_manager)
            return;
        // No load follows: the ticks and the remembered plan stay until the next load replaces
        // them.
        scope().notifier(visitorSelectionProvider)->setState(initItemgroup());
        showVisitor();
    });
    showVisitor();
    if (!m_manager)
        m_customers->reload();
}

DateTime VisitPlanPage::plannedDate() const
{
    // Loading and saving both take their date from here, so a plan is looked up and written by the
    // same rule.
    return computeNextWeekdayDate(scope());
}

// Reads the selection from the provider, so it has to run after each change there. Without a name
// the tile shows the bare title; the clear button is hidden at id 0 and from a visitor.
void VisitPlanPage::showVisitor()
{
    const Itemgroup visitor = scope().read(visitorSelectionProvider);
    const QString title = Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s};
    m_visitor->setText(visitor.name.isEmpty() ? title : title + u": "_s + visitor.name);
    m_clear->setVisible(m_manager && visitor.id != 0);
}

void VisitPlanPage::chooseDay(TypeDay day)
{
    // The provider is set first because loadPlan works from shared state, not from the box. The
    // load is started and not waited for; planLoaded tells when it has succeeded.
    scope().notifier(visitDayProvider)->setState(day);
    m_day->setCurrentIndex(m_day->findData(int(day)));
    loadPlan();
}

void VisitPlanPage::chooseVisitor(const Customer &visitor)
{
    if (!m_manager)
        return;
    // The selection must be stored before the two calls below, which both read it back from the
    // provider.
    scope().notifier(visitorSelectionProvider)->setState(initItemgroup(visitor.id, visitor.name));
    showVisitor();
    loadPlan();
}

QCoro::Task<void> VisitPlanPage::pickVisitor()
{
    if (!m_manager)
        co_return;
    const QPointer<VisitPlanPage> self(this);
    const FeatureServices services = scope().read(featureServicesProvider);
    // The picker is an optional service; without one the click does nothing.
    if (!services.pickVisitor)
        co_return;
    QCoro::Task<std::optional<Customer>> picking = services.pickVisitor(this);
    const std::optional<Customer> visitor = co_await std::move(picking);
    // The page may have been closed while the picker was open, and a cancelled pick returns
    // nothing; either way the earlier choice stays.
    if (self && visitor)
        chooseVisitor(*visitor);
}

void VisitPlanPage::refresh()
{
    loadPlan();
}

// Does nothing without a chosen visitor, and then planLoaded is not emitted either. A failed
// request on the manager's path does not emit it.
QCoro::Task<void> VisitPlanPage::loadPlan()
{
    const QPointer<VisitPlanPage> self(this);
    const qint64 visitor = scope().read(visitorSelectionProvider).id;
    if (visitor == 0)
        co_return;
    const DateTime day = plannedDate();
    CustomerListFilter &shared = scope().notifier(customerFilterProvider)->value;
    // A visitor's list is itself the plan, so the condition goes into the shared filter and the
    // list does the fetching. planLoaded here means that the reload was asked for, not that it has
    // finished.
    if (!m_manager) {
        shared.lastVisit = true;
        shared.lastVisitVisitorRef = visitor;
        shared.lastVisitDate = day;
        m_customers->reload();
        Q_EMIT planLoaded();
        co_return;
    }
    // The manager's query uses a filter of its own. Setting lastVisit on the shared one would
    // narrow the list he ticks from to customers already planned.
    CustomerListFilter planned;
    initCustomerListFilter(planned);
    planned.lastVisit = true;
    planned.lastVisitVisitorRef = visitor;
    planned.lastVisitDate = day;
    setBusy(true);
    const CustomerRepository repository;
    QCoro::Task<ApiResult<QList<Customer>>> listing = repository.repoListCustomers(planned);
    const ApiResult<QList<Customer>> answer = co_await std::move(listing);
    // Nothing of the page, its scope included, may be touched after the wait if it was closed
    // meanwhile.
    if (!self)
        co_return;
    setBusy(false);
    if (!apiResultHasNoError(answer)) {
        // The choice and the remembered plan stay as they were.
        showMessageSnackBar(this, errorMessageOf(answer));
        co_return;
    }
    CustomerListFilter &filter = scope().notifier(customerFilterProvider)->value;
    // The fetched plan replaces the ticks rather than joining them, so those of another visitor or
    // day do not carry over. An answer without data counts as an empty plan.
    filter.selected.clear();
    const auto customers = answer.data().value_or(QList<Customer>());
    for (const Customer &c : customers)
        if (hasLastVisit(c))
            filter.selected.insert(c.id, c);
    // This copy is the baseline savePlan compares with; later ticks change the filter's map and
    // leave it alone.
    m_remembered = filter.selected;
    m_customers->reload();
    Q_EMIT planLoaded();
}

// Works in two passes. With customers 1 and 2 remembered and 2 and 3 ticked, 2 is kept if its last
// visit is already this plan, 3 gets a new visit, and 1 is left over for removal. Without the
// manager role or a visitor it returns an empty report and emits nothing.
QCoro::Task<VisitPlanSaveReport> VisitPlanPage::savePlan()
{
    VisitPlanSaveReport report;
    const QPointer<VisitPlanPage> self(this);
    const qint64 visitor = scope().read(visitorSelectionProvider).id;
    if (!m_manager || visitor == 0)
        co_return report;
    // Day, time, ticks and remembered plan are copied before the first wait, so changes made on
    // the page while the requests run do not alter this save.
    const DateTime day = plannedDate();
    const DateTime now = DateTime::currentDateTime();
    const QMap<qint64, Customer> ticked = scope().notifier(customerFilterProvider)->value.selected;
    QMap<qint64, Customer> before = m_remembered;
    QMap<qint64, Customer> kept;
    const VisitRepository visits;
    setBusy(true);
    for (const Customer &c : ticked) {
        // Taken out whether or not the write below succeeds, so that only unticked customers reach
        // the removal pass.
        before.remove(c.id);
        if (isPlanOf(c.VisitLast, visitor, day)) {
            kept.insert(c.id, c);
            continue;
        }
        // Any other last visit took place, or is another day's: it stays as it is.
        QCoro::Task<ApiResult<Visit>> writing = visits.create(newPlanVisit(visitor, c.id, day));
        const ApiResult<Visit> answer = co_await std::move(writing);
        if (!self)
            co_return report;
        if (apiResultHasNoError(answer)) {
            ++report.written;
            // The remembered copy carries the visit just created, because the removal pass of a
            // later save works from the remembered visit.
            Customer planned = c;
            planned.VisitLast = answer.data();
            kept.insert(c.id, planned);
        } else {
            // A failed customer is not remembered but stays ticked, so the next save tries it
            // again. One failure does not stop the others.
            ++report.failed;
            logWarning(u"visit plan of customer %1 not written: %2"_s.arg(c.id).arg(
                errorMessageOf(answer)));
        }
    }
    for (const Customer &c : std::as_const(before)) {
        // Removes only stored visits dated after now: on a Monday, Wednesday's visit goes and
        // Sunday's stays. Skipped customers still drop out of the remembered plan.
        if (!c.VisitLast || c.VisitLast->id == 0 || !(c.VisitLast->date > now))
            continue;
        QCoro::Task<ApiResult<Visit>> removing = visits.remove(*c.VisitLast);
        const ApiResult<Visit> answer = co_await std::move(removing);
        if (!self)
            co_return report;
        if (apiResultHasNoError(answer)) {
            // Removals count as written too, so one creation and one removal give 2.
            ++report.written;
        } else {
            ++report.failed;
            // Keeping the customer remembered lets the next save try the removal again if he is
            // still unticked.
            kept.insert(c.id, c);
        }
    }
    m_remembered = kept;
    setBusy(false);
    m_customers->reload();
    // Also reached when nothing had to change, so an unchanged plan is confirmed as saved.
    if (report.failed == 0)
        showResultToast(this, saveText);
    else
        showMessageSnackBar(this,
                            saveText.str() + u": "_s + QString::number(report.failed) + u' '
                                + Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s}.str());
    Q_EMIT planSaved(report.failed);
    co_return report;
}

} // namespace kv
