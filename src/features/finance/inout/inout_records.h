#pragma once

// Income and expense documents as the screens edit them: a blank document of a kind, the
// document being edited (shared by the form on its own page, the settlement screen's tab and
// the lists that open a document into it), and the calls that load, create and update it.
// Each call answers its outcome to the screen that started it; a successful one also becomes
// the edited document, and a stored one is told to inOutStatusProvider for the lists.

#include "api/field_repositories.h"
#include "models/api_result.h"
#include "models/inout.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>

namespace kv {

// id 0, now, the kind, nothing chosen, amounts 0, the signed-in user as the visitor, the
// default currency at 1 : 1.
InOut initInOut(bool income);

// The document being edited; an equal one tells nobody, set() always does (the form shows
// the fields again).
class InOutEditNotifier : public Notifier<InOut>
{
public:
    InOutEditNotifier()
        : Notifier<InOut>(initInOut(false))
    {
    }
    void set(InOut inOut) { publish(std::move(inOut)); }
};

extern const NotifierProvider<InOutEditNotifier> inOutEditProvider;

// The kinds of the document and of the cash document that pays it.
inline TransType inOutKind(const InOut &inOut)
{
    return inOut.type ? TransType::Income : TransType::Outgo;
}
inline TransType inOutCashKind(const InOut &inOut)
{
    return inOut.type ? TransType::CashRecDoc : TransType::CashPayDoc;
}

// A blank document of the kind becomes the edited one (NEW).
ApiResult<InOut> newInOutAction(ProviderContainer &scope, bool income);
// The stored document (GET); on success it becomes the edited one.
QCoro::Task<ApiResult<InOut>> loadInOutAction(ProviderContainer &scope, qint64 id);
// Created (ADD) when its id is 0, else updated (UPDATE); on success the stored document
// becomes the edited one and the outcome is told to inOutStatusProvider.
QCoro::Task<ApiResult<InOut>> saveInOutAction(ProviderContainer &scope, InOut inOut);

} // namespace kv
