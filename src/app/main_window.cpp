#include "app/main_window.h"

#include "app/route_error_page.h"
#include "app/route_table.h"
#include "app/standard_labels.h"
#include "app/theme.h"
#include "app/window_exit.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "platform/state/provider_container.h"
#include "widgets/messages.h"
#include "widgets/wide_layout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kv {

QSize firstWindowSize(const QSize &available)
{
    const QSize wanted(1280, 800);
    return available.isValid() ? wanted.boundedTo(available) : wanted;
}

MainWindow::MainWindow(Router *router, ProviderContainer *scope,
                       QHash<QString, PageBuilder> pages, QWidget *parent)
    : QMainWindow(parent)
    , m_router(router)
    , m_scope(scope)
    , m_stack(new QStackedWidget(this))
    , m_builders(std::move(pages))
{
    setObjectName(u"mainWindow"_s);
    setCentralWidget(m_stack);
    // A screen smaller than the window's own size (a 1 366 × 768 laptop less its panel) gets
    // the window over its whole available area, so that nothing stands below its edge.
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize();
    m_firstSize = firstWindowSize(available);
    resize(m_firstSize);
    connect(m_router, &Router::stackChanged, this, &MainWindow::syncPages);
    if (m_scope)
        attachRoot();
    syncPages();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_fitted || !screen())
        return;
    m_fitted = true;
    // The frame the window manager adds counts against the screen too (a size set since is
    // the caller's own).
    if (size() != m_firstSize)
        return;
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame))
        return;
    const QSize margins = frame.size() - size();
    resize(size().boundedTo(available.size() - margins));
    move(available.topLeft());
}

void MainWindow::attachRoot()
{
    // The theme state starts from the colour start-up chose (it may have drawn one).
    m_scope->notifier(themeSettingsProvider)->update([](ThemeChoice &c) {
        c.color = themeColor();
    });
    // A new language brings its profile's font family: the theme is built again for it.
    m_scope->listen(localeProvider, this, [this](const QLocale &, const QLocale &) {
        // A message in the language left behind goes with it.
        if (auto *messenger = findChild<Messenger *>(QString(), Qt::FindDirectChildrenOnly))
            messenger->clear();
        if (auto *host = findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
            for (Toast *toast : host->toasts())
                toast->dismiss();
        applyLocale();
        applyCurrentTheme(m_scope->read(themeSettingsProvider));
        rebuildRoot();
        rebuildPages();
    });
    m_scope->listen(
        themeSettingsProvider, this, [this](const ThemeChoice &, const ThemeChoice &next) {
            setThemeColor(next.color);
            applyCurrentTheme(next);
            rebuildRoot();
        });
    connect(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed, this,
            &MainWindow::rebuildRoot);
    applyLocale();
}

void MainWindow::applyCurrentTheme(const ThemeChoice &choice)
{
    double scale = 1.1;
    if (auto settings = m_scope->read(appSettingsProvider))
        scale = settings->readScale();
    applyTheme(choice.mode == ThemeMode::dark ? buildDarkTheme() : buildLightTheme(), scale);
}

void MainWindow::applyLocale()
{
    const LanguageProfile &profile = currentProfile();
    QLocale::setDefault(m_scope->read(localeProvider));
    installStandardLabels(profile.localeCode, profile.countryCode);
    QApplication::setLayoutDirection(profile.textDirection);
}

void MainWindow::rebuildRoot()
{
    ++m_rootBuilds;
    if (m_buildClient)
        m_buildClient();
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
            retirePage(it.value());
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    syncPages();
}

void MainWindow::installFeaturePages()
{
    const QHash<QString, PageBuilder> pages = appPages();
    for (auto it = pages.begin(); it != pages.end(); ++it)
        m_builders.insert(it.key(), it.value());
    rebuildPages();
}

void MainWindow::rebuildPages()
{
    for (QWidget *page : std::as_const(m_pages))
        retirePage(page);
    m_pages.clear();
    syncPages();
}

void MainWindow::retirePage(QWidget *page)
{
    m_stack->removeWidget(page);
    page->hide();
    // The page may still be on the call stack: it goes after this event, but its close
    // interception goes now, before a new page sets up its own.
    qDeleteAll(page->findChildren<CloseInterception *>(Qt::FindDirectChildrenOnly));
    page->deleteLater();
}

QWidget *MainWindow::currentPage() const
{
    return m_stack->currentWidget();
}

QString MainWindow::missingPageReason(const RouterState &state) const
{
    // A route that refused its extra object says what it needs, in the user's language.
    const RouteScreen screen = m_scope
        ? routeScreen(appRoutes(), state, isWideLayout(this), currentUserAccess(*m_scope))
        : routeScreen(state, isWideLayout(this));
    if (screen.outcome == RouteScreen::Outcome::Failed && !screen.error.isEmpty())
        return screen.error;
    // The location is isolated so that right-to-left text keeps its slashes in place.
    return Tr {u"ئەم پەڕەیە هێشتا بەردەست نییە: %1"_s, u"این صفحه هنوز در دسترس نیست: %1"_s,
               u"This page is not available yet: %1"_s}
        .str()
        .arg(u"\u2066"_s + state.location + u"\u2069"_s);
}

QWidget *MainWindow::buildPage(const RouterState &state)
{
    QWidget *page = nullptr;
    QString error = state.error;
    const PageContext context {m_scope, m_router, state, this, m_stack};
    if (error.isEmpty()) {
        const auto builder = m_builders.constFind(state.name);
        if (builder != m_builders.constEnd() && m_scope)
            page = (*builder)(context);
        if (!page)
            error = missingPageReason(state);
    }
    if (!page) {
        auto *errorPage = new RouteErrorPage(context, error);
        connect(errorPage, &RouteErrorPage::homeRequested, m_router,
                [router = m_router] { router->go(u"/"_s); });
        page = errorPage;
    } else if (state.name == u"root"_s || state.name == u"home"_s) {
        // While the home page stands, closing the window asks first and backs up.
        new CloseInterception(page);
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
            retirePage(it.value());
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

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape backs out: the page decides when it can, else the top page goes.
    if (event->key() == Qt::Key_Escape) {
        if (auto *handler = dynamic_cast<BackHandler *>(currentPage()))
            handler->handleBack();
        else
            m_router->pop();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace kv
