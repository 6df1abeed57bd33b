#pragma once

// The variables that each list query sends for its filter. The builders are templates over
// the filter records, which the screens' layers own; each reads the fields named beside it.
// Keys come in the order the server documents them; JsonMap keeps that order.

#include "core/date_range.h"
#include "models/enums.h"
#include "models/json_io.h"

#include <QString>

namespace kv {

namespace detail {
// ISO text of local time as held; null when absent.
JsonNode localIsoOrNull(const std::optional<DateTime> &value);
// ISO text in UTC with the "Z" suffix.
QString utcIso(const DateTime &value);
// The two keys of DateRange::dateRangeVariables (the range's kind is consulted).
void insertRangePair(JsonMap &map, const DateRange &range, const QString &name = {});
// "from"/"to" (or the given keys) from the bounds alone, the kind not consulted.
void insertRangeBounds(JsonMap &map, const DateRange &range,
                       const QString &fromKey = QStringLiteral("from"),
                       const QString &toKey = QStringLiteral("to"));

template<typename List> JsonList indexList(const List &values)
{
    JsonList list;
    for (const auto &v : values)
        list.append(qint64(v));
    return list;
}
template<typename List> JsonList enumIndexList(const List &values)
{
    JsonList list;
    for (const auto &v : values)
        list.append(qint64(enumIndex(v)));
    return list;
}
// The keys that both order filters start with.
template<typename F> JsonMap orderFilterHead(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    m.insert(QStringLiteral("categoryId"), 0);
    m.insert(QStringLiteral("customerRef"), f.customerRef);
    m.insert(QStringLiteral("visitorRef"), f.visitorRef);
    return m;
}
template<typename T>
void insertWhenSet(JsonMap &map, const QString &key, const std::optional<T> &value)
{
    if (value)
        map.insert(key, *value);
}
} // namespace detail

// A plain list-arguments filter (page, take, type, contain, categoryId): the lookup lists,
// settings, profiles, codings.
template<typename F> JsonMap listQueryArgsVariables(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("type"), f.type);
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("categoryId"), f.categoryId);
    m.insert(QStringLiteral("showFlag"), 0);
    return m;
}

// The customer filter: page, take, categoryId, type, placeRef, visitorRef, contain, states
// (CustomerStateType), types, dateRange, updateDate, lastVisitDate, counting, lastVisit,
// catRef, deptorGreaterthan, intervalDays, lastVisitVisitorRef.
template<typename F> JsonMap customerListVariables(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyField"), QStringLiteral("date"));
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    m.insert(QStringLiteral("categoryId"), f.categoryId);
    m.insert(QStringLiteral("type"), f.type);
    m.insert(QStringLiteral("placeRef"), f.placeRef);
    m.insert(QStringLiteral("visitorRef"), f.visitorRef);
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("typeRef"), detail::enumIndexList(f.states));
    m.insert(QStringLiteral("types"), detail::indexList(f.types));
    detail::insertRangeBounds(m, f.dateRange);
    if (f.updateDate && f.updateDate->date().year() != 0)
        m.insert(QStringLiteral("updateDate"), detail::utcIso(*f.updateDate));
    if (f.lastVisitDate)
        m.insert(QStringLiteral("lastVisitDate"), f.lastVisitDate->toIso());
    m.insert(QStringLiteral("ver"), 2);
    m.insert(QStringLiteral("counting"), f.counting);
    m.insert(QStringLiteral("lastVisit"), f.lastVisit ? 1 : 0);
    detail::insertWhenSet(m, QStringLiteral("catRef"), f.catRef);
    detail::insertWhenSet(m, QStringLiteral("deptorGreaterthan"), f.deptorGreaterthan);
    detail::insertWhenSet(m, QStringLiteral("intervalDays"), f.intervalDays);
    detail::insertWhenSet(m, QStringLiteral("lastVisitVisitorRef"), f.lastVisitVisitorRef);
    return m;
}

// The product filter: page, take, categoryId, groupId, typeFlag, visitorGroupRef, contain,
// saleinapp, containNum, counting, updateDate. The sort field and the negative-stock flag are
// the preferences "productListSort" and "showNegativeProduct".
template<typename F>
JsonMap productListVariables(const F &f, SortFieldName sortField, bool showNegativeProduct)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyField"), enumName(sortField));
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("ASC"));
    m.insert(QStringLiteral("categoryId"), f.categoryId);
    m.insert(QStringLiteral("groupId"), f.groupId);
    m.insert(QStringLiteral("showFlag"), 0);
    m.insert(QStringLiteral("typeFlag"), f.typeFlag);
    m.insert(QStringLiteral("visitorGroupRef"), f.visitorGroupRef);
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("saleinapp"), f.saleinapp);
    m.insert(QStringLiteral("containNum"), f.containNum);
    m.insert(QStringLiteral("ver"), 2);
    m.insert(QStringLiteral("counting"), f.counting);
    m.insert(QStringLiteral("showNegative"), showNegativeProduct ? 1 : 0);
    if (f.updateDate && f.updateDate->date().year() != 0)
        m.insert(QStringLiteral("updateDate"), detail::utcIso(*f.updateDate));
    return m;
}

// The account filter: page, take, contain, refID (optional), refTable (TransType list),
// firstSupplyCustomer, currencyRef.
template<typename F> JsonMap accountListVariables(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyField"), QStringLiteral("date"));
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("refID"), f.refID.value_or(0));
    m.insert(QStringLiteral("refTable"), detail::enumIndexList(f.refTable));
    m.insert(QStringLiteral("codingRef"), 0);
    m.insert(QStringLiteral("groupRef"), 0);
    m.insert(QStringLiteral("firstSupplyCustomer"), f.firstSupplyCustomer);
    m.insert(QStringLiteral("currencyRef"), f.currencyRef);
    return m;
}

// The order filter: page, take, customerRef, visitorRef, typeRefs (TransType list),
// statusId (optional: the id of the selected status entry), items, dateRange.
template<typename F> JsonMap orderListVariables(const F &f)
{
    JsonMap m = detail::orderFilterHead(f);
    m.insert(QStringLiteral("typeRefs"), detail::enumIndexList(f.typeRefs));
    detail::insertWhenSet(m, QStringLiteral("status"), f.statusId);
    m.insert(QStringLiteral("userid"), 0);
    m.insert(QStringLiteral("items"), f.items);
    detail::insertRangePair(m, f.dateRange);
    return m;
}

// The order-line filter: page, take, customerRef, visitorRef, productRef, factorType
// (TransType list), factorIds, status (an Itemgroup: its id is sent), aggregation, dateRange.
template<typename F> JsonMap orderItemListVariables(const F &f)
{
    JsonMap m = detail::orderFilterHead(f);
    m.insert(QStringLiteral("productRef"), f.productRef);
    m.insert(QStringLiteral("factorType"), detail::enumIndexList(f.factorType));
    m.insert(QStringLiteral("factorIds"), detail::indexList(f.factorIds));
    m.insert(QStringLiteral("status"), f.status.id);
    m.insert(QStringLiteral("aggregation"), f.aggregation);
    m.insert(QStringLiteral("userid"), 0);
    detail::insertRangePair(m, f.dateRange);
    return m;
}

// The first of the expiry, last-act and export ranges that is not of kind all decides the
// sort field of the cheque lists; "ExpireyDate" when none is set.
QString chequeSortField(const DateRange &expirey, const DateRange &lastAct,
                        const DateRange &exportRange);

// The cheque filters (received and paid): page, take, customerRef, states
// (LastactCheqeType), expireyDate, dateLastAct and exportDate ranges.
template<typename F> JsonMap chequeListVariables(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("ASC"));
    m.insert(QStringLiteral("orderbyField"),
             chequeSortField(f.expireyDate, f.dateLastAct, f.exportDate));
    m.insert(QStringLiteral("customerRef"), f.customerRef);
    // The search box's text: the server matches serial, description and tracking number.
    m.insert(QStringLiteral("contain"), f.contain);
    JsonList codes;
    for (const LastactCheqeType state : f.states)
        codes.append(qint64(lastActCode(state)));
    m.insert(QStringLiteral("lastActRef"), codes);
    detail::insertRangePair(m, f.expireyDate, QStringLiteral("expireyDate"));
    detail::insertRangePair(m, f.dateLastAct, QStringLiteral("dateLastAct"));
    detail::insertRangePair(m, f.exportDate, QStringLiteral("exportDate"));
    return m;
}

// The daily history: page, take, and the range's bounds, or the last 30 days up to `now`.
JsonMap infoHistoryVariables(int page, int take, const DateRange &range, const DateTime &now);

} // namespace kv

namespace kv {

namespace detail {
// page, take, and the newest-first order by date that several lists start with.
template<typename F> JsonMap newestFirstHead(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyField"), QStringLiteral("date"));
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    return m;
}
} // namespace detail

// The message list of a chat: page, take, contain, chatId, senderId, type (the kinds),
// the range's bounds.
template<typename F> JsonMap chatListVariables(const F &f)
{
    JsonMap m = detail::newestFirstHead(f);
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("chatId"), f.chatId);
    m.insert(QStringLiteral("senderId"), f.senderId);
    m.insert(QStringLiteral("type"), detail::indexList(f.types));
    detail::insertRangeBounds(m, f.dateRange);
    return m;
}

// Income and expense: page, take, contain, subref, customerRef, type, the range (its kind
// consulted).
template<typename F> JsonMap inOutListVariables(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    m.insert(QStringLiteral("orderbyField"), QStringLiteral("date"));
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("subref"), f.subref);
    m.insert(QStringLiteral("customerRef"), f.customerRef);
    m.insert(QStringLiteral("currencyRef"), 0);
    m.insert(QStringLiteral("projectRef"), 0);
    m.insert(QStringLiteral("type"), f.type);
    m.insert(QStringLiteral("ownerRef"), 0);
    detail::insertRangePair(m, f.dateRange);
    return m;
}

// Instalment plans and their items: page, take, customerRef, contain, statusRefs, the bounds
// of the plan date, item expiry and item receipt ranges.
template<typename F> JsonMap instalmentListVariables(const F &f)
{
    JsonMap m = detail::newestFirstHead(f);
    m.insert(QStringLiteral("customerRef"), f.customerRef);
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("statusRefs"), detail::indexList(f.statusRefs));
    detail::insertRangeBounds(m, f.dateRange);
    detail::insertRangeBounds(m, f.itemExpire, QStringLiteral("fromItemExpire"),
                              QStringLiteral("toItemExpire"));
    detail::insertRangeBounds(m, f.itemRecive, QStringLiteral("fromItemRecive"),
                              QStringLiteral("toItemRecive"));
    return m;
}

// The stock ledger of a product: page, take, productRef (or null), contain, the bounds.
template<typename F> JsonMap cardexListVariables(const F &f)
{
    JsonMap m = detail::newestFirstHead(f);
    m.insert(QStringLiteral("productRef"), f.productRef);
    m.insert(QStringLiteral("contain"), f.contain);
    detail::insertRangeBounds(m, f.dateRange);
    return m;
}

// Tracking points: page, take, accountRef, contain, the bounds.
template<typename F> JsonMap trackingListVariables(const F &f)
{
    JsonMap m = detail::newestFirstHead(f);
    m.insert(QStringLiteral("accountRef"), f.accountRef);
    m.insert(QStringLiteral("contain"), f.contain);
    detail::insertRangeBounds(m, f.dateRange);
    return m;
}

// Visits and last visits: page, take, contain, typeRef, state (its index), customerRef,
// visitorRef, the range (its kind consulted).
template<typename F> JsonMap visitListVariables(const F &f)
{
    JsonMap m;
    m.insert(QStringLiteral("page"), f.page);
    m.insert(QStringLiteral("take"), f.take);
    m.insert(QStringLiteral("orderbyType"), QStringLiteral("DESC"));
    m.insert(QStringLiteral("contain"), f.contain);
    m.insert(QStringLiteral("typeRef"), f.typeRef);
    m.insert(QStringLiteral("state"), qint64(enumIndex(f.state)));
    m.insert(QStringLiteral("categoryId"), 0);
    m.insert(QStringLiteral("customerRef"), f.customerRef);
    m.insert(QStringLiteral("visitorRef"), f.visitorRef);
    detail::insertRangePair(m, f.dateRange);
    return m;
}

} // namespace kv
