#pragma once

// What the paid and the received cheque reports share: the state chooser and the three date
// ranges written into the kind's list filter, the report filter with its dialog and the
// summary figures it sets, the grid mode on the report frame and the card mode with its
// endless list, and the embedded form a host shows under its own section menu.

#include "core/report_filter.h"
#include "features/cheques/cheque_paging.h"
#include "features/cheques/cheque_providers.h"
#include "features/feature_page.h"
#include "features/page_state.h"
#include "models/enums.h"
#include "models/info_type.h"
#include "models/statistics.h"
#include "widgets/data_grid.h"
#include "widgets/report_page.h"

#include <QMap>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kv {

class AppSettings;
class DateRangeField;
class ReportCommandMenu;
class ReportView;
class ScrollTopRefreshButton;

// The date of a grid cell: Jalali under the Persian profile, "yyyy-MM-dd" otherwise; empty for
// none.
QString chequeDateText(const std::optional<DateTime> &date);

// The Type field's choices of a cheque section: the labels of the section's kinds.
QStringList chequeKindChoices(TabTransList section);

// The summary figures: one tile per figure, or "Faild" when the call failed.
QWidget *buildChequeSummaryTiles(const ApiResult<QList<StatisticsItem>> &result,
                                 QWidget *parent = nullptr);

// How a host embeds a report: its section menu on top, and with `embedded` neither the
// page's title nor its command menu, and a grid without a title.
struct ReportViewOptions;

struct ChequeReportEmbedding
{
    QWidget *header = nullptr;
    bool embedded = false;
};

// A pick of a date-range field written into a range: kind all clears both bounds, any other
// keeps the start and ends at the last instant of the end day.
void applyChequeDateRange(DateRange &range, DateTime start, DateTime end, DateRangeType type);

struct ChequeReportCommon
{
    ListViewMode viewMode = ListViewMode::TABLE;
    ReportFilter reportFilter {false, true, false, false, std::nullopt, true};
    StatisticsFilter statisticsFilter;
    // The kind's list filter of the scope (chequePayListFilter, chequeRecListFilter): read by
    // the grid's pages and the card list alike, and kept for the next report of the kind.
    std::shared_ptr<ChequeListFilter> filter;
    // Bumped by each new filter: a grid page of an earlier one is not kept.
    int generation = 0;
};

template<typename T> struct ChequeReportState : ChequeReportCommon
{
    QList<T> loaded; // the grid's records
    QMap<qint64, T> selection;
    std::unique_ptr<ChequePagedNotifier<T>> list;
};

// What sets one kind apart.
struct ChequeReportKind
{
    QString objectName;
    QString stateKey;
    QString reportKey;
    Tr kindName;
    TabTransList section = TabTransList::ALL;
    QList<InfoType> summaryKinds;
    QList<LastactCheqeType> states;
    bool received = false;
    std::function<QList<GridColumn>()> columns;
};

class ChequeReportPage : public FeaturePage
{
    Q_OBJECT

public:
    // "Report" and the kind's name.
    static QString reportTitle(const Tr &kindName);
    // A fresh page state: the view mode of the setting, the kind's section, today's figures.
    static void initCommon(ChequeReportCommon &common, const ChequeReportKind &kind);

    ChequeReportCommon &common() const { return *m_common; }
    ListViewMode viewMode() const { return m_common->viewMode; }
    ChequeListFilter &listFilter() const { return *m_common->filter; }
    ReportFilter &reportFilter() const { return m_common->reportFilter; }
    StatisticsFilter &statisticsFilter() const { return m_common->statisticsFilter; }
    bool isEmbedded() const { return m_embedding.embedded; }
    QWidget *hostHeader() const { return m_embedding.header; }

    PagedGridView *frame() const { return m_frame; }
    QComboBox *stateFilter() const { return m_stateFilter; }
    QLineEdit *searchField() const { return m_search; }
    ReportView *filterBar() const { return m_bar; }
    // Card mode: its command menu (none embedded), its title, figures, cards and buttons.
    ReportCommandMenu *commandMenu() const { return m_menu; }
    QLabel *listTitle() const { return m_listTitle; }
    QWidget *summary() const { return m_summary; }
    QWidget *cards() const { return m_cardsBox; }
    QScrollArea *cardScroll() const { return m_scroll; }
    QPushButton *filterButton() const { return m_filterButton; }
    QPushButton *confirmButton() const { return m_confirm; }
    ScrollTopRefreshButton *refreshButton() const { return m_refresh; }
    QLabel *listStatus() const { return m_listStatus; }
    QPushButton *retryButton() const { return m_retry; }
    QList<QWidget *> cardWidgets() const;
    // The date-range fields of the last filter form made, by range: "dateLastAct",
    // "exportDate", "expireyDate".
    DateRangeField *dateField(const QString &range) const;

    bool showsCards() const;
    // "View": between the grid and the cards.
    void toggleView();
    // The page's filter dialog; the answer. The grid's filter callback and the card mode's
    // filter button.
    QCoro::Task<bool> showFilterDialog(QWidget *host);
    // The card list from page 1 again.
    void reloadList();
    void refresh() override;
    // The summary figures again, for the statistics filter as it is.
    QCoro::Task<void> loadSummary();
    // Shows the figures of the statistics filter as they are in the page's scope, and again
    // whenever they load anew (a confirmed filter dialog reloads them).
    void followSummary();

protected:
    ChequeReportPage(const PageContext &context, ChequeReportKind kind,
                     ChequeReportEmbedding embedding, QWidget *parent);
    // Once the typed state is in place.
    void build(ChequeReportCommon *common);

    virtual ReportPageFetcher gridFetcher() = 0;
    virtual void openCheque(qint64 id) = 0;
    virtual void restartList() = 0;
    virtual QCoro::Task<void> fetchListPage(int page) = 0;
    virtual NotifierBase *listNotifier() const = 0;
    virtual std::optional<int> listNextPage() const = 0;
    virtual std::optional<QString> listFailure() const = 0;
    virtual int listSize() const = 0;
    virtual QWidget *makeCard(int index, QWidget *parent) = 0;

private:
    QComboBox *makeStateChooser(bool reloads);
    QWidget *makeDateFields(bool row, bool compact);
    ReportViewOptions viewOptions();
    QWidget *buildList();
    void showListState();
    QCoro::Task<void> fetchMore();
    void applyReportFilter();
    // A row's view: on a wide window the settlement screen's form of the kind shows the
    // cheque; narrower, the cheque's own route.
    void openRow(qint64 id);

    ChequeReportKind m_kind;
    ChequeReportEmbedding m_embedding;
    ChequeReportCommon *m_common = nullptr;
    std::shared_ptr<AppSettings> m_settings;
    QStackedWidget *m_views = nullptr;
    PagedGridView *m_frame = nullptr;
    QComboBox *m_stateFilter = nullptr;
    QLineEdit *m_search = nullptr;
    ReportView *m_bar = nullptr;
    QScrollArea *m_scroll = nullptr;
    ReportCommandMenu *m_menu = nullptr;
    QLabel *m_listTitle = nullptr;
    QWidget *m_summary = nullptr;
    QVBoxLayout *m_summaryLayout = nullptr;
    QWidget *m_cardsBox = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QLabel *m_listStatus = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_filterButton = nullptr;
    QPushButton *m_confirm = nullptr;
    ScrollTopRefreshButton *m_refresh = nullptr;
    QMap<QString, DateRangeField *> m_dateFields;
    int m_shown = 0;
    int m_summaryCalls = 0;
    QPointer<QObject> m_summaryWatch; // its going ends the watch of an earlier filter
    bool m_fetching = false;
    bool m_firstPending = false;
};

// The typed half: the kind's records in the grid, in the card list and on the cards.
template<typename T> struct ChequeReportParts
{
    std::function<GridRowData(const T &)> row;
    typename ChequePagedNotifier<T>::ListCall list;
    std::function<QWidget *(const T &, QWidget *parent)> card;
    std::function<void(qint64 id)> open;
};

template<typename T> class ChequeReportPageOf : public ChequeReportPage
{
public:
    ChequeReportState<T> &state() const { return *m_state; }
    ChequePagedNotifier<T> *list() const { return m_state->list.get(); }

protected:
    ChequeReportPageOf(const PageContext &context, ChequeReportKind kind,
                       ChequeReportEmbedding embedding, ChequeReportParts<T> parts, QWidget *parent)
        : ChequeReportPage(context, kind, embedding, parent)
        , m_parts(std::move(parts))
    {
        m_state = &pageState<ChequeReportState<T>>(kind.stateKey, context, this, [&kind, &context] {
            auto state = std::make_unique<ChequeReportState<T>>();
            initCommon(*state, kind);
            state->filter
                = context.scope->read(kind.received ? chequeRecListFilter : chequePayListFilter);
            return state;
        });
        build(m_state);
    }

    ReportPageFetcher gridFetcher() override
    {
        // The page may close while a page of rows is on its way: its state goes with it.
        return [state = m_state, row = m_parts.row, list = m_parts.list,
                alive = QPointer<QObject>(this)](
                   ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
            ChequeListFilter filter = *state->filter;
            filter.page = request.page;
            filter.take = request.take;
            const int generation = state->generation;
            const ApiResult<QList<T>> result = co_await list(filter);
            if (!alive)
                co_return ReportPageResult {{}, true, std::nullopt};
            const bool current = generation == state->generation;
            if (current && request.page == 1)
                state->loaded.clear();
            if (!apiResultHasNoError(result) || !result.data())
                co_return ReportPageResult {{}, true, errorMessageOf(result)};
            QList<GridRowData> rows;
            for (const T &c : *result.data()) {
                if (current)
                    state->loaded.append(c);
                rows.append(row(c));
            }
            co_return ReportPageResult {rows, result.data()->size() < request.take, std::nullopt};
        };
    }
    void openCheque(qint64 id) override { m_parts.open(id); }
    void restartList() override
    {
        m_state->list
            = std::make_unique<ChequePagedNotifier<T>>(m_state->filter.get(), m_parts.list);
    }
    QCoro::Task<void> fetchListPage(int page) override
    {
        if (m_state->list)
            co_await m_state->list->fetchChequePage(page, 20);
    }
    NotifierBase *listNotifier() const override { return m_state->list.get(); }
    std::optional<int> listNextPage() const override
    {
        return m_state->list ? m_state->list->state().nextPage : std::nullopt;
    }
    std::optional<QString> listFailure() const override
    {
        return m_state->list ? m_state->list->state().failure : std::nullopt;
    }
    int listSize() const override
    {
        if (!m_state->list || !m_state->list->state().cheques)
            return 0;
        return int(m_state->list->state().cheques->size());
    }
    QWidget *makeCard(int index, QWidget *parent) override
    {
        return m_parts.card(m_state->list->state().cheques->at(index), parent);
    }

private:
    ChequeReportParts<T> m_parts;
    ChequeReportState<T> *m_state = nullptr;
};

} // namespace kv
