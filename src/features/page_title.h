#pragma once

// The title bar of a page: its title and a back control that does with the mouse what
// Escape does from the keyboard.

#include "features/feature_pages.h"

#include <functional>

class QWidget;

namespace kv {

// The bar over a routed `page`: the back control ("back") leads where Escape does, through
// the page's BackHandler when it has one, else to the page below, else home; the title is
// "title".
QWidget *routePageTitle(const PageContext &context, const QString &title, QWidget *page);

// The same bar for a part of a page that decides itself where back leads (a form shown in
// more than one page, a page that saves on leaving).
QWidget *pageTitleBar(const QString &title, std::function<void()> back);

// What the back control of a page without a BackHandler does.
void leavePage(Router *router);

} // namespace kv
