#include "widgets/data_grid.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/when_ready.h"
#include "widgets/grid_columns.h"
#include "widgets/in_sight.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QComboBox>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace kv {

// ---- model ----

namespace {
QThreadPool &sumThreads();

// A whole catalogue's rows are a hundred thousand maps of cells: freeing them held the
// interface thread for half a second when a desk closed, so a large list is freed on a worker.
void letGoOf(GridRowStore &&rows)
{
    if (rows.size() < 4096)
        return;
    sumThreads().start([away = std::move(rows)]() mutable { away = {}; });
}
} // namespace

void GridRowStore::append(const QList<GridRowData> &rows)
{
    for (qsizetype from = 0; from < rows.size();) {
        if (m_tail.isEmpty() || m_tail.constLast().size() == pieceSize)
            m_tail.append(QList<GridRowData>());
        QList<GridRowData> &last = m_tail.last();
        const qsizetype take = qMin(pieceSize - last.size(), rows.size() - from);
        last.append(take == rows.size() ? rows : rows.sliced(from, take));
        from += take;
    }
}

QList<GridRowData> GridRowStore::toList() const
{
    if (m_tail.isEmpty())
        return m_head;
    QList<GridRowData> all;
    all.reserve(size());
    all.append(m_head);
    for (const QList<GridRowData> &piece : m_tail)
        all.append(piece);
    return all;
}

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

GridModel::~GridModel()
{
    m_liveFilter->store(0); // no match of this grid is wanted any more
    cancelSums();
    letGoOf(std::move(m_rows));
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    cancelSums();
    beginResetModel();
    m_columns = columns;
    m_sumColumns.clear();
    m_sumFields.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).footer == GridFooterKind::Sum) {
            m_sumColumns.append(i);
            m_sumFields.append(m_columns.at(i).field);
        }
    }
    sumDisplayed();
    endResetModel();
    Q_EMIT displayChanged();
}

void GridModel::setRows(const QList<GridRowData> &rows)
{
    cancelSums();
    letGoOf(std::exchange(m_rows, GridRowStore(rows)));
    ++m_rowsMark;
    m_checked.clear();
    m_refused.clear();
    refilter();
    redisplay();
}

void GridModel::appendRows(const QList<GridRowData> &rows)
{
    if (rows.isEmpty())
        return;
    // The new rows add to the sums; a pass still summing the rows before them adds its part
    // when it settles, so the interface thread does not finish it here.
    const int base = int(m_rows.size());
    // The mark stays: a match on its way takes the appended rows on when it comes, instead of
    // matching every row again (a catalogue loads page by page while the cashier types).
    m_rows.append(rows);
    for (int i = 0; m_filter && i < rows.size(); ++i) {
        if (m_filter(rows.at(i)))
            m_passing.append(base + i);
    }
    // New rows pass at the end, so the page on display can only grow at its end.
    const int shown = qMax(0, windowEnd() - m_first);
    if (shown > m_shown) {
        beginInsertRows({}, m_shown, shown - 1);
        for (int r = m_shown; r < shown; ++r)
            addToSums(displayedRow(r), 1);
        m_shown = shown;
        endInsertRows();
    }
    Q_EMIT displayChanged();
}

void GridModel::setRow(int displayRow, const GridRowData &row)
{
    if (displayRow < 0 || displayRow >= m_shown)
        return;
    // The edit moves the sums by the difference; a pass in flight sums the row as it was
    // (its own copy of the rows), so the difference holds when the pass settles.
    // The row stays on display until the filter is set again, as an edited row does.
    const int source = sourceRow(m_first + displayRow);
    GridRowData &stored = m_rows[source];
    // The rows stay where they are: a filter on its way tests this one again when it comes,
    // rather than matching every row again (stock changes may come faster than a match).
    if (m_pendingFilter)
        m_editedMeanwhile.insert(source);
    addToSums(stored, -1);
    stored = row;
    addToSums(stored, 1);
    Q_EMIT dataChanged(index(displayRow, 0), index(displayRow, columnCount() - 1));
    Q_EMIT displayChanged();
}

void GridModel::setFilter(std::function<bool(const GridRowData &)> filter)
{
    m_liveFilter->store(++m_filterTicket); // an answer still on its way is for an older filter
    m_pendingFilter = nullptr;
    cancelSums();
    m_filter = std::move(filter);
    m_page = 0;
    refilter();
    redisplay();
}

void GridModel::setFilterAway(std::function<bool(const GridRowData &)> filter)
{
    if (!filter || m_rows.size() < filterAwayFrom) {
        setFilter(std::move(filter));
        return;
    }
    const quint64 ticket = ++m_filterTicket;
    m_liveFilter->store(ticket);
    const quint64 mark = m_rowsMark;
    const qsizetype matchedCount = m_rows.size();
    m_pendingFilter = filter;
    m_editedMeanwhile.clear(); // the copy below holds every edit so far
    // The worker reads a shared copy of the rows; a change here detaches from it.
    QFuture<QList<int>> matched = QtConcurrent::run(&matchThreads(), [rows = m_rows, filter, ticket,
                                                     live = m_liveFilter] {
        QList<int> passing;
        for (int i = 0; i < rows.size(); ++i) {
            if ((i & 255) == 0 && live->load(std::memory_order_relaxed) != ticket)
                return QList<int>();
            if (filter(rows.at(i)))
                passing.append(i);
        }
        return passing;
    });
    whenReady(this, matched, [this, ticket, mark, matchedCount, filter](QList<int> passing) {
        if (ticket != m_filterTicket)
            return;
        if (mark != m_rowsMark) {
            setFilterAway(filter);
            return;
        }
        for (qsizetype i = matchedCount; i < m_rows.size(); ++i) {
            if (filter(m_rows.at(i)))
                passing.append(int(i));
        }
        m_pendingFilter = nullptr;
        for (const int edited : std::as_const(m_editedMeanwhile)) {
            const auto at = std::lower_bound(passing.begin(), passing.end(), edited);
            const bool listed = at != passing.end() && *at == edited;
            if (filter(m_rows.at(edited)) != listed) {
                if (listed)
                    passing.erase(at);
                else
                    passing.insert(at, edited);
            }
        }
        m_editedMeanwhile.clear();
        cancelSums();
        m_filter = filter;
        m_passing = std::move(passing);
        m_page = 0;
        redisplay();
    });
}

QThreadPool &GridModel::matchThreads()
{
    // One thread: a later filter's match waits for the one it replaced, which stops at once.
    struct MatchThreads : QThreadPool
    {
        MatchThreads() { setMaxThreadCount(1); }
    };
    static MatchThreads pool;
    return pool;
}

void GridModel::settleFilter()
{
    if (m_pendingFilter)
        setFilter(m_pendingFilter);
}

void GridModel::setPageSize(int size)
{
    m_pageSize = qMax(0, size);
    m_page = 0;
    redisplay();
}

void GridModel::setPage(int page)
{
    m_page = qBound(0, page, pageCount() - 1);
    redisplay();
}

int GridModel::pageCount() const
{
    if (m_pageSize <= 0)
        return 1;
    return qMax(1, (passingCount() + m_pageSize - 1) / m_pageSize);
}

void GridModel::refilter()
{
    m_passing.clear();
    if (!m_filter)
        return; // every row passes: no index list to build
    m_passing.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows.at(i)))
            m_passing.append(i);
    }
}

int GridModel::windowEnd() const
{
    const int passing = passingCount();
    return m_pageSize > 0 ? qMin(passing, m_first + m_pageSize) : passing;
}

void GridModel::redisplay()
{
    cancelSums();
    beginResetModel();
    m_first = m_pageSize > 0 ? m_page * m_pageSize : 0;
    m_shown = qMax(0, windowEnd() - m_first);
    sumDisplayed();
    endResetModel();
    Q_EMIT displayChanged();
}

namespace {
// QVariant::toDouble goes through the general conversion; the sums read every row of a large
// grid, whose numbers are doubles or integers.
double numberOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return *static_cast<const double *>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong *>(v.constData()));
    default:
        return v.toDouble();
    }
}

// Adds a row's values of the summed fields to the sums, one per field. One walk over the row's
// few values, matched by equality (a length test first), costs less than a tree search per
// field. Rows made from one list of names share their keys' text, which settles it at once;
// names are short and differ early, so a plain loop, kept in line, costs less than a call.
template<typename Sums>
void addSummed(Sums &sums, const QStringList &fields, const GridRowData &row, double sign)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const QString &key = it.key();
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const QString &field = fields.at(f);
            if (key.size() == field.size()
                && (key.constData() == field.constData()
                    || std::equal(key.cbegin(), key.cend(), field.cbegin()))) {
                sums[f] += sign * numberOf(it.value());
                break;
            }
        }
    }
}

// The threads the sums are made on: half the cores, which finish well within the paint of the
// cells, and apart from the global pool, whose threads the painter fills large areas with; a fill
// queued behind a sum would hold up the very paint the sums run beside.
QThreadPool &sumThreads()
{
    struct SumThreads : QThreadPool
    {
        SumThreads() { setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2)); }
    };
    static SumThreads pool;
    return pool;
}
} // namespace

// One making of the sums over a large display. Reading the rows waits on memory more than it
// computes, so it runs on worker threads while the interface thread paints the cells. The rows
// are cut into fixed pieces that the workers, and the interface thread once it needs the sums,
// take in turn; each piece is summed in row order and the pieces are added in piece order, so
// the totals do not depend on who summed which piece. The interface thread never waits for a
// worker: it sums again itself any piece that a worker took but has not finished, since a worker
// on a busy machine may be put aside for longer than the whole pass takes.
struct GridModel::SumPass
{
    static constexpr int piece = 2048;
    static constexpr int parallelFrom = 4 * piece; // below it one pass costs less than waking

    // What is summed. Each worker takes its own share of the lists under the lock, so that the
    // model can let go of them once it has the sums.
    QMutex inputsLock;
    GridRowStore rows;
    QList<int> passing;
    bool released = false;

    bool filtered = false;
    QStringList fields;
    QList<int> columns; // the model's column of each field
    int first = 0;
    int shown = 0;
    int pieces = 0;
    int workers = 0;
    std::vector<double> partial; // by piece, then by field; written by the worker that sums it
    std::unique_ptr<std::atomic<bool>[]> summed; // by piece: its part of `partial` is written

    std::atomic<int> next {0}; // the next piece to take
    std::atomic<int> started {1}; // workers asked for
    std::atomic<bool> cancelled {false};

    static void launch(const std::shared_ptr<SumPass> &pass)
    {
        sumThreads().start([pass] { pass->runWorker(pass); });
    }

    void runWorker(const std::shared_ptr<SumPass> &self)
    {
        GridRowStore ownRows;
        QList<int> ownPassing;
        {
            QMutexLocker lock(&inputsLock);
            if (released)
                return; // the sums were settled before this worker began
            ownRows = rows;
            ownPassing = passing;
        }
        // Each worker wakes the next: waking a thread costs the interface thread a system call,
        // and it wakes one alone.
        if (started.fetch_add(1) < workers && next.load(std::memory_order_relaxed) < pieces)
            launch(self);
        for (int p = next.fetch_add(1); p < pieces && !cancelled.load(std::memory_order_relaxed);
             p = next.fetch_add(1)) {
            if (sumPiece(p, ownRows, ownPassing, partial.data() + qsizetype(p) * fields.size()))
                summed[p].store(true, std::memory_order_release);
        }
    }

    // False when cancelled on the way.
    bool sumPiece(int p, const GridRowStore &rowList, const QList<int> &passingList,
                  double *out) const
    {
        QVarLengthArray<double, 8> sums(fields.size(), 0.0);
        const int end = qMin(shown, (p + 1) * piece);
        for (int r = p * piece; r < end; ++r) {
            if ((r & 255) == 0 && cancelled.load(std::memory_order_relaxed))
                return false;
            const int at = first + r;
            addSummed(sums, fields, rowList.at(filtered ? passingList.at(at) : at), 1);
        }
        std::copy(sums.cbegin(), sums.cend(), out);
        return true;
    }

    // On the interface thread: the sums by piece, then by field, taking on every piece that is
    // not summed yet.
    std::vector<double> finish()
    {
        const qsizetype count = fields.size();
        std::vector<double> sums(size_t(pieces) * size_t(count), 0.0);
        std::vector<char> here(size_t(pieces), 0);
        for (int p = next.fetch_add(1); p < pieces; p = next.fetch_add(1)) {
            sumPiece(p, rows, passing, sums.data() + p * count);
            here[size_t(p)] = 1;
        }
        for (int p = 0; p < pieces; ++p) {
            if (here[size_t(p)])
                continue;
            if (summed[p].load(std::memory_order_acquire))
                std::copy_n(partial.cbegin() + p * count, count, sums.begin() + p * count);
            else
                sumPiece(p, rows, passing, sums.data() + p * count);
        }
        return sums;
    }

    void release()
    {
        QMutexLocker lock(&inputsLock);
        released = true;
        // A worker still at a piece keeps its own share until it ends the piece.
        rows = GridRowStore();
        passing = QList<int>();
    }
};

void GridModel::settleSums() const
{
    if (!m_pass)
        return;
    const std::shared_ptr<SumPass> pass = std::move(m_pass);
    const std::vector<double> sums = pass->finish();
    pass->release();
    const qsizetype count = pass->fields.size();
    for (int p = 0; p < pass->pieces; ++p) {
        for (qsizetype f = 0; f < count; ++f)
            m_sums[pass->columns.at(f)] += sums[size_t(p * count + f)];
    }
}

void GridModel::cancelSums()
{
    if (!m_pass)
        return;
    const std::shared_ptr<SumPass> pass = std::move(m_pass);
    pass->cancelled.store(true);
    pass->release();
}

double GridModel::sum(int column) const
{
    settleSums();
    return m_sums.value(column);
}

void GridModel::addToSums(const GridRowData &row, double sign)
{
    QVarLengthArray<double, 8> sums(m_sumFields.size(), 0.0);
    addSummed(sums, m_sumFields, row, sign);
    for (qsizetype f = 0; f < sums.size(); ++f)
        m_sums[m_sumColumns.at(f)] += sums.at(f);
}

void GridModel::sumDisplayed()
{
    cancelSums();
    m_sums = QList<double>(m_columns.size(), 0.0);
    if (m_sumColumns.isEmpty())
        return;
    constexpr int piece = SumPass::piece;
    if (m_shown < SumPass::parallelFrom) {
        QVarLengthArray<double, 8> sums(m_sumFields.size(), 0.0);
        for (int r = 0; r < m_shown; ++r)
            addSummed(sums, m_sumFields, displayedRow(r), 1);
        for (qsizetype f = 0; f < sums.size(); ++f)
            m_sums[m_sumColumns.at(f)] = sums.at(f);
        return;
    }
    auto pass = std::make_shared<SumPass>();
    pass->rows = m_rows;
    pass->filtered = bool(m_filter);
    if (pass->filtered)
        pass->passing = m_passing;
    pass->fields = m_sumFields;
    pass->columns = m_sumColumns;
    pass->first = m_first;
    pass->shown = m_shown;
    pass->pieces = (m_shown + piece - 1) / piece;
    pass->workers = qMin(pass->pieces, sumThreads().maxThreadCount());
    pass->partial.assign(size_t(pass->pieces) * size_t(m_sumFields.size()), 0.0);
    pass->summed.reset(new std::atomic<bool>[size_t(pass->pieces)]());
    m_pass = pass;
    if (pass->workers > 0)
        SumPass::launch(pass);
}

QList<GridRowData> GridModel::checkedRows() const
{
    QList<int> sources(m_checked.cbegin(), m_checked.cend());
    std::sort(sources.begin(), sources.end());
    QList<GridRowData> rows;
    rows.reserve(sources.size());
    for (int source : std::as_const(sources))
        rows.append(m_rows.at(source));
    return rows;
}

QList<GridRowData> GridModel::passingRows() const
{
    if (!m_filter)
        return m_rows.toList();
    QList<GridRowData> rows;
    rows.reserve(m_passing.size());
    for (int source : m_passing)
        rows.append(m_rows.at(source));
    return rows;
}

void GridModel::setChecked(int displayRow, bool checked)
{
    if (displayRow < 0 || displayRow >= m_shown || isChecked(displayRow) == checked)
        return;
    const int source = sourceRow(m_first + displayRow);
    if (checked)
        m_checked.insert(source);
    else
        m_checked.remove(source);
    Q_EMIT dataChanged(index(displayRow, 0), index(displayRow, columnCount() - 1));
    Q_EMIT checkedChanged(displayRow, checked);
}

bool GridModel::isChecked(int displayRow) const
{
    if (displayRow < 0 || displayRow >= m_shown)
        return false;
    return m_checked.contains(sourceRow(m_first + displayRow));
}

QString GridModel::cellText(int row, int column) const
{
    const GridColumn &c = m_columns.at(column);
    const QVariant value = displayedRow(row).value(c.field);
    if (c.formatter)
        return c.formatter(value);
    if (!value.isValid() || value.isNull())
        return c.defaultText;
    return value.toString();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn &c = m_columns.at(index.column());
    if (!m_refused.isEmpty()
        && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::BackgroundRole
            || role == Qt::ForegroundRole || role == Qt::ToolTipRole)) {
        const auto refused
            = m_refused.constFind({sourceRow(m_first + index.row()), c.field});
        if (refused != m_refused.cend()) {
            // The typed text stays, marked, for the user to put right.
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return refused->text;
            if (role == Qt::ToolTipRole)
                return refused->message;
            return role == Qt::BackgroundRole ? QVariant(colourRoles().negative)
                                              : QVariant(QColor(Qt::white));
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return !c.rowActions && !c.rowCheckBox ? cellText(index.row(), index.column()) : QVariant();
    case Qt::TextAlignmentRole:
        // Numbers line up on the trailing edge, as in a ledger.
        return int(c.type == GridColumnType::Number ? Qt::AlignTrailing | Qt::AlignVCenter
                                                    : Qt::AlignLeading | Qt::AlignVCenter);
    case Qt::EditRole:
        return displayedRow(index.row()).value(c.field);
    case CheckedRole:
        return isChecked(index.row());
    case Qt::BackgroundRole:
        if (c.background) {
            const QColor colour = c.background(displayedRow(index.row()));
            if (colour.isValid())
                return colour;
        }
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tip tells a title its section cuts.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags plain = QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
    return index.isValid() && isCellEditable(index.column()) ? plain | Qt::ItemIsEditable : plain;
}

bool GridModel::isCellEditable(int column) const
{
    if (!m_editing || column < 0 || column >= m_columns.size())
        return false;
    const GridColumn &c = m_columns.at(column);
    return c.editable && !c.rowActions && !c.rowCheckBox && !c.field.isEmpty();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isCellEditable(index.column()))
        return false;
    const GridColumn &c = m_columns.at(index.column());
    const QPair<int, QString> key {sourceRow(m_first + index.row()), c.field};
    QVariant stored = value;
    if (value.typeId() == QMetaType::QString) {
        const GridCellRead read = readGridCell(c.type, value.toString());
        if (!read.refusal.isEmpty()) {
            const GridCellRefusal refusal {
                index.row(), c.field, value.toString(),
                c.numberRefusal.isEmpty() ? c.title + u": "_s + read.refusal : c.numberRefusal};
            m_refused.insert(key, refusal);
            Q_EMIT dataChanged(index, index);
            Q_EMIT cellRefused(refusal);
            return false;
        }
        stored = read.value;
    }
    if (m_refused.remove(key))
        Q_EMIT dataChanged(index, index);
    setCell(index.row(), c.field, stored, true);
    return true;
}

std::optional<GridCellRefusal> GridModel::cellRefusal(int displayRow, const QString &field) const
{
    if (displayRow < 0 || displayRow >= m_shown)
        return std::nullopt;
    const auto found = m_refused.constFind({sourceRow(m_first + displayRow), field});
    if (found == m_refused.cend())
        return std::nullopt;
    GridCellRefusal refusal = *found;
    refusal.displayRow = displayRow;
    return refusal;
}

void GridModel::setCell(int displayRow, const QString &field, const QVariant &value, bool notify)
{
    if (displayRow < 0 || displayRow >= m_shown)
        return;
    GridRowData row = displayedRow(displayRow);
    const QVariant previous = row.value(field);
    row.insert(field, value);
    setRow(displayRow, row);
    if (notify)
        Q_EMIT cellChanged({displayRow, field, previous, value});
}

void GridModel::removeDisplayedRow(int displayRow)
{
    if (displayRow < 0 || displayRow >= m_shown)
        return;
    // The rows after it move up: the check marks, the filter's indexes and the sums follow.
    QList<GridRowData> rows = m_rows.toList();
    QSet<int> checked;
    const int source = sourceRow(m_first + displayRow);
    for (int i : std::as_const(m_checked)) {
        if (i != source)
            checked.insert(i > source ? i - 1 : i);
    }
    rows.removeAt(source);
    cancelSums();
    m_rows = GridRowStore(rows);
    ++m_rowsMark;
    m_checked = checked;
    m_refused.clear();
    refilter();
    redisplay();
}

void GridModel::moveDisplayedRow(int from, int to)
{
    if (from < 0 || from >= m_shown || to < 0 || to >= m_shown || from == to)
        return;
    const int source = sourceRow(m_first + from);
    const int target = sourceRow(m_first + to);
    QList<GridRowData> rows = m_rows.toList();
    rows.move(source, target);
    // The check marks follow their rows.
    QSet<int> checked;
    for (int i : std::as_const(m_checked)) {
        int moved = i;
        if (i == source)
            moved = target;
        else if (source < target && i > source && i <= target)
            moved = i - 1;
        else if (source > target && i >= target && i < source)
            moved = i + 1;
        checked.insert(moved);
    }
    cancelSums();
    m_rows = GridRowStore(rows);
    ++m_rowsMark;
    m_checked = checked;
    m_refused.clear();
    refilter();
    redisplay();
}

double gridCellNumber(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return 0;
    if (cell.typeId() != QMetaType::QString) {
        bool ok = false;
        const double value = cell.toDouble(&ok);
        return ok ? value : 0;
    }
    const QVariant read = gridCellFromText(GridColumnType::Number, cell.toString());
    return read.typeId() == QMetaType::Double ? read.toDouble() : 0;
}

GridCellRead readGridCell(GridColumnType type, const QString &text)
{
    if (type != GridColumnType::Number)
        return {text, {}};
    const NumberRead read = readTypedNumber(text, {.allowNegative = true});
    if (read.ok())
        return {*read.value, {}};
    if (read.refusal == NumberRefusal::Empty)
        return {};
    return {QVariant(), numberRefusalText(read.refusal)};
}

QVariant gridCellFromText(GridColumnType type, const QString &text)
{
    const GridCellRead read = readGridCell(type, text);
    return read.refusal.isEmpty() ? read.value : QVariant(text);
}

// ---- footer ----

QString fitFooterText(const QString &title, const QString &sum, const QFontMetrics &metrics,
                      int width)
{
    const QString whole = title + u" : "_s + sum;
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (metrics.horizontalAdvance(sum) <= width)
        return sum;
    return metrics.elidedText(sum, Qt::ElideRight, qMax(0, width));
}

namespace {

constexpr int footerPadding = 4;

class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
    }

protected:
    // Paints what the model keeps; the sums are never recomputed here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::AlternateBase));
        const QHeaderView *header = m_grid->view()->horizontalHeader();
        const int offset = m_grid->view()->verticalHeader()->isVisible()
            ? m_grid->view()->verticalHeader()->width()
            : 0;
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const GridColumn &c = m_grid->column(logical);
            if (c.footer == GridFooterKind::None)
                continue;
            // A column partly scrolled out shows its footer in the part on screen, and no footer
            // reaches past its own cell into the neighbour's.
            const QRect cell = QRect(offset + header->sectionViewportPosition(logical) + 1, 0,
                                     header->sectionSize(logical), height())
                                   .intersected(rect());
            if (cell.isEmpty())
                continue;
            p.save();
            p.setClipRect(cell);
            if (c.footer == GridFooterKind::Count) {
                p.drawText(cell, Qt::AlignCenter, m_grid->footerText(logical));
                p.restore();
                continue;
            }
            // Title in the title colour, " : ", then the sum; the sum alone where both do not fit.
            const QString title = c.title, separator = u" : "_s;
            const QString sum = m_grid->footerText(logical).mid(title.size() + separator.size());
            const QFontMetrics fm(font());
            const QRect room = cell.adjusted(footerPadding, 0, -footerPadding, 0);
            const QString shown = fitFooterText(title, sum, fm, room.width());
            const bool titled = shown.size() > sum.size();
            const int total = fm.horizontalAdvance(shown);
            int x = room.x() + qMax(0, (room.width() - total) / 2);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QStringList spans = !titled ? QStringList {shown}
                : rtl                         ? QStringList {sum, separator, title}
                                              : QStringList {title, separator, sum};
            for (const QString &span : spans) {
                p.setPen(titled && span == title ? m_grid->options().footerTitleColour
                                                 : palette().color(QPalette::Text));
                const int w = fm.horizontalAdvance(span);
                p.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, span);
                x += w;
            }
            p.restore();
        }
    }

private:
    DataGrid *m_grid;
};

// The table of the grid with its keys and its focus frame.
// Its titles end in "…" where their sections are narrower than they are: the drawing of a header
// under the program's style sheet cuts them mid-letter otherwise.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        int room = sectionSize(logicalIndex) - 2 * margin;
        if (option->sortIndicator != QStyleOptionHeader::None)
            room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, qMax(0, room));
    }
};

class GridTableView : public QTableView
{
public:
    explicit GridTableView(DataGrid *grid)
        : QTableView(grid)
        , m_grid(grid)
    {
        // Tab moves to the next control; inside the grid the arrows move.
        setTabKeyNavigation(false);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (row >= 0 && (mods == Qt::NoModifier || mods == Qt::ControlModifier)
            && handleKey(event->key(), mods, row)) {
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    // A press on a drag-handle cell takes the row; released over another row, the row moves
    // there (a release on the same row is a plain click, for the cell's buttons).
    // A press on an editable cell makes it current but opens its editor only at the release
    // over the same cell: a press that turns into a drag scrolls or selects, a click edits.
    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex at = indexAt(event->position().toPoint());
        m_dragFrom = event->button() == Qt::LeftButton && at.isValid()
                && m_grid->column(at.column()).rowDragHandle
            ? at.row()
            : -1;
        const EditTriggers triggers = editTriggers();
        const bool deferred = (triggers & CurrentChanged) && event->button() == Qt::LeftButton;
        if (deferred)
            setEditTriggers(triggers & ~EditTriggers(CurrentChanged));
        QTableView::mousePressEvent(event);
        if (deferred)
            setEditTriggers(triggers);
        m_editOnRelease = deferred && at.isValid() ? QPersistentModelIndex(at) : QPersistentModelIndex();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moving with the button held changes the current cell without opening it.
        const EditTriggers triggers = editTriggers();
        const bool held = (event->buttons() & Qt::LeftButton) && (triggers & CurrentChanged);
        if (held)
            setEditTriggers(triggers & ~EditTriggers(CurrentChanged));
        QTableView::mouseMoveEvent(event);
        if (held)
            setEditTriggers(triggers);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPersistentModelIndex pressed = std::exchange(m_editOnRelease, {});
        if (pressed.isValid() && event->button() == Qt::LeftButton && m_dragFrom < 0) {
            QTableView::mouseReleaseEvent(event);
            const QModelIndex at = indexAt(event->position().toPoint());
            if (at == pressed && currentIndex() == at && state() != EditingState
                && (editTriggers() & CurrentChanged))
                edit(at, CurrentChanged, event);
            return;
        }
        const int from = std::exchange(m_dragFrom, -1);
        if (from >= 0 && event->button() == Qt::LeftButton) {
            QModelIndex at = indexAt(event->position().toPoint());
            int to = at.isValid() ? at.row() : -1;
            if (to < 0 && model() && event->position().y() > 0)
                to = model()->rowCount() - 1;
            if (to >= 0 && to != from) {
                event->accept();
                m_grid->moveRow(from, to);
                return;
            }
        }
        QTableView::mouseReleaseEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QTableView::focusInEvent(event);
        // Arriving by keyboard shows a current row at once.
        if (!currentIndex().isValid() && model() && model()->rowCount() > 0) {
            const QHeaderView *header = horizontalHeader();
            for (int visual = 0; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (!header->isSectionHidden(logical)) {
                    setCurrentIndex(model()->index(0, logical));
                    break;
                }
            }
        }
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QTableView::focusOutEvent(event);
        viewport()->update();
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous);
        viewport()->update();
    }

    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        const QModelIndex current = currentIndex();
        if (!hasFocus() || !current.isValid())
            return;
        // A frame round the current row: the selection alone does not show that the grid
        // holds the keyboard. Text colour outside and base colour inside, so that it stands
        // out from a selected row and from a plain one alike.
        const int width = m_grid->options().focusFrameWidth;
        const QRect row(0, rowViewportPosition(current.row()), viewport()->width(),
                        rowHeight(current.row()));
        QPainter p(viewport());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Text), width, Qt::SolidLine, Qt::SquareCap,
                      Qt::MiterJoin));
        p.drawRect(row.adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2));
        p.setPen(QPen(palette().color(QPalette::Base), 1));
        p.drawRect(row.adjusted(width, width, -width - 1, -width - 1));
    }

private:
    bool handleKey(int key, Qt::KeyboardModifiers mods, int row)
    {
        if (mods == Qt::ControlModifier)
            return key == Qt::Key_P && m_grid->triggerRowAction(GridRowAction::Print, row);
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return m_grid->triggerRowAction(GridRowAction::View, row)
                || m_grid->triggerRowAction(GridRowAction::Edit, row);
        case Qt::Key_F2:
            return m_grid->triggerRowAction(GridRowAction::Edit, row);
        case Qt::Key_Delete:
            return m_grid->triggerRowAction(GridRowAction::Delete, row);
        case Qt::Key_Space: {
            const QList<GridColumn> &columns = m_grid->model()->columns();
            const bool hasBox = std::any_of(columns.cbegin(), columns.cend(),
                                            [](const GridColumn &c) { return c.rowCheckBox; });
            if (hasBox)
                m_grid->model()->setChecked(row, !m_grid->model()->isChecked(row));
            return hasBox;
        }
        default:
            return false;
        }
    }

    DataGrid *m_grid;
    int m_dragFrom = -1;
    QPersistentModelIndex m_editOnRelease;
};

// The digits of a typed text, of any script, in the profile's; every other sign as typed (a
// refused text is shown as it was typed).
QString inProfileDigits(QString text)
{
    const QStringList &digits = currentProfile().digits;
    for (QChar &c : text) {
        const int value = c.digitValue();
        if (value >= 0 && value < digits.size() && !digits.at(value).isEmpty())
            c = digits.at(value).at(0);
    }
    return text;
}

// The editor of an editable cell: a line edit that opens with the cell's whole text selected,
// writes back only a changed text, and on Enter moves on to the next editable cell.
class CellEditDelegate : public QStyledItemDelegate
{
public:
    explicit CellEditDelegate(DataGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget *editor() const { return m_editor; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const GridColumn &column = m_grid->column(index.column());
        if (column.choices) {
            auto *box = new QComboBox(parent);
            box->setFrame(false);
            box->addItems(column.choices(m_grid->model()->displayedRow(index.row())));
            // A choice is taken at once, as Enter takes a typed text. Only a choice: the item
            // shown at first (the first one, for a value not among them) is not taken when the
            // cell is merely left.
            connect(box, &QComboBox::activated, box, [this, box] {
                box->setProperty(chosenProperty, true);
                Q_EMIT const_cast<CellEditDelegate *>(this)->commitData(box);
            });
            m_editor = box;
            return box;
        }
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        const bool number = m_grid->column(index.column()).type == GridColumnType::Number;
        edit->setAlignment(number ? Qt::AlignTrailing | Qt::AlignVCenter
                                  : Qt::AlignLeading | Qt::AlignVCenter);
        if (number) {
            // A number is typed in any script and shown in the profile's digits, as the amount
            // entries show it; the reader takes either.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
                const QString shown = inProfileDigits(typed);
                if (shown == typed)
                    return;
                const int cursor = edit->cursorPosition();
                edit->setText(shown);
                edit->setCursorPosition(cursor);
            });
        }
        m_editor = edit;
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const int at = box->findText(index.data(Qt::EditRole).toString());
            box->setCurrentIndex(std::max(at, 0));
            return;
        }
        auto *edit = static_cast<QLineEdit *>(editor);
        edit->setText(editText(index));
        edit->selectAll();
        // Focus arriving after this may move the cursor: select again once it has.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            if (!box->property(chosenProperty).toBool())
                return;
            const QString chosen = box->currentText();
            if (!chosen.isEmpty() && chosen != index.data(Qt::EditRole).toString())
                model->setData(index, chosen, Qt::EditRole);
            return;
        }
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (text != editText(index))
            model->setData(index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // A refused number keeps its editor: the cell is marked and says why.
                auto *edit = qobject_cast<QLineEdit *>(editor);
                const QModelIndex current = m_grid->view()->currentIndex();
                if (edit && current.isValid()
                    && !readGridCell(m_grid->column(current.column()).type, edit->text())
                            .refusal.isEmpty()) {
                    Q_EMIT commitData(editor);
                    edit->setStyleSheet(u"QLineEdit { border: 2px solid %1; }"_s.arg(
                        colourRoles().negative.name()));
                    return true;
                }
                const QModelIndex next = m_grid->nextEditableCell(m_grid->view()->currentIndex());
                if (next.isValid()) {
                    // Leaving the cell commits it; the next one opens its own editor.
                    m_grid->view()->setCurrentIndex(next);
                } else {
                    Q_EMIT commitData(editor);
                    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static constexpr const char *chosenProperty = "kvChosen";

    // The cell's value as it is typed: numbers plain (no grouping), in the profile's digits.
    static QString editText(const QModelIndex &index)
    {
        const QVariant value = index.data(Qt::EditRole);
        if (!value.isValid() || value.isNull())
            return QString();
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
            || value.typeId() == QMetaType::LongLong)
            return toLocalDigits(currentProfile(), QLocale::c().toString(value.toDouble(), 'g', 15));
        return value.toString();
    }

    DataGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
};

} // namespace

// ---- grid ----

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
{
    m_model = new GridModel(this);
    m_view = new GridTableView(this);
    m_view->setHorizontalHeader(new GridHeader(m_view));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->setVisible(false);
    // Fixed row heights: sizing rows to their contents costs seconds on long lists.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(10);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_footer = new GridFooter(this);
    m_footer->setObjectName(u"gridFooter"_s);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_view, 1);
    box->addWidget(m_footer);
    setFocusProxy(m_view);
    setOptions(m_options);

    const auto changed = [this] {
        m_footer->update();
        if (!m_silent)
            Q_EMIT columnsChanged();
    };
    connect(header, &QHeaderView::sectionResized, this, changed);
    connect(header, &QHeaderView::sectionMoved, this, changed);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::displayChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::checkedChanged, this, &DataGrid::rowCheckedChanged);
    connect(m_model, &GridModel::cellChanged, this, &DataGrid::cellChanged);
    // A refused text is said at once; the marked cell keeps saying it in its tip.
    connect(m_model, &GridModel::cellRefused, this,
            [](const GridCellRefusal &refusal) { showLongSnackBar(refusal.message); });
    connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int logical = m_view->horizontalHeader()->logicalIndexAt(pos);
        QMenu menu(this);
        if (logical >= 0)
            menu.addAction(column(logical).title, this,
                           [this, logical] { hideColumn(logical, true); });
        menu.addSeparator();
        for (int i = 0; i < m_model->columnCount(); ++i) {
            QAction *action = menu.addAction(column(i).title);
            action->setCheckable(true);
            action->setChecked(!isHidden(i));
            connect(action, &QAction::toggled, this, [this, i](bool on) { hideColumn(i, !on); });
        }
        menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
    });
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (QAbstractItemDelegate *old = m_view->itemDelegateForColumn(i)) {
            m_view->setItemDelegateForColumn(i, nullptr);
            old->deleteLater();
        }
    }
    m_silent = true;
    m_model->setColumns(columns);
    QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        header->resizeSection(i, int(columns.at(i).width));
        header->setSectionHidden(i, columns.at(i).hidden);
        if (columns.at(i).rowActions || columns.at(i).rowCheckBox)
            m_view->setItemDelegateForColumn(i, new RowActionsDelegate(this));
    }
    m_silent = false;
    // The sums are figures a person reads the grid for: no message stands over them.
    markInSight(m_footer, std::any_of(columns.cbegin(), columns.cend(), [](const GridColumn &c) {
                    return c.footer == GridFooterKind::Sum && !c.hidden;
                }));
    m_footer->update();
}

void DataGrid::setCellEditing(bool on)
{
    m_model->setEditingEnabled(on);
    if (on) {
        if (!m_cellDelegate)
            m_cellDelegate = new CellEditDelegate(this);
        m_view->setItemDelegate(m_cellDelegate);
        m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        m_view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                                | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    } else {
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

bool DataGrid::editCell(int displayRow, const QString &field)
{
    const int column = columnOf(field);
    if (column < 0 || displayRow < 0 || displayRow >= m_model->rowCount())
        return false;
    const QModelIndex index = m_model->index(displayRow, column);
    if (m_view->currentIndex() == index)
        m_view->edit(index);
    else
        m_view->setCurrentIndex(index);
    return true;
}

QWidget *DataGrid::cellEditor() const
{
    auto *delegate = static_cast<CellEditDelegate *>(m_cellDelegate.data());
    QWidget *editor = delegate ? delegate->editor() : nullptr;
    return editor && editor->isVisible() ? editor : nullptr;
}

QModelIndex DataGrid::nextEditableCell(const QModelIndex &from) const
{
    if (!from.isValid())
        return {};
    const QHeaderView *header = m_view->horizontalHeader();
    const auto usable = [&](int logical) {
        return !header->isSectionHidden(logical) && m_model->isCellEditable(logical);
    };
    for (int visual = header->visualIndex(from.column()) + 1; visual < header->count(); ++visual) {
        if (usable(header->logicalIndex(visual)))
            return m_model->index(from.row(), header->logicalIndex(visual));
    }
    for (int row = from.row() + 1; row < m_model->rowCount(); ++row) {
        for (int visual = 0; visual < header->count(); ++visual) {
            if (usable(header->logicalIndex(visual)))
                return m_model->index(row, header->logicalIndex(visual));
        }
    }
    return {};
}

void DataGrid::moveRow(int from, int to)
{
    const int count = m_model->rowCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    m_model->moveDisplayedRow(from, to);
    m_view->setCurrentIndex(m_model->index(to, column));
    Q_EMIT rowMoved(from, to);
}

void DataGrid::setOptions(const DataGridOptions &options)
{
    m_options = options;
    m_view->verticalHeader()->setDefaultSectionSize(options.rowHeight);
    m_footer->setFixedHeight(options.footerHeight);
    m_footer->update();
    m_view->viewport()->update();
}

QList<int> DataGrid::columnOrder() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    QList<int> order;
    for (int visual = 0; visual < header->count(); ++visual)
        order.append(header->logicalIndex(visual));
    return order;
}

int DataGrid::columnOf(const QString &field) const
{
    const QList<GridColumn> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field == field)
            return i;
    }
    return -1;
}

bool DataGrid::isHidden(int logical) const
{
    return m_view->horizontalHeader()->isSectionHidden(logical);
}

double DataGrid::columnWidth(int logical) const
{
    QHeaderView *header = m_view->horizontalHeader();
    return header->isSectionHidden(logical) ? column(logical).width : header->sectionSize(logical);
}

void DataGrid::hideColumn(int logical, bool hidden)
{
    if (isHidden(logical) == hidden)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    const int width = header->sectionSize(logical);
    if (hidden)
        m_model->columnAt(logical).width = width; // kept while hidden
    header->setSectionHidden(logical, hidden);
    if (!hidden)
        header->resizeSection(logical, int(column(logical).width));
    m_footer->update();
    Q_EMIT columnsChanged();
}

void DataGrid::resizeColumn(int logical, double width)
{
    m_model->columnAt(logical).width = width;
    if (!isHidden(logical))
        m_view->horizontalHeader()->resizeSection(logical, qRound(width));
}

void DataGrid::setColumnOrder(const QList<int> &order)
{
    QHeaderView *header = m_view->horizontalHeader();
    m_silent = true;
    for (int visual = 0; visual < order.size(); ++visual) {
        const int current = header->visualIndex(order.at(visual));
        if (current != visual)
            header->moveSection(current, visual);
    }
    m_silent = false;
    m_footer->update();
    Q_EMIT columnsChanged();
}

QString DataGrid::footerText(int logical) const
{
    const GridColumn &c = column(logical);
    switch (c.footer) {
    case GridFooterKind::None:
        return {};
    case GridFooterKind::Count:
        return toLocalDigits(currentProfile(), QString::number(m_model->displayedCount()));
    case GridFooterKind::Sum: {
        // In the profile's digits, as the cells above them.
        const QString pattern = c.numberPattern.isEmpty() ? u"#,##0.####"_s : c.numberPattern;
        return c.title + u" : "_s
            + toLocalDigits(currentProfile(), formatWithPattern(m_model->sum(logical), pattern));
    }
    }
    return {};
}

int DataGrid::actionsColumn(GridRowAction action) const
{
    const QList<GridColumn> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).rowActions.testFlag(action))
            return i;
    }
    return -1;
}

bool DataGrid::triggerRowAction(GridRowAction action, int displayRow)
{
    const int logical = actionsColumn(action);
    if (logical < 0 || displayRow < 0 || displayRow >= m_model->displayedCount())
        return false;
    const GridColumn &c = column(logical);
    const GridRowData &row = m_model->displayedRow(displayRow);
    if (c.rowActionsOf && !c.rowActionsOf(row).testFlag(action))
        return false; // that row offers no such button
    const GridCellContext context {c.field, displayRow, row, this};
    Q_EMIT rowActionTriggered(action, context);
    return true;
}

} // namespace kv
