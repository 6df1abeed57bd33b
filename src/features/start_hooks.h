#pragma once

// The steps that screen states run once when they are created, for the screens whose pages
// come later: the visit planning of the assigning screen, the visitor map's refresh, the
// daily history's range and the reports screen's tabs. Each is a plain function or a small
// object that the page calls from its start and releases with its state.

#include "core/date_range.h"
#include "core/date_time.h"
#include "features/shared_providers.h"
#include "models/customer.h"
#include "models/enums.h"
#include "models/itemgroup.h"
#include "models/list_filters.h"
#include "models/user.h"
#include "models/visit.h"
#include "platform/state/future_provider.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <functional>

namespace kv {

// The visitor whose customers are being assigned; id 0: none chosen.
class AssignmentItemGroupSelection : public Notifier<Itemgroup>
{
public:
    AssignmentItemGroupSelection();
};
extern const NotifierProvider<AssignmentItemGroupSelection> visitorSelectionProvider;

// The week day being planned; Sunday at first.
class VisitDaysNotifier : public Notifier<TypeDay>
{
public:
    VisitDaysNotifier()
        : Notifier<TypeDay>(TypeDay::Sunday)
    {
    }
};
extern const NotifierProvider<VisitDaysNotifier> visitDayProvider;

// The day of the week of a date, Sunday first.
TypeDay typeDayOf(QDate date);

// The next date after today that falls on the day, at 00:00: a later day always, seven days
// ahead when the day is today's.
DateTime computeNextWeekdayDate(TypeDay day, QDate today);
// The day held by visitDayProvider.
DateTime computeNextWeekdayDate(ProviderContainer &scope, QDate today = QDate::currentDate());

// A customer counts as visited when it carries its last visit.
inline bool hasLastVisit(const Customer &customer)
{
    return customer.VisitLast.has_value();
}

// The assigning screen's start, steps that need no frame: the shared customer filter is
// reset and then always asks the server, with the last visits.
void startAssigningCustomerFilter(CustomerListFilter &filter);

// After the first frame: a user who is neither ADMIN nor MANAGER plans its own visits for
// today's week day: the day, the visitor (the user's own customer entry) and the plan's filter
// are set. False for ADMIN and MANAGER, who pick them themselves; nothing changes then.
bool planOwnVisits(ProviderContainer &scope, const Profile &user, CustomerListFilter &filter,
                   QDate today = QDate::currentDate());

// The visitor tracking period as a timer period: whole seconds, at least 1.
int trackingTimerSeconds(int period);

// The visitor map's route lines and its refresh: every tracking period the map is drawn again
// with the points received since; the map never draws a point that no tracking report gave.
class VisitorMapState : public QObject
{
    Q_OBJECT

public:
    explicit VisitorMapState(int trackingPeriodSeconds, QObject *parent = nullptr);
    ~VisitorMapState() override;

    // The start: the periodic refresh begins.
    void start();
    // The disposal: the timer stops and goes; no refresh follows.
    void dispose();
    bool isRunning() const { return m_timer && m_timer->isActive(); }
    int periodSeconds() const { return m_period; }

    // A point that a tracking report gave; points without a position are not drawn.
    void addReceivedPoint(const Tracking &point);
    const QList<QList<QPointF>> &routeLines() const { return m_lines; }

Q_SIGNALS:
    // The map is drawn again.
    void rebuildRequested();

private:
    int m_period;
    QTimer *m_timer = nullptr;
    QList<QList<QPointF>> m_lines {QList<QPointF>()};
    QList<qint64> m_visitors; // the visitor of each line
};

// The daily history report's start: the range becomes the last 30 days up to now.
void resetDailyHistoryRange(DateRange &range, const DateTime &now);

// The reports screen's tabs: one controller for the process, made afresh with one tab by each
// opening of the screen and replaced whenever a report opens or closes.
struct ReportsTabController
{
    int length = 1;
    int index = 0;
    int generation = 0; // how many controllers were made in this run
};
ReportsTabController &reportsTabController();
// The start of the reports screen.
void startReportsTabs();
// A new controller over the open reports, the last one selected.
void replaceReportsTabs(int length);

// The customer list's tabs: ADMIN and MANAGER have one more.
int customerListTabCount(AppRoles role);
// The home dashboard tab's tabs.
constexpr int homeDashboardTabCount = 3;
// The customer list's view mode: the stored preference "customerListView" when the list
// stands alone, TILE inside the SMS screen or the accounts tab.
ListViewMode customerListViewMode(bool embedded, int storedView);

// The chat screen's start: every role but ADMIN and MANAGER gets a chat of its own, created
// empty (createChat). Nothing, and no request, for ADMIN and MANAGER.
QCoro::Task<std::optional<ApiResult<Chat>>> startChatScreen(ProviderContainer &scope,
                                                            AppRoles role);

// Each customer's last visit by customer id; a later visit of a customer in the answer replaces
// an earlier one.
QHash<qint64, Visit> lastVisitsByCustomer(const QList<Visit> &visits);
// The server's last visits of all customers; an empty map, without a query, while the server
// cannot be reached or the work mode is Offline; an error state when the query fails.
extern const FutureProvider<QHash<qint64, Visit>> lastVisitsByCustomerProvider;

} // namespace kv
