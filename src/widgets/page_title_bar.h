#pragma once

// The bar at the top of a full page: a back button whose arrow points to the start side of the
// profile's writing, and the page's title, large and bold.
#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kv {

struct PageTitleBar
{
    QHBoxLayout *layout = nullptr;
    QToolButton *back = nullptr; // object name "back"
    QLabel *title = nullptr; // object name "title"
};

PageTitleBar makePageTitleBar(const QString &title);

} // namespace kv
