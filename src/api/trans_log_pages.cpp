#include "api/trans_log_pages.h"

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
    m_nextPage = 1;
    m_atEnd = false;
}

QCoro::Task<TransLogPage> TransLogPageLoader::loadNext()
{
    TransLogPage page;
    if (m_atEnd) {
        page.last = true;
        co_return page;
    }
    if (m_loadAll)
        m_filter.take = 1000;
    m_filter.page = m_nextPage;
    QCoro::Task<ApiResult<QList<Trans>>> task = m_repository.logs(m_filter);
    const ApiResult<QList<Trans>> answer = co_await task;
    const QList<Trans> lines = answer.data().value_or(QList<Trans>());
    page.last = lines.size() < m_filter.take;
    for (const Trans &line : lines)
        page.rows.append(buildAccountTurnoverGridRow(line));
    m_loaded.append(lines);
    ++m_nextPage;
    m_atEnd = page.last;
    co_return page;
}

} // namespace kv
