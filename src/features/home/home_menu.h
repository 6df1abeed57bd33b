#pragma once

// The tiles of the home tab from which a document is started or a working screen opened.

#include "features/feature_pages.h"

#include <QIcon>
#include <QList>
#include <QWidget>

namespace kv {

// What a tile does when tapped.
struct MenuTarget
{
    enum class Kind {
        SelectPane, // setCurrentPage(key, type)
        PushRoute, // push the route, with a new Doc of docKind for "doc"
        NewInvoice, // start a new invoice of the kind, then show the invoice pane
        Instalments, // the pane when the window is wide at the tap, else the route
        Tracking, // choose a customer, then push "trackmap" with it
    };
    Kind kind = Kind::PushRoute;
    QString key; // pane key or route name
    std::optional<TransType> type; // the kind passed with a pane, or of a new invoice
    std::optional<TransType> docKind; // the kind of the new Doc of the "doc" route
    bool operator==(const MenuTarget &) const = default;
};

struct HomeMenuEntry
{
    QString iconName; // a theme icon name
    QString label;
    int id = 0; // the TransType ordinal of the tile's kind, or 0
    MenuTarget target;
};

// The tiles for the edition, role and rights, in order; paneFlag: the menu stands beside the
// home page's panes (wide form).
QList<HomeMenuEntry> listHomeMenuEntries(const UserAccess &access, bool paneFlag);

// Carries out a tile's target.
QCoro::Task<void> runMenuTarget(const MenuTarget &target, ProviderContainer &scope, Router &router,
                                QWidget *context);

// The grid of tiles: 140 by 140 beside the panes, 150 by 120 otherwise.
class HomeMenu : public QWidget
{
    Q_OBJECT

public:
    HomeMenu(ProviderContainer *scope, Router *router, bool paneFlag, QWidget *parent = nullptr);

    const QList<HomeMenuEntry> &entries() const { return m_entries; }
    QList<QWidget *> tiles() const { return m_tiles; }
    void tap(int entry);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    ProviderContainer *m_scope;
    Router *m_router;
    bool m_paneFlag;
    QSize m_tileSize;
    QList<HomeMenuEntry> m_entries;
    QList<QWidget *> m_tiles;
    int m_columns = 0;
};

} // namespace kv
