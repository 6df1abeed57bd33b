#pragma once

#include "platform/router/router.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QStackedWidget;

namespace kv {

// Builds the page of a route; nullptr when the route has no screen in this build.
using PageBuilder = std::function<QWidget *(const RouterState &, Router &)>;

// The application's one window: it shows the page on top of the router's stack.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(Router *router, QWidget *parent = nullptr);

    // The screens of the routes, by route name.
    void setPageBuilder(const QString &routeName, PageBuilder builder);
    Router *router() const { return m_router; }
    QWidget *currentPage() const;

private:
    void syncPages();
    QWidget *buildPage(const RouterState &state);

    Router *m_router;
    QStackedWidget *m_stack;
    QHash<QString, PageBuilder> m_builders;
    QHash<QString, QWidget *> m_pages; // by page key
};

} // namespace kv
