#include "features/invoices/screens/desk_messages.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace kv {

void showMessageSnackBar(const QWidget *context, const QString &message, int durationMs)
{
    Messenger *messenger = context ? Messenger::of(context) : Messenger::app();
    if (!messenger)
        return;
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(messageIcon(MessageIcon::CheckCircle), message, durationMs, true,
                            Messenger::Placement::ReplaceCurrent);
}

QString deskAmountText(double value)
{
    return toLocalDigits(currentProfile(),
                         formatAmount(value, {.symbol = false, .allowCompact = false}));
}

QString formatCompactAmount(double value)
{
    return toLocalDigits(
        currentProfile(),
        formatAmount(value, {.symbol = false, .allowCompact = true, .forceCompact = true}));
}

QString formatAccountBalance(const Account &account, bool compact)
{
    if (account.remain == 0)
        return Tr {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s};
    const auto amount
        = [compact](double v) { return compact ? formatCompactAmount(v) : deskAmountText(v); };
    if (account.creditor > 0)
        return amount(account.creditor) + u' '
            + Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str();
    return amount(account.debtor) + u' ' + Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str();
}

void letEntriesNarrow(QWidget *field, int width)
{
    for (QLineEdit *entry : field->findChildren<QLineEdit *>())
        entry->setMinimumWidth(width);
}

} // namespace kv
