#pragma once

// What the fault run of the synchronisation makes, shared by the child that makes it offline and
// the run that checks the server afterwards. Each numbered record is of one kind, drawn from the
// tag and its number, so a child started again after a kill makes the same record.

#include "sync_documents.h"

#include <QRandomGenerator>

namespace kv::test {

enum class FaultKind {
    Invoice, // with its journal line and settlement
    CashDoc,
    PairedDoc, // a journal document one of whose lines a settlement of its own settles
    Settlement, // alone, several per reference, one reference already having one on the server
    CustomerWithDocs, // a customer made offline with an invoice and a visit of its own
    Tracking,
    ServerUpdate, // an invoice that was on the server, changed here
    ServerRemoval, // a document that was on the server, removed here
    EditedInvoice, // an invoice edited while the run may be sending it
    count
};

inline FaultKind faultKindOf(const QString &tag, qint64 n)
{
    QRandomGenerator draw(quint32(qHash(tag)) ^ quint32(n * 2654435761u));
    return FaultKind(draw.bounded(int(FaultKind::count)));
}

// The references the lone settlements settle: three per run, the first with a settlement on the
// server before the run. Each settlement is told apart by its amount.
inline qint64 faultSettleRef(const QString &tag, qint64 n)
{
    return 100000 + qint64(quint32(qHash(tag)) % 100000) * 10 + n % 3;
}
inline double faultSettleAmount(qint64 n)
{
    return 1000 + double(n);
}

inline QString faultName(const QString &tag, const char *what, qint64 n)
{
    return tag + QString::fromLatin1(what) + QString::number(n);
}

} // namespace kv::test
