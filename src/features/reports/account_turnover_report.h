#pragma once

// The account turnover (route "reportTrans") and its twin the database log (route
// "reportLogTrans", db_log_report.h): journal lines as the report grid or as cards, each over
// its one filter of the run. The turnover's callers preset its filter for an account or a set
// of kinds; an open page follows at once, grid and cards alike. Opened to pick lines, the
// cards carry ticks and the grid check boxes, and the pick button hands back the ticked lines.

#include "core/report_filter.h"
#include "features/feature_page.h"
#include "features/finance/accounts/trans_report_rows.h"
#include "features/shared_providers.h"
#include "models/enums.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace kv {

class ActionTypeFilter;
class PagedGridView;
class ReportCommandMenu;
class ReportView;
class ScrollTopRefreshButton;
class TransCardList;
class TransLineCard;

using TransFilterHolder = FilterHolder<TransListFilter>;
// The log's filter (its log switch on); the turnover's is accountTurnoverFilterProvider of the
// money forms, which open it for their account as well.
extern const ChangeNotifierProvider<TransFilterHolder> databaseLogFilterProvider;

// Presets the turnover for one account: its id and name, no kinds and no excluded codings,
// page 1; an open turnover page reloads.
void presetTurnoverForAccount(ProviderContainer &scope, qint64 accountRef, const QString &name);
// Presets it for kinds and excluded codings with no account; an open page reloads.
void presetTurnoverForKinds(ProviderContainer &scope, const QList<TransType> &kinds,
                            const QList<qint64> &excludedCodings);

// TILE becomes TABLE, every other mode TILE.
ListViewMode toggledReportView(ListViewMode mode);

// What the report's filter panel applies to the lines' filter: page 0, the range, the account
// and its label, the kinds, the owner and its label; no excluded codings.
void applyReportFilterToLines(const ReportFilter &from, TransListFilter &to);

struct TransReportState
{
    ReportFilter reportFilter {true, true, false, false, std::nullopt, true};
    ListViewMode mode = ListViewMode::TABLE;
    std::shared_ptr<TransReportRecords> records = std::make_shared<TransReportRecords>();
};

class TransReportPage : public FeaturePage
{
    Q_OBJECT

public:
    bool isLog() const { return m_log; }
    bool pickMode() const { return m_pick; }
    TransListFilter &filter() const { return m_filter->value; }
    ListViewMode mode() const { return m_state->mode; }
    bool showsGrid() const;
    PagedGridView *frame() const { return m_frame; }
    TransCardList *cards() const { return m_cards; }
    ReportCommandMenu *cardMenu() const { return m_menu; }
    QLabel *heading() const { return m_heading; }
    QLabel *accountHeading() const { return m_accountHeading; }
    QWidget *footRow() const { return m_foot; }
    QToolButton *pickButton() const { return m_pickButton; }
    // The filter panel and the log's action chips on it, while the filter dialog is open.
    ActionTypeFilter *actionFilter() const;
    ReportView *filterView() const;
    const QList<Trans> &gridRecords() const { return m_state->records->loaded; }

    // The menu's commands of the cards.
    QCoro::Task<void> runFilters();
    void printLines();
    void toggleView();
    void search(const QString &text);
    // Grid and cards from page 1.
    void refresh() override;
    // The ticked lines of the cards (or the checked rows of the grid); the page closes.
    QList<Trans> pickLines();
    // The roll job the Print entry shows, for the lines the cards hold.
    QList<Trans> printedLines() const;
    // What a card's delete does while picking: the screen that picks decides (the settlement
    // takes out its own line with the document); unset, the line's document is removed. The
    // lines load again after it.
    using LineDeletion = std::function<QCoro::Task<void>(Trans line)>;
    void setLineDeletion(LineDeletion deletion) { m_lineDeletion = std::move(deletion); }
    // What a line's edit does while picking: the screen that picks opens the document where it
    // shows it; unset, the line's document opens as outside picking.
    using LineOpening = std::function<void(const Trans &line)>;
    void setLineOpening(LineOpening opening) { m_lineOpening = std::move(opening); }

Q_SIGNALS:
    void linesPicked(const QList<Trans> &lines);

protected:
    TransReportPage(const PageContext &context, bool log, bool pick, const QString &objectName,
                    const QString &title, QWidget *parent);

private:
    QWidget *buildCardPage();
    TransLineCard *cardOf(const Trans &line);
    void showMode();
    QCoro::Task<bool> openFilterDialog(QWidget *host);
    void onCardAction(const Trans &line, const QString &name);
    QCoro::Task<void> deleteLine(Trans line);
    void onGridAction(int action, const GridRowData &row);

    bool m_log = false;
    bool m_pick = false;
    LineDeletion m_lineDeletion;
    LineOpening m_lineOpening;
    TransReportState *m_state = nullptr;
    TransFilterHolder *m_filter = nullptr;
    std::unique_ptr<TransFilterHolder> m_ownFilter;
    QStackedWidget *m_views = nullptr;
    PagedGridView *m_frame = nullptr;
    QWidget *m_cardPage = nullptr;
    TransCardList *m_cards = nullptr;
    ReportCommandMenu *m_menu = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_accountHeading = nullptr;
    QWidget *m_foot = nullptr;
    QToolButton *m_pickButton = nullptr;
    ScrollTopRefreshButton *m_scrollTop = nullptr;
    QPointer<ActionTypeFilter> m_actions;
    QPointer<ReportView> m_view;
};

class AccountTurnoverReportPage : public TransReportPage
{
    Q_OBJECT

public:
    explicit AccountTurnoverReportPage(const PageContext &context, bool pick = false,
                                       QWidget *parent = nullptr);
};

QString accountTurnoverTitle();

} // namespace kv
