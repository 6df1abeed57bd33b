#pragma once

// The kinds of new receipt, payment and journal documents a user may create, for the
// settlement screens' kind choice.

#include "core/texts.h"
#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/settle.h"

#include <QList>
#include <QStringList>

namespace kv {

// In a fixed order; the two lists of the same arguments match position by position.
QList<TransType> listAllowedNewDocumentKinds(const UserAccess &access, bool includeCheques = true);
QStringList listAllowedNewDocumentLabels(const UserAccess &access, bool includeCheques = true);

// The label of a new-document kind in the current language; empty for other kinds.
QString newDocumentKindLabel(TransType kind);
// The same name in every language.
Tr newDocumentKindText(TransType kind);


// The journal-document kinds that open and print through the journal-document form:
// receipts, payments, transfers, capital, deductions and additions.
bool isCashDocument(TransType type);
inline bool isCashDocument(const Trans &line)
{
    return isCashDocument(line.type);
}

// Cash and card receipts and payments, as documents and as records.
bool isCashOrCardKind(TransType type);

// A settlement of a sales or purchase invoice or of their returns.
bool isTradeInvoice(const Settle &settle);

} // namespace kv
