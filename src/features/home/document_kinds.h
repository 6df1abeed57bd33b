#pragma once

// The kinds of new receipt, payment and journal documents a user may create, for the
// settlement screens' kind choice.

#include "features/feature_pages.h"

#include <QList>
#include <QStringList>

namespace kv {

// In a fixed order; the two lists of the same arguments match position by position.
QList<TransType> listAllowedNewDocumentKinds(const QString &editionCode, AppRoles role,
                                             const AccessPredicate &hasAccess,
                                             bool includeCheques = true);
QStringList listAllowedNewDocumentLabels(const QString &editionCode, AppRoles role,
                                         const AccessPredicate &hasAccess,
                                         bool includeCheques = true);

// The label of a new-document kind in the current language; empty for other kinds.
QString newDocumentKindLabel(TransType kind);

} // namespace kv
