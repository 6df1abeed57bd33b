#pragma once

// The home page: the panes after sign-in, one shown at a time, chosen by the page key.

#include "features/feature_page.h"

#include <QIcon>
#include <QObject>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace kv {

class CatalogueFillBar;

struct HomeDestination
{
    QString key;
    QString label;
    QString iconName;
};

// The panes and destinations of one home page, and which one is selected. Set up once, wide
// or narrow; the selection follows the page key.
class HomePageState : public QObject
{
    Q_OBJECT

public:
    HomePageState(ProviderContainer *scope, bool wideSetUp, QObject *parent = nullptr);

    bool wideSetUp() const { return m_wide; }
    // The pane keys by index, "connection" last in the wide set-up.
    const QStringList &paneKeys() const { return m_paneKeys; }
    // Read anew each time, so that the labels follow a language switch: the state outlives the
    // page, which is built again in the new language.
    QList<HomeDestination> destinations() const;
    std::optional<int> indexOfKey(const QString &key) const;
    int selectedIndex() const { return m_selected; }
    QString tabName() const { return m_tabName; }
    static int connectionIndex() { return 11; }

    // A destination of the rail or the bar: selects its key; the connection item does nothing.
    void tapDestination(int index);
    // Back: true when the user is on the home pane and is to be asked whether to exit;
    // otherwise the home pane is selected.
    bool back();

Q_SIGNALS:
    void selectionChanged(int index);

private:
    void onKey(const QString &key);

    ProviderContainer *m_scope;
    bool m_wide;
    QStringList m_paneKeys;
    int m_selected = 0;
    QString m_tabName = QStringLiteral("home");
};

// The root page after sign-in, untitled: nothing lies behind it.
class HomePage : public FeaturePage
{
    Q_OBJECT

public:
    // The set-up follows the width of the window at this moment.
    explicit HomePage(const PageContext &context, QWidget *parent = nullptr);

    HomePageState *state() const { return m_state; }
    // The pane shown now; the others are built when first selected.
    QWidget *currentPane() const;
    // The strip of the catalogue's first download; hidden while none runs.
    CatalogueFillBar *fillBar() const { return m_fill; }
    // The destination buttons shown now (rail or bar), the connection item included.
    QList<QToolButton *> destinationButtons() const { return m_buttons; }
    bool railShown() const { return m_railShown; }
    // The destinations shown now, the rail's live connection item included.
    int destinationCount() const { return int(m_buttons.size()) + (m_connection ? 1 : 0); }

    void handleBack() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildNavigation();
    void showSelection();
    QWidget *buildPane(int index, const QString &key);
    // The pane of an index, built in place of its empty stand-in on first use.
    QWidget *ensurePane(int index);
    QWidget *appWindow() const;

    HomePageState *m_state;
    QStackedWidget *m_panes;
    QList<bool> m_built;
    CatalogueFillBar *m_fill;
    QWidget *m_navigation = nullptr;
    QBoxLayout *m_outer;
    QList<QToolButton *> m_buttons;
    QLabel *m_connection = nullptr;
    bool m_railShown = false;
    bool m_navigationBuilt = false;
};

} // namespace kv
