#pragma once

// The "more" menu of the home tab: the home header over a column of entries (settings,
// account, backups, clean-ups, logs, sign-out), built for the role and connection of the
// moment it is shown.

#include "features/feature_pages.h"
#include "features/more/more_menu_state.h"

#include <QWidget>

namespace kv {

class MenuTile;

class MoreMenuPage : public QWidget
{
    Q_OBJECT

public:
    MoreMenuPage(const PageContext &context, bool wide, MoreMenuHooks hooks = {},
                 QWidget *parent = nullptr);

    MoreMenuState &state() { return m_state; }
    bool wide() const { return m_wide; }
    QList<MenuTile *> tiles() const { return m_tiles; }
    MenuTile *tile(MoreEntry entry) const;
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
    void push(const QString &route, const QVariant &extra = {});
    void showLog();

    PageContext m_context;
    bool m_wide;
    MoreMenuState m_state;
    QList<MenuTile *> m_tiles;
    QList<MoreEntry> m_entries;
    QString m_lastMessage;
    bool m_busy = false;
};

} // namespace kv
