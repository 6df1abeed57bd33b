/*
 * Builds the menu pane as a MoreMenuPage under the context's parent; the header and the close
 * handler are attached only when given.
 */
#include "features/more/more_routes.h"

#include "features/more/more_menu.h"

namespace kv {

QWidget *morePane(const PageContext &context, bool wide, QWidget *header,
                  std::function<void()> close)
{
    auto *menu = new MoreMenuPage(context, wide, {}, context.parent);
    if (header)
        menu->setHeader(header);
    if (close)
        QObject::connect(menu, &MoreMenuPage::closeRequested, menu, std::move(close));
    return menu;
}

} // namespace kv
