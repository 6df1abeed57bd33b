#pragma once

// What the state objects of the screens hold from the moment they are created, before their
// start and their first build, and what their disposal releases, in its order. A page takes
// its state from screenStateProvider in its provider scope (watchScreenState), so the state is
// made from its recipe when the page first needs it and disposed when the page goes.

#include "core/report_filter.h"
#include "features/feature_pages.h"
#include "models/enums.h"
#include "models/field_filters.h"
#include "models/imagex.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"
#include "widgets/grid_command.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace kv {

class VisitorMapState;

// The state of an entry field: its text, empty at first.
class TextController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QString text;
};

// A scroll position, at the start.
class ScrollController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    double offset = 0;
};

// The pages of a swiping view: the first page, kept across rebuilds, one per viewport.
class PageController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int initialPage = 0;
    bool keepPage = true;
    double viewportFraction = 1.0;
};

class FocusNode : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// The tabs of a tabbed screen.
class TabController : public QObject
{
    Q_OBJECT
public:
    TabController(int length, int index, QObject *parent = nullptr)
        : QObject(parent)
        , length(length)
        , index(index)
    {
    }
    int length;
    int index;
};

// Made by the home page's first build and cleared by its state's start and disposal, so that
// each new home page builds its pages and menu afresh.
bool &homeMenuBuilt();

// What a state reads at its creation.
struct ScreenStateInputs
{
    int transListView = int(ListViewMode::TABLE); // the setting at the moment of creation
    UserAccess access {}; // for the kinds of new documents a user may create
    bool elementFlag = false; // a flag the element hands to its state
    QList<Imagex> images {}; // the images a gallery maker was opened with
    int trackingPeriod = 15; // the visitor tracking period in seconds
};

// A notifier only so that a provider can own it: it announces no changes of its own.
class ScreenState : public ChangeNotifier
{
    Q_OBJECT

public:
    explicit ScreenState(QString name, QObject *parent = nullptr);
    ~ScreenState() override;

    const QString &name() const { return m_name; }

    // The provider reference: bound when the state is first mounted; null before.
    ProviderContainer *reference() const { return m_reference; }
    bool holdsReference() const { return m_holdsReference; }
    // An element without parameters keeps not even the reference.
    void dropReference() { m_holdsReference = false; }
    void mount(ProviderContainer *scope);

    // Runs the start of the state once (the steps that need no screen); a second call does
    // nothing.
    void start();
    bool started() const { return m_started; }

    // Releases what the state owns in the order of its kind; a second call does nothing.
    void dispose();
    bool disposed() const { return m_disposed; }
    // What the disposal released, in order (after dispose()).
    const QStringList &released() const { return m_released; }

    // Creation values.
    QString formKey, frameKey, pageKey; // empty when the state has none
    QList<TextController *> texts;
    ScrollController *scroll = nullptr;
    PageController *pages = nullptr;
    FocusNode *focus = nullptr;
    TabController *tabs = nullptr; // made by the start, not at creation
    std::optional<ListViewMode> listViewMode;
    GridCommandNotifier *gridCommand = nullptr;
    std::optional<ReportFilter> reportFilter;
    std::optional<InstalmentListFilter> instalmentFilter;
    QList<TransType> allowedKinds;
    QStringList allowedLabels;
    QList<bool> flags;
    QList<int> numbers;
    int unsetValues = 0;
    int selectedIndex = 0;
    QList<Imagex> images, imagesTwin; // the gallery maker's two lists
    bool animationClock = false; // the state provides an animation clock
    VisitorMapState *map = nullptr;
    int tabsAtStart = 0; // the tab count the start makes, 0 for none

    // The login state's listener of the offline flag, from its start to its disposal.
    bool listensToOfflineFlag() const { return bool(m_offlineListener); }

    // The disposal order of the kind: the names of what it releases.
    QStringList disposal;

Q_SIGNALS:
    void releasedStep(const QString &step);
    // The process-wide offline flag changed, heard by the login state from its start to its
    // disposal.
    void offlineFlagChanged();

private:
    void release(const QString &step);

    QString m_name;
    ProviderContainer *m_reference = nullptr;
    bool m_holdsReference = true;
    bool m_started = false;
    bool m_disposed = false;
    QStringList m_released;
    QMetaObject::Connection m_offlineListener;
};

// Every state there is a creation recipe for.
QStringList screenStateNames();

// The state with its creation values; null for an unknown name.
std::unique_ptr<ScreenState> createScreenState(const QString &name,
                                               const ScreenStateInputs &inputs = {});

// The state of the recipe `name` in a provider scope: at its first use made with the inputs of
// that moment (the list view setting, the user's access), mounted in the scope and started;
// disposed once nothing watches it. A page watches it with itself as context, so the state
// goes with the page, while a page rebuilt in the same turn (a language switch) keeps it. Null
// for a name without a recipe.
const ChangeNotifierProvider<ScreenState> &screenStateProvider(const QString &name);

// The page's state of that recipe in the scope, held while `page` lives.
ScreenState *watchScreenState(ProviderContainer &scope, const QString &name, QObject *page);

// The recipe of a route screen's page (the screen names of the route table), none for a screen
// without one. The sign-in page's state is held by the sign-in state, the history's by its tab.
std::optional<QString> screenStateOfScreen(const QString &screen);
// What the route's page builder does with each page it builds: the page holds the state of
// its screen's recipe, when it has one. Null when it has none.
ScreenState *holdScreenStateOf(const QString &screen, ProviderContainer &scope, QWidget *page);

} // namespace kv
