/*
 * Narrows a grid's columns so that chosen fields fit the viewport, and keeps marks on widgets as
 * dynamic properties. A keeper object, attached to the grid, remembers the unsqueezed widths and
 * refits on each resize, show or column change. The marking functions only store and read
 * properties, so they need no particular widget class.
 */
#include "widgets/in_sight.h"

#include "widgets/data_grid.h"

#include <QEvent>
#include <QHash>
#include <QTableView>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const char *const kInSightColumns = "kvInSightColumns";
const char *const kInSight = "kvInSight";
const char *const kCode = "kvCode";

// Fits the grid's columns each time its viewport changes width; the widths the columns had
// before (or were given since by the user or the screen) are the ones it narrows from.
class ColumnSightKeeper : public QObject
{
public:
    ColumnSightKeeper(DataGrid *grid, QStringList fields)
        : QObject(grid)
        , m_grid(grid)
        , m_fields(std::move(fields))
    {
        rebase();
        grid->view()->viewport()->installEventFilter(this);
        connect(grid, &DataGrid::columnsChanged, this, [this] {
            // The keeper's own resizing is ignored. Otherwise the narrowed widths would become the
            // new base, and the columns could not grow back when the viewport widens.
            if (m_fitting)
                return;
            rebase();
            fit();
        });
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void rebase()
    {
        m_base.clear();
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            m_base.insert(c, m_grid->columnWidth(c));
    }

    void fit()
    {
        const int port = m_grid->view()->viewport()->width();
        // There is nothing to fit to before the viewport has a width.
        if (port <= 0 || m_fitting)
            return;
        const QList<int> order = m_grid->columnOrder();
        qsizetype last = -1;
        for (const QString &field : std::as_const(m_fields)) {
            const int c = m_grid->columnOf(field);
            if (c >= 0 && !m_grid->isHidden(c))
                last = qMax(last, order.indexOf(c));
        }
        if (last < 0)
            return;
        // Every shown column up to the last wanted one takes part, named or not, since each pushes
        // that one to the right. With the order 2, 0, 1 and column 0 wanted, columns 2 and 0 are
        // narrowed.
        QList<int> leading;
        for (qsizetype i = 0; i <= last; ++i)
            if (!m_grid->isHidden(order[i]))
                leading.append(order[i]);
        // Starting from the base widths, not the current ones, lets a wider viewport restore them.
        QHash<int, double> width = m_base;
        // Narrowed in proportion; a column that reaches its minimum stays there and the rest
        // share what is left.
        QList<int> flexible = leading;
        double fixed = 0;
        for (bool again = true; again && !flexible.isEmpty();) {
            again = false;
            double wanted = 0;
            for (int c : std::as_const(flexible))
                wanted += m_base.value(c);
            // With a port of 301 the room is 300. Two columns of 200 scale by 0.75 to 150 each. If
            // the first has a minimum of 180, it is fixed there and the pass restarts: the room is
            // 120, so the second gets 120.
            const double room = port - 1 - fixed;
            if (wanted <= room)
                break;
            const double scale = qMax(0.0, room) / wanted;
            for (qsizetype i = 0; i < flexible.size(); ++i) {
                const int c = flexible[i];
                // A column already narrower than its minimum is not widened to it.
                const double least = qMin(m_grid->column(c).minWidth, m_base.value(c));
                width[c] = m_base.value(c) * scale;
                if (width[c] < least) {
                    width[c] = least;
                    fixed += least;
                    flexible.removeAt(i);
                    again = true;
                    break;
                }
            }
        }
        m_fitting = true;
        for (auto it = width.cbegin(); it != width.cend(); ++it)
            if (qAbs(m_grid->columnWidth(it.key()) - it.value()) >= 1)
                m_grid->resizeColumn(it.key(), std::floor(it.value()));
        m_fitting = false;
    }

    DataGrid *m_grid;
    QStringList m_fields;
    QHash<int, double> m_base;
    bool m_fitting = false;
};

} // namespace

void keepColumnsInSight(DataGrid *grid, const QStringList &fields)
{
    if (!grid)
        return;
    grid->setProperty(kInSightColumns, fields);
    // The grid is the keeper's parent and deletes it.
    new ColumnSightKeeper(grid, fields);
}

QStringList columnsKeptInSight(const QWidget *grid)
{
    return grid ? grid->property(kInSightColumns).toStringList() : QStringList();
}

void markInSight(QWidget *field, bool on)
{
    if (field)
        field->setProperty(kInSight, on);
}

bool isMarkedInSight(const QWidget *field)
{
    return field && field->property(kInSight).toBool();
}

void markAsCode(QWidget *widget)
{
    if (widget)
        widget->setProperty(kCode, true);
}

bool isMarkedAsCode(const QWidget *widget)
{
    // The search climbs through the parents, so marking a container covers everything inside it.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(kCode).toBool())
            return true;
    return false;
}

QString isolatedCode(const QString &code)
{
    // Wraps the code in a left-to-right isolate and its closing mark, so right-to-left text around
    // it does not reorder its characters. Empty text stays empty, without invisible marks.
    return code.isEmpty() ? code : u"\u2066"_s + code + u"\u2069"_s;
}

} // namespace kv
