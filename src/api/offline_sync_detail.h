#pragma once

// What the steps of the synchronisation share (offline_sync.cpp and
// offline_sync_settlements.cpp); not for other callers.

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

} // namespace kv::syncDetail
