/*
 * Makes a new pane or page on each call, passing no parent, and declares the pane under the key
 * "history".
 */
#include "features/history/history_routes.h"

#include "features/history/history_tab.h"

using namespace Qt::StringLiterals;

namespace kv {

QWidget *historyPane(const PageContext &context)
{
    return new HistoryTab(context);
}

QWidget *buildOrdersPage(const PageContext &context)
{
    return new OrdersPage(context);
}

HomePaneDeclarations historyPanes()
{
    return {{u"history"_s, &historyPane}};
}

} // namespace kv
