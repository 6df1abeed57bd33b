#pragma once

// The checks a money document passes before it is sent, and the document as it is sent: the
// person sides in their currency, the header's date, the lines' dates, codings and texts, the
// counter line of an addition or a deduction. Works on a copy: a refusal leaves the edited
// document as it was.

#include "core/date_time.h"
#include "models/account_doc.h"

namespace kv {

// The counter accounts: the base plus the currency id, and their codings.
inline constexpr qint64 additionAccountBase = 62020000;
inline constexpr qint64 additionCoding = 6202;
inline constexpr qint64 deductionAccountBase = 72010000;
inline constexpr qint64 deductionCoding = 7201;

struct DocSaveStep
{
    enum class Kind {
        Send, // `doc` is the document to send
        Refuse, // `message` says why; nothing is sent
        OpenFromSide, // the from side has no account: its list opens
        OpenToSide,
    };
    Kind kind = Kind::Refuse;
    Doc doc;
    QString message;
};

// "Faild", "Plase Enter Type", "Plase Enter Amount", "Plase Enter Exchange Rate" in the
// profile's language.
QString docSaveFailedText();
QString docEnterTypeText();
QString docEnterAmountText();
QString docEnterRateText();

// The reference a side is sent with: a nine-digit person account × 10 + the line's currency,
// any other account unchanged.
qint64 sentSideReference(qint64 reference, const Account &account, qint64 currencyRef);

// Only a date on today's calendar day takes the present moment; the lines keep the date the
// user chose.
DateTime sentDocDate(const DateTime &chosen, const DateTime &now);

// The save's checks in their order, then the completed document.
DocSaveStep prepareDocSave(const Doc &edited, const QString &description,
                           const QString &reference, const DateTime &now);

} // namespace kv
