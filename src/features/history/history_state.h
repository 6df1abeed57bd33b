#pragma once

// What the history tab shows and does, without a widget: its sections, the filters of its
// journal-line pages, the paging of their lines, the grid's rows, the kind labels of the type
// filter, and the page's reaction to the outcome of an action on one of its lines.

#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/list_filters.h"
#include "models/log_action.h"
#include "models/trans_type_filter.h"
#include "platform/state/async_value.h"

#include <QCoroTask>
#include <QObject>
#include <QHash>
#include <functional>
#include <optional>

namespace kv {

struct HistorySection
{
    TabTransList section = TabTransList::ALL;
    QString label;
};

// "All", "Rec & Pay", "invoices", the two cheque sections (Persian edition only), "Expense
// Tracker"; each keeps its section's index.
QList<HistorySection> historySections(const QString &editionCode);

// The filter of the "All" page and of the route "orders", held by the scope for its life.
TransListFilter &historyFilter(ProviderContainer &scope);
// A fresh filter of the receipts and payments page.
TransListFilter recPayHistoryFilter();

// The journal lines booked on these codings are left out of the history.
QList<qint64> excludedHistoryCodings();

// The labels the type filter offers for a section ("All" first).
QStringList historyKindLabels(TabTransList section, const UserAccess &access);
// The kinds the chosen labels select, in the order chosen: each label selects the lines of its
// documents ("Cash receipts" both the cash receipts of invoices and the receipt documents).
QList<TransType> kindsOfHistoryLabels(const QStringList &labels);

// The tag a page puts on its row actions and listens for: NON for the "All" page (and any page
// without a section), List2 for the others.
SourceType historyPageTag(const TransListFilter &filter);

// The cells of a grid row, by column key.
QHash<QString, QString> historyRow(const Trans &line);
QStringList historyColumnKeys(bool multiCurrency);
QString historyColumnTitle(const QString &key);

// Where a line's document opens: the route of its kind and the document's id (the line's
// iDRef, or its docRef when iDRef is 0). No route: the invoice pane ("entry").
struct HistoryDocument
{
    std::optional<QString> route;
    qint64 id = 0;
};
HistoryDocument historyDocumentOf(const Trans &line);

// What a page does with the outcome of an action on a line.
struct HistoryReaction
{
    bool concerned = false; // tagged for this page
    bool reload = false;
    std::optional<QString> toast;
    std::optional<QString> error;
    std::optional<HistoryDocument> open;
};
HistoryReaction historyReaction(const ApiResult<Trans> &result, SourceType pageTag,
                                bool tableView);

// The journal-line page's paging over its filter: the lines loaded so far, as an AsyncValue
// that keeps them while the next page loads or fails, read from the journal lines'
// repository.
class HistoryPageState : public QObject
{
    Q_OBJECT

public:
    // The filter is the page's own (or the shared one); it outlives the state.
    explicit HistoryPageState(TransListFilter *filter, QObject *parent = nullptr);

    TransListFilter &filter() const { return *m_filter; }
    SourceType tag() const { return historyPageTag(*m_filter); }

    // The lines of the pages loaded, in order; loading or an error keep those before.
    const AsyncValue<QList<Trans>> &lines() const { return m_lines; }
    // The lines loaded so far, whatever the state of the next page.
    QList<Trans> linesLoaded() const { return m_lines.value().value_or(QList<Trans>()); }
    bool started() const { return m_started; }
    bool lastPageReached() const { return m_lastPage; }
    // Loads the next page of `take` lines, newest first, without the excluded codings, onto
    // the lines; a page shorter than `take` is the last. Nothing while one loads or after the
    // last.
    void loadNextPage();
    // Forgets the lines and loads from the first page; a page still loading is dropped.
    void reload();

Q_SIGNALS:
    // The lines changed: a load began, ended or failed.
    void changed();
    // A load of that page ended, with its lines or its error.
    void pageLoaded(int page);

private:
    QCoro::Task<void> load(int page, int take, int generation);

    TransListFilter *m_filter;
    AsyncValue<QList<Trans>> m_lines = AsyncValue<QList<Trans>>::data({});
    int m_generation = 0;
    bool m_started = false;
    bool m_lastPage = false;
};

} // namespace kv
