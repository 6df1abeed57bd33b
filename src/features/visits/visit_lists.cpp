/*
 * Feeds the paged lists of visits and tracks, and holds the box that picks which visit state is
 * listed. For each page, the notifier works out from the role and the signed-in user whether the
 * rows must be limited to one person, then passes the shared filter to the fetch function. That
 * function writes the paging into the shared filter but puts the person only into a copy, which
 * goes to the repository. The box writes the chosen state straight into the filter it was given,
 * and a later fetch picks it up.
 */
#include "features/visits/visit_lists.h"

#include "core/texts.h"
#include "features/feature_pages.h"
#include "features/visits/visit_data.h"
#include "models/user.h"

#include <QCoroTimer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

// Nothing returned means no limit. For a role that sees only its own rows, a user with person 12
// gives 12, and one with person 0 gives -1.
std::optional<qint64> ownVisitorRef(AppRoles role, const Profile &user)
{
    if (seesEveryVisitor(role))
        return std::nullopt;
    // No person of his own: nobody's rows (0 would name no one, that is everyone).
    return user.customerId > 0 ? user.customerId : -1;
}

QCoro::Task<ApiResult<QList<Visit>>> fetchVisitsPage(VisitListFilter *filter, int pageKey,
                                                     int pageSize, std::optional<qint64> ownVisitor,
                                                     VisitRepository repository)
{
    filter->page = pageKey;
    filter->take = pageSize;
    // The person goes into this copy, so the visitor chosen in the shared filter is not
    // overwritten. The filter pointer is not used after this line, so it need not last through the
    // wait.
    VisitListFilter asked = *filter;
    if (ownVisitor)
        asked.visitorRef = *ownVisitor;
    co_return co_await repository.list(asked);
}

QCoro::Task<ApiResult<QList<Tracking>>> loadTrackingPage(TrackingFilter *filter, int pageKey,
                                                         int pageSize,
                                                         std::optional<qint64> ownVisitor,
                                                         TrackingRepository repository)
{
    filter->page = pageKey;
    filter->take = pageSize;
    // The same split as for visits, except that a track is limited by its account reference.
    TrackingFilter asked = *filter;
    if (ownVisitor)
        asked.accountRef = *ownVisitor;
    co_return co_await repository.list(asked);
}

VisitsPagedNotifier::VisitsPagedNotifier(ProviderContainer *scope, QObject *parent)
    : PagedListModel<Visit>(
          PageFetcher([scope, holder = QPointer(scope->notifier(visitListFilterProvider))](
                          int pageKey, int pageSize) -> QCoro::Task<ApiResult<QList<Visit>>> {
              // The filter's holder may be gone when a page is asked for; the fetch then fails
              // with an empty message instead of reading it.
              if (!holder)
                  co_return ApiResultFailure<QList<Visit>>(QString());
              // Role and user are read again for each page, so a change of user applies from the
              // next fetch on, without building the list anew.
              const std::optional<qint64> own
                  = ownVisitorRef(currentUserAccess(*scope).role, currentUser());
              co_return co_await fetchVisitsPage(&holder->value, pageKey, pageSize, own);
          }),
          parent)
{
}

TrackingPagedNotifier::TrackingPagedNotifier(ProviderContainer *scope, QObject *parent)
    : PagedListModel<Tracking>(
          PageFetcher([scope, holder = QPointer(scope->notifier(trackingFilterProvider))](
                          int pageKey, int pageSize) -> QCoro::Task<ApiResult<QList<Tracking>>> {
              if (!holder)
                  co_return ApiResultFailure<QList<Tracking>>(QString());
              const std::optional<qint64> own
                  = ownVisitorRef(currentUserAccess(*scope).role, currentUser());
              co_return co_await loadTrackingPage(&holder->value, pageKey, pageSize, own);
          }),
          parent)
{
}

// The filter is borrowed, not owned, and must outlive the box, which writes into it on each
// choice.
VisitFilterBar::VisitFilterBar(VisitListFilter *filter, QWidget *parent)
    : QComboBox(parent)
    , m_filter(filter)
{
    setObjectName(u"visitFilterBar"_s);
    addItem(Tr {u"هەمو"_s, u"همه"_s, u"All"_s}, int(CustomerStateType::NON));
    addItem(Tr {u"سەرداننەکراو"_s, u"در صف ویزیت"_s, u"Visiting"_s}, int(CustomerStateType::VISITING));
    addItem(Tr {u"سەردانکراو"_s, u"ویزیت شده"_s, u"Visited"_s}, int(CustomerStateType::VISITED));
    // The box has only three entries, so a filter holding some other state is shown as All. The
    // filter itself keeps that state until the user chooses.
    const CustomerStateType shown = filter->state == CustomerStateType::VISITING
            || filter->state == CustomerStateType::VISITED
        ? filter->state
        : CustomerStateType::NON;
    setCurrentIndex(findData(int(shown)));
    // activated comes only from the user, so setting the index from code does not touch the
    // filter. That is why choose() has to write the state itself.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant value = itemData(index);
        m_filter->state = value.isValid() ? CustomerStateType(value.toInt()) : CustomerStateType::NON;
    });
}

void VisitFilterBar::choose(CustomerStateType state)
{
    // A state without an entry gives index -1: the box then shows no entry, and the filter falls
    // back to NON.
    const int index = findData(int(state));
    setCurrentIndex(index);
    m_filter->state = index >= 0 ? state : CustomerStateType::NON;
}

} // namespace kv
