#pragma once

// The dashboard's statistics: the figures of a period as tiles under a small filter (range,
// customer, visitor, product), in a list form (the narrow home page) and a grid form (the
// wide one), both over the run's one filter and figure list. A tile opens the report behind
// its figure.

#include "features/feature_pages.h"
#include "features/reports/reports_menu.h"
#include "features/shared_providers.h"
#include "models/statistics.h"
#include "widgets/wait_dialog.h"

#include <QDialog>
#include <QFrame>
#include <QList>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kv {

// What a tile's tap does.
struct StatisticsTileTarget
{
    enum class Kind {
        Nothing,
        Report, // the report of `route`: its tab (wide) or its page (narrow)
        CashOrBank, // the cash box and bank account picker, then the turnover of the choice
        AccountPane, // the home page's accounts
        Stock, // the stock report's page, in both layouts
    };
    Kind kind = Kind::Nothing;
    QString route;
};
StatisticsTileTarget statisticsTileTarget(InfoType kind);

// The ten kinds a visitor is shown.
bool isVisitorStatisticsKind(InfoType kind);
// Whether the figure gets a tile for the user.
bool statisticsTileShown(const StatisticsItem &item, const UserAccess &user, bool showAll);
// Whether the user may follow the tile: the route it opens, and for the cash and bank tiles
// the managers' account turnover besides. A tile he may not follow shows its figure only.
bool statisticsTileMayOpen(InfoType kind, const UserAccess &user, const RouteAllowed &allowed);
// The grid form's columns for the window's width.
int statisticsGridColumns(int windowWidth);

// The filter of the run's statistics; its range starts as today.
extern const ChangeNotifierProvider<FilterHolder<StatisticsFilter>> statisticsFilterProvider;

class StatisticsPanel : public QFrame
{
    Q_OBJECT

public:
    StatisticsPanel(const PageContext &context, bool gridForm, QWidget *parent = nullptr);

    bool gridForm() const { return m_grid; }
    // The tiles shown now, in list order, with the kind of each.
    QList<QWidget *> tiles() const { return m_tiles; }
    QList<InfoType> tileKinds() const { return m_kinds; }
    QWidget *tileOf(InfoType kind) const;
    // False after a failed load, until one succeeds: the tiles show the figures of before.
    bool figuresCurrent() const { return m_current; }
    QLabel *notice() const { return m_notice; }
    QCheckBox *allBox() const { return m_all; }
    QPushButton *refreshButton() const { return m_refresh; }
    bool waiting() const { return m_waiting; }
    int columns() const { return m_columns; }
    // The tap of the kind's tile, as the tile runs it.
    void tapTile(InfoType kind);

    // Refresh: the wait dialog, then a load of the filter (a range of one instant asks up to
    // the end of that day).
    void refreshStatistics();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProviderContainer *scope() const;
    void buildFilters(QVBoxLayout *column);
    void showChips();
    void showTiles();
    void sizeGridTiles();
    void markStale(const QString &why);
    QCoro::Task<void> load();
    QCoro::Task<void> pick(int which);

    PageContext m_context;
    bool m_grid;
    bool m_showAll = true;
    bool m_waiting = false;
    bool m_current = true;
    bool m_wideAtBuild = false;
    int m_columns = 4;
    int m_loads = 0;
    WaitDialogHandle m_wait;
    QLabel *m_notice = nullptr;
    QCheckBox *m_all = nullptr;
    QPushButton *m_refresh = nullptr;
    QList<QPushButton *> m_chips;
    QList<QToolButton *> m_clears;
    QWidget *m_tileBox = nullptr;
    QList<QWidget *> m_tiles;
    QList<InfoType> m_kinds;
};

} // namespace kv
