/*
 * Holds the invoices open in this run as one published list. Each change copies the state, edits
 * the copy and publishes it whole. An upsert looks for the invoice's key: a hit is refreshed in
 * place, a miss is appended, and only appending leads on to the sorting and cutting in
 * trimOpenTabs. The counter behind nextIndex stamps an entry on both paths, so a refreshed entry
 * keeps its place in the list but counts as recent at the next trim.
 */
#include "features/invoices/core/open_tabs.h"

#include "models/trans_type.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

const NotifierProvider<OpenTabsNotifier> openTabsProvider(u"openTabsProvider"_s);

qint64 invoiceKey(const Order &order)
{
    return order.id > 0 ? order.id : order.tempID;
}

QString openTabTitle(const Order &order)
{
    return order.customer.name + u" - "_s + transTypeName(order.type);
}

namespace {
// A negative remainder counts as received too: -5 and 0 answer true, 0.5 answers false.
bool fullyReceived(const Order &order)
{
    // A remainder that is not a number is not "nothing left".
    return !std::isnan(order.remainAmount) && order.remainAmount <= 0;
}
} // namespace

void OpenTabsNotifier::addInvoiceTab(const Order &order)
{
    const qint64 key = invoiceKey(order);
    const bool open = std::any_of(state().begin(), state().end(),
                                  [key](const OpenTab &t) { return t.id == key; });
    if (!open)
        return;
    updateOpenTab(key, openTabTitle(order), nextIndex(), order.change, fullyReceived(order));
}

void OpenTabsNotifier::upsertInvoiceTab(const Order &order)
{
    const qint64 key = invoiceKey(order);
    if (std::any_of(state().begin(), state().end(),
                    [key](const OpenTab &t) { return t.id == key; })) {
        addInvoiceTab(order);
        return;
    }
    OpenTab tab;
    tab.id = key;
    tab.title = openTabTitle(order);
    tab.index = nextIndex();
    tab.changed = order.change;
    appendOpenTab(tab);
}

void OpenTabsNotifier::updateOpenTab(qint64 id, std::optional<QString> title,
                                     std::optional<qint64> index, std::optional<bool> changed,
                                     std::optional<bool> closed)
{
    QList<OpenTab> next = state();
    for (OpenTab &tab : next) {
        if (tab.id != id)
            continue;
        OpenTab made;
        made.id = id;
        made.title = title.value_or(tab.title);
        made.index = index.value_or(tab.index);
        made.type = tab.type;
        // No value_or here: a caller that leaves changed out clears it, and trimOpenTabs reads the
        // cleared flag as unchanged.
        made.changed = changed;
        made.closed = closed.value_or(tab.closed);
        tab = made;
    }
    publish(std::move(next));
}

void OpenTabsNotifier::appendOpenTab(OpenTab tab)
{
    QList<OpenTab> next = state();
    next.append(std::move(tab));
    publish(std::move(next));
    trimOpenTabs();
}

void OpenTabsNotifier::trimOpenTabs()
{
    QList<OpenTab> sorted = state();
    std::stable_sort(sorted.begin(), sorted.end(), [](const OpenTab &a, const OpenTab &b) {
        const bool ac = a.changed.value_or(false), bc = b.changed.value_or(false);
        if (ac != bc)
            return ac;
        return a.index > b.index;
    });
    const qsizetype changedCount = std::count_if(
        sorted.begin(), sorted.end(), [](const OpenTab &t) { return t.changed.value_or(false); });
    // The cut can only hit unchanged entries, since the changed ones are sorted to the front. With
    // 21 entries of which 3 are changed, those 3 and the 17 most recent others stay; with 20
    // changed, all 21 stay.
    if (sorted.size() > limit && changedCount < limit)
        sorted = sorted.first(limit);
    publish(std::move(sorted));
}

void OpenTabsNotifier::removeOpenTab(qint64 id)
{
    QList<OpenTab> next = state();
    next.removeIf([id](const OpenTab &t) { return t.id == id; });
    publish(std::move(next));
}

} // namespace kv
