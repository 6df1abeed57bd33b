#include "app/main_window.h"

#include "app/route_error_page.h"
#include "core/texts.h"

#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kv {

MainWindow::MainWindow(Router *router, QWidget *parent)
    : QMainWindow(parent)
    , m_router(router)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(u"mainWindow"_s);
    setCentralWidget(m_stack);
    resize(1280, 800);
    connect(m_router, &Router::stackChanged, this, &MainWindow::syncPages);
    syncPages();
}

void MainWindow::setPageBuilder(const QString &routeName, PageBuilder builder)
{
    m_builders.insert(routeName, std::move(builder));
    // Rebuild pages of that route that are already shown with the placeholder.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        const bool stale = std::any_of(
            m_router->stack().begin(), m_router->stack().end(),
            [&](const RouterState &s) { return s.pageKey == it.key() && s.name == routeName; });
        if (stale) {
            m_stack->removeWidget(it.value());
            it.value()->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    syncPages();
}

QWidget *MainWindow::currentPage() const
{
    return m_stack->currentWidget();
}

QWidget *MainWindow::buildPage(const RouterState &state)
{
    QWidget *page = nullptr;
    QString error = state.error;
    if (error.isEmpty()) {
        const auto builder = m_builders.constFind(state.name);
        if (builder != m_builders.constEnd())
            page = (*builder)(state, *m_router);
        // The location is isolated so that right-to-left text keeps its slashes in place.
        if (!page)
            error
                = Tr {u"ئەم پەڕەیە هێشتا بەردەست نییە: %1"_s, u"این صفحه هنوز در دسترس نیست: %1"_s,
                      u"This page is not available yet: %1"_s}
                      .str()
                      .arg(u"\u2066"_s + state.location + u"\u2069"_s);
    }
    if (!page) {
        auto *errorPage = new RouteErrorPage(error);
        connect(errorPage, &RouteErrorPage::homeRequested, m_router,
                [router = m_router] { router->go(u"/"_s); });
        page = errorPage;
    }
    page->setProperty("kvPageKey", state.pageKey);
    return page;
}

void MainWindow::syncPages()
{
    QSet<QString> live;
    for (const RouterState &state : m_router->stack())
        live.insert(state.pageKey);
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!live.contains(it.key())) {
            m_stack->removeWidget(it.value());
            it.value()->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (const RouterState &state : m_router->stack()) {
        if (m_pages.contains(state.pageKey))
            continue;
        QWidget *page = buildPage(state);
        m_pages.insert(state.pageKey, page);
        m_stack->addWidget(page);
    }
    if (!m_router->stack().isEmpty())
        m_stack->setCurrentWidget(m_pages.value(m_router->stack().last().pageKey));
}

} // namespace kv
