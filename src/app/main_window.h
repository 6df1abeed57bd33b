#pragma once

#include "features/feature_pages.h"
#include "platform/router/router.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QStackedWidget;

namespace kv {

class ProviderContainer;
struct ThemeChoice;

// The size the window opens at: 1 280 × 800, or the screen's available area where that is
// smaller in either direction.
QSize firstWindowSize(const QSize &available);

// The application's one window: it shows the page on top of the router's stack, and is the
// root of the interface: a change of language rebuilds every open page in the new texts and
// direction, a change of theme applies the new theme, and each of these, like a sign-in or
// sign-out, makes a new GraphQL client.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `pages`: the screens of the routes from the start, so that the first page built is the
    // route's own and not a placeholder.
    explicit MainWindow(Router *router, ProviderContainer *scope = nullptr,
                        QHash<QString, PageBuilder> pages = {}, QWidget *parent = nullptr);

    // The screens of the routes, by route name.
    void setPageBuilder(const QString &routeName, PageBuilder builder);
    // Every feature's pages.
    void installFeaturePages();
    Router *router() const { return m_router; }
    ProviderContainer *scope() const { return m_scope; }
    QWidget *currentPage() const;

    // Builds a new server client for the address of the moment; start-up sets it when the
    // run talks to a server.
    void setClientBuilder(std::function<void()> builder) { m_buildClient = std::move(builder); }
    // How many times the root was rebuilt (tests).
    int rootBuilds() const { return m_rootBuilds; }

    // Destroys and builds again every open page, keeping the route stack.
    void rebuildPages();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncPages();
    void retirePage(QWidget *page);
    QWidget *buildPage(const RouterState &state);
    // What the error page says when a route gives no page.
    QString missingPageReason(const RouterState &state) const;
    void attachRoot();
    void rebuildRoot();
    void applyLocale();
    // The light or dark theme of the choice, built for the current profile and scale.
    void applyCurrentTheme(const ThemeChoice &choice);

    bool m_fitted = false;
    QSize m_firstSize;
    Router *m_router;
    ProviderContainer *m_scope;
    QStackedWidget *m_stack;
    QHash<QString, PageBuilder> m_builders;
    QHash<QString, QWidget *> m_pages; // by page key
    std::function<void()> m_buildClient;
    int m_rootBuilds = 0;
};

} // namespace kv
