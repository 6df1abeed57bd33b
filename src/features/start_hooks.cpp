/*
 * Computes the starting state of several screens: the visit plan's day, visitor and customer
 * filter, the map's lines and refresh timer, a date range and the report tabs. The planning steps
 * share visitDayProvider, so the day must be set there before a date is computed from the scope.
 * The map object is driven by start(), addReceivedPoint() and dispose(), while the tabs live in
 * one process-wide record that is overwritten in place.
 */
#include "features/start_hooks.h"

#include "api/field_repositories.h"
#include "platform/state/provider_container.h"

#include <stdexcept>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

AssignmentItemGroupSelection::AssignmentItemGroupSelection()
    : Notifier<Itemgroup>(initItemgroup())
{
}

const NotifierProvider<AssignmentItemGroupSelection>
    visitorSelectionProvider(u"visitorSelectionProvider"_s);
const NotifierProvider<VisitDaysNotifier> visitDayProvider(u"visitDayProvider"_s);

TypeDay typeDayOf(QDate date)
{
    // Qt counts Monday 1 ... Sunday 7.
    return static_cast<TypeDay>(date.dayOfWeek() % 7);
}

DateTime computeNextWeekdayDate(TypeDay day, QDate today)
{
    const int d = static_cast<int>(day);
    const int t = static_cast<int>(typeDayOf(today));
    // From Wednesday (3), Friday (5) lies 5 - 3 = 2 days ahead and Sunday (0) lies 7 - 3 + 0 = 4.
    const int ahead = t < d ? d - t : 7 - t + d;
    return DateTime(today.addDays(ahead), 0);
}

DateTime computeNextWeekdayDate(ProviderContainer &scope, QDate today)
{
    return computeNextWeekdayDate(scope.read(visitDayProvider), today);
}

int customerListTabCount(AppRoles role)
{
    return isManagerRole(role) ? 5 : 4;
}

ListViewMode customerListViewMode(bool embedded, int storedView)
{
    return embedded ? ListViewMode::TILE : ListViewMode(storedView);
}

QCoro::Task<std::optional<ApiResult<Chat>>> startChatScreen(ProviderContainer &scope,
                                                            AppRoles role)
{
    if (isManagerRole(role))
        co_return std::nullopt;
    co_return co_await createChat(scope, Chat());
}

void startAssigningCustomerFilter(CustomerListFilter &filter)
{
    resetCustomerListFilter(filter);
    // Set after the reset, which could otherwise clear it again.
    filter.lastVisit = true;
}

bool planOwnVisits(ProviderContainer &scope, const Profile &user, CustomerListFilter &filter,
                   QDate today)
{
    if (isManagerRole(user.appRole))
        return false;
    // The day goes in first because computeNextWeekdayDate() reads it back below. As it is today's
    // own week day, the limit comes out seven days ahead.
    scope.notifier(visitDayProvider)->setState(typeDayOf(today));
    scope.notifier(visitorSelectionProvider)->setState(initItemgroup(user.customerId, user.name));
    // The planned customers: those of this visitor, with their last visit before the next
    // visit day.
    if (user.customerId != 0) {
        filter.lastVisit = true;
        filter.lastVisitVisitorRef = user.customerId;
        filter.lastVisitDate = computeNextWeekdayDate(scope, today);
    }
    return true;
}

int trackingTimerSeconds(int period)
{
    // A QTimer with interval 0 would fire on every pass of the event loop, so 0 and negative
    // periods become 1.
    return std::max(1, period);
}

VisitorMapState::VisitorMapState(int trackingPeriodSeconds, QObject *parent)
    : QObject(parent)
    , m_period(trackingTimerSeconds(trackingPeriodSeconds))
{
}

VisitorMapState::~VisitorMapState()
{
    dispose();
}

void VisitorMapState::start()
{
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_period * 1000);
    connect(m_timer, &QTimer::timeout, this, &VisitorMapState::rebuildRequested);
    m_timer->start();
}

void VisitorMapState::dispose()
{
    if (!m_timer)
        return;
    m_timer->stop();
    delete m_timer;
    // Cleared so that a second dispose(), such as the destructor's, does nothing and start() can
    // make a new timer.
    m_timer = nullptr;
}

void VisitorMapState::addReceivedPoint(const Tracking &point)
{
    if (point.latitudes == 0 && point.longitudes == 0)
        return;
    // The first visitor keeps the first line; each further visitor gets a line of its own.
    qsizetype line = m_visitors.indexOf(point.visitorRef);
    if (line < 0) {
        if (!m_visitors.isEmpty())
            m_lines.append(QList<QPointF>());
        m_visitors.append(point.visitorRef);
        line = m_visitors.size() - 1;
    }
    m_lines[line].append(QPointF(point.latitudes, point.longitudes));
}

void resetDailyHistoryRange(DateRange &range, const DateTime &now)
{
    range.to = now;
    range.from = now.addDays(-30);
}

ReportsTabController &reportsTabController()
{
    static ReportsTabController controller;
    return controller;
}

void startReportsTabs()
{
    replaceReportsTabs(1);
}

void replaceReportsTabs(int length)
{
    ReportsTabController &controller = reportsTabController();
    // Length 3 selects index 2; 0 or less counts as 1, which keeps the index from falling to -1.
    // The generation rises even when length and index stay the same.
    controller.length = std::max(1, length);
    controller.index = controller.length - 1;
    ++controller.generation;
}


QHash<qint64, Visit> lastVisitsByCustomer(const QList<Visit> &visits)
{
    QHash<qint64, Visit> byCustomer;
    for (const Visit &visit : visits)
        byCustomer.insert(visit.customerRef, visit);
    return byCustomer;
}

const FutureProvider<QHash<qint64, Visit>> lastVisitsByCustomerProvider(
    u"lastVisitsByCustomerProvider"_s, [](Ref) -> QCoro::Task<QHash<qint64, Visit>> {
        const ApiResult<QList<Visit>> result = co_await VisitRepository().lastVisits(VisitListFilter());
        if (!apiResultHasNoError(result) || !result.data())
            throw std::runtime_error(result.errorText().value_or(u"VisitLasts"_s).toStdString());
        co_return lastVisitsByCustomer(*result.data());
    });

} // namespace kv
