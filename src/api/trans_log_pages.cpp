/*
 * Turns journal lines into grid rows and pages through the repository's logs. The number of lines
 * held decides the next page, so there is no page counter to keep in step; a failure leaves that
 * number alone, and reset brings it to zero.
 */
#include "api/trans_log_pages.h"

#include "api/error_decoding.h"
#include "models/trans_type.h"

namespace kv {

using namespace Qt::StringLiterals;

QVariantMap buildAccountTurnoverGridRow(const Trans &line)
{
    return {{u"id"_s, line.id},
            {u"date"_s, line.date.toIso()},
            {u"type"_s, transTypeName(line.type)},
            {u"idRef"_s, line.idRef},
            {u"description"_s, line.description},
            {u"debtor"_s, line.debtor},
            {u"creditor"_s, line.creditor},
            {u"account"_s, line.account.name},
            {u"action"_s, line.action.value_or(QString())}};
}

TransLogPageLoader::TransLogPageLoader(TransListFilter filter, TransRepository repository)
    : m_filter(std::move(filter))
    , m_repository(std::move(repository))
{
}

void TransLogPageLoader::reset()
{
    m_loaded.clear();
    m_error.clear();
    m_atEnd = false;
}

int TransLogPageLoader::pageSize() const
{
    // At least 1, since nextPage divides by it.
    return m_loadAll ? 1000 : int(qMax<qint64>(1, m_filter.take));
}

int TransLogPageLoader::nextPage() const
{
    return int(m_loaded.size() / pageSize()) + 1;
}

QCoro::Task<TransLogPage> TransLogPageLoader::loadNext()
{
    TransLogPage page;
    if (m_atEnd) {
        page.last = true;
        co_return page;
    }
    const int take = pageSize();
    const int asked = nextPage();
    m_filter.take = take;
    m_filter.page = asked;
    QCoro::Task<ApiResult<QList<Trans>>> task = m_repository.logs(m_filter);
    const ApiResult<QList<Trans>> answer = co_await task;
    if (!apiResultHasNoError(answer)) {
        m_error = errorMessageOf(answer);
        page.error = m_error;
        co_return page;
    }
    m_error.clear();
    const QList<Trans> lines = answer.data().value_or(QList<Trans>());
    // With 80 lines in all and 40 a page, page 2 is full and so not last; page 3 comes back empty
    // and ends the loading.
    page.last = lines.size() < take;
    // The rows of this page that an earlier, smaller page already brought.
    const qsizetype held = m_loaded.size() - qsizetype(asked - 1) * take;
    // With 120 rows held from pages of 40 and 1000 now asked, nextPage gives 1 and held is 120, so
    // the first 120 lines are dropped. qMin covers a shorter answer: nothing in it is fresh.
    const QList<Trans> fresh = lines.mid(qMin(held, lines.size()));
    for (const Trans &line : fresh)
        page.rows.append(buildAccountTurnoverGridRow(line));
    m_loaded.append(fresh);
    m_atEnd = page.last;
    co_return page;
}

} // namespace kv
