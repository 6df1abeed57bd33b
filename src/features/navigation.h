#pragma once

// The page key: which pane of the home page is shown. Any screen selects a pane with
// setCurrentPage; stored documents are opened through documentRouteByType.

#include "models/trans_type.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <optional>

namespace kv {

// One per run. Listeners of the key hear only of a key that differs from the last one; the
// kind is replaced at every selection.
class NavigationStackNotifier : public NotifierBase
{
    Q_OBJECT

public:
    QString state() const { return m_key; }
    std::optional<TransType> type() const { return m_type; }
    void select(const QString &key, std::optional<TransType> type = std::nullopt);

Q_SIGNALS:
    void keyChanged(const QString &key);

private:
    QString m_key = QStringLiteral("home");
    std::optional<TransType> m_type;
};

extern const ChangeNotifierProvider<NavigationStackNotifier> navigationStackProvider;

// Stores the kind, then the key. Any key is taken; only pane keys change the pane.
void setCurrentPage(ProviderContainer &scope, const QString &key,
                    std::optional<TransType> type = std::nullopt);

// The route that shows a stored document of the kind ("home": the invoice pane); none for
// NON, Instalment, Settlement, Distribution, Flags, UnsettledInvoice, UnsettledPerson, Max.
std::optional<QString> documentRouteByType(TransType type);

} // namespace kv
