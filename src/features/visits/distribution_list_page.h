#pragma once

// The distribution list of the route "distributionList" (and the home page's "distribution"
// pane): the distributions as a report grid that pages in as it scrolls, the status entries and
// Add above it, the filter panel behind Filters, and each row's open and delete buttons.

#include "api/accounting_operations.h"
#include "features/cheques/settlements/distribution_lines.h"
#include "features/feature_page.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace kv {

class ButtonRow;
class DateRangeFilter;
class MenuTile;
class PagedGridView;

struct DistributionListPageState
{
    // The panel's own filter and distributor name, kept between its openings.
    DocListFilter panelFilter;
    QString distributorName;
    DistributionGridState grid;
};

// The panel of Filters: the statuses, the date range and the distributor of the panel's own
// filter; its "Filters" header applies (accepts).
class DistributionFilterPanel : public QDialog
{
    Q_OBJECT

public:
    using Picker = std::function<QCoro::Task<std::optional<Customer>>(QWidget *context)>;
    DistributionFilterPanel(DistributionListPageState &state, Picker pick, QWidget *parent);

    QPushButton *applyButton() const { return m_apply; }
    QList<QCheckBox *> statusChips() const { return m_chips; }
    DateRangeFilter *rangeField() const { return m_range; }
    MenuTile *distributorTile() const { return m_distributor; }
    // The distributor tile's tap, or with `clear` its clear button.
    QCoro::Task<void> pickDistributionFilterDistributor(bool clear = false);

private:
    void showDistributor();

    DistributionListPageState &m_state;
    Picker m_pick;
    QPushButton *m_apply = nullptr;
    QList<QCheckBox *> m_chips;
    DateRangeFilter *m_range = nullptr;
    MenuTile *m_distributor = nullptr;
    QWidget *m_distributorHost = nullptr;
};

class DistributionListPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit DistributionListPage(const PageContext &context, QWidget *parent = nullptr);
    // The home page's pane: the same list without a title bar.
    DistributionListPage(const PageContext &context, Untitled, QWidget *parent = nullptr);

    DistributionListPageState &state() { return *m_state; }
    PagedGridView *frame() const { return m_frame; }
    ButtonRow *statusRow() const { return m_status; }
    DistributionFilterPanel *openPanel() const { return m_panel; }

    void refresh() override;
    void refreshDistributionList();
    void selectDistributionTab(DistributionTab tab);
    void addDistribution();
    void openRow(qint64 id);
    // "Checking" first; the removal itself asks for the right again.
    QCoro::Task<void> confirmDeleteDistributionRow(qint64 id);
    QCoro::Task<void> deleteDistributionRow(qint64 id);
    QCoro::Task<bool> showDistributionFilterDialog();

private:
    void build();
    void showTabs();

    DistributionListPageState *m_state = nullptr;
    PagedGridView *m_frame = nullptr;
    ButtonRow *m_status = nullptr;
    QPointer<DistributionFilterPanel> m_panel;
};

} // namespace kv
