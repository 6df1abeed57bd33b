#pragma once

// The two field reports: the tracking report (a card per tracking point, "reportTracking")
// and its twin the visits report (a card per visit, "reportVisit"), each with a search, a
// filter dialog, a refresh and, on every card, the place in the system's map.

#include "core/report_filter.h"
#include "features/feature_page.h"
#include "models/field_filters.h"
#include "models/visit.h"
#include "features/visits/visit_lists.h"
#include "widgets/report_view.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QListView;
class QPushButton;

namespace kv {

class CommandMenu;
class ReportCommandMenu;
class ReportView;
class ScrollTopRefreshButton;
class TrackingPagedNotifier;
class VisitsPagedNotifier;
class VisitFilterBar;

// The report's filter dialog: the view in the responsive filter box; true only when its apply
// button closed it.
QCoro::Task<bool> showReportPanelDialog(QWidget *context, ReportView *view);

// What the cards show.
QString trackingCardTitle(const Tracking &point); // "start: 12"
QString trackingVisitorText(const Tracking &point); // "2.Visitor", "7." without a record
QString trackingPositionText(const Tracking &point); // the longitude first
QString visitCardTitle(const Visit &visit); // "Type: 12", ": 12" without a type

// The filters of the two reports: the date range, the visitor and the user; the visits report
// also the customer. The visitor field only for those who see everyone.
ReportFilter trackingReportFilter(bool everyone);
ReportFilter visitReportFilter(bool everyone);
// The apply steps of the two dialogs.
void applyTrackingReportFilter(const ReportFilter &from, TrackingFilter &to);
void applyVisitReportFilter(const ReportFilter &from, VisitListFilter &to);

// The state of a report page, kept in the page's scope.
struct FieldReportState
{
    ReportFilter filter;
};

// A card with three rows: the title and the date, the band, the chips and the map pin.
class FieldCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Card
    {
        QString title;
        QString date;
        QString band;
        QStringList chips;
    };
    using CardOf = std::function<Card(int row)>;
    FieldCardDelegate(CardOf cardOf, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The map pin of a card drawn in the rectangle.
    static QRect pinRect(const QRect &card, Qt::LayoutDirection direction);

private:
    CardOf m_cardOf;
};

class TrackingReportPage : public FeaturePage
{
    Q_OBJECT
public:
    explicit TrackingReportPage(const PageContext &context, QWidget *parent = nullptr);

    CommandMenu *commands() const { return m_commands; }
    QListView *list() const { return m_list; }
    TrackingPagedNotifier *points() const { return m_points; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    ScrollTopRefreshButton *refreshButton() const { return m_refresh; }

    void search(const QString &text);
    QCoro::Task<void> openFilters();
    // Filters' dialog while it is open.
    ReportView *filterView() const { return m_filterView; }
    void refresh() override;
    // The pin of the card: the point's place in the system's map.
    void openPlace(int row);

private:
    FieldReportState *m_state;
    CommandMenu *m_commands = nullptr;
    QListView *m_list = nullptr;
    TrackingPagedNotifier *m_points = nullptr;
    ScrollTopRefreshButton *m_refresh = nullptr;
    QPointer<ReportView> m_filterView;
};

// The visits report's Status tile: the visit type of the visits filter, chosen or cleared at
// once.
class VisitsReportPanel : public QWidget
{
    Q_OBJECT
public:
    VisitsReportPanel(ProviderContainer *scope, QWidget *parent = nullptr);
    QPushButton *tile() const { return m_tile; }
    QPushButton *clearButton() const { return m_clear; }
    // The "Status" tile's action: clear, or pick a visit type.
    QCoro::Task<void> pickVisitTypeFilter(bool clear);

    using TypePicker = std::function<QCoro::Task<std::optional<std::pair<qint64, QString>>>(QWidget *)>;
    void setTypePicker(TypePicker picker) { m_pick = std::move(picker); }

private:
    void showType();
    ProviderContainer *m_scope;
    TypePicker m_pick;
    QPushButton *m_tile = nullptr;
    QPushButton *m_clear = nullptr;
};

class VisitReportPage : public FeaturePage
{
    Q_OBJECT
public:
    explicit VisitReportPage(const PageContext &context, QWidget *parent = nullptr);

    ReportCommandMenu *commands() const { return m_commands; }
    QListView *list() const { return m_list; }
    VisitsPagedNotifier *visits() const { return m_visits; }
    ReportFilter &reportFilter() const { return m_state->filter; }

    void search(const QString &text);
    QCoro::Task<void> openFilters();
    ReportView *filterView() const { return m_filterView; }
    VisitsReportPanel *panel() const { return m_panel; }
    VisitFilterBar *stateBar() const { return m_stateBar; }
    void refresh() override;
    void openPlace(int row);

private:
    FieldReportState *m_state;
    ReportCommandMenu *m_commands = nullptr;
    QListView *m_list = nullptr;
    VisitsPagedNotifier *m_visits = nullptr;
    ScrollTopRefreshButton *m_refresh = nullptr;
    QPointer<ReportView> m_filterView;
    QPointer<VisitsReportPanel> m_panel;
    QPointer<VisitFilterBar> m_stateBar;
};

} // namespace kv
