#pragma once

#include <QJsonObject>
#include <QString>

namespace kv {

// The page, page size, search text and kind that every list query carries; the per-domain
// filters extend it.
struct ListQueryArgs
{
    int page = 1; // counted from 1
    qint64 take = 20; // page size
    qint64 categoryId = 0;
    QString contain;
    int type = 0; // for the lookup lists the ItemgroupPart index
    // While false a selector first looks among what it has loaded; a server fetch clears it.
    bool refreshFromServer = false;

    explicit ListQueryArgs(qint64 take_ = 20)
        : take(take_)
    {
    }
    virtual ~ListQueryArgs() = default;
    ListQueryArgs(const ListQueryArgs &) = default;
    ListQueryArgs &operator=(const ListQueryArgs &) = default;

    bool operator==(const ListQueryArgs &) const = default;
};

// The page size that asks for every record (2^53 - 1), as the access-right load sends it.
constexpr qint64 allRecordsTake = 9'007'199'254'740'991LL;

void initListQueryArgs(ListQueryArgs &filter, qint64 take = 20);
ListQueryArgs createListQueryArgs();

// The variables of a plain ListQueryArgs (the lookup lists): "page", "take", "type",
// "orderbyType" "DESC", "contain", "categoryId", "showFlag" 0.
QJsonObject listQueryArgsVariables(const ListQueryArgs &filter);

} // namespace kv
