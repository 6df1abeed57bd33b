/*
 * Builds a screen's state object from its recipe name, starts it, and on disposal takes it apart
 * in the order the recipe recorded. The provider gathers the inputs and calls createScreenState,
 * which looks the name up in two plain name lists and then in the recipe table; the new state is
 * mounted in the scope and only then started. Recipes describe their disposal as a list of step
 * names, and release() turns each name into an action. The home menu flag and the list of window
 * listeners are shared by the whole process, so the main menu's state has to undo its entries
 * there when it goes.
 */
#include "features/screen_states.h"

#include "core/app_settings.h"
#include "features/document_kinds.h"
#include "features/start_hooks.h"
#include "models/connection_state.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The window manager's listeners of the close request that the home page registers.
QList<QObject *> &windowListeners()
{
    // Holds plain pointers that do not notice a deleted state: the "windowListener" step has to
    // take the state out before the object goes.
    static QList<QObject *> listeners;
    return listeners;
}

QString newKey()
{
    // A fresh key for each state, so two states made from the same recipe still carry different
    // keys.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

using S = ScreenState;
using In = ScreenStateInputs;

void form(S &s)
{
    s.formKey = newKey();
}
void uniquePage(S &s)
{
    s.pageKey = newKey();
}
void frame(S &s)
{
    s.frameKey = newKey();
}
void texts(S &s, int count)
{
    // The recipe's order is the order of the list, and release() frees from the front. Controllers
    // without a "text" step stay until the state, their QObject parent, is deleted.
    for (int i = 0; i < count; ++i)
        s.texts.append(new TextController(&s));
}
void scroll(S &s)
{
    s.scroll = new ScrollController(&s);
}
void focus(S &s)
{
    s.focus = new FocusNode(&s);
}
void listMode(S &s, const In &in)
{
    s.listViewMode = enumFromIndex<ListViewMode>(in.transListView, ListViewMode::TABLE);
}
void grid(S &s)
{
    // Made without a parent and given one at once: no disposal step frees it, so the state's
    // ownership is what deletes it.
    s.gridCommand = new GridCommandNotifier;
    s.gridCommand->setParent(&s);
}
void clock(S &s)
{
    // Sets a flag and nothing else; createScreenState reads it afterwards and adds the "clock"
    // step. A recipe that needs the clock at a certain place in its disposal lists the step
    // itself.
    s.animationClock = true;
}

// The states that keep nothing but their provider reference.
const char16_t *const referenceOnly[] = {
    u"RootElementState",     u"CommandMenuState",     u"VisitsReportPanelState",
    u"DistributionPageState", u"CustomerFormState",   u"AboutPageState",
    u"EventListState",       u"HomePanelState",       u"TransFilterTabsState",
    u"SummaryTileState",     u"ReportSummaryTileState", u"VisitEditorState",
    u"AssigningPickState",
};

// The states whose only own release is the animation clock bookkeeping.
const char16_t *const clockOnly[] = {
    u"SettlementPageState", u"ChequeRecFormState", u"ChatScreenState",     u"SmsSettingsState",
    u"InstalmentFormState", u"MarketFormState",    u"BarcodeLabelsState",  u"ProductFormState",
    u"ProductFormPageState", u"ReportsScreenState",
};

using Make = void (*)(S &, const In &);
// The function is a plain pointer, so a recipe cannot capture anything: whatever varies between
// two creations has to come in through ScreenStateInputs.
struct Recipe
{
    const char16_t *name;
    Make make;
};

// The first entry with the name wins, and the two name lists above are searched before this table,
// so a name must stand in just one of the three places. The order here is also the order
// screenStateNames() reports.
const Recipe recipes[] = {
    {u"ParameterlessState", [](S &s, const In &) { s.disposal.clear(); }},
    {u"EntityPickerFieldState",
     [](S &s, const In &) {
         form(s);
         texts(s, 2); // the field's text and the notifier of its value
         focus(s);
         s.flags = {false};
     }},
    {u"SelectorListViewLiteState",
     [](S &s, const In &) {
         form(s);
         texts(s, 1);
         focus(s);
         s.unsetValues = 1; // the search-field holder, set by the start
     }},
    {u"SelectorListViewState",
     [](S &s, const In &) {
         form(s);
         texts(s, 1);
         focus(s);
         s.unsetValues = 1;
     }},
    {u"TrackingReportPageState",
     [](S &s, const In &) {
         form(s);
         texts(s, 1);
         // Differs from the filter of VisitReportPageState in the second argument alone: false
         // here, true there.
         s.reportFilter.emplace(true, false, false, true, std::nullopt, true);
     }},
    {u"VisitReportPageState",
     [](S &s, const In &) {
         form(s);
         texts(s, 1);
         s.reportFilter.emplace(true, true, false, true, std::nullopt, true);
     }},
    {u"AccountDocLinesState",
     [](S &s, const In &in) {
         grid(s);
         // Worked out once from the access at creation; a later change of the user's rights does
         // not reach a state that already exists.
         s.allowedKinds = listAllowedNewDocumentKinds(in.access);
         s.allowedLabels = listAllowedNewDocumentLabels(in.access);
         s.flags = {false, false};
         s.unsetValues = 2;
     }},
    {u"DistributionListState", [](S &s, const In &) { form(s); }},
    {u"DistributionDetailState",
     [](S &s, const In &in) {
         listMode(s, in);
         uniquePage(s);
     }},
    {u"InvoiceGridState",
     [](S &s, const In &) {
         grid(s);
         scroll(s);
         s.flags = {false};
         s.unsetValues = 4;
     }},
    {u"BarcodeGridState",
     [](S &s, const In &) {
         grid(s);
         s.numbers = {0};
         s.flags = {false, true};
         scroll(s);
         s.unsetValues = 1;
     }},
    {u"DistributionGridState",
     [](S &s, const In &) {
         grid(s);
         scroll(s);
         s.flags = {false};
         s.unsetValues = 4;
     }},
    {u"ChequePayGridState",
     [](S &s, const In &) {
         grid(s);
         scroll(s);
         s.flags = {false};
         s.unsetValues = 4;
     }},
    {u"ChequeRecGridState",
     [](S &s, const In &) {
         grid(s);
         s.flags = {false, false};
         s.numbers = {0};
         s.unsetValues = 2;
     }},
    {u"InstalmentGridState",
     [](S &s, const In &) {
         grid(s);
         scroll(s);
         s.unsetValues = 4;
     }},
    {u"MonthlyAccountRowsState",
     [](S &s, const In &in) {
         listMode(s, in);
         scroll(s);
     }},
    {u"CustomerGroupFilterState", [](S &s, const In &) { form(s); }},
    {u"AccountStateFieldState", [](S &s, const In &) { s.unsetValues = 2; }},
    {u"InstalmentFilterState", [](S &s, const In &) { form(s); }},
    // Two copies, each with a filter of its own: the list page's with its flag off.
    {u"InstalmentListPageState",
     [](S &s, const In &in) {
         listMode(s, in);
         uniquePage(s);
         scroll(s);
         s.instalmentFilter.emplace();
         s.instalmentFilter->take = 100;
         s.flags = {false};
     }},
    {u"InstalmentListState",
     [](S &s, const In &in) {
         listMode(s, in);
         uniquePage(s);
         scroll(s);
         s.instalmentFilter.emplace();
         s.instalmentFilter->take = 100;
         s.flags = {true};
     }},
    {u"MarketListState",
     [](S &s, const In &) {
         form(s);
         s.unsetValues = 1;
         clock(s);
     }},
    {u"InvoiceFormPageState",
     [](S &s, const In &) {
         s.flags = {false};
         texts(s, 1);
     }},
    {u"InvoicePageState",
     [](S &s, const In &) {
         s.numbers = {0};
         s.flags = {false};
         s.unsetValues = 1;
     }},
    {u"ImageUploaderState", [](S &s, const In &) { clock(s); }},
    {u"ProductForm2State",
     [](S &s, const In &in) {
         uniquePage(s);
         s.flags = {in.elementFlag};
     }},
    {u"LoginPageState",
     [](S &s, const In &) {
         s.flags = {true};
         texts(s, 3);
         // The three texts have no step of their own: they stay readable after dispose() and are
         // deleted with the state, their parent.
         s.disposal = {u"offlineListener"_s};
     }},
    {u"HomeScaffoldState",
     [](S &s, const In &) {
         frame(s);
         // Only the number is noted here. The controller is made by start(), so a state disposed
         // before its start runs the "tabs" step on a null pointer, which delete accepts.
         s.tabsAtStart = 3;
         clock(s);
         s.disposal = {u"tabs"_s, u"clock"_s};
     }},
    {u"TransFilterListState",
     [](S &s, const In &) {
         uniquePage(s);
         s.unsetValues = 2;
     }},
    {u"DailyHistoryReportState",
     [](S &s, const In &in) {
         listMode(s, in);
         uniquePage(s);
         scroll(s);
         s.reportFilter.emplace(true, false, false, false, std::nullopt, true,
                                DateRangeArgsType::thisDay);
     }},
    {u"MainMenuState",
     [](S &s, const In &) {
         s.selectedIndex = 0;
         s.disposal = {u"homeMenuBuilt"_s, u"windowListener"_s, u"restoration"_s};
     }},
    {u"PrintPreviewPageState", [](S &s, const In &) { clock(s); }},
    {u"SettingsPageState", [](S &s, const In &) { form(s); }},
    {u"ProductPagedListState",
     [](S &s, const In &) {
         uniquePage(s);
         scroll(s);
         focus(s);
         s.unsetValues = 1; // the search text, made on first use
     }},
    {u"EntryKindsState",
     [](S &s, const In &) {
         s.pages = new PageController(&s);
         s.numbers = {0};
     }},
    {u"AssignSearchState", [](S &s, const In &) { texts(s, 1); }},
    {u"VisitorLocationState",
     [](S &s, const In &) {
         s.tabsAtStart = 2;
         clock(s);
     }},
    {u"AssigningPageState",
     [](S &s, const In &) {
         s.unsetValues = 1; // the embedded customer list, made by the start
         clock(s);
     }},
    {u"ChequePayFormState",
     [](S &s, const In &) {
         texts(s, 1);
         clock(s);
         s.disposal = {u"text"_s, u"clock"_s};
     }},
    {u"CustomerListPageState",
     [](S &s, const In &) {
         // Made at creation, unlike the screens that set tabsAtStart; that count stays 0 here, so
         // start() does not put another controller in its place.
         s.tabs = new TabController(1, 0, &s);
         clock(s);
         s.disposal = {u"tabs"_s, u"clock"_s};
     }},
    {u"VisitorMapPageState", [](S &s, const In &) { s.disposal = {u"timer"_s}; }},
    {u"GalleryMakerPageState",
     [](S &s, const In &) {
         texts(s, 3);
         // One step for each controller, since a "text" step frees a single one: three steps empty
         // a list of three. Change the count together with the texts() call.
         s.disposal = {u"text"_s, u"text"_s, u"text"_s};
     }},
    {u"GalleryMakerPageTwinState",
     [](S &s, const In &) {
         texts(s, 3);
         s.disposal = {u"text"_s, u"text"_s, u"text"_s};
     }},
    {u"WastageItemFormState",
     [](S &s, const In &) {
         texts(s, 5);
         s.disposal = QStringList(5, u"text"_s);
     }},
};

bool listed(const char16_t *const *begin, const char16_t *const *end, const QString &name)
{
    return std::any_of(begin, end, [&](const char16_t *n) { return name == QStringView(n); });
}

} // namespace

bool &homeMenuBuilt()
{
    static bool built = false;
    return built;
}

ScreenState::ScreenState(QString name, QObject *parent)
    : ChangeNotifier(parent)
    , m_name(std::move(name))
{
}

ScreenState::~ScreenState()
{
    // Covers a state that was dropped without a provider; after the provider's disposal this call
    // returns at once. It has to run here, while the children still exist, because QObject's
    // destructor deletes them and the steps use them.
    dispose();
}

void ScreenState::mount(ProviderContainer *scope)
{
    // The first scope stays: mounting again while one is bound changes nothing, and a state that
    // dropped its reference stays without one.
    if (m_holdsReference && !m_reference)
        m_reference = scope;
}

void ScreenState::start()
{
    // A disposed state cannot be started any more, otherwise it would register listeners that no
    // later disposal removes.
    if (m_started || m_disposed)
        return;
    m_started = true;
    if (tabsAtStart > 0)
        tabs = new TabController(tabsAtStart, 0, this);
    // The steps that belong to one kind of state are chosen by its name. What is registered here
    // needs a matching step in the recipe's disposal, as "homeMenuBuilt" and "windowListener"
    // match these two lines.
    if (m_name == u"MainMenuState"_s) {
        homeMenuBuilt() = false;
        windowListeners().append(this);
    } else if (m_name == u"LoginPageState"_s) {
        // Signal to signal: the flag's change is passed on as the state's own. The handle is kept
        // so that the "offlineListener" step can cut the connection while the object still lives.
        m_offlineListener = connect(&connectionState().offlineFlag, &ObservableBool::changed,
                                    this, &ScreenState::offlineFlagChanged);
    } else if (m_name == u"ReportsScreenState"_s) {
        startReportsTabs();
    } else if (m_name == u"VisitorMapPageState"_s && map) {
        map->start();
    } else if (m_name.startsWith(u"GalleryMakerPage"_s)) {
        // Two lists of their own, so that editing one leaves the other as it was opened.
        QList<Imagex> first = images;
        QList<Imagex> second = images;
        // Until this point both lists share one buffer with images, as Qt's containers do;
        // detaching gives each its own before they are stored.
        first.detach();
        second.detach();
        images = std::move(first);
        imagesTwin = std::move(second);
    }
}

void ScreenState::release(const QString &step)
{
    if (step == u"text"_s) {
        // Takes the pointer out of the list before deleting it, so texts never holds a dead
        // controller. A "text" step too many finds the list empty and does nothing.
        if (!texts.isEmpty())
            delete texts.takeFirst();
    } else if (step == u"tabs"_s) {
        delete tabs;
        // Cleared so that a page reading the field after the disposal sees null and not a deleted
        // controller.
        tabs = nullptr;
    } else if (step == u"clock"_s) {
        animationClock = false;
    } else if (step == u"offlineListener"_s) {
        disconnect(m_offlineListener);
    } else if (step == u"homeMenuBuilt"_s) {
        homeMenuBuilt() = false;
    } else if (step == u"windowListener"_s) {
        windowListeners().removeAll(this);
    } else if (step == u"timer"_s) {
        if (map)
            map->dispose();
    }
    // Recorded before the signal, so a listener already finds the step in released(). A step
    // without a branch above, such as "restoration", is still recorded and announced.
    m_released.append(step);
    Q_EMIT releasedStep(step);
}

void ScreenState::dispose()
{
    if (m_disposed)
        return;
    // Set before the steps run: a listener of releasedStep that calls dispose() again returns at
    // once instead of releasing things twice.
    m_disposed = true;
    for (const QString &step : std::as_const(disposal))
        release(step);
    // Comes last, so reference() still answers while the steps run.
    m_reference = nullptr;
}

QStringList screenStateNames()
{
    QStringList names;
    for (const char16_t *n : referenceOnly)
        names.append(QString::fromUtf16(n));
    for (const char16_t *n : clockOnly)
        names.append(QString::fromUtf16(n));
    for (const Recipe &r : recipes)
        names.append(QString::fromUtf16(r.name));
    return names;
}

std::unique_ptr<ScreenState> createScreenState(const QString &name, const ScreenStateInputs &inputs)
{
    auto state = std::make_unique<ScreenState>(name);
    if (listed(std::begin(referenceOnly), std::end(referenceOnly), name))
        return state;
    // These states get the clock and its one step here and return, without a look at the recipe
    // table.
    if (listed(std::begin(clockOnly), std::end(clockOnly), name)) {
        clock(*state);
        state->disposal = {u"clock"_s};
        return state;
    }
    for (const Recipe &r : recipes) {
        if (name != QStringView(r.name))
            continue;
        // The animation clock's bookkeeping goes last, after what the recipe lists.
        r.make(*state, inputs);
        // For example MarketListState lists nothing and ends with just "clock", while
        // ChequePayFormState already lists "text" and "clock" and gets no second one.
        if (state->animationClock && !state->disposal.contains(u"clock"_s))
            state->disposal.append(u"clock"_s);
        // Has to happen before mount(), which binds the scope to any state that still holds its
        // reference.
        if (name == u"ParameterlessState"_s)
            state->dropReference();
        // Needed before start(), which starts the map only when there is one.
        if (name == u"VisitorMapPageState"_s)
            state->map = new VisitorMapState(inputs.trackingPeriod, state.get());
        // The prefix fits both gallery maker states. The images are placed here whole; start()
        // splits them into the two lists.
        if (name.startsWith(u"GalleryMakerPage"_s))
            state->images = inputs.images;
        return state;
    }
    return nullptr;
}

namespace {
const Family<ChangeNotifierProvider<ScreenState>, QString> screenStates(
    u"screenStateProvider"_s,
    [](Ref ref, const QString &name) {
        ProviderContainer *scope = ref.container();
        // Only the list view setting and the access are filled in below. The rest keeps its
        // defaults, so a state made through the provider has elementFlag false, no images and a
        // tracking period of 15 seconds.
        ScreenStateInputs inputs;
        inputs.transListView = settingValues().transListView;
        inputs.access = currentUserAccess(*scope);
        std::unique_ptr<ScreenState> state = createScreenState(name, inputs);
        // An unknown name gives a null state, which must not reach the mount and start below.
        if (!state)
            return state;
        state->mount(scope);
        state->start();
        // Released when the provider goes, not later when the object is deleted.
        ref.onDispose([s = state.get()] { s->dispose(); });
        // The provider owns the state from here. When the object is deleted later, its destructor
        // calls dispose() again and finds the work done.
        return state;
    },
    Lifetime::AutoDispose);
} // namespace

const ChangeNotifierProvider<ScreenState> &screenStateProvider(const QString &name)
{
    return screenStates(name);
}

ScreenState *watchScreenState(ProviderContainer &scope, const QString &name, QObject *page)
{
    // The callback is empty on purpose of the watch: it keeps the provider alive for as long as
    // the page watches, and no change needs an answer.
    return scope.watch(screenStateProvider(name), page, [](ScreenState *) {});
}

std::optional<QString> screenStateOfScreen(const QString &screen)
{
    // Filled at the first call and kept. Inside this function the name hides the table of creation
    // recipes above; this one maps a screen's class name to the name of a recipe.
    static const QHash<QString, QString> recipes {
        {u"HomePage"_s, u"MainMenuState"_s},
        {u"AboutPage"_s, u"AboutPageState"_s},
        {u"SettingsPage"_s, u"SettingsPageState"_s},
        {u"InvoiceSettingsPage"_s, u"ImageUploaderState"_s},
    };
    const auto found = recipes.constFind(screen);
    if (found == recipes.constEnd())
        return std::nullopt;
    return *found;
}

ScreenState *holdScreenStateOf(const QString &screen, ProviderContainer &scope, QWidget *page)
{
    const std::optional<QString> recipe = screenStateOfScreen(screen);
    // Without a page there is no one to hold the state, so nothing is watched and no state is
    // made.
    return recipe && page ? watchScreenState(scope, *recipe, page) : nullptr;
}

} // namespace kv
