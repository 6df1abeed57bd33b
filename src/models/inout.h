#pragma once

// Income and expense documents and the document-kind names.

#include "core/date_time.h"
#include "models/enums.h"
#include "models/json_io.h"
#include "models/trans_type.h"

#include <QList>
#include <optional>
#include <utility>

namespace kv {

class AppLocalizations;
struct Order;

struct InOut
{
    qint64 id = 0;
    DateTime date;
    qint64 subRef = 0;
    QString subName;
    qint64 DocID = 0; // read from "docID", written as "DocID"
    // "projectRef" both ways; none when absent, written as null.
    std::optional<qint64> projectID;
    bool type = true; // true income, false expense
    double amount = 0;
    double recPayAmount = 0;
    qint64 customerRef = 0;
    QString customerName;
    qint64 visitorRef = 0;
    qint64 currencyRef = 0;
    double currencyRatioM = 1.0;
    double currencyRatioD = 1.0;
    QString description;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, date, currencyRef, the ratios, description.
    bool operator==(const InOut &o) const
    {
        return id == o.id && date == o.date && currencyRef == o.currencyRef
            && currencyRatioM == o.currencyRatioM && currencyRatioD == o.currencyRatioD
            && description == o.description;
    }
};

// Exactly "visitorRef", "customerRef", "date", "type", "description", "amount", "id", "subRef",
// "projectRef", "DocID", "currencyRef", "currencyRatioM", "currencyRatioD", "recPayAmount".
JsonMap inOutToJson(const InOut &i);
// "id", "subRef", "customerRef", "date", "type", "amount" required.
std::optional<InOut> inOutFromJson(const QJsonObject &json, QString *error = nullptr);

struct InOutChanges
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<qint64> subRef {};
    std::optional<QString> subName {};
    std::optional<double> amount {}, recPayAmount {};
    std::optional<qint64> customerRef {};
    std::optional<QString> customerName {};
    std::optional<qint64> currencyRef {};
    std::optional<double> currencyRatioM {}, currencyRatioD {};
    std::optional<QString> description {};
};
// DocID, projectID, type, visitorRef and syncFlag always kept.
InOut inOutCopyWith(const InOut &i, const InOutChanges &changes = {});

// ---- Document-kind names ----

// The map in its order; the six cheque, card and deposit-voucher kinds are left out in the
// Kurdish edition.
QList<std::pair<TransType, QString>> buildDocumentKindNames(const AppLocalizations &texts,
                                                            bool kurdishEdition);
// The process-wide map, built at its first use with the texts and edition then in force.
const QList<std::pair<TransType, QString>> &documentKindNames();
// The name of a kind, the empty text for a kind without an entry.
QString documentKindName(TransType kind);
// kind name + " - " + id + " - " + formatAmount(sumPrice).
QString describeOrder(const Order &order);

} // namespace kv
