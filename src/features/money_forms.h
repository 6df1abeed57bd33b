#pragma once

// What the money forms (cash boxes, bank accounts, and the documents, cheques and instalments
// that follow them) share: one call behind the wait dialog it opened, the result notices, the
// delete confirmation, the way back, the right to write a kind, and the account turnover
// filter that "Account Turnover" sets.
//
// A form reacts only to the calls it started: runBehindWaitDialog opens the dialog before the
// call, and the call's own result closes that dialog and no other. What a form publishes to a
// kind's result notifier is for the lists that show the kind; another form's result reaching
// that notifier closes and shows nothing here.

#include "core/texts.h"
#include "features/feature_pages.h"
#include "features/shared_providers.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/customer.h"
#include "models/list_filters.h"
#include "widgets/wait_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class QWidget;

namespace kv {

class Router;

// Pops the top route when something lies below it; false when it is the first one.
bool popRouteIfPossible(Router *router);

// The wait dialog on the application window (the plain form of showWaitDialog).
WaitDialogHandle showWaitDialogPlain(QWidget *context);

// Opens the wait dialog, then starts the call; the dialog closes when the call answers, even
// at once (a refusal without the server). The dialog closes only through its own handle.
template<typename R>
QCoro::Task<ApiResult<R>> runBehindWaitDialog(QWidget *context,
                                              std::function<QCoro::Task<ApiResult<R>>()> call)
{
    WaitDialogHandle wait = showWaitDialog(context);
    QCoro::Task<ApiResult<R>> task = call();
    ApiResult<R> result = co_await task;
    wait.close();
    co_return result;
}

// "ID" (fa "شماره", ku "ژمارە") and "Delete" (fa "حذف", ku "سڕینەوە"), each followed by the id
// in the profile's digits without a space: the notice of a save and of a removal.
QString savedNoticeText(qint64 id);
QString deletedNoticeText(qint64 id);

// "Checking" / "are you sure you want to delete this?" with Yes and No; true for Yes.
Tr deleteCheckTitle();
Tr deleteCheckMessage();
QCoro::Task<bool> confirmDeletion(QWidget *context);

// Whether the user of the scope may do the act on the kind, read at the moment of asking.
bool mayAct(ProviderContainer &scope, TransType kind, Act act);

// The account a customer stands on in a document or settlement: its own, or, when the
// server sent the customer without it, the person account of its id.
Account accountOfCustomer(const Customer &customer);

// The filter of the account turnover report ("reportTrans"), process-wide: its screen reads
// it when it opens.
extern const ChangeNotifierProvider<FilterHolder<TransListFilter>> accountTurnoverFilterProvider;

// The turnover of one account from its first page; clearKinds empties the document kinds.
void showAccountTurnover(ProviderContainer &scope, Router *router, qint64 accountId,
                         bool clearKinds);

} // namespace kv
