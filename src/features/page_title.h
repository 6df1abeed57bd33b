#pragma once

// The title bar of a routed page: its title and a back control that does with the mouse what
// Escape does from the keyboard.

#include "features/feature_pages.h"

class QWidget;

namespace kv {

// The bar over `page`: the back control ("back") leads where Escape does, through the page's
// BackHandler when it has one, else to the page below, else home; the title is "title".
QWidget *routePageTitle(const PageContext &context, const QString &title, QWidget *page);

// What the back control of a page without a BackHandler does.
void leavePage(Router *router);

} // namespace kv
