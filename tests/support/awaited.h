#pragma once

// A repository's task run to its end in a test, and the record a result must hold.

#include "models/api_result.h"
#include "api/error_decoding.h"

#include <QCoroTask>
#include <QtGlobal>

namespace kv::test {

template<typename V> V waited(QCoro::Task<V> task)
{
    return QCoro::waitFor(std::move(task));
}

// The record the result holds; the test run ends with the failure's text when it holds none.
template<typename R> R made(const ApiResult<R> &result, const char *what)
{
    if (!result.data())
        qFatal("no %s: %s", what, qPrintable(errorMessageOf(result)));
    return *result.data();
}

} // namespace kv::test
