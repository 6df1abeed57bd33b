#pragma once

// The "more" menu of the home tab: the home header over a column of entries (settings,
// account, backups, clean-ups, logs, sign-out), built for the role and connection of the
// moment it is shown.

#include "features/feature_page.h"
#include "features/more/more_menu_state.h"
#include "features/routes.h"

#include <QWidget>

class QVBoxLayout;

namespace kv {

class MenuTile;

// A pane of the home page (untitled): its entries load through the page's view, at once, as
// the state gives them for the role and connection of the moment.
class MoreMenuPage : public FeaturePage
{
    Q_OBJECT

public:
    // The menu over the page scope's MoreMenuState; the hooks go to that state when this menu
    // makes it (the first menu of the page).
    MoreMenuPage(const PageContext &context, bool wide, MoreMenuHooks hooks = {},
                 QWidget *parent = nullptr);

    MoreMenuState &state() { return m_state; }
    bool wide() const { return m_wide; }
    QList<MenuTile *> tiles() const { return m_tiles; }
    MenuTile *tile(MoreEntry entry) const;
    // Puts the header the home page gives over the entries.
    void setHeader(QWidget *header);
    // The entries again, for the role and connection of the moment.
    void refresh() override;
    // Runs the action of an entry, as a tap does.
    void activate(MoreEntry entry);
    // The message of the last action that ended, empty when nothing was said.
    QString lastMessage() const { return m_lastMessage; }

Q_SIGNALS:
    // The drawer that holds the menu should close (narrow form, and before a page is pushed).
    void closeRequested();
    // An action has ended, with what the user was told.
    void actionFinished(kv::MoreEntry entry, const kv::MoreActionOutcome &outcome);

private:
    void report(MoreEntry entry, const MoreActionOutcome &outcome);
    void run(MoreEntry entry, QCoro::Task<MoreActionOutcome> task);
    // Closes the drawer, then opens the route.
    template<typename V, typename... Value> void push(const Route<V> &route, const Value &...value)
    {
        Q_EMIT closeRequested();
        if (m_context.router)
            pushRoute(*m_context.router, route, value...);
    }
    void showLog();
    QWidget *buildEntries(const QList<MoreEntry> &entries);

    PageContext m_context;
    AsyncValueView<QList<MoreEntry>> *m_view = nullptr;
    QPointer<QWidget> m_header;
    QVBoxLayout *m_column = nullptr;
    bool m_wide;
    // The page scope's, kept across a rebuild of the menu.
    MoreMenuState &m_state;
    QList<MenuTile *> m_tiles;
    QList<MoreEntry> m_entries;
    QString m_lastMessage;
};

} // namespace kv
