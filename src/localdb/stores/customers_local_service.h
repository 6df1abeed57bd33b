#pragma once

// The local customer store: the customer list offline, the lookups of the customer screens and
// the two reads that let a grid fetch only what changed.

#include "localdb/local_store.h"
#include "models/customer.h"
#include "models/list_filters.h"

namespace kv {

class CustomersLocalService : public LocalStore<Customer>
{
public:
    explicit CustomersLocalService(LocalDatabase *db = nullptr);

    using LocalStore<Customer>::gets;
    // One page of the filter's customers in id order. Every condition of the filter applies
    // (the creation range and updateDate included); rows marked Deleted and rows with an id of
    // 0 or below are never listed. The last-visit conditions are the server's.
    ApiResult<QList<Customer>> gets(const CustomerListFilter &filter) const;
    // The query of the filter's conditions, without paging.
    static Query filterQuery(const CustomerListFilter &filter,
                             const DateTime &now = DateTime::currentDateTime());

    // The customer, or nullopt; no result object.
    std::optional<Customer> getbyid(qint64 id) const;
    // The rows changed after `last` (strictly), oldest change first.
    ApiResult<QList<Customer>> getsUpdates(const DateTime &last) const;
    // The latest updateDate of all rows; nullopt when there are none.
    std::optional<DateTime> getsLastUpdate() const;
};

} // namespace kv
