#pragma once

// The history tab of the home page: a bar of section chips over one page per section. The
// "All" and receipts-and-payments pages list journal lines in a grid, page by page; the other
// sections are the list screens of their own domains.

#include "features/home/history_state.h"

#include <QWidget>
#include <memory>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kv {

class DataGrid;

// The process-wide outcome of the last action on a journal line (open, delete, refresh);
// every journal-line page listens and reacts to those tagged for it.
class TransActionResults : public QObject
{
    Q_OBJECT

public:
    static TransActionResults &instance();
    void publish(const ApiResult<Trans> &result) { Q_EMIT published(result); }

Q_SIGNALS:
    void published(const kv::ApiResult<kv::Trans> &result);
};

// The journal-line page: the type filter bar on wide layouts, the commands, and the grid.
class TransListPage : public QWidget
{
    Q_OBJECT

public:
    TransListPage(const PageContext &context, TransListFilter *filter, QWidget *sectionBar,
                  HistoryPageState::Lister lister = {}, QWidget *parent = nullptr);

    HistoryPageState &state() { return m_state; }
    DataGrid *grid() const { return m_grid; }
    QList<Trans> lines() const { return m_lines; }
    // The error shown over the grid, empty when none.
    QString errorText() const;
    QPushButton *retryButton() const { return m_retry; }
    bool lastPageReached() const { return m_lastPage; }
    // Clears the rows and loads from the first page.
    void refresh();
    void loadNextPage();
    // Chooses labels of the type filter, as the bar's list does.
    void chooseKindLabels(const QStringList &labels);

Q_SIGNALS:
    void pageLoaded(int page);
    // The page wants a document opened: a route with the document id, or the invoice pane.
    void documentRequested(const kv::HistoryDocument &document);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void react(const ApiResult<Trans> &result);
    void open(const HistoryDocument &document);
    QWidget *buildCommands();
    QWidget *buildTypeBar();

    PageContext m_context;
    HistoryPageState m_state;
    DataGrid *m_grid = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    QList<Trans> m_lines;
    int m_generation = 0;
    bool m_loading = false;
    bool m_lastPage = false;
    bool m_started = false;
};

class HistoryTab : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryTab(const PageContext &context, QWidget *parent = nullptr);

    TabTransList section() const { return m_section; }
    void setSection(TabTransList section);
    QList<HistorySection> sections() const { return m_sections; }
    QWidget *page(TabTransList section) const;
    TransListPage *linesPage(TabTransList section) const;

private:
    QWidget *buildSectionBar();

    PageContext m_context;
    QList<HistorySection> m_sections;
    TabTransList m_section = TabTransList::ALL;
    std::unique_ptr<TransListFilter> m_recPayFilter;
    QStackedWidget *m_pages = nullptr;
    QList<QButtonGroup *> m_chipGroups;
};

} // namespace kv
