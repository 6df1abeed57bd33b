#pragma once

// The statistics the customer and history lists show above their rows, as each list starts
// them: a value of the list's own, not read from or written to the list's filter; and the strip
// of tiles that shows them.

#include "features/feature_pages.h"
#include "models/statistics.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kv {

// The customer list: debtors and creditors, no dates.
StatisticsFilter customerListStatisticsFilter();
// The history list: today's receipts and payments, whatever the history filter holds.
StatisticsFilter historyStatisticsFilter();

// One tile per figure of the filter, as the scope's statistics provider answers it; "Faild"
// in their place when the answer is an error. A tap on a tile reads the figures again. The
// tiles are named after the strip and the figure's kind ("customerStatistics_Debtor").
class StatisticsStrip : public QWidget
{
    Q_OBJECT

public:
    StatisticsStrip(const PageContext &context, StatisticsFilter filter, const QString &name,
                    QWidget *parent = nullptr);
    QList<QWidget *> tiles() const { return m_tiles; }
    QLabel *failure() const { return m_failure; }
    void refreshFigures();

Q_SIGNALS:
    void shown();

private:
    void follow();

    PageContext m_context;
    StatisticsFilter m_filter;
    QList<QWidget *> m_tiles;
    QLabel *m_failure = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QObject> m_watch;
};

} // namespace kv
