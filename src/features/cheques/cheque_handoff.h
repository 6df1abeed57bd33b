#pragma once

// A stored cheque handed to the settlement screen's form of its kind: a report row's view on
// a wide window shows the cheque there, beside the home page, instead of on a route of its own.

#include "models/trans_type.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <optional>

namespace kv {

struct ChequeHandoff
{
    TransType kind = TransType::NON;
    qint64 id = 0;
};

// One per run. A handed cheque waits until a form of its kind takes it, so a settlement
// screen built after the hand-over still shows it.
class ChequeHandoffNotifier : public Notifier<std::optional<ChequeHandoff>>
{
public:
    void hand(TransType kind, qint64 id) { publish(ChequeHandoff {kind, id}); }
    // The waiting cheque's id when it is of the kind; taken, it is no longer waiting.
    std::optional<qint64> take(TransType kind)
    {
        if (!state() || state()->kind != kind)
            return std::nullopt;
        const qint64 id = state()->id;
        publish(std::nullopt);
        return id;
    }
};

extern const NotifierProvider<ChequeHandoffNotifier> chequeHandoffProvider;

} // namespace kv
