#include "features/cheques/cheque_form_parts.h"

#include "core/language_profile.h"
#include "features/cheques/cheque_states.h"
#include "features/feature_pages.h"
#include "features/finance/documents/doc_form.h"
#include "widgets/choice_dialog.h"

using namespace Qt::StringLiterals;

namespace kv {

QString chequeOrderIdText(qint64 id)
{
    return QString(Tr {u"ژمارەی داواکاری:"_s, u"شماره سفارش:"_s, u"Order ID is:"_s})
        + toLocalDigits(currentProfile(), QString::number(id));
}

QCoro::Task<bool> confirmChequeDelete(QPointer<QWidget> over)
{
    if (!over)
        co_return false;
    QCoro::Task<std::optional<int>> ask = showYesNoDialog(
        over, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    const std::optional<int> answer = co_await ask;
    co_return answer && *answer == 1;
}

ChequeCustomerPicker programChequeCustomerPicker(ProviderContainer *scope)
{
    return [scope](QWidget *context) -> QCoro::Task<std::optional<Customer>> {
        const auto pick = scope->read(featureServicesProvider).pickCustomer;
        if (!pick)
            co_return std::nullopt;
        QCoro::Task<std::optional<Customer>> chosen = pick(context);
        co_return co_await chosen;
    };
}

ChequeAccountPicker programChequeAccountPicker()
{
    return [](QWidget *context,
              AccountPickerNotifier *picker) -> QCoro::Task<std::optional<Account>> {
        QCoro::Task<std::optional<Account>> chosen = pickAccountDialog(context, picker);
        co_return co_await chosen;
    };
}

QString chequeCustomerLine(qint64 customerRef, const QString &customerName)
{
    const QString label = chequeCustomerText();
    return customerName.isEmpty()
        ? label
        : label + u": "_s + toLocalDigits(currentProfile(), QString::number(customerRef)) + u" - "_s
            + customerName;
}

QString chequeSideLine(const QString &label, const QString &name)
{
    return name.isEmpty() ? label : label + u": "_s + name;
}

std::optional<DateTime> chequeDateRule(const std::optional<DateTime> &current,
                                       const DateTime &reported, bool nowWhenNone)
{
    const DateTime base = current ? *current : DateTime::currentDateTime();
    if (!current && !nowWhenNone)
        return reported;
    if (DateTime(base.date(), 0) == DateTime(reported.date(), 0))
        return current;
    return DateTime(reported.date(), 0);
}

QString chequeAccessDeniedText()
{
    return Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

QString chequeAccountRefusedText()
{
    return Tr {u"ئەم حیسابە ناتوانرێت هەڵبژێردرێت"_s, u"این حساب قابل انتخاب نیست"_s,
               u"This account cannot be chosen"_s};
}

std::optional<qint64> chequeIdToOpen(const QString &typed, QString &lastId)
{
    const QString text = toLatinNumberText(typed.trimmed());
    if (text == lastId)
        return std::nullopt;
    lastId = text;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

} // namespace kv
