#include "features/history/history_routes.h"

#include "features/history/history_tab.h"

namespace kv {

QWidget *historyPane(const PageContext &context)
{
    return new HistoryTab(context);
}

} // namespace kv
