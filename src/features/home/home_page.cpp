#include "features/home/home_page.h"
#include "widgets/widget_style.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/home_panes.h"
#include "features/home/catalogue_fill_bar.h"
#include "features/home/home_tab.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/pending_page.h"
#include "features/tile_button.h"
#include "models/connection_state.h"
#include "widgets/choice_dialog.h"
#include "widgets/icons.h"
#include "widgets/wide_layout.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The raw pointers refer to string literals, so they stay valid without being copied. The label
// keeps all three languages until str() is called.
struct PaneText
{
    const char16_t *key;
    Tr label;
    const char16_t *icon;
};

// The order is relied on elsewhere. The first five rows form the narrow set-up, the position picks
// the shortcut and the stack page, and "connection" must stay at the index returned by
// connectionIndex().
QList<HomeDestination> allDestinations()
{
    const QList<PaneText> panes = {
        {u"home", Tr {u"سەرەکی"_s, u"داشبورد"_s, u"Home"_s}, u"go-home"},
        {u"products", Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}, u"view-list-icons"},
        {u"account", Tr {u"حیسابەکان"_s, u"حسابها"_s, u"Accounts"_s}, u"system-users"},
        {u"history", Tr {u"مێژو"_s, u"تاریخچه"_s, u"History"_s}, u"view-history"},
        {u"entry", Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}, u"document-edit"},
        {u"settlement", Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s}, u"view-bank"},
        {u"instalmentlist", Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}, u"view-calendar-list"},
        {u"distribution", Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s}, u"mail-send"},
        {u"calendar", Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s}, u"view-calendar"},
        {u"reportForm", Tr {u"ڕاپۆرت"_s, u"گزارشات"_s, u"Reportes"_s}, u"office-chart-bar"},
        {u"chat", Tr {u"chat"_s, u"chat"_s, u"chat"_s}, u"dialog-messages"},
        {u"connection", Tr {u"Online"_s, u"آنلاین"_s, u"Online"_s}, u"network-connect"},
    };
    QList<HomeDestination> out;
    for (const PaneText &p : panes)
        out.append({QString::fromUtf16(p.key), p.label.str(), QString::fromUtf16(p.icon)});
    return out;
}

// Ctrl+1 to Ctrl+9, Ctrl+0 and Ctrl+- select the destinations in order.
QKeySequence paneShortcut(int index)
{
    static const Qt::Key keys[]
        = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,    Qt::Key_6,
           Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_Minus};
    // The eleven keys serve indexes 0 to 10: 0 gives Ctrl+1, 9 gives Ctrl+0 and 10 gives Ctrl+-.
    // Index 11, the connection item, gets an empty sequence.
    if (index < 0 || index >= int(std::size(keys)))
        return {};
    return QKeySequence(Qt::CTRL | keys[index]);
}

// The focus of a pane that gave way moves into the pane shown, as the stack moves it: to the
// widget that last had it there, else the first that takes it by Tab, else the pane.
void focusInto(QWidget *pane, const QPointer<QWidget> &was)
{
    if (QWidget *inside = pane->focusWidget()) {
        inside->setFocus();
        return;
    }
    if (was) {
        // The focus chain is a ring through the whole window, so the walk ends when it returns to
        // its start. Starting from the old focus widget keeps the Tab order.
        for (QWidget *w = was->nextInFocusChain(); w && w != was; w = w->nextInFocusChain()) {
            // Widgets with a focus proxy are passed over because they hand the focus on to another
            // widget. The ancestor test keeps the focus from landing outside the pane.
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()
                && w->isVisibleTo(pane) && w->isEnabled() && pane->isAncestorOf(w)) {
                w->setFocus();
                return;
            }
        }
    }
    pane->setFocus();
}

} // namespace

HomePageState::HomePageState(ProviderContainer *scope, bool wideSetUp, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
    , m_wide(wideSetUp)
{
    const QList<HomeDestination> all = allDestinations();
    // The narrow set-up keeps home, products, account, history and entry. This count does not
    // follow later changes of the window's width.
    const int count = wideSetUp ? int(all.size()) : 5;
    for (int i = 0; i < count; ++i)
        m_paneKeys.append(all[i].key);
    NavigationStackNotifier *nav = scope->notifier(navigationStackProvider);
    // Later keys arrive through this signal. For a key set earlier onKey() is called by hand
    // below; nobody listens to selectionChanged yet, so HomePage picks up the result with its own
    // showSelection().
    connect(nav, &NavigationStackNotifier::keyChanged, this, &HomePageState::onKey);
    // A key chosen before this page existed (the "home" route's tab) is shown at once.
    if (indexOfKey(nav->state()))
        onKey(nav->state());
}

// Cut to the number of pane keys, so that an index means the same pane in both lists.
QList<HomeDestination> HomePageState::destinations() const
{
    return allDestinations().mid(0, m_paneKeys.size());
}

// "dashboard" is a second name for pane 0. A key outside this set-up gives no index, for example
// "chat" when there are five panes, and neither does "connection".
std::optional<int> HomePageState::indexOfKey(const QString &key) const
{
    if (key == u"dashboard"_s)
        return 0;
    const qsizetype at = m_paneKeys.indexOf(key);
    if (at < 0 || at == connectionIndex())
        return std::nullopt;
    return int(at);
}

// A key without a pane here leaves the selection as it was. The signal is also emitted when the
// index stays the same, which showSelection() tolerates. m_tabName keeps the key as given, so it
// may be "dashboard".
void HomePageState::onKey(const QString &key)
{
    const std::optional<int> index = indexOfKey(key);
    if (!index)
        return;
    m_tabName = key;
    m_selected = *index;
    Q_EMIT selectionChanged(m_selected);
}

// Sets the key and leaves m_selected alone; the selection changes in onKey(), by the same path as
// a key set from elsewhere.
void HomePageState::tapDestination(int index)
{
    if (index < 0 || index >= m_paneKeys.size() || index == connectionIndex())
        return;
    setCurrentPage(*m_scope, m_paneKeys[index]);
}

// From "history" the first call selects home and returns false; once home is selected, the next
// returns true.
bool HomePageState::back()
{
    if (m_tabName != u"home"_s && m_tabName != u"dashboard"_s) {
        setCurrentPage(*m_scope, u"home"_s);
        return false;
    }
    return true;
}

HomePage::HomePage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"homePage"_s, Untitled {}, parent)
    , m_panes(new QStackedWidget(this))
{
    // The state can outlive this page, so the selection must be read back from it. The width is
    // measured inside the factory, when a new state is made.
    m_state = &pageState<HomePageState>(u"homePageState"_s, context, this, [&] {
        return std::make_unique<HomePageState>(context.scope, isWideLayout(context.window));
    });
    m_panes->setObjectName(u"panes"_s);
    // Each pane starts as an empty stand-in: building them all at once (the history's grid, the
    // dashboard's tiles) held the event loop for over a hundred milliseconds after sign-in.
    for (int i = 0; i < m_state->paneKeys().size(); ++i) {
        if (i == HomePageState::connectionIndex())
            break;
        m_panes->addWidget(new QWidget(m_panes));
    }
    m_built.fill(false, m_panes->count());
    // The first download of the catalogue shows above whichever pane is open.
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_fill = new CatalogueFillBar(content);
    column->addWidget(m_fill);
    column->addWidget(m_panes, 1);
    auto *frame = new QWidget(this);
    // Holds the content and the navigation. buildNavigation() later sets its direction and puts
    // the navigation before or after the content.
    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, frame);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_outer->addWidget(content, 1);
    setBody(frame);
    connect(m_state, &HomePageState::selectionChanged, this, &HomePage::showSelection);

    for (int i = 0; i < m_state->destinations().size(); ++i) {
        if (i == HomePageState::connectionIndex())
            continue;
        // The shortcuts belong to the page and not to the buttons, so they survive a rebuild of
        // the navigation.
        auto *shortcut = new QShortcut(paneShortcut(i), this);
        connect(shortcut, &QShortcut::activated, this, [this, i] { m_state->tapDestination(i); });
    }
    buildNavigation();
    showSelection();
}

QWidget *HomePage::appWindow() const
{
    return context().window ? context().window : QWidget::window();
}

// Tries the built-in home tab, then the builder registered for the key, then the fallbacks. A
// builder that returns null counts as not registered.
QWidget *HomePage::buildPane(int index, const QString &key)
{
    const HomeDestination destination = m_state->destinations().at(index);
    // Built under the stack that holds it, so that it is styled once (see PageContext::parent).
    PageContext under = context();
    under.parent = m_panes;
    if (key == u"home"_s)
        return new HomeDashboardTab(under, m_panes);
    if (const PageBuilder pane = context().scope->read(homePanesProvider).panes.value(key))
        if (QWidget *built = pane(under))
            return built;
    if (key == u"distribution"_s) {
        // The same English word in every language.
        auto *label = new QLabel(u"Distribution"_s);
        label->setAlignment(Qt::AlignCenter);
        auto *pane = new FeaturePage(context(), u"distributionPane"_s, Untitled {});
        pane->setBody(label);
        return pane;
    }
    // The fallback panes are created without a parent; inserting them into the stack in
    // ensurePane() gives them one.
    return new PendingPage(destination.label);
}

QWidget *HomePage::ensurePane(int index)
{
    if (index < 0 || index >= m_panes->count())
        return nullptr;
    if (!m_built[index]) {
        QWidget *stand = m_panes->widget(index);
        QWidget *built = buildPane(index, m_state->paneKeys()[index]);
        m_panes->insertWidget(index, built);
        m_panes->removeWidget(stand);
        stand->deleteLater();
        m_built[index] = true;
    }
    return m_panes->widget(index);
}

QWidget *HomePage::currentPane() const
{
    return m_panes->currentWidget();
}

void HomePage::buildNavigation()
{
    const bool rail = isWideLayout(appWindow());
    // Resizing and showing both come through here, and this ends the call unless the form has
    // changed. m_navigationBuilt is needed because m_railShown starts as false, which would look
    // like a finished bar in a narrow window.
    if (m_navigationBuilt && rail == m_railShown)
        return;
    m_navigationBuilt = true;
    m_railShown = rail;
    if (m_navigation) {
        m_outer->removeWidget(m_navigation);
        m_navigation->deleteLater();
    }
    // The buttons and the label belong to the navigation widget being discarded, so the pointers
    // to them must go too.
    m_buttons.clear();
    m_connection = nullptr;
    m_navigation = new QWidget(this);
    m_navigation->setObjectName(rail ? u"navigationRail"_s : u"bottomBar"_s);
    auto *box
        = new QBoxLayout(rail ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, m_navigation);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(2);
    auto *group = new QButtonGroup(m_navigation);
    group->setExclusive(true);

    const QList<HomeDestination> all = m_state->destinations();
    // The rail shows the first five and the further panes of a wide set-up, then the live
    // connection item; the bar shows the whole list.
    QList<int> shown;
    // The set-up and the current width are independent. A wide set-up gives 11 buttons and the
    // live label on the rail, or 12 buttons on the bar; a narrow one gives 5 buttons, plus the
    // label when on the rail.
    for (int i = 0; i < all.size(); ++i) {
        if (rail && i == HomePageState::connectionIndex())
            continue;
        shown.append(i);
    }
    for (int i : shown) {
        auto *button = new QToolButton(m_navigation);
        button->setObjectName(u"destination_"_s + all[i].key);
        button->setText(all[i].label);
        button->setIcon(namedIcon(all[i].iconName));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(rail ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                              QSizePolicy::Preferred);
        if (i == HomePageState::connectionIndex()) {
            // The stored connection destination: never selected, a tap does nothing.
            button->setFocusPolicy(Qt::NoFocus);
            QPalette p = button->palette();
            p.setColor(QPalette::ButtonText, p.color(QPalette::Highlight));
            button->setPalette(p);
        } else {
            // Being checkable is also what showSelection() goes by, so the connection button is
            // left out there.
            button->setCheckable(true);
            group->addButton(button, i);
            const QKeySequence keys = paneShortcut(i);
            button->setToolTip(all[i].label + u"  ("_s + keys.toString(QKeySequence::NativeText)
                               + u')');
            connect(button, &QToolButton::clicked, this, [this, i] { m_state->tapDestination(i); });
        }
        box->addWidget(button);
        m_buttons.append(button);
    }
    if (rail) {
        box->addStretch();
        m_connection = new QLabel(m_navigation);
        m_connection->setObjectName(u"connection"_s);
        m_connection->setAlignment(Qt::AlignCenter);
        QFont bold = m_connection->font();
        bold.setBold(true);
        m_connection->setFont(bold);
        const auto showConnection = [label = m_connection](bool reachable) {
            label->setText(connectionStatusText(reachable));
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText,
                       reachable ? qApp->palette().color(QPalette::Highlight)
                                 : colourRoles().negative);
            label->setPalette(p);
        };
        // The signal reports changes alone, so the present state is shown once by hand. The
        // connection has the label as its context and ends when the label is destroyed with an old
        // rail.
        showConnection(connectionState().serverReachable.value());
        connect(&connectionState().serverReachable, &ObservableBool::changed, m_connection,
                showConnection);
        box->addWidget(m_connection);
    }
    if (rail) {
        m_outer->setDirection(QBoxLayout::LeftToRight);
        m_outer->insertWidget(0, m_navigation);
    } else {
        m_outer->setDirection(QBoxLayout::TopToBottom);
        m_outer->addWidget(m_navigation);
    }
    // The new buttons start unchecked, so the selected one has to be marked again.
    showSelection();
}

void HomePage::showSelection()
{
    const int index = m_state->selectedIndex();
    // A null pane, from an index outside the stack, leaves the shown pane as it is.
    if (QWidget *p = ensurePane(index); p && p != m_panes->currentWidget()) {
        // The pane that goes is hidden first, with updates on, so that its whole area is
        // repainted in one pass: the stack's own switch turns updates off around it and then
        // marks every widget of the new pane dirty on its own, which painted the widgets
        // inside a scroll area twice.
        QWidget *shown = m_panes->currentWidget();
        // Read before the hide, because hiding a pane takes the focus away from the widgets in it.
        // Focus that was elsewhere, such as on the rail, is not moved.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        const bool focusWasOnShown = shown && focus && shown->isAncestorOf(focus);
        if (shown)
            shown->hide();
        m_panes->setCurrentWidget(p);
        if (focusWasOnShown)
            focusInto(p, focus);
    }
    // Compares with the pane's own key and not m_tabName, so the key "dashboard" marks
    // "destination_home". In the exclusive group, checking the new button is what releases the old
    // one.
    for (QToolButton *button : std::as_const(m_buttons)) {
        if (button->isCheckable())
            button->setChecked(button->objectName()
                               == u"destination_"_s + m_state->paneKeys().value(index));
    }
}

void HomePage::handleBack()
{
    if (!m_state->back())
        return;
    const QString title = Tr {u"چونەدەر"_s, u"خروج"_s, u"Exit"_s};
    const QString message
        = Tr {u"پشتڕاست کردنەوەی چوونهدهر?"_s, u"تاییدیه خروج؟"_s, u"Confirm Exit?"_s};
    ChoiceDialogOptions options;
    options.yesNo = true;
    ChoiceDialog *dialog = openChoiceDialog(this, title, message, options);
    dialog->setObjectName(u"exitQuestion"_s);
    // The handler is tied to the application and captures nothing, so it does not depend on this
    // page. A dialog closed without an answer gives an empty code, which is not equal to 1, and
    // the program goes on.
    connect(dialog, &ChoiceDialog::answered, qApp, [](std::optional<int> code) {
        if (code == 1)
            QCoreApplication::quit();
    });
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    buildNavigation();
}

// Without a window in the context, appWindow() follows the page's parent, which may have changed
// since the constructor chose rail or bar.
void HomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    buildNavigation();
}

} // namespace kv
