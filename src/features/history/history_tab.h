#pragma once

// The history tab of the home page: a bar of section chips over one page per section. The
// "All" and receipts-and-payments pages list journal lines, page by page; the invoice, cheque
// and income-and-expense sections hold the list screens of their own domains (a pending page
// until those are built).

#include "features/feature_page.h"
#include "features/screen_states.h"
#include "features/shared_providers.h"
#include "features/history/history_state.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kv {

class DataGrid;
class DocumentLinesView;
class StatisticsStrip;
class GridLayoutSaver;
class HistoryTypeFilterBar;
class LoadErrorPanel;

// The journal-line page: in the table view the commands, the type filter bar on wide layouts
// and the grid; in the list view the cards. Both show the lines of its state's pages; a page
// that fails shows the page's error over them, whose "Retry" loads that page again.
class TransListPage : public FeaturePage
{
    Q_OBJECT

public:
    TransListPage(const PageContext &context, TransListFilter *filter, QWidget *sectionBar,
                  QWidget *parent = nullptr);

    HistoryPageState &state() { return m_state; }
    // The history's screen state in the page's scope, which its removals go through.
    ScreenState *screenState() const { return m_screen; }
    DataGrid *grid() const { return m_grid; }
    DocumentLinesView *listView() const { return m_list; }
    StatisticsStrip *statistics() const { return m_statistics; }
    HistoryTypeFilterBar *typeBar() const { return m_typeBar; }
    bool tableView() const { return m_table; }
    // The "View" command: table and cards, the choice kept for the next pages.
    void toggleView();
    // "Filters": the dialog over this page's filter; reloads when confirmed.
    void openFilters();
    // Asks, then removes the document behind the line; the outcome comes back tagged.
    void deleteLine(const Trans &line);
    // Details: the invoice behind a trade line (a dialog on a wide window, else its route).
    void viewLine(const Trans &line);
    // Print: a receipt for a cash or card line, else the document or invoice print.
    void printLine(const Trans &line);
    // The command bar's Print: the grid's lines as a table on A4 under the section's name,
    // through the print preview.
    void printGrid();
    // The question before a removal; yes by default is a dialog.
    void setDeleteConfirmation(std::function<QCoro::Task<bool>()> confirm)
    {
        m_confirmDelete = std::move(confirm);
    }
    QList<Trans> lines() const { return m_lines; }
    QPushButton *retryButton() const;
    bool lastPageReached() const { return m_state.lastPageReached(); }
    // Clears the rows and loads from the first page.
    void refresh() override;
    // Loads the page that failed, keeping the lines shown.
    void retry() override { loadNextPage(); }
    void loadNextPage();

Q_SIGNALS:
    void pageLoaded(int page);
    // The page wants a document opened: a route with the document id, or the invoice pane.
    void documentRequested(const kv::HistoryDocument &document);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows the state's lines: the new ones appended, all again after a reload.
    void showLines();
    void react(const ApiResult<Trans> &result);
    void open(const HistoryDocument &document);
    QWidget *buildCommands(bool sectionBar);
    void buildGrid();
    void showView();

    PageContext m_context;
    // The page scope's, kept across a rebuild of the page.
    HistoryPageState &m_state;
    QPointer<ScreenState> m_screen;
    bool m_table = true;
    QStackedWidget *m_views = nullptr;
    QWidget *m_tableBox = nullptr;
    DataGrid *m_grid = nullptr;
    GridLayoutSaver *m_layoutSaver = nullptr;
    DocumentLinesView *m_list = nullptr;
    StatisticsStrip *m_statistics = nullptr;
    HistoryTypeFilterBar *m_typeBar = nullptr;
    std::function<QCoro::Task<bool>()> m_confirmDelete;
    // The lines shown, as the state last gave them.
    QList<Trans> m_lines;
};

// The page of the route "orders": the journal lines over the history's shared filter, without
// the section chips, under a title with the way back. A line whose document opens in the
// home page's entry pane leaves the page, so that the pane is what shows.
class OrdersPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit OrdersPage(const PageContext &context, QWidget *parent = nullptr);

    TransListPage *list() const { return m_list; }
    void refresh() override;

private:
    TransListPage *m_list = nullptr;
};

// A pane of the home page (untitled): the section chips over a page per section.
class HistoryTab : public FeaturePage
{
    Q_OBJECT

public:
    explicit HistoryTab(const PageContext &context, QWidget *parent = nullptr);

    // Its screen state, from its recipe, in the page's scope while the tab lives.
    ScreenState *screenState() const { return m_screen; }
    TabTransList section() const { return m_section; }
    void setSection(TabTransList section);
    QList<HistorySection> sections() const { return m_sections; }
    QWidget *page(TabTransList section) const;
    TransListPage *linesPage(TabTransList section) const;

private:
    QWidget *buildSectionBar();

    QPointer<ScreenState> m_screen;
    QList<HistorySection> m_sections;
    TabTransList m_section = TabTransList::ALL;
    // The page scope's, kept across a rebuild of the page.
    TransListFilter *m_recPayFilter = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QButtonGroup *> m_chipGroups;
};

} // namespace kv
