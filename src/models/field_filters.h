#pragma once

// The list filters of cheques, income and expense documents, instalment plans, visits,
// tracking points, chat messages and the stock ledger.

#include "core/date_range.h"
#include "core/list_query_args.h"
#include "models/enums.h"

#include <QList>
#include <optional>

namespace kv {

// Received and paid cheques share one filter.
struct ChequeListFilter : ListQueryArgs
{
    qint64 customerRef = 0;
    QList<LastactCheqeType> states;
    DateRange expireyDate;
    DateRange dateLastAct;
    DateRange exportDate;

    ChequeListFilter()
        : ListQueryArgs(1000)
    {
    }
};
using ChequePayListFilter = ChequeListFilter;
using ChequeRecListFilter = ChequeListFilter;

// `type` (of the base) is the kind filter of the list.
struct InOutListFilter : ListQueryArgs
{
    qint64 subref = 0;
    qint64 customerRef = 0;
    DateRange dateRange;

    InOutListFilter()
        : ListQueryArgs(20)
    {
    }
};

struct InstalmentListFilter : ListQueryArgs
{
    qint64 customerRef = 0;
    QString customerName; // the chosen customer's name, shown only
    QList<qint64> statusRefs;
    DateRange dateRange; // the plan's date
    DateRange itemExpire;
    DateRange itemRecive;

    InstalmentListFilter()
        : ListQueryArgs(100)
    {
    }
};

struct VisitListFilter : ListQueryArgs
{
    qint64 typeRef = 0;
    QString typeName; // the chosen visit type's name, shown only
    CustomerStateType state = CustomerStateType::NON;
    qint64 customerRef = 0;
    qint64 visitorRef = 0;
    DateRange dateRange;

    VisitListFilter()
        : ListQueryArgs(20)
    {
    }
};

struct TrackingListFilter : ListQueryArgs
{
    qint64 accountRef = 0;
    DateRange dateRange = DateRange::thisDay();

    TrackingListFilter()
        : ListQueryArgs(40)
    {
    }
};
using TrackingFilter = TrackingListFilter;

struct ChatListFilter : ListQueryArgs
{
    qint64 chatId = 0;
    qint64 senderId = 0;
    QList<int> types; // ChatMessageType indexes
    DateRange dateRange;

    ChatListFilter()
        : ListQueryArgs(40)
    {
    }
};

struct CardexFilter : ListQueryArgs
{
    std::optional<qint64> productRef;
    DateRange dateRange;
};

} // namespace kv
