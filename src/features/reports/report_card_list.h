#pragma once

// The paged card lists of the sales and stock reports: a page of 20 records at a time from
// page 1, the next one when the list is scrolled near its end (or at once while the cards do
// not fill it), a short or empty page ends the list, and a failed page keeps the cards before
// it and shows why with Retry. The state of the list is kept as one value, so that a page
// already fetched is never asked again and a failure changes nothing but the error.

#include "api/error_decoding.h"
#include "features/feature_pages.h"
#include "models/api_result.h"
#include "models/enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kv {

class LoadErrorPanel;

// The records fetched so far, the failure of the last page, the page to ask next (none once
// the list is complete) and the pages already fetched.
template<typename T> struct ReportRowPagedState
{
    std::optional<QList<T>> items;
    std::optional<QString> errorText;
    std::optional<int> nextPage = 1;
    QList<int> fetchedPages;

    // What a copy changes; a field left out keeps its value.
    struct Changes
    {
        std::optional<QList<T>> items = std::nullopt;
        std::optional<std::optional<QString>> errorText = std::nullopt;
        std::optional<std::optional<int>> nextPage = std::nullopt;
        std::optional<QList<int>> fetchedPages = std::nullopt;
    };
    ReportRowPagedState copyWith(const Changes &c) const
    {
        ReportRowPagedState out = *this;
        if (c.items)
            out.items = *c.items;
        if (c.errorText)
            out.errorText = *c.errorText;
        if (c.nextPage)
            out.nextPage = *c.nextPage;
        if (c.fetchedPages)
            out.fetchedPages = *c.fetchedPages;
        return out;
    }
};

template<typename T>
using ReportRowPageFetch = std::function<QCoro::Task<ApiResult<QList<T>>>(int page, int take)>;

QString reportCardPageErrorText();

// The grid or the cards of a report page, kept in the page's scope under its page key, so that
// the page built again (a new language) shows the same view; it starts as the list view
// setting says. Null without a scope.
ListViewMode *keptReportViewMode(const QString &name, const PageContext &context, QObject *page);
// TILE becomes TABLE, every other mode TILE.
ListViewMode toggledListViewMode(ListViewMode mode);

// Page `page` of `size` records: nothing asked when it was fetched already; page 1 replaces
// the records, a later page adds to them; a page shorter than `size` (or empty) completes the
// list; a failure, or an answer without data, sets the error and keeps the records.
template<typename T>
QCoro::Task<ReportRowPagedState<T>> fetchReportRowPage(ReportRowPagedState<T> state, int page,
                                                       int size, ReportRowPageFetch<T> fetch)
{
    if (state.fetchedPages.contains(page))
        co_return state;
    const ApiResult<QList<T>> answer = co_await fetch(page, size);
    if (!apiResultHasNoError(answer) || !answer.data()) {
        const QString why = errorMessageOf(answer);
        co_return state.copyWith(
            {.errorText = std::optional<QString>(why.isEmpty() ? reportCardPageErrorText() : why)});
    }
    const QList<T> &got = *answer.data();
    QList<T> items = page == 1 ? got : state.items.value_or(QList<T>()) + got;
    QList<int> fetched = state.fetchedPages;
    fetched.append(page);
    const std::optional<int> next
        = got.isEmpty() || got.size() < size ? std::nullopt : std::optional<int>(page + 1);
    co_return state.copyWith({.items = items, .nextPage = next, .fetchedPages = fetched});
}

// The widget part of the lists: the cards in a column, the empty text, the error panel with
// Retry, the paging on scroll.
class ReportCardListBase : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int take = 20;

    // From page 1 again: the cards go, the state starts empty.
    void reload();
    // The next page; nothing while one is on its way, after the last or over an error.
    void loadNext();
    bool isLoading() const { return m_loading; }
    bool atEnd() const { return !nextPage().has_value(); }
    LoadErrorPanel *errorPanel() const { return m_error; }
    QLabel *emptyLabel() const { return m_empty; }
    // The cards shown, in their order.
    QList<QWidget *> cardWidgets() const;
    // Every page asked of the server, in order.
    const QList<int> &pagesAsked() const { return m_asked; }

Q_SIGNALS:
    void pageLoaded();
    void pageFailed(const QString &error);

protected:
    explicit ReportCardListBase(QWidget *parent);

    virtual std::optional<int> nextPage() const = 0;
    virtual bool hasError() const = 0;
    virtual void clearError() = 0;
    virtual void clearRecords() = 0;
    virtual void startPage(int page, int generation) = 0;
    bool isCurrent(int generation) const { return generation == m_generation; }
    // A page came back: its new cards, or the failure.
    void finishPage(const QList<QWidget *> &cards, const std::optional<QString> &error, bool empty);

private:
    void maybeMore();

    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    LoadErrorPanel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QList<QWidget *> m_cards;
    QList<int> m_asked;
    int m_generation = 0;
    bool m_loading = false;
};

template<typename T> class ReportCardList : public ReportCardListBase
{
public:
    using Builder = std::function<QWidget *(const T &record)>;

    ReportCardList(ReportRowPageFetch<T> fetch, Builder builder, QWidget *parent = nullptr)
        : ReportCardListBase(parent)
        , m_fetch(std::move(fetch))
        , m_builder(std::move(builder))
    {
    }

    const ReportRowPagedState<T> &state() const { return m_state; }
    QList<T> items() const { return m_state.items.value_or(QList<T>()); }

protected:
    std::optional<int> nextPage() const override { return m_state.nextPage; }
    bool hasError() const override { return m_state.errorText.has_value(); }
    void clearError() override
    {
        m_state = m_state.copyWith({.errorText = std::optional<QString>()});
    }
    void clearRecords() override { m_state = {}; }
    void startPage(int page, int generation) override { run(page, generation); }

private:
    QCoro::Task<void> run(int page, int generation)
    {
        QPointer<ReportCardListBase> alive(this);
        const qsizetype before = m_state.items ? m_state.items->size() : 0;
        QCoro::Task<ReportRowPagedState<T>> step
            = fetchReportRowPage<T>(m_state, page, take, m_fetch);
        ReportRowPagedState<T> next = co_await step;
        if (!alive || !isCurrent(generation))
            co_return;
        m_state = next;
        if (next.errorText) {
            finishPage({}, next.errorText, false);
            co_return;
        }
        QList<QWidget *> cards;
        const QList<T> all = items();
        for (qsizetype i = page == 1 ? 0 : before; i < all.size(); ++i)
            cards.append(m_builder(all.at(i)));
        finishPage(cards, std::nullopt, all.isEmpty());
    }

    ReportRowPageFetch<T> m_fetch;
    Builder m_builder;
    ReportRowPagedState<T> m_state;
};

} // namespace kv
