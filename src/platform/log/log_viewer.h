#pragma once

#include "platform/log/logger.h"

#include <QAbstractListModel>
#include <QWidget>

class QComboBox;
class QListView;
class QSortFilterProxyModel;

namespace kv {

// The logger's history as a list, newest last, kept up to date as entries arrive and bounded
// like the history itself.
class LogHistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { LevelRole = Qt::UserRole + 1, TimeRole, MessageRole };

    explicit LogHistoryModel(AppLogger &logger = AppLogger::instance(), QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const LogEntry &entry(int row) const { return m_entries.at(row); }

private:
    void append(const LogEntry &entry);
    void reset();

    AppLogger &m_logger;
    QList<LogEntry> m_entries;
};

// A viewer of the log history with a level filter: entries at or above the chosen level.
class LogViewer : public QWidget
{
    Q_OBJECT

public:
    explicit LogViewer(AppLogger &logger = AppLogger::instance(), QWidget *parent = nullptr);

    // The names shown in the filter, one per level from Trace to Fatal, in the reader's
    // language; the logger's own names until set.
    void setLevelLabels(const QStringList &labels);
    LogLevel minimumLevel() const;
    void setMinimumLevel(LogLevel level);

    QComboBox *levelFilter() const { return m_levelFilter; }
    QListView *view() const { return m_view; }
    QAbstractItemModel *filteredModel() const;

private:
    LogHistoryModel *m_model;
    QSortFilterProxyModel *m_filter;
    QComboBox *m_levelFilter;
    QListView *m_view;
};

} // namespace kv
