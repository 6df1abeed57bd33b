/*
 * Shows the "more" menu and carries out its entries. MoreMenuState decides which entries exist and
 * does the work, while this page draws the tiles, opens routes and tells the user the result. A
 * tap goes to activate, which either pushes a route, reports an immediate result, or hands a task
 * to run. When a task ends, run passes its outcome to report, provided the page is still there.
 * The state belongs to the page scope and may outlive this widget, so code that runs after a wait
 * must not assume the menu exists.
 */
#include "features/more/more_menu.h"

#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/page_state.h"
#include "features/tile_button.h"
#include "models/connection_state.h"
#include "platform/log/log_viewer.h"
#include "widgets/icons.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QListView>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new entry here; a value outside the enum gets an empty name.
QString entryIcon(MoreEntry entry)
{
    switch (entry) {
    case MoreEntry::settings:
        return u"configure"_s;
    case MoreEntry::account:
        return u"user-identity"_s;
    case MoreEntry::access:
        return u"security-high"_s;
    case MoreEntry::market:
        return u"view-currency-list"_s;
    case MoreEntry::about:
        return u"help-about"_s;
    case MoreEntry::update:
        return u"update-none"_s;
    case MoreEntry::cleanImage:
        return u"edit-clear"_s;
    case MoreEntry::cleanData:
        return u"view-refresh"_s;
    case MoreEntry::cleanListState:
        return u"edit-undo"_s;
    case MoreEntry::clearLocalDatabase:
        return u"edit-delete"_s;
    case MoreEntry::databaseLog:
        return u"view-history"_s;
    case MoreEntry::log:
        return u"text-x-log"_s;
    case MoreEntry::backupMini:
        return u"document-save"_s;
    case MoreEntry::backupFull:
        return u"cloud-download"_s;
    case MoreEntry::exit:
        return u"system-log-out"_s;
    }
    return {};
}

// The log's levels in colours of the console's own scheme, which read on its inverse
// surface: errors in the error tint, warnings in the inverse primary.
class ConsoleLevels : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the index first, so the text colour set after it is the
    // one that stays. Levels at or above Error share one colour, Warning has its own, and the rest
    // use the plain console colour.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int level = index.data(LogHistoryModel::LevelRole).toInt();
        const ColourRoles &roles = colourRoles();
        option->palette.setColor(QPalette::Text,
                                 level >= int(LogLevel::Error)     ? roles.errorContainer
                                     : level == int(LogLevel::Warning) ? roles.inversePrimary
                                                                       : roles.onInverseSurface);
    }
};

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(u"divider"_s);
    return line;
}

} // namespace

MoreMenuPage::MoreMenuPage(const PageContext &context, bool wide, MoreMenuHooks hooks,
                           QWidget *parent)
    : FeaturePage(context, u"moreMenu"_s, Untitled {}, parent)
    , m_context(context)
    , m_wide(wide)
    // In the page scope: a menu built again (a drawer opened again, a language switch) finds
    // the action that runs.
    , m_state(pageState<MoreMenuState>(u"moreMenuState"_s, context, this, [&] {
        return std::make_unique<MoreMenuState>(
            context.scope->read(appSettingsProvider), currentUserAccess(*context.scope),
            connectionState().serverReachable.value(), context.scope->read(featureServicesProvider),
            std::move(hooks));
    }))
{
    m_view = loadView<QList<MoreEntry>>(
        [this](const QList<MoreEntry> &entries, QWidget *) { return buildEntries(entries); });
    setBody(m_view);
    // Comes last because refresh writes to m_view. Called from the constructor, it resolves to
    // this class's version even though it is virtual.
    refresh();
}

// The access must be stored before entries() is read, as entries() works from the stored role and
// connection. Without that, a menu that found an existing state would list the entries of an
// earlier moment.
void MoreMenuPage::refresh()
{
    // The entries follow the role and connection of the moment.
    m_state.setAccess(currentUserAccess(*m_context.scope),
                      connectionState().serverReachable.value());
    // The entries are at hand without waiting, so the view receives finished data and no loading
    // state.
    m_view->setValue(AsyncValue<QList<MoreEntry>>::data(m_state.entries()));
}

// Builds the whole list anew for each value given to the view. It replaces m_column, m_tiles and
// m_entries together, so these always describe the list built last.
QWidget *MoreMenuPage::buildEntries(const QList<MoreEntry> &entries)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto *menu = new QVBoxLayout;
    menu->setContentsMargins(8, 0, 8, 8);
    menu->addWidget(divider());
    // The old pointers belong to the list being replaced. From here m_tiles and m_entries grow in
    // step, and tile() relies on equal indexes in both.
    m_tiles.clear();
    m_entries = entries;
    for (MoreEntry entry : std::as_const(m_entries)) {
        MenuTile::Options options;
        options.title = moreEntryLabel(entry);
        options.icon = namedIcon(entryIcon(entry));
        options.direction = currentProfile().textDirection;
        auto *tile = new MenuTile(options);
        tile->setObjectName(u"more_%1"_s.arg(int(entry)));
        // The entry is captured by value, as the loop variable is gone by the time of a tap.
        connect(tile, &MenuTile::tapped, this, [this, entry] { activate(entry); });
        menu->addWidget(tile);
        m_tiles.append(tile);
        if (dividerAfter(entry))
            menu->addWidget(divider());
    }
    column->addLayout(menu);
    column->addStretch();
    // The scroll area takes ownership of content, and with it the layouts and the tiles.
    scroll->setWidget(content);
    // The header moves into the new list before the old one goes.
    if (m_header)
        column->insertWidget(0, m_header);
    return scroll;
}

// The header is remembered so that later builds can move it into their own column. A list must
// have been built before this call, since m_column is null until then.
void MoreMenuPage::setHeader(QWidget *header)
{
    header->setFixedHeight(320);
    m_header = header;
    m_column->insertWidget(0, header);
}

MenuTile *MoreMenuPage::tile(MoreEntry entry) const
{
    const qsizetype at = m_entries.indexOf(entry);
    // An entry not shown for the present role or connection has index -1 and gives null, so
    // callers must check.
    return at < 0 ? nullptr : m_tiles.at(at);
}

// Success shows a toast, a failure with text shows an error snack bar, and a failure without text
// shows nothing. Only the narrow form asks to be closed, and only after success, so after a
// failure the drawer stays open.
void MoreMenuPage::report(MoreEntry entry, const MoreActionOutcome &outcome)
{
    m_lastMessage = outcome.message;
    if (outcome.succeeded)
        showResultToast(this, outcome.message);
    else if (!outcome.message.isEmpty())
        Messenger::of(this)->showSnackBar(messageIcon(MessageIcon::Error), outcome.message, 6000,
                                          true, Messenger::Placement::ReplaceCurrent);
    if (!m_wide && outcome.succeeded)
        Q_EMIT closeRequested();
    // Sent in every case, after m_lastMessage is set, so a listener can already read the message
    // from the page.
    Q_EMIT actionFinished(entry, outcome);
}

void MoreMenuPage::run(MoreEntry entry, QCoro::Task<MoreActionOutcome> task)
{
    // One action at a time: a second tap while one runs does nothing. The state stays in the
    // scope until the action ends, even when every menu has gone meanwhile (a drawer closed,
    // a language switch): the action goes on with it, and a menu built again finds it.
    auto *keeper = new QObject;
    // The state is already in the scope, since m_state refers to it; this call only adds keeper as
    // another holder. That is why the factory has nothing to make and returns null.
    pageState<MoreMenuState>(u"moreMenuState"_s, m_context, keeper,
                             [] { return std::unique_ptr<MoreMenuState>(); });
    const QPointer<MoreMenuPage> self(this);
    // The callback is tied to keeper and not to the page, so it also arrives when the menu has
    // been destroyed; self then tells whether anyone is left to report to.
    QCoro::connect(m_state.runAlone(std::move(task)), keeper,
                   [self, entry, keeper](const MoreActionOutcome &outcome) {
                       // Keeper has no parent, so nothing else frees it. Its end also ends its
                       // hold on the state, and it must happen whether or not the page survives.
                       keeper->deleteLater();
                       if (self)
                           self->report(entry, outcome);
                   });
}

void MoreMenuPage::showLog()
{
    auto *page = new QDialog(window());
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowTitle(u"Log"_s);
    auto *layout = new QVBoxLayout(page);
    auto *viewer = new LogViewer;
    // The log's lines are English, with their time stamps first.
    viewer->setLayoutDirection(Qt::LeftToRight);
    // A console's look: the theme's inverse surface. Set in a style sheet, as the application's
    // style sheet draws the lists' background over a palette.
    viewer->view()->setStyleSheet(u"QListView { background: %1; color: %2; }"_s.arg(
        colourRoles().inverseSurface.name(), colourRoles().onInverseSurface.name()));
    // The view does not take ownership of a delegate, so the view is made its parent to have it
    // freed.
    viewer->view()->setItemDelegate(new ConsoleLevels(viewer->view()));
    layout->addWidget(viewer);
    page->resize(900, 600);
    page->show();
}

// A QCoro task starts running as soon as it is created, so a busy state has to be noticed here,
// before the switch calls a method of the state; a check inside run would come too late. It also
// holds back page entries and sign-out while an action runs.
void MoreMenuPage::activate(MoreEntry entry)
{
    if (m_state.running())
        return;
    switch (entry) {
    case MoreEntry::settings:
        push(routes::setting);
        return;
    case MoreEntry::account:
        push(routes::signUpInfo, currentUser().customer);
        return;
    case MoreEntry::access:
        push(routes::roles);
        return;
    case MoreEntry::market:
        push(routes::marketList);
        return;
    case MoreEntry::about:
        push(routes::about);
        return;
    case MoreEntry::databaseLog:
        push(routes::reportLogTrans);
        return;
    case MoreEntry::log:
        showLog();
        return;
    case MoreEntry::update:
        // The only action that answers at once, so its result goes straight to report without run.
        report(entry, m_state.update());
        return;
    case MoreEntry::cleanImage:
        run(entry, m_state.cleanImage());
        return;
    case MoreEntry::cleanData:
        run(entry, m_state.cleanData());
        return;
    case MoreEntry::cleanListState:
        run(entry, m_state.cleanListState());
        return;
    case MoreEntry::clearLocalDatabase:
        run(entry, m_state.clearLocalDatabase());
        return;
    case MoreEntry::backupMini:
        run(entry, m_state.backupMini(!m_wide));
        return;
    case MoreEntry::backupFull:
        run(entry, m_state.backupFull());
        return;
    case MoreEntry::exit:
        // The user becomes a guest before the login route opens, so that page no longer finds the
        // former user.
        m_state.signOut();
        Q_EMIT closeRequested();
        if (m_context.router)
            goRoute(*m_context.router, routes::login);
        return;
    }
}

} // namespace kv
