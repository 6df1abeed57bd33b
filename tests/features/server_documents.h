#pragma once

// Journal documents made on the development server through the client, and the ids the server
// holds, for the tests of the screens that remove them.

#include "../support/peer_server.h"

#include "api/accounting_repositories.h"

#include <QCoroTask>
#include <QJsonArray>
#include <optional>

namespace kv::test {

// A transfer of `amount` from one customer's account to another's (both on the customers'
// coding, which the history lists): a document with its two lines on the server, the lines
// described by `description`, so that a list can be narrowed to them.
inline std::optional<Doc> createServerTransfer(double amount, const QString &description = {})
{
    Doc doc = initDoc({.type = TransType::Transfer});
    doc.accountFromRef = 110300001;
    doc.accountToRef = 110300002;
    doc.from = createTrans({.type = TransType::Transfer, .accountRef = 110300001,
                            .codingRef = 1103, .creditor = amount});
    doc.to = createTrans({.type = TransType::Transfer, .accountRef = 110300002,
                          .codingRef = 1103, .debtor = amount});
    doc.from.description = description;
    doc.to.description = description;
    const ApiResult<Doc> created = QCoro::waitFor(DocRemoteSource().create(doc));
    if (!apiResultHasNoError(created) || !created.data())
        return std::nullopt;
    return *created.data();
}

inline QList<qint64> serverDocumentIds(const PeerServer &peer)
{
    QList<qint64> ids;
    const QJsonArray docs = peer.control({{QStringLiteral("rows"), QStringLiteral("accounting.docs")}})
                                .value(QStringLiteral("rows"))
                                .toArray();
    for (const auto &doc : docs)
        ids.append(doc.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}

} // namespace kv::test
