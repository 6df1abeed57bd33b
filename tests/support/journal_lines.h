#pragma once

// A journal line of a kind, pointing at its document (idRef) and journal document (docRef).
#include "models/account_doc.h"

namespace kv::test {

inline Trans lineOf(qint64 id, TransType type, qint64 idRef, qint64 docRef)
{
    Trans line;
    line.id = id;
    line.type = type;
    line.idRef = idRef;
    line.docRef = docRef;
    return line;
}

} // namespace kv::test
