#pragma once

// The paged lists of visits and of tracking points that the two field reports show, and the
// visit state choice of the visits report. Both lists read their filter from the run's filter
// holder at each page, so a filter changed in place applies from the next page asked. A user
// who is neither ADMIN nor MANAGER is shown only his own visits and points, whoever the
// filter names.

#include "api/field_repositories.h"
#include "features/shared_providers.h"
#include "widgets/paged_list.h"

#include <QComboBox>
#include <QPointer>

namespace kv {

// The person whose visits and points a user of the role may see: his own person (the
// signed-in profile's customer; -1, nobody, without one) unless the role sees everyone (none
// then).
std::optional<qint64> ownVisitorRef(AppRoles role, const Profile &user);

// One page of visits by the filter: its page and take set first, the visitor limited to the
// user's own where the role asks for it.
QCoro::Task<ApiResult<QList<Visit>>> fetchVisitsPage(VisitListFilter *filter, int pageKey,
                                                     int pageSize, std::optional<qint64> ownVisitor,
                                                     VisitRepository repository = VisitRepository());
QCoro::Task<ApiResult<QList<Tracking>>>
loadTrackingPage(TrackingFilter *filter, int pageKey, int pageSize, std::optional<qint64> ownVisitor,
                 TrackingRepository repository = TrackingRepository());

// The visits of visitListFilterProvider, 20 a page from page 1.
class VisitsPagedNotifier : public PagedListModel<Visit>
{
    Q_OBJECT
public:
    VisitsPagedNotifier(ProviderContainer *scope, QObject *parent = nullptr);
};

// The points of trackingFilterProvider, 20 a page from page 1; a page already loaded is not
// asked again.
class TrackingPagedNotifier : public PagedListModel<Tracking>
{
    Q_OBJECT
public:
    TrackingPagedNotifier(ProviderContainer *scope, QObject *parent = nullptr);
};

// All, Visiting, Visited: the filter's state (NON, VISITING, VISITED), written at once.
class VisitFilterBar : public QComboBox
{
    Q_OBJECT
public:
    VisitFilterBar(VisitListFilter *filter, QWidget *parent = nullptr);
    void choose(CustomerStateType state);

private:
    VisitListFilter *m_filter;
};

} // namespace kv
