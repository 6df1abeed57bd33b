#pragma once

// The shared enumerations with their stored names. Value names keep their stored
// case and spelling (`MANEGMENT`, `RESTURANT`, `FOCUSE`, `List2`); the declared order is the
// index wherever the order is fixed. TransType is in trans_type.h, InfoType in info_type.h,
// the file kinds in media_enums.h, the print and settings kinds in print_enums.h.

#include "core/date_range_types.h"
#include "models/enum_names.h"

#include <QtGlobal>
#include <optional>

namespace kv {

struct Tr;

// Offline operation.
enum class WorkMode { Both, Offline, Online };
KV_ENUM_NAMES(WorkMode, u"Both", u"Offline", u"Online");

enum class SyncState { OFFLINE, ONLINE, SYNCING };
KV_ENUM_NAMES(SyncState, u"OFFLINE", u"ONLINE", u"SYNCING");

enum class SyncFlag { NON, Added, Updated, Deleted };
KV_ENUM_NAMES(SyncFlag, u"NON", u"Added", u"Updated", u"Deleted");

// What a call did or what the screen should do next.
enum class ActionType { NON, ADD, DEL, UPDATE, GET, SHARE, NEW, EDIT, MENU, REFRESH, FOCUSE, LOAD };
KV_ENUM_NAMES(ActionType, u"NON", u"ADD", u"DEL", u"UPDATE", u"GET", u"SHARE", u"NEW", u"EDIT",
              u"MENU", u"REFRESH", u"FOCUSE", u"LOAD");

enum class SourceType { NON, List2, Settle };
KV_ENUM_NAMES(SourceType, u"NON", u"List2", u"Settle");

// ---- Roles and access (fixed order: the local store and "groupRef" keep the index) ----

enum class AppRoles {
    NON,
    GUEST,
    CUSTOMER,
    VISITOR,
    STOREKEEPER,
    CASHER,
    MANAGER,
    ADMIN,
    DISTRIBUTOR,
    SELLER
};
KV_ENUM_NAMES(AppRoles, u"NON", u"GUEST", u"CUSTOMER", u"VISITOR", u"STOREKEEPER", u"CASHER",
              u"MANAGER", u"ADMIN", u"DISTRIBUTOR", u"SELLER");

// The two roles that run the firm: every right, every menu, every setting.
constexpr bool isManagerRole(AppRoles role)
{
    return role == AppRoles::ADMIN || role == AppRoles::MANAGER;
}

// Access bits. The declared order carries no meaning; each value has the fixed bit value of
// actValue, and stored rights are sums of bit values, never indexes.
enum class Act {
    NON,
    Read,
    Create,
    Update,
    Delete,
    Archive,
    ReadOwner,
    CreateOwner,
    UpdateOwner,
    DeleteOwner,
    FULL,
    FULLOWNER,
    REFER
};
KV_ENUM_NAMES(Act, u"NON", u"Read", u"Create", u"Update", u"Delete", u"Archive", u"ReadOwner",
              u"CreateOwner", u"UpdateOwner", u"DeleteOwner", u"FULL", u"FULLOWNER", u"REFER");

// The bit value of an access flag. FULLOWNER is 31: it includes the Read bit 16.
constexpr qint64 actValue(Act act)
{
    switch (act) {
    case Act::NON:
        return 0;
    case Act::ReadOwner:
        return 1;
    case Act::CreateOwner:
        return 2;
    case Act::UpdateOwner:
        return 4;
    case Act::DeleteOwner:
        return 8;
    case Act::FULLOWNER:
        return 31;
    case Act::Read:
        return 16;
    case Act::Create:
        return 32;
    case Act::Update:
        return 64;
    case Act::Delete:
        return 128;
    case Act::Archive:
        return 256;
    case Act::REFER:
        return 512;
    case Act::FULL:
        return 0x0FFFFFFF;
    }
    return 0;
}

// ---- Lookup lists and cheques (fixed order) ----

// Kind of a lookup-list entry; a JSON entry without "part" reads as `non`.
enum class ItemgroupPart {
    CustomersType,
    Factors,
    Property1,
    Property2,
    Capital,
    Store,
    Property3,
    CarType,
    OilType,
    Currency,
    Place,
    CustomersGroup,
    VisitType,
    ProductBrand,
    non
};
KV_ENUM_NAMES(ItemgroupPart, u"CustomersType", u"Factors", u"Property1", u"Property2", u"Capital",
              u"Store", u"Property3", u"CarType", u"OilType", u"Currency", u"Place",
              u"CustomersGroup", u"VisitType", u"ProductBrand", u"non");

// Last action of a cheque. The local store keeps the index; JSON ("lastActRef") carries the
// code, the number in the value's name.
enum class LastactCheqeType {
    Payment3Pay,
    Recovered4Pay,
    ReturnedPay5Pay,
    Frustrated6Pay,
    Relapse15Pay,
    Rec7Rec,
    Cashed8Rec,
    Returned9Rec,
    Frustrated10Rec,
    SurrenderToBuyer11Rec,
    SurrenderToSeller12Rec,
    SurrenderToBank13Rec,
    Recovered14Rec,
    Relapse16Rec
};
KV_ENUM_NAMES(LastactCheqeType, u"Payment3Pay", u"Recovered4Pay", u"ReturnedPay5Pay",
              u"Frustrated6Pay", u"Relapse15Pay", u"Rec7Rec", u"Cashed8Rec", u"Returned9Rec",
              u"Frustrated10Rec", u"SurrenderToBuyer11Rec", u"SurrenderToSeller12Rec",
              u"SurrenderToBank13Rec", u"Recovered14Rec", u"Relapse16Rec");

constexpr int lastActCode(LastactCheqeType value)
{
    constexpr int codes[] = {3, 4, 5, 6, 15, 7, 8, 9, 10, 11, 12, 13, 14, 16};
    return codes[int(value)];
}

// The value whose code equals `code`; nullopt when none has it (a cheque reader then fails).
std::optional<LastactCheqeType> lastActFromCode(qint64 code);

// ---- Preferences and list settings (fixed order) ----

enum class SoftwareMode {
    MANEGMENT,
    VISITORY,
    POS,
    ORDER,
    INOUT,
    DELIVERY,
    SERVICE,
    INSTALMENT,
    MOBILE,
    RESTURANT
};
KV_ENUM_NAMES(SoftwareMode, u"MANEGMENT", u"VISITORY", u"POS", u"ORDER", u"INOUT", u"DELIVERY",
              u"SERVICE", u"INSTALMENT", u"MOBILE", u"RESTURANT");

enum class ListViewMode { ITEM, TILE, TILE2, TILE1, TABLE };
KV_ENUM_NAMES(ListViewMode, u"ITEM", u"TILE", u"TILE2", u"TILE1", u"TABLE");

enum class UnitMode { all, min, max };
KV_ENUM_NAMES(UnitMode, u"all", u"min", u"max");

enum class SortFieldName { updateDate, id, name };
KV_ENUM_NAMES(SortFieldName, u"updateDate", u"id", u"name");

// The preference defaults for an absent key.
inline constexpr WorkMode defaultWorkMode = WorkMode::Both;
inline constexpr SoftwareMode defaultSoftwareMode = SoftwareMode::VISITORY;
inline constexpr ListViewMode defaultProductListView = ListViewMode::TABLE;
inline constexpr UnitMode defaultUnitMode = UnitMode::all;
inline constexpr SortFieldName defaultProductListSort = SortFieldName::updateDate;

// ---- Record kinds and states (fixed order) ----

enum class ChatMessageType { MESSAGE, PRODUCT, BROADCAST_MESSAGE, BROADCAST_PRODUCT };
KV_ENUM_NAMES(ChatMessageType, u"MESSAGE", u"PRODUCT", u"BROADCAST_MESSAGE", u"BROADCAST_PRODUCT");

enum class ProductTypeFlag { non, specialselling, topselling, newest };
KV_ENUM_NAMES(ProductTypeFlag, u"non", u"specialselling", u"topselling", u"newest");

enum class DistributionState { NON, INPROGRESS, SENT, DELIVERED, ARCHIVE };
KV_ENUM_NAMES(DistributionState, u"NON", u"INPROGRESS", u"SENT", u"DELIVERED", u"ARCHIVE");

enum class DistributionItemState { NON, DELIVERED, RETURNED };
KV_ENUM_NAMES(DistributionItemState, u"NON", u"DELIVERED", u"RETURNED");

// Weekday number = index + 1 (Monday 1 to Sunday 7).
enum class WeekdayBit { monday, tuesday, wednesday, thursday, friday, saturday, sunday };
KV_ENUM_NAMES(WeekdayBit, u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
              u"sunday");
constexpr int weekdayNumber(WeekdayBit day)
{
    return int(day) + 1;
}

// Days of the visit plan, Sunday first.
enum class TypeDay { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
KV_ENUM_NAMES(TypeDay, u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday",
              u"Saturday");

enum class TabTransList { ALL, RECPAY, FACTORS, CHEQUEREC, CHEQUEPAY, INOUT };
KV_ENUM_NAMES(TabTransList, u"ALL", u"RECPAY", u"FACTORS", u"CHEQUEREC", u"CHEQUEPAY", u"INOUT");

enum class MainFilterType { ALL, RECPAY, FACTORS, CHEQUEREC, CHEQUEPAY, INOUT };
KV_ENUM_NAMES(MainFilterType, u"ALL", u"RECPAY", u"FACTORS", u"CHEQUEREC", u"CHEQUEPAY", u"INOUT");

// The type number of a tracking point is read as an index.
enum class SubscriptionPositionEnum { non, start, move, disabled, denied, permissions };
KV_ENUM_NAMES(SubscriptionPositionEnum, u"non", u"start", u"move", u"disabled", u"denied",
              u"permissions");

// The customer and visit list filters send the selected states as indexes.
enum class CustomerStateType {
    NON,
    UNTOLD,
    DEBTOR,
    CREDITOR,
    VISITING,
    VISITED,
    LASTBUY,
    INSTALLMENT
};
KV_ENUM_NAMES(CustomerStateType, u"NON", u"UNTOLD", u"DEBTOR", u"CREDITOR", u"VISITING", u"VISITED",
              u"LASTBUY", u"INSTALLMENT");

enum class InstalmentState { ALL, LATE, UNSETTLED, SETTLED };
KV_ENUM_NAMES(InstalmentState, u"ALL", u"LATE", u"UNSETTLED", u"SETTLED");

// ---- Enumerations whose index nothing stores, sends or compares ----

// Sign of an account balance, in the order of the account-state list.
enum class AccountStateType { UNTOLD, DEBTOR, CREDITOR };
KV_ENUM_NAMES(AccountStateType, u"UNTOLD", u"DEBTOR", u"CREDITOR");
// "بێحیساب" / "بیحساب" / "Untold", "قەرزدار" / "بدهکار" / "Debtor", "داواکار" / "بستانکار" /
// "Creditor".
Tr accountStateTypeText(AccountStateType state);

// Bank recognised from a card number.
enum class CardType { Ansar, Keshavarzi, Mellat, Melli, Refah, Saman, Tejarat, Others, Invalid };
KV_ENUM_NAMES(CardType, u"Ansar", u"Keshavarzi", u"Mellat", u"Melli", u"Refah", u"Saman",
              u"Tejarat", u"Others", u"Invalid");

enum class CalendarView { month, day, week };
KV_ENUM_NAMES(CalendarView, u"month", u"day", u"week");

enum class DateTimeSelectionType { date, time };
KV_ENUM_NAMES(DateTimeSelectionType, u"date", u"time");

// DateRangeType and DateRangeArgsType live in core beside DateRange.
KV_ENUM_NAMES(DateRangeType, u"all", u"day", u"week", u"month", u"range");

KV_ENUM_NAMES(DateRangeArgsType, u"non", u"thisDay", u"thisMonth");

enum class SortDirection { ASC, DESC };
KV_ENUM_NAMES(SortDirection, u"ASC", u"DESC");

// Second-level transaction filter.
enum class SubFilterType {
    ALL,
    Buy,
    Sell,
    PreSell,
    PreBuy,
    RevertBuy,
    RevertSell,
    Rec,
    Pay,
    Income,
    Outgo,
    Addition,
    Deduction,
    ChequeRec,
    ChequePay
};
KV_ENUM_NAMES(SubFilterType, u"ALL", u"Buy", u"Sell", u"PreSell", u"PreBuy", u"RevertBuy",
              u"RevertSell", u"Rec", u"Pay", u"Income", u"Outgo", u"Addition", u"Deduction",
              u"ChequeRec", u"ChequePay");

// Command of the grid pages; the initial command is `non`.
enum class gridcmd { non, reload, next, empty };
KV_ENUM_NAMES(gridcmd, u"non", u"reload", u"next", u"empty");

enum class TypeAssigning { ProductsGroup, CustomersToVisitors, VisitorsToProductsGroup };
KV_ENUM_NAMES(TypeAssigning, u"ProductsGroup", u"CustomersToVisitors", u"VisitorsToProductsGroup");

enum class VisitorCommissionMode { non, visitorCommission, productCommission };
KV_ENUM_NAMES(VisitorCommissionMode, u"non", u"visitorCommission", u"productCommission");

enum class AuthenticateStatus { unauthenticated, unauthenticatedFromSignout, authenticated };
KV_ENUM_NAMES(AuthenticateStatus, u"unauthenticated", u"unauthenticatedFromSignout",
              u"authenticated");

} // namespace kv
