#pragma once

// What the paid and the received cheque forms share besides their fields: the texts of their
// lines and refusals, the rule of a date typed over a stored one, and the id typed to open.

#include "core/texts.h"
#include "models/cheque.h"
#include "models/customer.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kv {

class AccountPickerNotifier;
class ProviderContainer;
struct Account;

// "Order ID is:" and the id, with no blank between.
QString chequeOrderIdText(qint64 id);
// The Yes/No question before a cheque is deleted; true for Yes.
QCoro::Task<bool> confirmChequeDelete(QPointer<QWidget> over);

using ChequeCustomerPicker = std::function<QCoro::Task<std::optional<Customer>>(QWidget *)>;
using ChequeAccountPicker
    = std::function<QCoro::Task<std::optional<Account>>(QWidget *, AccountPickerNotifier *)>;
// The program's pickers: the customer picker of the scope's services (none chosen without
// one) and the account dialog.
ChequeCustomerPicker programChequeCustomerPicker(ProviderContainer *scope);
ChequeAccountPicker programChequeAccountPicker();

// "Customer", and once one is chosen its id and name.
QString chequeCustomerLine(qint64 customerRef, const QString &customerName);
// The label, and the name once there is one.
QString chequeSideLine(const QString &label, const QString &name);

// The date a date field's report leaves in the cheque: the same day as the stored one keeps
// the stored time, another day its start; with no stored date the reported one, or with
// `nowWhenNone` today counts as the stored day (today then stores nothing).
std::optional<DateTime> chequeDateRule(const std::optional<DateTime> &current,
                                       const DateTime &reported, bool nowWhenNone);

QString chequeAccessDeniedText();
// A picked account that gives no reference.
QString chequeAccountRefusedText();

// The id typed in the id field: the one to load, or none when it is not a number above 0 or
// is the one already asked for. `lastId` keeps what was asked last.
std::optional<qint64> chequeIdToOpen(const QString &typed, QString &lastId);

// The bank of a card or account number from its first digits (any script's digits), while the
// text holds at most 6 characters: the bank whose number prefix begins with the digits typed,
// once only one does. None in the Kurdish edition: the prefixes are those of the Persian
// edition's banks.
std::optional<QString> detectCardBank(const QString &typed);

// A plain text field of a form: its object name and its label.
struct ChequeTextSpec
{
    const char16_t *name;
    Tr label;
};

} // namespace kv
