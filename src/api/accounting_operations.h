#pragma once

// The GraphQL texts and variables of the accounting operations: accounts, codings, journal
// lines, journal documents, banks, bank accounts, cash boxes, cash documents, settlements.

#include "core/date_range.h"
#include "core/list_query_args.h"
#include "models/json_io.h"
#include "models/list_filters.h"

#include <QString>

namespace kv {

struct DocListFilter : ListQueryArgs
{
    std::optional<qint64> creatorRef;
    std::optional<qint64> confirmerRef;
    std::optional<qint64> fromId;
    QList<TransType> typerefs;
    QList<qint64> statusRefs;
    DateRange dateRange;

    DocListFilter()
        : ListQueryArgs(20)
    {
    }
};

// "page", "take", "orderbyField" "date", "orderbyType" (the filter's), "accountRef",
// "ownerRef", "currencyRef", "codingRefNot", "codingRefNots", "codingRef", "idRef", "contain",
// "type", "typerefs", "from"/"to" (the bounds), "fromId", "action" (both null: the filter
// has none).
JsonMap transListVariables(const TransListFilter &filter);
// "page", "take", "orderbyField" "date", "orderbyType" "DESC", "creatorRef", "confirmerRef",
// "contain", "typerefs", "statusRefs", "from"/"to" (the bounds), "fromId".
JsonMap docListVariables(const DocListFilter &filter);
// The coding picker: "page", "take", "orderbyField" "id", "orderbyType" "ASC", "type".
JsonMap codingListVariables(const ListQueryArgs &filter);
// {"id", "name"}: a new bank takes the empty description its creation declares (never the
// text's sample default), and an update leaves the server's description as it is.
JsonMap bankVariables(const QString &name, qint64 id);

namespace gql {
QString accounts();
QString account();
QString codings();
QString coding();
QString codingCreate();
QString codingUpdate();
QString codingRemove();
QString transactions();
QString transactionLogs();
QString docs();
QString doc();
QString docCreate();
QString docUpdate();
QString docRemove();
QString banks();
QString bank();
QString bankCreate();
QString bankUpdate();
QString bankRemove();
QString bankAccounts();
QString bankAccount();
QString bankAccountCreate();
QString bankAccountUpdate();
QString bankAccountRemove();
QString cashBoxes();
QString cashBox();
QString cashBoxCreate();
QString cashBoxUpdate();
QString cashBoxRemove();
QString cash();
QString cashCreate();
QString cashUpdate();
QString cashRemove();
QString settlement();
QString settlementByRef();
QString settlementCreate();
QString settlementUpdate();
QString settlementRemove();
} // namespace gql

} // namespace kv
