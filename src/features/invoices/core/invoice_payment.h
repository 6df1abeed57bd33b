#pragma once

// Money taken or paid on an invoice without leaving the desk: a card document through the bank
// account or a cash document through the cash box, both in the invoice's currency, linked to
// the invoice's settlement. Only once the document is stored does the invoice's received
// amount rise, its settlement gain the line and the invoice get saved, in that order.
//
// Recordings of one desk take turns: each starts from the received amount the invoice has when
// its turn comes, so two quick ones add up instead of the later overwriting the earlier.

#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/order.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <optional>

namespace kv {

class ProviderContainer;

enum class PaymentMoney { Card, Cash };

// The document a recording makes: a receipt on goods out, a payment on goods in.
TransType paymentDocumentType(const Order &order, PaymentMoney money);

// The money account the document would use, or why there is none yet (the bank accounts or the
// cash boxes not loaded): the name of what is missing.
std::optional<QString> missingMoneyAccount(const Order &order, PaymentMoney money);

// The document of a recording: the customer line (the invoice customer's account in the
// invoice's currency, linked to the invoice's settlement by the stamp) and the money line, both
// in the invoice's currency with the money account of that currency, the amount on the same
// side of both; on a payment the money line comes first.
Doc buildPaymentDoc(const Order &order, double amount, PaymentMoney money, qint64 stamp);

struct PaymentOutcome
{
    enum class Status {
        Nothing, // no amount above 0: nothing was asked
        Refused, // no money account, or the document was not stored; nothing changed
        Recorded // the document is stored and the invoice saved (see `saved`)
    };
    Status status = Status::Nothing;
    // Why it was refused, in the language of the moment.
    QString message;
    std::optional<Doc> doc;
    std::optional<ApiResult<Order>> saved;

    bool recorded() const { return status == Status::Recorded; }
};

// The two recordings of the invoice, by the amount; they differ only in the money side.
QCoro::Task<PaymentOutcome> recordCardPayment(ProviderContainer &scope, Order order,
                                              double amount);
QCoro::Task<PaymentOutcome> recordCashPayment(ProviderContainer &scope, Order order,
                                              double amount);
QCoro::Task<PaymentOutcome> recordPayment(ProviderContainer &scope, Order order, double amount,
                                          PaymentMoney money);

// The turns of the desk's recordings; the state counts those running or waiting.
class PaymentRecordings : public Notifier<int>
{
    Q_OBJECT

public:
    bool running() const { return state() > 0; }
    // Completes when no other recording holds the turn; the caller then holds it.
    QCoro::Task<void> takeTurn();
    void release();

private:
    bool m_held = false;
};

extern const NotifierProvider<PaymentRecordings> paymentRecordingsProvider;

// Whether a recording runs on the desk of the scope: the desk keeps its invoice until it ends.
bool paymentRunning(ProviderContainer &scope);

// How an amount typed into an amount dialog reads.
struct TypedAmount
{
    enum class Kind {
        Empty, // nothing typed
        Number, // one number (group separators in their places allowed)
        NotNumber // anything else ("12x", "1.5.2")
    };
    Kind kind = Kind::Empty;
    double value = 0;
};
// Digits of the three scripts, "٫" as the point, "," or "٬" as group separators of three.
TypedAmount readTypedAmount(const QString &text);

// The texts the amount dialogs and the refusals show.
QString notANumberText();

} // namespace kv
