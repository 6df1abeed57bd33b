/*
 * Gives the money forms their shared helpers for notices, deletion, rights and navigation. Most
 * are small and keep nothing between calls. The exception is the turnover filter, one object that
 * showAccountTurnover changes in place before it opens the report reading it.
 */
#include "features/money_forms.h"

#include "core/language_profile.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "models/market.h"
#include "models/person_account.h"
#include "platform/router/router.h"
#include "widgets/choice_dialog.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

bool popRouteIfPossible(Router *router)
{
    // A null router and a stack holding just the first route both give false, and nothing is
    // popped.
    if (!router || router->stack().size() < 2)
        return false;
    return router->pop();
}

WaitDialogHandle showWaitDialogPlain(QWidget *context)
{
    // The dialog hangs on the top-level window rather than the widget passed; a null context gives
    // it no parent.
    return showWaitDialog(context ? context->window() : nullptr);
}

QString savedNoticeText(qint64 id)
{
    // In English digits, id 42 gives "ID42".
    return Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str()
        + toLocalDigits(currentProfile(), QString::number(id));
}

QString deletedNoticeText(qint64 id)
{
    return Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}.str()
        + toLocalDigits(currentProfile(), QString::number(id));
}

Tr deleteCheckTitle()
{
    return Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s};
}

Tr deleteCheckMessage()
{
    return Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
               u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
               u"are you sure you want to delete this?"_s};
}

QCoro::Task<bool> confirmDeletion(QWidget *context)
{
    ChoiceDialogOptions options;
    options.yesNo = true;
    // Named: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<std::optional<int>> ask
        = showChoiceDialog(context, deleteCheckTitle().str(), deleteCheckMessage().str(), options);
    const std::optional<int> answer = co_await ask;
    // A dialog that ends without an answer leaves the optional empty, which never equals 1, so it
    // counts as No.
    co_return answer == 1;
}

bool mayAct(ProviderContainer &scope, TransType kind, Act act)
{
    return currentUserAccess(scope).holds(kind, act);
}

const ChangeNotifierProvider<FilterHolder<TransListFilter>> accountTurnoverFilterProvider(
    u"accountTurnoverFilterProvider"_s);

void showAccountTurnover(ProviderContainer &scope, Router *router, qint64 accountId,
                         bool clearKinds)
{
    FilterHolder<TransListFilter> *holder = scope.read(accountTurnoverFilterProvider);
    // Back to page 1, because a later page reached for another account may not exist for this one.
    holder->value.page = 1;
    holder->value.accountRef = accountId;
    // The name of an account chosen before is not this one's.
    holder->value.accountName.clear();
    if (clearKinds)
        holder->value.typerefs.clear();
    // The fields are written directly, so listeners hear of the change only here, once the filter
    // is complete and before the report opens.
    holder->notifyListeners();
    if (router)
        pushRoute(*router, routes::reportTrans);
}

Account accountOfCustomer(const Customer &customer)
{
    // Id 0 means that the customer came without an account; the code below builds one from the
    // customer's own id and name, in the default currency.
    if (customer.account.id != 0)
        return customer.account;
    Account account = createAccount(personAccountId(customer.id), customer.name);
    account.codingRef = 1103;
    account.refID = customer.id;
    account.currencyRef = defaultCurrency().id;
    return account;
}

} // namespace kv
