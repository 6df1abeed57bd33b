#pragma once

// The page loader of the transaction-log grid: asks the transaction repository's logs page by
// page and turns each answer into grid rows. The page asked for is counted, not derived from
// the rows loaded, so a change of the page size never asks for a page twice.

#include "api/accounting_repositories.h"

#include <QCoroTask>
#include <QVariantMap>

namespace kv {

// One row of the account-turnover grid for a journal line (keys as the grid's columns name
// them).
QVariantMap buildAccountTurnoverGridRow(const Trans &line);

struct TransLogPage
{
    QList<QVariantMap> rows;
    bool last = false; // fewer lines than asked for: no page follows
};

class TransLogPageLoader
{
public:
    explicit TransLogPageLoader(TransListFilter filter = {}, TransRepository repository = {});

    // Pages of 1000 lines.
    void setLoadAll(bool on) { m_loadAll = on; }
    // Asks the next page; a failed call ends the paging with no rows.
    QCoro::Task<TransLogPage> loadNext();
    // Starts again from the first page.
    void reset();

    TransListFilter &filter() { return m_filter; }
    const QList<Trans> &loaded() const { return m_loaded; }
    int nextPage() const { return m_nextPage; }
    bool atEnd() const { return m_atEnd; }

private:
    TransListFilter m_filter;
    TransRepository m_repository;
    QList<Trans> m_loaded;
    int m_nextPage = 1;
    bool m_loadAll = false;
    bool m_atEnd = false;
};

} // namespace kv
