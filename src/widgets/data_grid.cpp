#include "widgets/data_grid.h"

#include "core/number_format.h"
#include "widgets/widget_style.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// ---- model ----

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void GridModel::setRows(const QList<GridRowData> &rows)
{
    m_rows = rows;
    m_checked.clear();
    redisplay();
}

void GridModel::appendRows(const QList<GridRowData> &rows)
{
    m_rows.append(rows);
    redisplay();
}

void GridModel::setFilter(std::function<bool(const GridRowData &)> filter)
{
    m_filter = std::move(filter);
    m_page = 0;
    redisplay();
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
    int passing = 0;
    for (const GridRowData &row : m_rows)
        passing += (!m_filter || m_filter(row)) ? 1 : 0;
    if (m_pageSize <= 0)
        return 1;
    return qMax(1, (passing + m_pageSize - 1) / m_pageSize);
}

void GridModel::redisplay()
{
    beginResetModel();
    m_display.clear();
    int passing = 0;
    const int first = m_pageSize > 0 ? m_page * m_pageSize : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_filter && !m_filter(m_rows.at(i)))
            continue;
        if (passing >= first && (m_pageSize <= 0 || passing < first + m_pageSize))
            m_display.append(i);
        ++passing;
    }
    endResetModel();
}

QList<GridRowData> GridModel::checkedRows() const
{
    QList<GridRowData> rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_checked.contains(i))
            rows.append(m_rows.at(i));
    }
    return rows;
}

void GridModel::setChecked(int displayRow, bool checked)
{
    const int source = m_display.value(displayRow, -1);
    if (source < 0)
        return;
    if (checked)
        m_checked.insert(source);
    else
        m_checked.remove(source);
    Q_EMIT dataChanged(index(displayRow, 0), index(displayRow, columnCount() - 1));
}

bool GridModel::isChecked(int displayRow) const
{
    return m_checked.contains(m_display.value(displayRow, -1));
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
    return parent.isValid() ? 0 : int(m_display.size());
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
    switch (role) {
    case Qt::DisplayRole:
        return c.rowActions.isEmpty() && !c.rowCheckBox ? cellText(index.row(), index.column())
                                                        : QVariant();
    case Qt::TextAlignmentRole:
        return int(c.type == GridColumnType::Number ? Qt::AlignCenter
                                                    : Qt::AlignLeading | Qt::AlignVCenter);
    case CheckedRole:
        return isChecked(index.row());
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

// ---- footer ----

namespace {

class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setFixedHeight(32);
    }

protected:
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
            const QRect cell(offset + header->sectionViewportPosition(logical) + 1, 0,
                             header->sectionSize(logical), height());
            if (c.footer == GridFooterKind::Count) {
                p.drawText(cell, Qt::AlignCenter, m_grid->footerText(logical));
                continue;
            }
            // Title in red, " : ", then the sum.
            const QString title = c.title, separator = u" : "_s;
            const QString sum = m_grid->footerText(logical).mid(title.size() + separator.size());
            const QFontMetrics fm(font());
            const int total = fm.horizontalAdvance(title + separator + sum);
            int x = cell.x() + qMax(0, (cell.width() - total) / 2);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QStringList spans
                = rtl ? QStringList {sum, separator, title} : QStringList {title, separator, sum};
            for (const QString &span : spans) {
                p.setPen(span == title ? QColor(Qt::red) : palette().color(QPalette::Text));
                const int w = fm.horizontalAdvance(span);
                p.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, span);
                x += w;
            }
        }
    }

private:
    DataGrid *m_grid;
};

} // namespace

// ---- grid ----

DataGrid::DataGrid(const QList<GridColumn> &columns, QWidget *parent)
    : QWidget(parent)
{
    m_model = new GridModel(this);
    m_model->setColumns(columns);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->setVisible(false);
    // Fixed row heights: sizing rows to their contents costs seconds on long lists.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(36);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(10);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int i = 0; i < columns.size(); ++i) {
        header->resizeSection(i, int(columns.at(i).width));
        header->setSectionHidden(i, columns.at(i).hidden);
    }
    m_footer = new GridFooter(this);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_view, 1);
    box->addWidget(m_footer);

    const auto changed = [this] {
        m_footer->update();
        if (!m_silent)
            Q_EMIT columnsChanged();
    };
    connect(header, &QHeaderView::sectionResized, this, changed);
    connect(header, &QHeaderView::sectionMoved, this, changed);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, qOverload<>(&QWidget::update));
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
        return QString::number(m_model->displayedCount());
    case GridFooterKind::Sum: {
        double sum = 0;
        for (int r = 0; r < m_model->displayedCount(); ++r)
            sum += m_model->displayedRow(r).value(c.field).toDouble();
        const QString pattern = c.numberPattern.isEmpty() ? u"#,##0.####"_s : c.numberPattern;
        return c.title + u" : "_s + formatWithPattern(sum, pattern);
    }
    }
    return {};
}

} // namespace kv
