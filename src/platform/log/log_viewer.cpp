/*
 * Shows the logger's history as a list with a choice of the lowest level to display.
 * LogHistoryModel holds its own copy of the entries and follows the logger's signals, a
 * LevelFilterModel hides the rows below the minimum, and the list view shows what remains. The
 * index in the combo box is the numeric LogLevel, and a change of it sets the filter, so the items
 * must stay in the order of the enum.
 */
#include "platform/log/log_viewer.h"

#include <QBrush>
#include <QComboBox>
#include <QListView>
#include <QPalette>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Counts on Fatal being the last level and on values without gaps: 5 + 1 gives 6.
constexpr int levelCount = int(LogLevel::Fatal) + 1;

class LevelFilterModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    LogLevel minimum() const { return m_minimum; }
    void setMinimum(LogLevel level)
    {
        m_minimum = level;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        // The numeric order of the levels is their severity. With Warning (3) as the minimum, Info
        // (2) is hidden and Error (4) is shown.
        return index.data(LogHistoryModel::LevelRole).toInt() >= int(m_minimum);
    }

private:
    LogLevel m_minimum = LogLevel::Trace;
};

} // namespace

LogHistoryModel::LogHistoryModel(AppLogger &logger, QObject *parent)
    : QAbstractListModel(parent)
    , m_logger(logger)
    , m_entries(logger.history())
{
    // Queued when the entry comes from a worker thread; the model lives on its own.
    connect(&logger, &AppLogger::entryAdded, this, &LogHistoryModel::append);
    connect(&logger, &AppLogger::historyCleared, this, &LogHistoryModel::reset);
}

int LogHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LogHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const LogEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // All three texts go in with one arg() call, so a "%1" inside a message is not taken for a
        // placeholder.
        return u"%1  %2  %3"_s.arg(e.time.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s),
                                   logLevelName(e.level), e.message);
    case Qt::ToolTipRole:
    case MessageRole:
        return e.message;
    case LevelRole:
        return int(e.level);
    case TimeRole:
        return e.time;
    case Qt::ForegroundRole:
        if (e.level >= LogLevel::Error)
            return QBrush(Qt::red);
        if (e.level == LogLevel::Warning)
            return QBrush(QColor(0xB0, 0x6A, 0x00));
        return {};
    default:
        return {};
    }
}

// Adds the row first and then drops the oldest ones beyond the logger's limit, each step announced
// to the views. The logger sends no signal when its limit is lowered, so the model catches up
// here: with 2000 rows and a new limit of 500, the next entry makes 2001 and rows 0 to 1500 go.
void LogHistoryModel::append(const LogEntry &entry)
{
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
    endInsertRows();
    const qsizetype excess = m_entries.size() - m_logger.historyLimit();
    if (excess > 0) {
        beginRemoveRows({}, 0, int(excess) - 1);
        m_entries.remove(0, excess);
        endRemoveRows();
    }
}

void LogHistoryModel::reset()
{
    beginResetModel();
    // Read again rather than just emptied, as the logger may have taken new entries since the
    // clearing.
    m_entries = m_logger.history();
    endResetModel();
}

LogViewer::LogViewer(AppLogger &logger, QWidget *parent)
    : QWidget(parent)
    , m_model(new LogHistoryModel(logger, this))
    , m_filter(new LevelFilterModel(this))
    , m_levelFilter(new QComboBox(this))
    , m_view(new QListView(this))
{
    m_filter->setSourceModel(m_model);
    m_view->setModel(m_filter);
    m_view->setUniformItemSizes(true);
    m_view->setWordWrap(false);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    QStringList names;
    for (int level = 0; level < levelCount; ++level)
        names << logLevelName(LogLevel(level));
    // Fills the box and selects index 0, Trace, which matches the filter's initial minimum.
    setLevelLabels(names);
    connect(m_levelFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box has no current item, and that is no level.
        if (index >= 0)
            static_cast<LevelFilterModel *>(m_filter)->setMinimum(LogLevel(index));
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_levelFilter);
    layout->addWidget(m_view, 1);

    // Follow new entries while the reader is at the end.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, [this] {
        // A selection holds the view in place; without one, any inserted rows scroll it to the
        // end, including those that a lower minimum brings back.
        if (!m_view->selectionModel()->hasSelection())
            m_view->scrollToBottom();
    });
}

void LogViewer::setLevelLabels(const QStringList &labels)
{
    const int current = qMax(0, m_levelFilter->currentIndex());
    // Clearing and refilling move the current index. Without the blocker a viewer set to Warning
    // would fall back to Trace while its labels are changed.
    const QSignalBlocker block(m_levelFilter);
    m_levelFilter->clear();
    // Levels without a label of their own get the logger's name, and surplus labels are ignored.
    for (int level = 0; level < levelCount; ++level)
        m_levelFilter->addItem(level < labels.size() ? labels.at(level)
                                                     : logLevelName(LogLevel(level)));
    m_levelFilter->setCurrentIndex(current);
}

LogLevel LogViewer::minimumLevel() const
{
    return static_cast<LevelFilterModel *>(m_filter)->minimum();
}

void LogViewer::setMinimumLevel(LogLevel level)
{
    // Goes through the box so that box and filter stay in step; its signal sets the filter.
    m_levelFilter->setCurrentIndex(int(level));
}

QAbstractItemModel *LogViewer::filteredModel() const
{
    return m_filter;
}

} // namespace kv
