#pragma once

#include "core/number_text.h"

// One wastage entry being made, changed or removed: a stock movement of one product that is
// not a sale or a purchase (a correction up or down after a count, wastage, production, use).
// The state holds the entry's values, builds the record the server keeps and runs its calls;
// the screen shows it and tests drive it without the screen. A new entry starts empty.

#include "api/wastage_repository.h"
#include "models/production.h"
#include "models/product.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace kv {

// The six kinds: their text in the current language, the number of a text (26 for any text
// that is none of the first five), and the texts in the order of the screen's choice.
QString wastageKindText(qint64 type);
qint64 wastageKindCode(const QString &text);
QStringList wastageKindChoices();

enum class CallStatus { Idle, Running, Done, Failed };

struct WastageFormStatus
{
    CallStatus save = CallStatus::Idle;
    CallStatus remove = CallStatus::Idle;
    CallStatus load = CallStatus::Idle;
};

class WastageFormState : public QObject
{
    Q_OBJECT

public:
    // A stored entry (with an id) to show and change, or none for a new one.
    explicit WastageFormState(std::optional<WastageRecord> opened = std::nullopt,
                              WastageRepository repository = WastageRepository());

    // The values of the entry.
    std::optional<qint64> id;
    Product product;
    qint64 projectRef = 0;
    std::optional<qint64> type; // none: no kind chosen yet
    QString unitName;
    double unitRatio = 1; // pieces per unit of the chosen unit
    double fee = 0;
    double value = 0;
    // Why the quantity as typed is no number; none once it is one.
    NumberRefusal quantityRefusal = NumberRefusal::Empty;
    double amount = 0;
    qint64 currencyRef = 0;
    DateTime date;
    QString description;

    bool isStored() const { return id.value_or(0) > 0; }
    const WastageFormStatus &status() const { return m_status; }
    bool isBusy() const { return m_busy; }

    // Fee from the product's current price (its average purchase price when that is 0), its
    // first unit chosen.
    void chooseProduct(const Product &p);
    // Fee and ratio from the product's unit of that name; a name the product lacks keeps
    // both.
    void chooseUnit(const QString &name);
    void chooseKind(const QString &kindText);
    // The amount follows: quantity × fee.
    void setQuantity(double quantity);
    // The quantity as typed, through the one number reader (no minus): a text that is no
    // number leaves the quantity 0 and its refusal kept for the save to say.
    void setQuantityText(const QString &text);
    // The quantity's own refusal ("Quantity Required", "Quantity Invalid"); empty when the
    // quantity can be sent.
    QString quantityProblem() const;
    // The unit names the unit choice offers.
    QStringList unitChoices() const;

    // The product's stock and what it is after this entry, in pieces: the surplus and
    // production add, every other kind takes away. A count corrects what is on the shelf,
    // so the stock is the server's, the reserved part included (as the stock ledger has it).
    double stockNow() const
    {
        return product.value
            + (product.serverValues ? product.serverValues->reservedSubtracted : 0.0);
    }
    double stockAfter() const;

    // The reason an entry cannot be sent, empty when it can.
    QString refusal() const;
    WastageRecord record() const;

    // Send and remove: one call at a time, each asking the user's right again; the empty
    // text once the server took it, else the reason.
    QCoro::Task<QString> save();
    QCoro::Task<QString> remove();
    // A new empty entry (after a saved new one).
    void startNew();

Q_SIGNALS:
    void changed();

private:
    WastageRepository m_repository;
    WastageFormStatus m_status;
    bool m_busy = false;
};

} // namespace kv
