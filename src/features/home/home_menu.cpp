/*
 * Turns a user's edition, role and rights into an ordered list of tiles, shows them in a grid, and
 * carries out the one tapped. Each entry holds its action as plain data, a MenuTarget, so the list
 * can be built and compared without touching the router. A click travels as an index from the tile
 * through tap() to runMenuTarget(), which switches the home pane or pushes a route, sometimes
 * after starting a document or asking for a customer. The list is computed once, in the HomeMenu
 * constructor; resizing moves the existing tiles and does not read the rights again.
 */
#include "features/home/home_menu.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/navigation.h"
#include "features/shared_providers.h"
#include "features/tile_button.h"
#include "models/account_doc.h"
#include "widgets/icons.h"
#include "widgets/wide_layout.h"

#include <QGridLayout>
#include <QPointer>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

MenuTarget select(const QString &key, std::optional<TransType> type = std::nullopt)
{
    return {MenuTarget::Kind::SelectPane, key, type, std::nullopt};
}
// A docKind makes runMenuTarget() push the route together with a new Doc. Without one the route
// goes out bare, except "sms", which gets an empty customer list.
MenuTarget push(const QString &route, std::optional<TransType> docKind = std::nullopt)
{
    return {MenuTarget::Kind::PushRoute, route, std::nullopt, docKind};
}

} // namespace

// The order of the appends is the order on screen. The position also becomes the index for tap()
// and the number in the object name "menuTile%1", so a tile added in the middle renumbers those
// after it.
QList<HomeMenuEntry> listHomeMenuEntries(const UserAccess &access, bool paneFlag)
{
    // The edition changes the cash tiles' labels and the kind of their narrow document, and it
    // removes both cheque tiles.
    const bool kurdish = access.editionCode == u"ku"_s;
    const bool manager = isManagerRole(access.role);
    const auto may = [&](TransType kind, Act act) { return access.holds(kind, act); };
    // The form is settled here, while the list is built, so these tiles keep their target if the
    // window changes width later. The instalments tile differs: it decides at the tap.
    const auto either
        = [paneFlag](MenuTarget wide, MenuTarget narrow) { return paneFlag ? wide : narrow; };
    const auto id = [](TransType t) { return int(t); };
    QList<HomeMenuEntry> out;

    // The right tested is that of the document kind, CashRecDoc, while the tile's id and the
    // settlement pane use CashRec. In the narrow form the new document is of kind CashRecDoc in
    // the Kurdish edition and NON in the others.
    if (may(TransType::CashRecDoc, Act::Create)) {
        if (kurdish)
            out.append(HomeMenuEntry {u"go-down"_s,
                                      Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s},
                                      id(TransType::CashRec),
                                      either(select(u"settlement"_s, TransType::CashRec),
                                             push(u"doc"_s, TransType::CashRecDoc))});
        else
            out.append(HomeMenuEntry {u"go-down"_s, Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s},
                                      id(TransType::CashRec),
                                      either(select(u"settlement"_s, TransType::CashRec),
                                             push(u"doc"_s, TransType::NON))});
    }
    // Follows the same pattern as receipts: the right on CashPayDoc opens the tile, and CashPay is
    // its id and the pane's kind.
    if (may(TransType::CashPayDoc, Act::Create)) {
        if (kurdish)
            out.append(HomeMenuEntry {u"go-up"_s,
                                      Tr {u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s},
                                      id(TransType::CashPay),
                                      either(select(u"settlement"_s, TransType::CashPay),
                                             push(u"doc"_s, TransType::CashPayDoc))});
        else
            // A payment tile: the settlement pane opens on a payment kind.
            out.append(HomeMenuEntry {u"go-up"_s, Tr {u"پێدان"_s, u"پرداخت"_s, u"pay"_s},
                                      id(TransType::CashPay),
                                      either(select(u"settlement"_s, TransType::CashPay),
                                             push(u"doc"_s, TransType::NON))});
    }
    // Each row names the right it needs: orders and both returns ask for CreateOwner, Sell and Buy
    // for Create. A user holding Create on Sell and nothing else here gets the Sell tile alone.
    const struct
    {
        TransType kind;
        Act act;
        Tr label;
        QString icon;
    } invoices[] = {
        {TransType::PreSell, Act::CreateOwner, Tr {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s},
         u"view-list-text"_s},
        {TransType::Sell, Act::Create, Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s},
         u"view-financial-list"_s},
        {TransType::Buy, Act::Create, Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s}, u"wallet-open"_s},
        {TransType::RevertSell, Act::CreateOwner,
         Tr {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s}, u"edit-undo"_s},
        {TransType::RevertBuy, Act::CreateOwner,
         Tr {u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s}, u"edit-redo"_s},
    };
    // The target is the same with and without panes, since a new invoice is shown on the "entry"
    // pane in both forms.
    for (const auto &row : invoices) {
        if (may(row.kind, row.act))
            out.append(
                HomeMenuEntry {row.icon,
                               row.label,
                               id(row.kind),
                               {MenuTarget::Kind::NewInvoice, u"entry"_s, row.kind, std::nullopt}});
    }
    if (may(TransType::Income, Act::Create))
        out.append(HomeMenuEntry {
            u"list-add"_s, Tr {u"داهات"_s, u"درآمد"_s, u"Income"_s}, id(TransType::Income),
            either(select(u"settlement"_s, TransType::Income), push(u"income"_s))});
    if (may(TransType::Outgo, Act::Create))
        out.append(HomeMenuEntry {
            u"list-remove"_s, Tr {u"خهرج"_s, u"هزینه"_s, u"Expense"_s}, id(TransType::Outgo),
            either(select(u"settlement"_s, TransType::Outgo), push(u"outgo"_s))});
    if (!kurdish && may(TransType::ChequeRec, Act::Create))
        out.append(HomeMenuEntry {
            u"document-import"_s, Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s},
            id(TransType::ChequeRec),
            either(select(u"settlement"_s, TransType::ChequeRec), push(u"chequeRec"_s))});
    if (!kurdish && may(TransType::ChequePay, Act::Create))
        out.append(HomeMenuEntry {
            u"document-export"_s, Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s},
            id(TransType::ChequePay),
            either(select(u"settlement"_s, TransType::ChequePay), push(u"chequePay"_s))});
    // These tiles depend on the role and no single right is checked. Because the visitor test is
    // an else branch, a manager does not also get the Visit tile, which leads to the same
    // "assigning" route.
    if (manager) {
        out.append(HomeMenuEntry {u"exchange-positions"_s,
                                  Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s},
                                  id(TransType::Transfer),
                                  either(select(u"settlement"_s, TransType::Transfer),
                                         push(u"doc"_s, TransType::Transfer))});
        // No kind is passed with the pane here, unlike the cash, income and transfer tiles that
        // share the "settlement" key.
        out.append(HomeMenuEntry {
            u"view-bank"_s, Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s},
            id(TransType::Settlement), either(select(u"settlement"_s), push(u"settlement"_s))});
        out.append(HomeMenuEntry {u"mail-send"_s, Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s},
                                  id(TransType::Distribution),
                                  either(select(u"distribution"_s), push(u"distributionList"_s))});
        // The label is joined from two texts, so each is resolved with str() first. The target has
        // its own kind because the choice between pane and route waits until the tap.
        out.append(HomeMenuEntry {
            u"view-calendar-list"_s,
            Tr {u"لیستی"_s, u"لیست"_s, u"List"_s}.str() + u' '
                + Tr {u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}.str(),
            id(TransType::Instalmentlist),
            {MenuTarget::Kind::Instalments, u"instalmentlist"_s, std::nullopt, std::nullopt}});
        // The home page has no pane with this key, nor with "sms", "trackmap" or "assigning", so
        // these tiles push a route in both forms. Their id is 0 because no TransType stands behind
        // them.
        out.append(HomeMenuEntry {u"edit-delete"_s,
                                  Tr {u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s}, 0,
                                  push(u"wastage"_s)});
        out.append(HomeMenuEntry {u"mail-message"_s, Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s}, 0,
                                  push(u"sms"_s)});
        out.append(HomeMenuEntry {
            u"find-location"_s,
            Tr {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s},
            0,
            {MenuTarget::Kind::Tracking, u"trackmap"_s, std::nullopt, std::nullopt}});
        out.append(HomeMenuEntry {u"user-group-properties"_s,
                                  Tr {u"Assigning"_s, u"تخصیص"_s, u"Assigning"_s}, 0,
                                  push(u"assigning"_s)});
    } else if (access.role == AppRoles::VISITOR) {
        out.append(HomeMenuEntry {u"user-group-properties"_s,
                                  Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s}, 0,
                                  push(u"assigning"_s)});
    }
    if (manager)
        out.append(HomeMenuEntry {u"view-calendar"_s, Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s},
                                  0, either(select(u"calendar"_s), push(u"calendar"_s))});
    // Added without any condition, so the list holds at least this one tile.
    out.append(HomeMenuEntry {u"dialog-messages"_s, u"chat"_s, 0,
                              either(select(u"chat"_s), push(u"chat"_s))});
    return out;
}

// The tracking branch is the one that suspends; the others run through without waiting. scope and
// router are used again after the wait, so both must outlive an open picker.
QCoro::Task<void> runMenuTarget(const MenuTarget &target, ProviderContainer &scope, Router &router,
                                QWidget *context)
{
    switch (target.kind) {
    case MenuTarget::Kind::SelectPane:
        setCurrentPage(scope, target.key, target.type);
        break;
    case MenuTarget::Kind::PushRoute:
        // The test is whether a kind was given, not which one: TransType::NON is still a value and
        // leads to a new Doc.
        if (target.docKind) {
            const Doc doc = docWithPaymentAccount(initDoc({.type = *target.docKind}));
            router.pushNamed(target.key, {}, QVariant::fromValue(doc));
        } else if (target.key == u"sms"_s) {
            // The message screen starts with nobody chosen.
            router.pushNamed(target.key, {}, QVariant::fromValue(QList<Customer>()));
        } else {
            router.pushNamed(target.key);
        }
        break;
    // The start callback may be unset, in which case the pane is shown without a new invoice. When
    // set, it is called before the page is switched.
    case MenuTarget::Kind::NewInvoice:
        // A new invoice of the tile's kind on the invoice pane.
        if (target.type)
            if (const auto start = scope.read(featureServicesProvider).startNewInvoice)
                start(scope, *target.type);
        setCurrentPage(scope, u"entry"_s);
        break;
    case MenuTarget::Kind::Instalments:
        if (isWideLayout(context))
            setCurrentPage(scope, target.key);
        else
            router.pushNamed(target.key);
        break;
    case MenuTarget::Kind::Tracking: {
        // This copy lives in the coroutine's frame, so the callable behind pickCustomer stays
        // alive until the picker has answered.
        const FeatureServices services = scope.read(featureServicesProvider);
        if (!services.pickCustomer)
            break;
        // The target is the tile's and the screen may go while the picker is open.
        const QString route = target.key;
        // Turns null if the widget is destroyed during the wait. The raw context pointer is
        // afterwards compared with null but not dereferenced.
        const QPointer<QWidget> asking(context);
        auto pick = services.pickCustomer(context);
        const std::optional<Customer> chosen = co_await pick;
        // Ends quietly when no customer was chosen or when the asking widget has gone. A call made
        // with a null context skips the second test.
        if (!chosen || (context && !asking))
            break;
        // The map shows the tracks of the filter's person, from its first page.
        FilterHolder<TrackingFilter> *tracking = scope.notifier(trackingFilterProvider);
        tracking->value.page = 0;
        tracking->value.accountRef = chosen->id;
        // The filter is changed in place, so listeners must be told explicitly. Doing it after
        // both assignments lets them see the new person and page 0 together.
        tracking->notifyListeners();
        router.pushNamed(route, {}, QVariant::fromValue(*chosen));
        break;
    }
    }
    co_return;
}

// The scope and router are kept as plain pointers, not owned, and must outlive the menu. The scope
// is dereferenced at once to read the user's access.
HomeMenu::HomeMenu(ProviderContainer *scope, Router *router, bool paneFlag, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_router(router)
    , m_paneFlag(paneFlag)
    , m_tileSize(paneFlag ? QSize(140, 140) : QSize(150, 120))
{
    setObjectName(u"homeMenu"_s);
    m_entries = listHomeMenuEntries(currentUserAccess(*scope), paneFlag);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 10, 0, 0);
    grid->setSpacing(8);
    // Entry i, tile i and the captured i must stay in step, because the click handler knows its
    // tile by this number alone.
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *tile = new TileButton(namedIcon(m_entries[i].iconName), m_entries[i].label,
                                    m_tileSize, this);
        tile->setObjectName(u"menuTile%1"_s.arg(i));
        connect(tile, &TileButton::clicked, this, [this, i] { tap(i); });
        m_tiles.append(tile);
    }
    // The tiles enter the grid here. m_columns is still 0 and the computed count is at least 1, so
    // this first call always places them.
    relayout();
}

// The range check is for outside callers, as the tiles send valid indexes. The returned task is
// not awaited, so a tracking tap returns here while the picker is still open.
void HomeMenu::tap(int entry)
{
    if (entry < 0 || entry >= m_entries.size())
        return;
    runMenuTarget(m_entries[entry].target, *m_scope, *m_router, this);
}

void HomeMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HomeMenu::relayout()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    // One spacing is added to the width because n columns have n - 1 gaps. With 140-wide tiles and
    // a spacing of 8, a width of 584 gives 592 / 148 = 4 columns, and 583 gives 3. A width of 100
    // would give 0, which max() raises to 1 so that the divisions below hold.
    const int available = width() > 0 ? width() : m_tileSize.width() * 4;
    const int columns
        = std::max(1, (available + grid->spacing()) / (m_tileSize.width() + grid->spacing()));
    // Most steps of a drag leave the count unchanged, and then the grid is left alone.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // This takes the tiles out of the layout only; they remain children of the menu and are placed
    // again below.
    for (QWidget *tile : m_tiles)
        grid->removeWidget(tile);
    // Fills row by row: with 4 columns, tile 6 lands in row 1, column 2.
    for (int i = 0; i < m_tiles.size(); ++i)
        grid->addWidget(m_tiles[i], i / columns, i % columns, Qt::AlignCenter);
    grid->setRowStretch(grid->rowCount(), 1);
}

} // namespace kv
