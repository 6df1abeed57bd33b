#pragma once

// The report hub: the entries of the report menus (the wide screen's cards and the narrow
// drill-down list) for the signed-in user, the wide screen's tabs of open reports, and the
// choice of a report from another screen (the dashboard's tiles).

#include "features/feature_page.h"
#include "features/route_screens.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QStackedWidget;
class QTabBar;
class QVariantAnimation;

namespace kv {

struct Account;
class ReportMenuTile;

enum class ReportGroup { Accounts, BuyAndSell, Goods, Cheque, Visitory, ExpenseTracker };
// The group's word: "Accounts", "Buy and Sell", …
QString reportGroupWord(ReportGroup group);

// What an entry does before its report opens.
enum class ReportEntryStep {
    Open, // the report alone
    OpenFresh, // the report from its first filter: the shared lists it reads start again, and
               // an open tab of it is built anew
    PickCashOrBank, // the cash box and bank account picker, then the turnover of the choice
    PickCustomerAccount, // the customer picker, then the turnover of his account
    PickProduct, // the product picker, then the cardex of the product
    CustomerOrders, // the signed-in customer's own account, then his orders
    OpenGroup, // the narrow list: the group's own entries
    Nothing, // shown, opens nothing
};

struct ReportMenuEntry
{
    QString name; // the object name of its tile
    QString label;
    ReportGroup group = ReportGroup::Accounts;
    QString route; // empty for a group or an entry without a report
    ReportEntryStep step = ReportEntryStep::Open;
};

// Whether the user may open a route by name.
using RouteAllowed = std::function<bool(const QString &route)>;

// The route's rule (the program's route table, else the reports' own declarations) against
// the user of the scope.
bool mayOpenRoute(ProviderContainer &scope, const QString &route);

// The wide menu's entries the user may follow, card by card in card order: each keeps its own
// condition and also needs the route it opens.
QList<ReportMenuEntry> reportsMenuEntries(const UserAccess &user, const RouteAllowed &allowed);
// The narrow list: the top level (no group open) or the open group's entries.
QList<ReportMenuEntry> reportsPanelEntries(const UserAccess &user, const RouteAllowed &allowed,
                                           std::optional<ReportGroup> open);

// The title of a report's tab; none for a route that opens no tab of its own.
std::optional<QString> reportTabTitle(const QString &route);

// The cash-box and bank-account picker with the combined "cash + Account" entry; the account
// chosen, none when closed without one.
QCoro::Task<std::optional<Account>> pickCashOrBankAccount(QWidget *over);
// Sets the account turnover's filter for an account from the picker (the combined entry: the
// cash and card kinds without the five codings and without an account), from page 1, and
// tells its listeners, so that an open turnover loads again.
void presetTurnoverForAccount(ProviderContainer &scope, const Account &account);
// Puts the lists a report reads, which other screens share and narrow (the visitor map shows
// one person's tracks), back to their first filter, and tells their listeners.
void resetReportLists(ProviderContainer &scope, const QString &route);

// The choice of a report from another screen (the wide dashboard's tiles): every choice is
// told, the same report chosen again included, and one made before the reports screen exists
// is taken by it when it opens.
class ReportSelection : public QObject
{
    Q_OBJECT

public:
    static ReportSelection &instance();
    void choose(const QString &route);
    // The choice no screen has taken yet; empties it.
    std::optional<QString> takePending();

Q_SIGNALS:
    void chosen(const QString &route);

private:
    std::optional<QString> m_pending;
};

// The open reports of the wide screen: the keys, titles and pages of the tabs, the menu
// first. Kept in the program's scope while the window lives, so that a rebuilt screen shows
// the same tabs; leaving the session (sign-out, a refused sign-in) leaves the next user the
// menu alone.
class ReportsScreenState : public QObject
{
    Q_OBJECT

public:
    explicit ReportsScreenState(QObject *parent = nullptr);
    ~ReportsScreenState() override;

    const QStringList &keys() const { return m_keys; }
    const QStringList &titles() const { return m_titles; }
    QWidget *page(int index) const { return m_pages.value(index); }
    int count() const { return int(m_keys.size()); }
    int selected() const { return m_selected; }
    void select(int index);

    // The menu tab, when the lists are empty.
    void ensureMenu(const QString &title);
    // Selects the key's tab and drops `page`, or appends the tab and selects it. The index.
    int openReportTab(const QString &title, const QString &key, QWidget *page);
    // Index > 0: the tab shows `page` in place of its own, which goes, and is selected.
    void replaceReportPage(int index, QWidget *page);
    // Index > 0: removes the tab; the last tab is selected.
    void closeReportTab(int index);
    // Every tab but the menu's.
    void closeReports();

    // Whether something longer-lived than the screen holds this state.
    bool kept = false;
    // Pages built anew for open tabs so far: each has a state of its own, also after the
    // screen was built again.
    int pagesBuiltAnew = 0;

Q_SIGNALS:
    void tabsChanged();
    // An open tab chosen again.
    void reselected(int index);

private:
    QStringList m_keys;
    QStringList m_titles;
    QList<QPointer<QWidget>> m_pages;
    int m_selected = 0;
};

// The wide home page's "reportForm" pane: the strip of tabs over the pages, the menu first.
class ReportsMenu : public FeaturePage
{
    Q_OBJECT

public:
    explicit ReportsMenu(const PageContext &context, QWidget *parent = nullptr);
    ~ReportsMenu() override;

    ReportsScreenState *state() const { return m_state; }
    QTabBar *tabBar() const { return m_bar; }
    QWidget *currentReport() const;
    // The strip's move to a chosen tab.
    QVariantAnimation *stripAnimation() const { return m_animation; }
    QList<ReportMenuTile *> tiles() const { return m_tiles; }
    // The entry by its tile's name: its step, then its tab.
    void runEntry(const ReportMenuEntry &entry);
    // A report by route: its tab, selected; nothing for a route without a tab. With `fresh`
    // an open tab of it gets a new page, as if opened for the first time.
    void openReport(const QString &route, const QString &label = {}, bool fresh = false);

    void refresh() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildMenuPage();
    void showTabs();
    void moveIndicator(int index, bool animate);
    void showPage(int index);
    QCoro::Task<void> runSteps(ReportMenuEntry entry);

    ReportsScreenState *m_state;
    QTabBar *m_bar = nullptr;
    QWidget *m_indicator = nullptr;
    QPointer<QWidget> m_menuPage;
    QStackedWidget *m_stack = nullptr;
    QVariantAnimation *m_animation = nullptr;
    QList<ReportMenuTile *> m_tiles;
    bool m_syncing = false;
};

// The narrow home page's Reportes segment: the entries one level deep, each pushing its
// report's route.
class HomeMenuPanel : public QFrame
{
    Q_OBJECT

public:
    explicit HomeMenuPanel(const PageContext &context, QWidget *parent = nullptr);

    std::optional<ReportGroup> openGroup() const { return m_open; }
    QWidget *header() const { return m_header; }
    QList<ReportMenuTile *> tiles() const { return m_tiles; }
    void open(std::optional<ReportGroup> group);
    void runEntry(const ReportMenuEntry &entry);

private:
    void rebuild();
    QCoro::Task<void> runSteps(ReportMenuEntry entry);

    PageContext m_context;
    std::optional<ReportGroup> m_open;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QList<ReportMenuTile *> m_tiles;
};

} // namespace kv
