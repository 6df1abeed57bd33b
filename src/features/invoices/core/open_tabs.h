#pragma once

// The invoices opened in this run, so that the desk can list them and reopen one with a tap.
// Not stored: the list starts empty at every start.

#include "models/order.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QList>
#include <optional>

namespace kv {

// The key an invoice is known by while it is open: its id once stored, else its tempID.
qint64 invoiceKey(const Order &order);

struct OpenTab
{
    qint64 id = 0; // invoice key
    QString kind = QStringLiteral("invoice");
    QString title;
    // Recency: a counter that grows on every add or update, so the later of two sorts first.
    qint64 index = 0;
    std::optional<int> type;
    std::optional<bool> changed;
    bool closed = false;

    bool operator==(const OpenTab &) const = default;
};

// Customer name, " - ", the type's display name.
QString openTabTitle(const Order &order);

class OpenTabsNotifier : public Notifier<QList<OpenTab>>
{
public:
    // At most this many entries, unless more of them are changed.
    static constexpr int limit = 20;

    const QList<OpenTab> &getOpenTabs() const { return state(); }
    void setOpenTabs(QList<OpenTab> tabs) { publish(std::move(tabs)); }

    // Refreshes the entry of that invoice; nothing when none is open.
    void addInvoiceTab(const Order &order);
    // Appends an entry for the invoice, or refreshes the one open.
    void upsertInvoiceTab(const Order &order);
    // Replaces the entry of that id; what is not given keeps its value, but changed.
    void updateOpenTab(qint64 id, std::optional<QString> title = std::nullopt,
                       std::optional<qint64> index = std::nullopt,
                       std::optional<bool> changed = std::nullopt,
                       std::optional<bool> closed = std::nullopt);
    void appendOpenTab(OpenTab tab);
    // Changed entries first, then the most recent; over the limit the oldest unchanged go,
    // unless the changed ones alone fill it.
    void trimOpenTabs();
    void removeOpenTab(qint64 id);

    qint64 nextIndex() { return ++m_counter; }

private:
    qint64 m_counter = 0;
};

extern const NotifierProvider<OpenTabsNotifier> openTabsProvider;

} // namespace kv
