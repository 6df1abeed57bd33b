#pragma once

// What the steps of the synchronisation share (offline_sync.cpp and
// offline_sync_settlements.cpp); not for other callers.

#include "localdb/collection.h"
#include "localdb/local_database.h"
#include "models/api_result.h"
#include "models/trans_type.h"

#include <cmath>

namespace kv::syncDetail {

template<typename T> inline bool accepted(const ApiResult<T> &result)
{
    return apiResultHasNoError(result);
}

inline bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// Whether a row a step read at its start is still stored as read, at the row's mark. While
// nothing but the step's own marks (each touching its own row) has written the collection,
// every row is; once anything else has, each row is compared as stored.
template<typename R> class EditWatch
{
public:
    explicit EditWatch(const Collection<R> &rows)
        : m_rows(rows)
        , m_expected(rows.generation())
    {
    }

    // As Collection::storedAs: nullopt when the row is gone.
    std::optional<bool> storedAs(const R &read)
    {
        if (m_quiet && m_rows.generation() == m_expected)
            return true;
        m_quiet = false;
        return m_rows.storedAs(read);
    }

    // After a mark's own writes, which are no edit.
    void marked()
    {
        if (m_quiet)
            m_expected = m_rows.generation();
    }

private:
    Collection<R> m_rows;
    quint64 m_expected;
    bool m_quiet = true;
};

// A person account of a customer made here rewritten to the one of the customer's server id.
// Returns the local customer it named (0 for any other account, which stays); while that
// customer is not on the server yet the account stays and *waiting is set.
qint64 toServerAccount(LocalDatabase &db, qint64 &account, bool *waiting);

} // namespace kv::syncDetail
