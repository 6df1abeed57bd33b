/*
 * Changes which customers a list filter holds as chosen, and sends messages to them one customer
 * at a time. A user who is no administrator, in the last-visit mode, must first save a visit in
 * the dialog; only then does the choice change and the screen rebuild. The send run is a coroutine
 * that works on its own copy of the chosen customers, writes its counts into the caller's settings
 * and holds a process-wide flag that turns a second run away.
 */
#include "features/customers/customer_selection.h"

#include "features/customers/customer_rules.h"
#include "platform/log/logger.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace kv {

Visit preparedVisit(const Customer &customer, qint64 visitorRef, const QString &visitorName,
                    const DateTime &now)
{
    Visit visit;
    visit.date = now;
    visit.dateNext = now.addDays(7);
    visit.status = 2;
    visit.customerRef = customer.id;
    visit.customerName = customer.name;
    visit.visitorRef = visitorRef;
    visit.visitorName = visitorName;
    return visit;
}

// The filter is held by reference across the awaits, so it must outlive the task; the customer and
// the steps are copies that the task keeps itself.
QCoro::Task<bool> toggleCustomerChoice(CustomerListFilter &filter, Customer customer, bool chosen,
                                       CustomerChoiceSteps steps)
{
    if (!steps.administrator && filter.lastVisit) {
        const DateTime now = steps.now();
        std::optional<Visit> last;
        if (steps.lastVisit) {
            const ApiResult<Visit> answer = co_await steps.lastVisit(customer.id);
            if (apiResultHasNoError(answer) && answer.data() && answer.data()->id != 0)
                last = *answer.data();
        }
        // Counting from midnight instead of from now makes the limit a calendar day: a last visit
        // at 23:00 today is 0 whole days away and is reopened, while one at 00:00 tomorrow is 1
        // day away and leads to a prepared visit.
        const DateTime today = DateTime::fromQDateTime(now.toQDateTime().date().startOfDay());
        Visit visit;
        if (!last || wholeDaysBetween(today, last->date) > 0) {
            visit = preparedVisit(customer, steps.userCustomerId, steps.userName, now);
        } else {
            visit = *last;
            visit.date = now;
            visit.status = 1;
        }
        // Stays empty when there is no dialog step, which refuses the choice just as a closed
        // dialog does.
        std::optional<bool> saved;
        if (steps.visitDialog)
            saved = co_await steps.visitDialog(visit);
        if (saved != true)
            co_return false;
    }
    if (chosen)
        filter.selected.insert(customer.id, customer);
    else
        filter.selected.remove(customer.id);
    if (steps.rebuild)
        steps.rebuild();
    if (!steps.administrator && steps.reload)
        steps.reload();
    co_return true;
}

void toggleShowChosenOnly(CustomerListFilter &filter)
{
    filter.showChosenOnly = !filter.showChosenOnly;
}

void chooseAllLoadedCustomers(CustomerListFilter &filter, const QList<Customer> &shown)
{
    for (const Customer &c : shown) {
        // The list's own "All" and "NONE" rows are no customers.
        if (c.id > 0)
            filter.selected.insert(c.id, c);
    }
}

void clearChosenCustomers(CustomerListFilter &filter)
{
    filter.selected.clear();
}

QStringList smsNumbersOf(const Customer &customer, const SmsSettings &settings, bool split)
{
    const QString field = settings.phone != 0 ? customer.mobile : customer.tel;
    QStringList numbers = split ? field.split(u',') : QStringList {field};
    // Trimming comes before the removal so that blank parts go too: "111, ,222" split gives "111"
    // and "222".
    for (QString &n : numbers)
        n = n.trimmed();
    numbers.removeAll(QString());
    return numbers;
}

QStringList customerStateSmsNumbers(const Customer &customer, const SmsSettings &settings)
{
    const QString tel = customer.tel.trimmed();
    const QString number
        = settings.phone != 0 || tel.isEmpty() ? customer.mobile.trimmed() : tel;
    return number.isEmpty() ? QStringList() : QStringList {number};
}

namespace {

bool &runGoing()
{
    static bool going = false;
    return going;
}

} // namespace

bool smsRunGoing()
{
    return runGoing();
}

QCoro::Task<bool> sendSmsToChosenCustomers(SmsSettings &settings, QMap<qint64, Customer> chosen,
                                           SmsRun run)
{
    if (runGoing())
        co_return false;
    runGoing() = true;
    // Also when the run is dropped half-way (its screen closed).
    struct Going
    {
        ~Going() { runGoing() = false; }
    } going;
    settings.sent = 0;
    settings.failed = 0;
    // A negative count must become 0, because mid() with a negative length would take the whole
    // list. The map's values come in ascending id order, so a count of 2 over the ids 9, 4 and 7
    // sends to 4 and 7.
    const int count = qMax(0, settings.count);
    const QList<Customer> customers = chosen.values().mid(0, count);
    for (const Customer &customer : customers) {
        bool sent = false;
        try {
            const bool instalment = settings.messageType == MessageType::instalment;
            std::optional<QString> text;
            if (instalment)
                text = run.instalmentText ? run.instalmentText(customer) : std::nullopt;
            else if (settings.messageType == MessageType::sms)
                text = run.text;
            else if (run.customerStateText)
                text = run.customerStateText(customer);
            const QStringList numbers = smsNumbersOf(customer, settings, instalment);
            if (text && !numbers.isEmpty() && run.send) {
                // All the numbers go in one send, so a customer with three numbers still adds 1 to
                // the counts.
                const ApiResult<bool> answer = co_await run.send(*text, numbers);
                sent = apiResultHasNoError(answer);
                if (sent && settings.messageType != MessageType::sms && run.markSent)
                    run.markSent(customer);
            }
        } catch (const std::exception &e) {
            logError(u"sms to customer %1: %2"_s.arg(customer.id).arg(QString::fromUtf8(e.what())));
            sent = false;
        } catch (...) {
            logError(u"sms to customer %1 failed"_s.arg(customer.id));
            sent = false;
        }
        if (sent)
            ++settings.sent;
        else
            ++settings.failed;
        if (run.rebuild)
            run.rebuild();
        // The pause also follows the last customer, and the flag stays set until it is over.
        if (run.wait)
            co_await run.wait(settings.intervalSend);
    }
    co_return true;
}

} // namespace kv
