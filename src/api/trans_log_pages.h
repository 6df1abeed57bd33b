#pragma once

// The page loader of the transaction-log grid: asks the transaction repository's logs page by
// page and turns each answer into grid rows. It asks the page that holds the first row it
// lacks and drops the rows of that page it already holds, so a change of the page size (40 a
// page, then 1000 with "load all") leaves no gap and shows no row twice.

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
    // The failed call's message; nothing was loaded and the next request asks the same page.
    QString error;
};

class TransLogPageLoader
{
public:
    explicit TransLogPageLoader(TransListFilter filter = {}, TransRepository repository = {});

    // Pages of 1000 lines.
    void setLoadAll(bool on) { m_loadAll = on; }
    // Asks the next page. A failed call gives the error and changes nothing, so asking again
    // retries it.
    QCoro::Task<TransLogPage> loadNext();
    // Starts again from the first page.
    void reset();

    TransListFilter &filter() { return m_filter; }
    const QList<Trans> &loaded() const { return m_loaded; }
    // The page the next request asks for: rows held / page size + 1.
    int nextPage() const;
    bool atEnd() const { return m_atEnd; }
    const QString &error() const { return m_error; }

private:
    int pageSize() const;

    TransListFilter m_filter;
    TransRepository m_repository;
    QList<Trans> m_loaded;
    QString m_error;
    bool m_loadAll = false;
    bool m_atEnd = false;
};

} // namespace kv
