/*
 * Holds the loading and filter logic behind the instalment lists, apart from any widget.
 * InstalmentListPaging feeds the cards: it sends the shared filter to a lister, collects the plans
 * and answers a search from them when it can. The grid loader takes its page number from the plans
 * already loaded and turns new ones into rows. Small helpers cover the tabs, the customers of a
 * set of plans and a plan's sums.
 */
#include "features/cheques/instalments/instalment_list_state.h"

#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/texts.h"
#include "features/cheques/instalments/instalment_grid.h"
#include "widgets/paged_list.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kv {

// Wraps the repository call in a function object, so the loaders below depend on a lister passed
// to them and not on the repository.
InstalmentLister repositoryInstalmentLister()
{
    return [](InstalmentListFilter filter) { return InstalmentRepository().list(std::move(filter)); };
}

// Each word must occur in at least one field, regardless of case, but the words may be in
// different fields: "north 12" finds a plan with area North and code 12-B. A text without words
// matches any plan.
bool instalmentMatchesSearch(const Instalment &plan, const QString &text)
{
    const QStringList words = text.split(QChar(u' '), Qt::SkipEmptyParts);
    const QStringList fields {plan.code, plan.customerName, plan.info.area, plan.description};
    for (const QString &word : words) {
        bool found = false;
        for (const QString &field : fields)
            found = found || field.contains(word, Qt::CaseInsensitive);
        if (!found)
            return false;
    }
    return true;
}

InstalmentListPaging::InstalmentListPaging(InstalmentListFilter *filter, InstalmentLister lister)
    : m_filter(filter)
    , m_lister(std::move(lister))
{
}

QCoro::Task<ApiResult<QList<Instalment>>> InstalmentListPaging::loadPage(int page, int limit)
{
    const QString text = m_filter->contain.trimmed();
    if (page == 1) {
        m_answeredLocally = false;
        if (!text.isEmpty()) {
            QList<Instalment> matches;
            for (const Instalment &plan : std::as_const(m_accumulated))
                if (instalmentMatchesSearch(plan, text))
                    matches.append(plan);
            // A search that finds loaded plans is answered from them without a query, and so is
            // one of fewer than three characters, even with no match. Only a longer text without a
            // match goes to the lister. m_accumulated is kept on this path, so the next search can
            // look through the same plans.
            if (!matches.isEmpty() || text.size() < 3) {
                m_answeredLocally = true;
                m_records = matches;
                m_error.reset();
                m_nextPageKey.reset();
                co_return ApiResultData<QList<Instalment>>(matches);
            }
        }
        m_accumulated.clear();
    } else if (m_answeredLocally) {
        // The plans found among those loaded were the whole answer.
        co_return ApiResultData<QList<Instalment>>(QList<Instalment>());
    }
    m_filter->page = page;
    m_filter->take = limit;
    ++m_queries;
    // The flag and the lister are copied into the coroutine's frame. After the co_await the flag
    // is read before any member, because this object may be gone by then.
    const std::shared_ptr<bool> alive = m_alive;
    const InstalmentLister lister = m_lister;
    const ApiResult<QList<Instalment>> result = co_await lister(*m_filter);
    if (!*alive)
        co_return result;
    if (!apiResultHasNoError(result) || !result.data()) {
        m_error = errorMessageOf(result);
        if (m_error->isEmpty())
            m_error = pageErrorText();
        // A failed page offers no next one, while the plans of earlier pages stay in m_records.
        m_nextPageKey.reset();
        co_return result;
    }
    const QList<Instalment> &fetched = *result.data();
    // A short page is the last: with a limit of 20, 19 plans end the list and 20 lead to page + 1.
    // If the total is an exact multiple, one more, empty page ends it.
    m_nextPageKey = fetched.size() < limit ? std::nullopt : std::optional<int>(page + 1);
    m_accumulated += fetched;
    if (page == 1)
        m_records = fetched;
    else
        m_records += fetched;
    m_error.reset();
    co_return result;
}

// The order here is the order of the buttons, and the grid's command handler finds the tab by its
// position. The Settled tab exists only for the edition "fa".
QList<InstalmentTab> instalmentTabs(const QString &editionCode)
{
    QList<InstalmentTab> tabs {InstalmentTab::All, InstalmentTab::Late, InstalmentTab::Unsettled};
    if (editionCode == u"fa"_s)
        tabs.append(InstalmentTab::Settled);
    return tabs;
}

QString instalmentTabLabel(InstalmentTab tab)
{
    switch (tab) {
    case InstalmentTab::All:
        return Tr {u"هەمو"_s, u"همه"_s, u"All"_s};
    case InstalmentTab::Late:
        return Tr {u"دواکەوتو"_s, u"دیرکرد"_s, u"Late"_s};
    case InstalmentTab::Unsettled:
        return Tr {u"یهکلا نهکراو"_s, u"تسویه نشده"_s, u"Unsettled"_s};
    case InstalmentTab::Settled:
        return Tr {u"یهکلایی کراو"_s, u"تسویه شده"_s, u"Settled"_s};
    }
    return {};
}

// Any tab drops the customer. A status tab sets its value as the sole status and keeps the date
// range, whereas All also clears the statuses and dates.
void selectInstalmentTab(InstalmentListFilter &filter, InstalmentTab tab)
{
    filter.customerRef = 0;
    filter.customerName.clear();
    if (tab != InstalmentTab::All) {
        filter.statusRefs = {qint64(tab)};
        return;
    }
    filter.statusRefs.clear();
    filter.dateRange.from.reset();
    filter.dateRange.to.reset();
    filter.page = 1;
}

QCoro::Task<ApiResult<InstalmentGridRows>> loadInstalmentPlanGridPage(InstalmentLister lister,
                                                                      InstalmentListFilter *filter,
                                                                      QList<Instalment> *loaded)
{
    constexpr int planPage = 20;
    // Uses the take of the previous request: 40 loaded plans at 20 a page give page 3, and an
    // empty list gives page 1 whatever the take is. qMax keeps a take of 0 from dividing by zero.
    filter->page = int(loaded->size() / qMax<qint64>(filter->take, 1)) + 1;
    filter->take = planPage;
    const ApiResult<QList<Instalment>> listed = co_await lister(*filter);
    if (!apiResultHasNoError(listed) || !listed.data())
        co_return ApiResult<InstalmentGridRows>(
            std::nullopt, listed.exception(), listed.errorText(), listed.actionType,
            listed.sourceType(),
            static_cast<ApiResult<InstalmentGridRows>::Variant>(listed.variant()));
    InstalmentGridRows page;
    page.last = listed.data()->size() < planPage;
    for (const Instalment &plan : *listed.data())
        page.rows.append(buildInstalmentPlanGridRow(plan));
    *loaded += *listed.data();
    co_return ApiResultData<InstalmentGridRows>(std::move(page));
}

// Keeps the order of first appearance and skips plans without a customer: references 7, 0, 7, 9
// give 7 and 9.
QList<Customer> instalmentCustomers(const QList<Instalment> &plans)
{
    QList<Customer> customers;
    QSet<qint64> seen;
    for (const Instalment &plan : plans) {
        if (plan.customerRef == 0 || seen.contains(plan.customerRef))
            continue;
        seen.insert(plan.customerRef);
        customers.append(createCustomerRef(plan.customerRef, plan.customerName));
    }
    return customers;
}

double instalmentPaidAmount(const Instalment &plan)
{
    // What the items received, not the total less the pre-payment: an item paid before the
    // pre-payment was taken counts in full.
    double paid = 0;
    for (const InstalmentItem &item : plan.items)
        paid += item.amountRecive;
    return paid;
}

// A total of 1000 with a discount of 100 and 300 received leaves 600. The result is not limited at
// zero, so it is negative when more was received than was due.
double instalmentRemainder(const Instalment &plan)
{
    return plan.totalAmount - plan.discount - plan.receivedAmount;
}

} // namespace kv
