#pragma once

// The base of the paged lists that pickers and selectors show: pages asked by key, a search
// answered from what has been loaded when it can be, optional "All" (id 0) and "NONE" (id -1)
// entries on the first page, and adds, edits and removals that change the shown list only
// when the repository agrees. The shared picker list (widgets/selector_list_view.h) shows any
// of them through PickerNotifierCore.

#include "api/error_decoding.h"
#include "core/list_query_args.h"
#include "core/texts.h"
#include "models/api_result.h"
#include "models/imagex.h"
#include "platform/state/notifier.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <algorithm>
#include <QPointer>
#include <functional>
#include <optional>

namespace kv {

// What a tile of the picker list shows of an entry.
struct PickerEntry
{
    qint64 id = 0;
    QString name;
    qint64 itemCount = 0;
    QString description;
    std::optional<Imagex> image;
};

// The names of the two entries put on top of a first page.
Tr pickerAllName();
Tr pickerNoneName();

// The paging state: the entries shown, the key of the next page (none after the last), the
// error of the last request and the page keys asked for.
template<typename T> struct PickerPageState
{
    QList<T> items;
    std::optional<int> nextPageKey = 1;
    QString error;
    QList<int> requestedKeys;
};

// The untyped face of a picker list, for the list view.
class PickerNotifierCore : public NotifierBase
{
public:
    using NotifierBase::NotifierBase;

    // Copied from the list view's options when a view starts; kept afterwards.
    bool showAll = false;
    bool showNone = false;

    virtual int entryCount() const = 0;
    virtual PickerEntry entryAt(int row) const = 0;
    virtual std::optional<int> nextPageKey() const = 0;
    virtual QList<int> requestedKeys() const = 0;
    virtual QString error() const = 0;
    virtual QString searchText() const = 0;
    // Writes the filter's search text; the caller asks for page 1 afterwards.
    virtual void setSearchText(const QString &text) = 0;
    virtual QCoro::Task<void> fetchPage(int pageKey, int pageSize) = 0;
};

// The repository calls of a picker; an empty create, update or remove refuses.
template<typename T, typename Filter = ListQueryArgs> struct PickerCalls
{
    std::function<QCoro::Task<ApiResult<QList<T>>>(Filter)> list;
    std::function<QCoro::Task<ApiResult<T>>(T)> create;
    std::function<QCoro::Task<ApiResult<T>>(T)> update;
    std::function<QCoro::Task<ApiResult<T>>(T)> remove;
};

// T has an id and a name; Filter has page, take, contain and refreshFromServer (ListQueryArgs
// and ProductListFilter do). The filter is the notifier's own unless a shared one is given,
// which must outlive the notifier.
template<typename T, typename Filter = ListQueryArgs> class PickerNotifierBase
    : public PickerNotifierCore
{
public:
    using State = PickerPageState<T>;
    using Entry = T;
    using Calls = PickerCalls<T, Filter>;

    explicit PickerNotifierBase(Calls calls, Filter *sharedFilter = nullptr)
        : m_calls(std::move(calls))
        , m_filter(sharedFilter ? sharedFilter : &m_ownFilter)
    {
    }

    const State &state() const { return m_state; }
    void setState(State state)
    {
        m_state = std::move(state);
        Q_EMIT changed();
    }
    // Every entry fetched since the last first page, without the two added entries.
    const QList<T> &loadedItems() const { return m_loaded; }
    Filter &filter() { return *m_filter; }
    const Filter &filter() const { return *m_filter; }
    // The outcome of the last add, edit or remove; none until one ran.
    Notifier<std::optional<ApiResult<T>>> &commandResult() { return m_commandResult; }
    // An empty successful result (no data) in place of the last outcome.
    void clearPickerResult() { m_commandResult.setState(ApiResult<T>()); }
    void setRepository(Calls calls) { m_calls = std::move(calls); }
    // An empty list, no keys, page 1 next; the repository taken again by the caller.
    void restart()
    {
        ++m_generation;
        m_loaded.clear();
        setState(State());
    }

    // The entries to show: on a first page "All" then "NONE" put on top (so with both the
    // list starts "NONE", "All") and the extra entries after the rows, then, with a search
    // text, those that match it.
    QList<T> prepareEntries(QList<T> records, bool firstPage) const
    {
        if (firstPage) {
            if (showAll)
                records.prepend(specialEntry(0, pickerAllName().str()));
            if (showNone)
                records.prepend(specialEntry(-1, pickerNoneName().str()));
            records += extraEntries();
        }
        if (!narrows())
            return records;
        // A page its repository searched already matches as a whole: kept as it came, not
        // copied entry by entry.
        const auto first = std::find_if_not(records.cbegin(), records.cend(),
                                            [this](const T &entry) { return matches(entry); });
        if (first == records.cend())
            return records;
        QList<T> kept(records.cbegin(), first);
        for (auto it = first + 1; it != records.cend(); ++it) {
            if (matches(*it))
                kept.append(*it);
        }
        return kept;
    }

    // Page keys count from 1. A first page with a search text is answered from the loaded
    // entries when that finds something or the text is shorter than 3 characters, unless the
    // filter asks the server; a page already asked for shows the loaded entries, filtered.
    QCoro::Task<void> fetchPage(int pageKey, int pageSize) override
    {
        QPointer<PickerNotifierBase> self(this);
        const quint64 generation = pageKey == 1 ? ++m_generation : m_generation;
        if (!m_filter->refreshFromServer && !m_filter->contain.isEmpty() && pageKey == 1
            && searchesLoaded()) {
            const QList<T> quick = prepareEntries(m_loaded, false);
            if (!quick.isEmpty() || m_filter->contain.size() < 3) {
                // Still after the current event, as an answer of the repository would be.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                if (!self || self->m_generation != generation)
                    co_return;
                State s = self->m_state;
                s.items = quick;
                self->setState(s);
                co_return;
            }
        }
        if (pageKey == 1) {
            m_loaded.clear();
        } else if (m_state.requestedKeys.contains(pageKey)) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self || self->m_generation != generation)
                co_return;
            State s = self->m_state;
            // Everything loaded from the first page on, so "All" and "NONE" stay on top.
            s.items = self->prepareEntries(self->m_loaded, true);
            self->setState(s);
            co_return;
        }
        const int size = pageSizeFor(pageSize);
        m_filter->page = pageKey;
        m_filter->take = size;
        m_filter->refreshFromServer = false;
        ApiResult<QList<T>> answer;
        if (m_calls.list)
            answer = co_await m_calls.list(*m_filter);
        else
            answer = ApiResultFailure<QList<T>>(QStringLiteral("no list"));
        // A later first page (a new search) replaces this one.
        if (!self || self->m_generation != generation)
            co_return;
        if (!apiResultHasNoError(answer)) {
            State s = self->m_state;
            s.error = errorMessageOf(answer);
            self->setState(s);
            co_return;
        }
        const QList<T> received = answer.data().value_or(QList<T>());
        // Taken out, not copied: the page is appended in place, so the last page of a long
        // list costs what the first did.
        State s = std::move(self->m_state);
        s.error.clear();
        s.nextPageKey = received.size() < size ? std::nullopt : std::optional(pageKey + 1);
        // The first page is shared, not copied, as the loaded entries.
        if (self->m_loaded.isEmpty())
            self->m_loaded = received;
        else
            self->m_loaded.append(received);
        const QList<T> page = self->prepareEntries(received, pageKey == 1);
        if (pageKey == 1)
            s.items = page;
        else
            s.items.append(page);
        // Every key since page 1, the last page's too, so a page asked again is answered from
        // what is loaded and never appended a second time.
        if (pageKey == 1)
            s.requestedKeys = {pageKey};
        else if (!s.requestedKeys.contains(pageKey))
            s.requestedKeys.append(pageKey);
        self->setState(std::move(s));
    }

    // Appended to the shown entries on success.
    QCoro::Task<ApiResult<T>> addEntry(T entry)
    {
        QPointer<PickerNotifierBase> self(this);
        ApiResult<T> answer = co_await call(m_calls.create, std::move(entry));
        answer.actionType = ActionType::ADD;
        if (!self)
            co_return answer;
        if (apiResultHasNoError(answer) && answer.data()) {
            State s = self->m_state;
            s.items.append(*answer.data());
            self->m_loaded.append(*answer.data());
            self->setState(s);
        }
        self->m_commandResult.setState(answer);
        co_return answer;
    }
    // Every entry with the edited entry's id replaced by the repository's answer.
    QCoro::Task<ApiResult<T>> updateEntry(T entry)
    {
        QPointer<PickerNotifierBase> self(this);
        const qint64 id = entry.id;
        ApiResult<T> answer = co_await call(m_calls.update, std::move(entry));
        answer.actionType = ActionType::EDIT;
        if (!self)
            co_return answer;
        if (apiResultHasNoError(answer) && answer.data()) {
            State s = self->m_state;
            replaceWith(s.items, id, *answer.data());
            replaceWith(self->m_loaded, id, *answer.data());
            self->setState(s);
        }
        self->m_commandResult.setState(answer);
        co_return answer;
    }
    // Taken out of the shown and the loaded entries on success, so a search no longer
    // finds it.
    QCoro::Task<ApiResult<T>> removeEntry(T entry)
    {
        QPointer<PickerNotifierBase> self(this);
        const qint64 id = entry.id;
        ApiResult<T> answer = co_await call(m_calls.remove, std::move(entry));
        answer.actionType = ActionType::DEL;
        if (!self)
            co_return answer;
        if (apiResultHasNoError(answer)) {
            State s = self->m_state;
            const auto same = [id](const T &e) { return e.id == id; };
            if (auto it = std::find_if(s.items.begin(), s.items.end(), same); it != s.items.end())
                s.items.erase(it);
            self->m_loaded.removeIf(same);
            self->setState(s);
        }
        self->m_commandResult.setState(answer);
        co_return answer;
    }

    int entryCount() const override { return int(m_state.items.size()); }
    PickerEntry entryAt(int row) const override { return entryOf(m_state.items.at(row)); }
    std::optional<int> nextPageKey() const override { return m_state.nextPageKey; }
    QList<int> requestedKeys() const override { return m_state.requestedKeys; }
    QString error() const override { return m_state.error; }
    QString searchText() const override { return m_filter->contain; }
    void setSearchText(const QString &text) override { m_filter->contain = text; }

protected:
    // Whether a first page with a search text may be answered from the loaded entries; lists
    // whose repository searches a local copy anyway override it.
    virtual bool searchesLoaded() const { return true; }
    // Whether a search text narrows the list (lists that filter by more override it).
    virtual bool narrows() const { return !m_filter->contain.isEmpty(); }
    // An entry's name contains the search text, letter case ignored; the added entries are
    // searched like the others.
    virtual bool matches(const T &entry) const
    {
        return entry.name.contains(m_filter->contain, Qt::CaseInsensitive);
    }
    virtual T specialEntry(qint64 id, const QString &name) const
    {
        T entry {};
        entry.id = id;
        entry.name = name;
        return entry;
    }
    virtual PickerEntry entryOf(const T &entry) const
    {
        PickerEntry e;
        e.id = entry.id;
        e.name = entry.name;
        return e;
    }
    // The page size sent for the one the view asks.
    virtual int pageSizeFor(int asked) const { return asked; }
    // Entries no repository holds, after the rows of the first page and searched like them.
    virtual QList<T> extraEntries() const { return {}; }

private:
    static QCoro::Task<ApiResult<T>> call(const std::function<QCoro::Task<ApiResult<T>>(T)> &f,
                                          T entry)
    {
        if (!f)
            co_return ApiResultFailure<T>(QStringLiteral("not available"));
        co_return co_await f(std::move(entry));
    }
    static void replaceWith(QList<T> &list, qint64 id, const T &by)
    {
        for (T &e : list) {
            if (e.id == id)
                e = by;
        }
    }

    Calls m_calls;
    Filter m_ownFilter;
    Filter *m_filter;
    State m_state;
    QList<T> m_loaded;
    Notifier<std::optional<ApiResult<T>>> m_commandResult;
    quint64 m_generation = 0;
};

} // namespace kv
