/*
 * Supplies the cheque forms with small rules and texts that need no form of their own. The text
 * and date helpers work only from their arguments and the current language profile, while the id
 * check also writes the caller's memory of the last request. The delete question and the two
 * pickers are coroutines, so the caller is suspended until the user answers.
 */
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

// The guarded pointer covers a form destroyed before the question is put: then nothing is asked
// and nothing deleted. Only the answer 1 means Yes; an empty answer counts as No.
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
    // The scope is captured as a bare pointer and must outlive the picker. The service is looked
    // up at each call, and the local copy keeps the callable alive in the coroutine while its
    // answer is awaited.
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
    // The name decides, not the id: a reference without a name still shows the bare label.
    // Reference 12 with a name reads "Customer: 12 - " and the name.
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
    // Only the days are compared, both cut to their start. With the 10th at 14:30 stored, a report
    // of the 10th returns the stored value with its 14:30, and a report of the 11th gives the 11th
    // at 0:00. Without a stored date and with nowWhenNone, a report of today returns the empty
    // current, so an untouched field stays unset.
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
    // Remembered before the check, so a refused text is not examined again either. With "7" asked
    // last, " 12 " stores "12" and returns 12; the same text again returns none. A number too
    // large for 64 bits fails the conversion and is refused like letters.
    lastId = text;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

std::optional<QString> detectCardBank(const QString &typed)
{
    // The banks' card number prefixes (their first six digits).
    static const std::pair<const char16_t *, const char16_t *> prefixes[] = {
        {u"603799", u"بانک ملی ایران"},   {u"589210", u"بانک سپه"},
        {u"627648", u"بانک توسعه صادرات"}, {u"627961", u"بانک صنعت و معدن"},
        {u"603770", u"بانک کشاورزی"},     {u"639217", u"بانک کشاورزی"},
        {u"628023", u"بانک مسکن"},        {u"627760", u"پست بانک"},
        {u"502908", u"بانک توسعه تعاون"}, {u"627412", u"بانک اقتصاد نوین"},
        {u"622106", u"بانک پارسیان"},     {u"639194", u"بانک پارسیان"},
        {u"502229", u"بانک پاسارگاد"},    {u"639347", u"بانک پاسارگاد"},
        {u"627488", u"بانک کارآفرین"},    {u"621986", u"بانک سامان"},
        {u"639346", u"بانک سینا"},        {u"639607", u"بانک سرمایه"},
        {u"636214", u"بانک آینده"},       {u"502806", u"بانک شهر"},
        {u"502938", u"بانک دی"},          {u"603769", u"بانک صادرات"},
        {u"610433", u"بانک ملت"},         {u"991975", u"بانک ملت"},
        {u"627353", u"بانک تجارت"},       {u"585983", u"بانک تجارت"},
        {u"589463", u"بانک رفاه"},        {u"505785", u"بانک ایران زمین"},
        {u"504172", u"بانک رسالت"},       {u"505416", u"بانک گردشگری"},
        {u"606373", u"بانک قرض الحسنه مهر ایران"},
        {u"505801", u"موسسه اعتباری کوثر"}, {u"606256", u"موسسه اعتباری ملل"},
        {u"628157", u"موسسه اعتباری توسعه"}, {u"507677", u"موسسه اعتباری نور"},
    };
    // The limit counts characters, not digits: "6037-99" has seven and finds nothing, though it
    // holds six digits.
    if (currentProfile().editionCode != u"fa"_s || typed.size() > 6)
        return std::nullopt;
    QString digits;
    for (const QChar c : typed) {
        if (c.digitValue() >= 0)
            digits.append(QChar(u'0' + c.digitValue()));
    }
    if (digits.isEmpty())
        return std::nullopt;
    std::optional<QString> found;
    // The typed digits are matched as the beginning of each prefix. "6037" fits 603799, 603770 and
    // 603769, which belong to different banks, so there is no answer yet; "60379" leaves only
    // 603799. A lone "9" is already enough, as only 991975 begins with it. Two prefixes of the
    // same bank do not count as a conflict.
    for (const auto &[prefix, bank] : prefixes) {
        if (!QStringView(prefix).startsWith(digits))
            continue;
        const QString name = QString::fromUtf16(bank);
        if (found && *found != name)
            return std::nullopt; // more than one bank begins so
        found = name;
    }
    return found;
}

} // namespace kv
