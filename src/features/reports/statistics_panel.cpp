/*
 * Draws the figures of a period as tiles and reloads them on request. The filter controls write
 * straight into one shared filter, load() sends a copy of it, and a successful load comes back
 * through the changed signal of statisticsList(), whose handler rebuilds the tiles with
 * showTiles(). A failed load, or a lost server, goes through markStale() instead, which keeps the
 * old tiles and shows a notice. The free functions at the top decide by kind, role and route which
 * figures get a tile and which tiles answer a tap. Grid columns and tile heights are reworked on
 * resize.
 */
#include "features/reports/statistics_panel.h"

#include "api/error_decoding.h"
#include "api/repository_rule.h"
#include "api/statistics_loader.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/navigation.h"
#include "features/routes.h"
#include "models/connection_state.h"
#include "models/customer.h"
#include "models/enum_names.h"
#include "models/product.h"
#include "widgets/date_range_filter.h"
#include "widgets/icons.h"
#include "widgets/report_command_menu.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// The panel constructor puts the range back to today, while a customer, visitor or product chosen
// earlier stays in the holder and shows on the new panel's chips.
const ChangeNotifierProvider<FilterHolder<StatisticsFilter>>
    statisticsFilterProvider(u"statisticsFilterProvider"_s, [](Ref) {
        return std::make_unique<FilterHolder<StatisticsFilter>>(
            initStatisticsFilter(DateRangeArgsType::thisDay));
    });

namespace {

using I = InfoType;
using K = StatisticsTileTarget::Kind;

const Tr wStatistics {u"ئامار"_s, u"آمار"_s, u"statistics"_s};

// An administrator counts as a manager throughout this code.
bool isManager(const UserAccess &user)
{
    return user.role == AppRoles::ADMIN || user.role == AppRoles::MANAGER;
}

} // namespace

// Kinds without a case, such as TakenOrder and Commission, fall to the default and get
// Kind::Nothing, so their tiles show a figure but take no tap. A new InfoType does the same until
// it is given a case here.
StatisticsTileTarget statisticsTileTarget(InfoType kind)
{
    switch (kind) {
    case I::Income:
    case I::Outgo:
        return {K::Report, routes::reportTrans.routeName()};
    case I::Sell:
    case I::Buy:
    case I::PreSell:
    case I::RevertSell:
    case I::RevertBuy:
    case I::SellPreAmount:
    case I::BuyPreAmount:
    case I::SellDiscount:
    case I::BuyDiscount:
    case I::SellTax:
    case I::BuyTax:
    case I::Profit:
        return {K::Report, routes::ordersReport.routeName()};
    case I::Recive:
    case I::Pay:
    case I::BankAccount:
    case I::Cashbox:
        return {K::CashOrBank, routes::reportTrans.routeName()};
    case I::Debtor:
    case I::Creditor:
        return {K::AccountPane, {}};
    case I::Stock:
        return {K::Stock, routes::reportStock.routeName()};
    case I::ChequePay:
    case I::ChequePaySettled:
        return {K::Report, routes::chequePayReport.routeName()};
    case I::ChequeRec:
    case I::ChequeRecSettled:
        return {K::Report, routes::chequeRecReport.routeName()};
    case I::Visited:
    case I::Visiting:
        return {K::Report, routes::reportVisit.routeName()};
    default:
        return {};
    }
}

// Being listed here gives a visitor the tile, not the tap: Recive and Pay are listed, yet their
// CashOrBank target is refused to him in statisticsTileMayOpen().
bool isVisitorStatisticsKind(InfoType kind)
{
    switch (kind) {
    case I::Visited:
    case I::Visiting:
    case I::TakenOrder:
    case I::Commission:
    case I::PreSell:
    case I::SellPreAmount:
    case I::SellDiscount:
    case I::SellTax:
    case I::Recive:
    case I::Pay:
        return true;
    default:
        return false;
    }
}

// Each test can only hide the figure, so all of them must pass. A role that is neither manager nor
// visitor fails the first one and sees no tiles.
bool statisticsTileShown(const StatisticsItem &item, const UserAccess &user, bool showAll)
{
    if (!isManager(user) && !(user.role == AppRoles::VISITOR && isVisitorStatisticsKind(item.kind)))
        return false;
    if (!item.visible)
        return false;
    // Zero figures are dropped only while the All box is off; with it on, a figure of 0 keeps its
    // tile.
    if (item.value == 0 && !showAll)
        return false;
    if (user.editionCode == u"ku"_s
        && (item.kind == I::ChequePay || item.kind == I::ChequeRec
            || item.kind == I::ChequePaySettled || item.kind == I::ChequeRecSettled))
        return false;
    // Profit asks for this right whatever the manager role says. Visitors never get this far with
    // it, since Profit is not among their kinds.
    if (item.kind == I::Profit && !user.holds(TransType::Flags, Act::Read, true))
        return false;
    return true;
}

// The answer is needed twice: showTiles() uses it to decide whether a tile gets a tap handler, and
// tapTile() asks again before acting.
bool statisticsTileMayOpen(InfoType kind, const UserAccess &user, const RouteAllowed &allowed)
{
    const StatisticsTileTarget target = statisticsTileTarget(kind);
    switch (target.kind) {
    case K::Nothing:
        return false;
    case K::AccountPane:
        return true;
    case K::CashOrBank:
        // The same account picking as the menus' Account Turnover entry, kept to the managers.
        if (!isManager(user))
            return false;
        [[fallthrough]];
    case K::Report:
    case K::Stock:
        // An empty callback counts as a refusal, so a tile with a route stays closed unless
        // something explicitly allows it.
        return allowed && allowed(target.route);
    }
    return false;
}

// The limit itself belongs to the smaller count: 1280 gives 4 columns, 1281 gives 5.
// sizeGridTiles() sets stretches for five columns, so a larger count here needs a change there
// too.
int statisticsGridColumns(int windowWidth)
{
    return windowWidth > 1280 ? 5 : 4;
}

// The widgets are built first, then the signals are connected, and the first showTiles() comes
// last because it needs the tile box, its layout and m_columns.
StatisticsPanel::StatisticsPanel(const PageContext &context, bool gridForm, QWidget *parent)
    : QFrame(parent)
    , m_context(context)
    , m_grid(gridForm)
{
    setObjectName(gridForm ? u"statisticsGridPanel"_s : u"statisticsListPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gridForm ? 4 : 15, 4, gridForm ? 4 : 15, 4);
    // Kept for the panel's life: tapTile() uses this value to choose between a tab and a page, so
    // a later resize doesn't change where a tile leads.
    m_wideAtBuild = isWideLayout(context.window);
    if (m_wideAtBuild) {
        auto *header = new QHBoxLayout;
        auto *mark = new QLabel;
        mark->setPixmap(materialIcon(0xe6c4).pixmap(20, 20));
        auto *title = new QLabel(wStatistics);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        header->addWidget(mark);
        header->addWidget(title, 1);
        column->addLayout(header);
    }
    buildFilters(column);
    m_notice = new QLabel;
    m_notice->setObjectName(u"statisticsNotice"_s);
    m_notice->setWordWrap(true);
    QPalette p = m_notice->palette();
    p.setColor(QPalette::WindowText, colourRoles().negative);
    m_notice->setPalette(p);
    m_notice->hide();
    column->addWidget(m_notice);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"statisticsTiles"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_tileBox = new QWidget;
    // The box can change width without the panel doing so, for instance when a scroll bar appears,
    // and the tile heights depend on that width.
    m_tileBox->installEventFilter(this);
    scroll->setWidget(m_tileBox);
    if (m_grid) {
        new QGridLayout(m_tileBox);
        static_cast<QGridLayout *>(m_tileBox->layout())->setSpacing(6);
        // A window 700 high gives 200, and one 350 high gives 100, which is raised to 120 below.
        const int height = context.window ? int(context.window->height() / 3.5) : 200;
        scroll->setMinimumHeight(std::max(120, height));
    } else {
        new QVBoxLayout(m_tileBox);
        scroll->setMinimumHeight(240);
    }
    m_tileBox->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll, 1);
    m_columns = statisticsGridColumns(context.window ? context.window->width() : width());

    // This is the success path of every load: load() itself doesn't touch the tiles when it
    // succeeds. It also runs when the list changes for another reason.
    connect(&statisticsList(), &NotifierBase::changed, this, [this] {
        // A new list: the figures are current again and the wait, if any, is over.
        m_current = true;
        m_notice->hide();
        if (m_waiting) {
            m_waiting = false;
            m_wait.close();
        }
        // Comes after m_current is set, because each new tile copies its stale property from that
        // flag.
        showTiles();
    });
    // Figures shown while the server goes are no longer today's: the panel says so.
    connect(&connectionState().serverReachable, &ObservableBool::changed, this,
            [this](bool reachable) {
                if (!reachable)
                    markStale(connectionRefusalText());
            });

    // The start: the range becomes today, and the first load follows a moment later.
    scope()->read(statisticsFilterProvider)->value.range = DateRange::thisDay();
    // The panel is the timer's context object, so if it is destroyed within the three seconds the
    // call is dropped.
    if (scope()->read(featureServicesProvider).contactServer)
        QTimer::singleShot(3000, this, [this] { load(); });
    // Shows whatever the list already holds, so the panel isn't blank until the first load
    // answers.
    showTiles();
}

ProviderContainer *StatisticsPanel::scope() const
{
    return m_context.scope;
}

// The controls are the same in both forms and only their arrangement differs. Editing one changes
// the filter but asks the server nothing; the new choice takes effect with the next load.
void StatisticsPanel::buildFilters(QVBoxLayout *column)
{
    StatisticsFilter &filter = scope()->read(statisticsFilterProvider)->value;
    auto *range = new DateRangeField;
    range->setObjectName(u"statisticsRange"_s);
    range->setRange(filter.range.from, filter.range.to, filter.range.type);
    // The handler reads the filter from the scope again instead of capturing the reference above,
    // which belongs to this call only.
    connect(range, &DateRangeField::changed, this,
            [this](DateTime start, DateTime end, DateRangeType type) {
                StatisticsFilter &f = scope()->read(statisticsFilterProvider)->value;
                f.range.from = start;
                f.range.to = end;
                f.range.type = type;
            });
    m_all = new QCheckBox(Tr {u"هەمو"_s, u"همه"_s, u"All"_s});
    m_all->setObjectName(u"statisticsAll"_s);
    m_all->setChecked(m_showAll);
    // Works on the list already held, so no request is made.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        m_showAll = on;
        showTiles();
    });
    m_refresh
        = new QPushButton(materialIcon(0xe5d5), Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s});
    m_refresh->setObjectName(u"statisticsRefresh"_s);
    connect(m_refresh, &QPushButton::clicked, this, &StatisticsPanel::refreshStatistics);

    auto *chips = new QHBoxLayout;
    // The position is the identity of a chip: 0 is the customer, 1 the visitor, 2 the product. The
    // icons, the clear handler, showChips() and pick() rely on the same order.
    const Tr words[] = {Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s},
                        Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s},
                        Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}};
    const char32_t icons[] = {0xe7fd, 0xe7ef, 0xe8cc};
    QList<QWidget *> chipRows;
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *chip = new QPushButton(materialIcon(icons[i]), QString());
        chip->setObjectName(u"statisticsChip%1"_s.arg(i));
        // The bare word is kept apart from the button text, so showChips() can build "word: name"
        // afresh instead of adding to the previous text.
        chip->setProperty("word", words[i].str());
        chip->setStyleSheet(u"text-align: left"_s);
        connect(chip, &QPushButton::clicked, this, [this, i] { pick(i); });
        auto *clear = new QToolButton;
        clear->setObjectName(u"statisticsClear%1"_s.arg(i));
        clear->setIcon(materialIcon(0xe14c));
        clear->setAutoRaise(true);
        connect(clear, &QToolButton::clicked, this, [this, i] {
            StatisticsFilter &f = scope()->read(statisticsFilterProvider)->value;
            if (i == 0) {
                f.customerRef = 0;
                f.customerName.reset();
            } else if (i == 1) {
                f.visitorRef = 0;
                f.visitorName.reset();
            } else {
                f.productRef = 0;
                f.productName.reset();
            }
            showChips();
        });
        line->addWidget(chip, 1);
        line->addWidget(clear);
        m_chips.append(chip);
        m_clears.append(clear);
        chipRows.append(row);
    }
    if (m_grid) {
        auto *first = new QHBoxLayout;
        first->addWidget(range, 2);
        first->addWidget(m_all, 1);
        first->addWidget(m_refresh, 1);
        auto *firstBox = new QWidget;
        firstBox->setLayout(first);
        firstBox->setMinimumHeight(60);
        column->addWidget(firstBox);
        auto *second = new QWidget;
        second->setLayout(chips);
        for (QWidget *row : chipRows)
            chips->addWidget(row, 1);
        second->setFixedHeight(60);
        column->addWidget(second);
    } else {
        column->addWidget(range);
        for (QWidget *row : chipRows)
            column->addWidget(row);
        auto *halves = new QHBoxLayout;
        halves->addWidget(m_all, 1);
        halves->addWidget(m_refresh, 1);
        column->addLayout(halves);
        // In the list form this layout was never given to a widget, so nothing else would free it.
        delete chips;
    }
    // Must follow the loop, since showChips() indexes three entries in both m_chips and m_clears.
    showChips();
}

// Brings the chips in line with the filter and has to be called after each change of a reference
// or name. A reference of 0 means no choice: the clear button is hidden, and without a name the
// text ends after the colon.
void StatisticsPanel::showChips()
{
    const StatisticsFilter &f = scope()->read(statisticsFilterProvider)->value;
    const std::optional<QString> names[] = {f.customerName, f.visitorName, f.productName};
    const qint64 refs[] = {f.customerRef, f.visitorRef, f.productRef};
    for (int i = 0; i < 3; ++i) {
        m_chips[i]->setText(m_chips[i]->property("word").toString() + u": "_s
                            + names[i].value_or(QString()));
        m_clears[i]->setVisible(refs[i] != 0);
    }
}

// Opens the picker for a chip and stores the choice. The services are copied into the coroutine,
// so the picker stays valid while its dialog is open.
QCoro::Task<void> StatisticsPanel::pick(int which)
{
    const QPointer<StatisticsPanel> self = this;
    const FeatureServices services = scope()->read(featureServicesProvider);
    if (which == 2) {
        if (!services.pickProduct)
            co_return;
        const std::optional<Product> chosen = co_await services.pickProduct(this);
        // Nothing was chosen, or the panel was destroyed while the picker was open. In both cases
        // the filter stays as it was and no member may be touched.
        if (!chosen || !self)
            co_return;
        // Looked up after the wait, so no reference is held across it.
        StatisticsFilter &f = scope()->read(statisticsFilterProvider)->value;
        f.productRef = chosen->id;
        f.productName = chosen->name;
    } else {
        const auto &picker = which == 0 ? services.pickCustomer : services.pickVisitor;
        if (!picker)
            co_return;
        const std::optional<Customer> chosen = co_await picker(this);
        if (!chosen || !self)
            co_return;
        StatisticsFilter &f = scope()->read(statisticsFilterProvider)->value;
        (which == 0 ? f.customerRef : f.visitorRef) = chosen->id;
        (which == 0 ? f.customerName : f.visitorName) = chosen->name;
    }
    showChips();
}

// Relies on m_tiles and m_kinds being filled side by side. Gives null for a kind that has no tile
// at present.
QWidget *StatisticsPanel::tileOf(InfoType kind) const
{
    const qsizetype at = m_kinds.indexOf(kind);
    return at < 0 ? nullptr : m_tiles.at(at);
}

// Throws away all tiles and builds them again from statisticsList(), so pointers taken from
// tiles() or tileOf() don't outlast a call. No request is sent.
void StatisticsPanel::showTiles()
{
    QLayout *layout = m_tileBox->layout();
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // Deferring the widget's deletion lets a tile finish an event it is still handling. The list
    // form's stretch has no widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_tiles.clear();
    m_kinds.clear();
    // Read on each rebuild, so a change of user or rights shows with the next one.
    const UserAccess user = currentUserAccess(*scope());
    const RouteAllowed allowed = [s = scope()](const QString &r) { return mayOpenRoute(*s, r); };
    QColor tint(0, 0, 0, 31);
    int i = 0;
    for (const StatisticsItem &item : statisticsList().state()) {
        if (!statisticsTileShown(item, user, m_showAll))
            continue;
        SummaryTileData data;
        data.value = item.valueStr;
        // The kind's word in the language of this build: a list loaded before the language
        // changed still names its tiles in the new one.
        data.caption = infoTypeLabels(item.kind);
        data.count = item.count;
        data.colour = tint;
        data.icon = materialIcon(0xe6c4);
        const InfoType kind = item.kind;
        // Without the right no handler is set at all. The guarded pointer covers a tap that
        // arrives after the panel has gone.
        if (statisticsTileMayOpen(kind, user, allowed))
            data.onTap = [self = QPointer<StatisticsPanel>(this), kind] {
                if (self)
                    self->tapTile(kind);
            };
        QWidget *tile = nullptr;
        if (m_grid) {
            tile = new ReportSummaryTile(data, m_tileBox);
            // Only shown tiles are counted, so hidden figures leave no gaps. With 4 columns the
            // sixth tile (i = 5) lands in row 1, column 1.
            static_cast<QGridLayout *>(layout)->addWidget(tile, i / m_columns, i % m_columns);
        } else {
            tile = new SummaryTile(data, m_tileBox);
            layout->addWidget(tile);
        }
        tile->setObjectName(u"statisticsTile_"_s + enumName(kind));
        tile->setProperty("stale", !m_current);
        m_tiles.append(tile);
        m_kinds.append(kind);
        ++i;
    }
    if (!m_grid)
        static_cast<QVBoxLayout *>(layout)->addStretch(1);
    // New tiles have no fixed height yet, and the box may not be resized after this, so they are
    // sized here.
    sizeGridTiles();
}

// The grid keeps its columns however few tiles there are, each tile twice (on a window wider
// than 1600 px two and a half times) as wide as high.
void StatisticsPanel::sizeGridTiles()
{
    if (!m_grid)
        return;
    auto *grid = static_cast<QGridLayout *>(m_tileBox->layout());
    // Goes through all five possible columns, so that the fifth loses its stretch when the count
    // drops from 5 to 4.
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    // The tiles from the top, the room left below them.
    const int rows = (int(m_tiles.size()) + m_columns - 1) / m_columns;
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretch(r, 0);
    // The count is rounded up, which makes it the index of the first empty row: 9 tiles in 4
    // columns give (9 + 3) / 4 = 3, below rows 0 to 2. The loop before it clears the stretch left
    // by an earlier count.
    grid->setRowStretch(rows, 1);
    const int windowWidth = m_context.window ? m_context.window->width() : window()->width();
    const double ratio = windowWidth > 1600 ? 2.5 : 2.0;
    // The gaps lie between the columns, one fewer than there are columns. A box 1018 wide with 4
    // columns gives (1018 - 18) / 4 = 250, so the tiles are 125 high at ratio 2.
    const int tileWidth
        = (m_tileBox->width() - grid->horizontalSpacing() * (m_columns - 1)) / m_columns;
    // A box no wider than its gaps gives no usable size; the heights stay until the next resize.
    if (tileWidth <= 0)
        return;
    for (QWidget *tile : std::as_const(m_tiles))
        tile->setFixedHeight(std::max(48, int(tileWidth / ratio)));
}

bool StatisticsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still goes on to the box through the base class.
    if (watched == m_tileBox && event->type() == QEvent::Resize)
        sizeGridTiles();
    return QFrame::eventFilter(watched, event);
}

// Checks the right again, because it can be called without a tile and the rights may have changed
// since the tile was built.
void StatisticsPanel::tapTile(InfoType kind)
{
    const UserAccess user = currentUserAccess(*scope());
    if (!statisticsTileMayOpen(kind, user,
                               [s = scope()](const QString &r) { return mayOpenRoute(*s, r); }))
        return;
    const StatisticsTileTarget target = statisticsTileTarget(kind);
    ProviderContainer *s = scope();
    Router *router = m_context.router;
    const bool wide = m_wideAtBuild;
    // Captures plain values instead of the panel, so the coroutine below can take its own copy.
    const auto openReport = [s, router, wide](const QString &route) {
        if (wide) {
            // The reports screen takes the choice when it is shown.
            setCurrentPage(*s, u"reportForm"_s);
            ReportSelection::instance().choose(route);
        } else if (router) {
            router->pushNamed(route);
        }
    };
    switch (target.kind) {
    case K::Nothing:
        return;
    case K::Report:
        openReport(target.route);
        return;
    case K::AccountPane:
        setCurrentPage(*s, u"account"_s);
        return;
    case K::Stock:
        if (router)
            pushRoute(*router, routes::reportStock);
        return;
    case K::CashOrBank: {
        // The lambda captures nothing and receives everything as parameters, because parameters
        // are copied into the coroutine while captures would die with this temporary at the end of
        // the statement.
        [](QPointer<StatisticsPanel> self, ProviderContainer *s,
           auto openReport) -> QCoro::Task<void> {
            const std::optional<Account> chosen = co_await pickCashOrBankAccount(self);
            if (!chosen || !self)
                co_return;
            // The account is preset before the report opens, so that the report finds it.
            presetTurnoverForAccount(*s, *chosen);
            openReport(routes::reportTrans.routeName());
        }(this, s, openReport);
        return;
    }
    }
}

// The wait dialog is closed by whichever comes first, the list's changed signal or markStale().
// Both look at m_waiting, so it has to be set before the load starts.
void StatisticsPanel::refreshStatistics()
{
    m_waiting = true;
    // A second refresh during a wait replaces the first dialog instead of stacking another on it.
    m_wait.close();
    m_wait = showWaitDialog(this);
    StatisticsFilter &f = scope()->read(statisticsFilterProvider)->value;
    // An open end is left alone. The widened end is written to the shared filter, and this must
    // happen before load() takes its copy.
    if (f.range.from && f.range.to && *f.range.from == *f.range.to)
        f.range.to = computeEndOfDay(*f.range.to);
    load();
}

// Loads may overlap, so each takes a number from m_loads and only the newest may report a failure.
QCoro::Task<void> StatisticsPanel::load()
{
    const QPointer<StatisticsPanel> self = this;
    const int mine = ++m_loads;
    // A copy, so edits made while the request is under way don't reach it.
    const StatisticsFilter filter = scope()->read(statisticsFilterProvider)->value;
    const std::shared_ptr<AppSettings> settings = scope()->read(appSettingsProvider);
    const ApiResult<QList<StatisticsItem>> result = co_await loadStatistics(filter, settings);
    // The panel is tested first, since m_loads can't be read once it is gone. If load 1 fails
    // after load 2 was started, 1 != 2 and its error is dropped.
    if (!self || mine != m_loads)
        co_return;
    if (apiResultHasNoError(result) && result.data())
        co_return; // the new list has been told
    // The server's own error where it gave one, not the connection's text.
    markStale(result.errorText() ? *result.errorText() : errorMessageOf(result));
}

// Ends a running wait and keeps the old tiles in place, marked through their property. The mark
// goes when the list next changes, as the tiles are then rebuilt.
void StatisticsPanel::markStale(const QString &why)
{
    if (m_waiting) {
        m_waiting = false;
        m_wait.close();
    }
    m_current = false;
    m_notice->setText(Tr {u"ئەم ژمارانە نوێ نین: %1"_s,
                          u"این ارقام به‌روز نیستند: %1"_s,
                          u"These figures are not current: %1"_s}
                          .str()
                          .arg(why));
    m_notice->show();
    for (QWidget *tile : std::as_const(m_tiles))
        tile->setProperty("stale", true);
}

// The column count follows the window and not the panel. Tile heights are left to the event filter
// on the tile box.
void StatisticsPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!m_grid)
        return;
    const int columns
        = statisticsGridColumns(m_context.window ? m_context.window->width() : window()->width());
    // Rebuilding recreates every tile, so it is done only when the count really changes, such as
    // on crossing 1280.
    if (columns != m_columns) {
        m_columns = columns;
        showTiles();
    }
}

} // namespace kv
