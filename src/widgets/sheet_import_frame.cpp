#include "widgets/sheet_import_frame.h"

#include "core/texts.h"
#include "core/when_ready.h"
#include "platform/worker_threads.h"
#include "widgets/amount_line_edit.h"
#include "widgets/data_grid.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int kButtonSize = 48;
// A sheet of this many rows or more has its grid rows made off the interface thread.
constexpr qsizetype kRowsMadeInPlace = 5000;
constexpr int kSpacing = 16;

QAbstractButton *commandButton(const SheetCommand &command, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(command.tag);
    button->setToolTip(command.label);
    button->setAccessibleName(command.label);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::StrongFocus);
    const QColor fill
        = command.colour.isValid() ? command.colour : parent->palette().color(QPalette::Highlight);
    const QColor text = fill.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    // The symbol in the button's text colour, so it reads on the coloured circle.
    QPixmap glyph = command.icon.pixmap(QSize(24, 24), parent->devicePixelRatioF());
    {
        QPainter painter(&glyph);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(glyph.rect(), text);
    }
    button->setIcon(QIcon(glyph));
    button->setStyleSheet(
        u"QToolButton { background: %1; color: %2; border: none; border-radius: %3px; }"
        u"QToolButton:focus { border: 3px solid palette(text); }"
        u"QToolButton:disabled { background: palette(mid); }"_s.arg(
            fill.name(), text.name(), QString::number(kButtonSize / 2)));
    return button;
}

} // namespace

SheetImportFrame::SheetImportFrame(const QList<SheetCommand> &commands, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    row->setSpacing(kSpacing);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    auto *stackHolder = new QWidget(this);
    m_stack = new QStackedLayout(stackHolder);
    m_empty
        = new QLabel(Tr {u"هیچ داتایەک بارنەکراوە. کلیکی لە دوگمەی بارکردن بکە بۆ دەستپێکردن."_s,
                         u"دادهای بارگذاری نشده. برای شروع دکمه بارگذاری را بزنید."_s,
                         u"No data loaded. Click the load button to begin."_s,
                         u"لم يتم تحميل بيانات. انقر على زر التحميل للبدء."_s},
                     stackHolder);
    m_empty->setObjectName(u"sheetEmptyText"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_grid = new DataGrid(stackHolder);
    m_grid->setObjectName(u"sheetGrid"_s);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    left->addWidget(stackHolder, 1);
    m_progress = new QLabel(this);
    m_progress->setObjectName(u"sheetProgressText"_s);
    m_progress->setVisible(false);
    left->addWidget(m_progress);
    row->addLayout(left, 1);

    auto *column = new QVBoxLayout;
    column->setSpacing(kSpacing);
    column->addStretch(1);
    for (const SheetCommand &command : commands) {
        QAbstractButton *button = commandButton(command, this);
        m_buttons.insert(command.tag, button);
        column->addWidget(button);
        connect(button, &QAbstractButton::clicked, this,
                [this, tag = command.tag] { Q_EMIT commandTriggered(tag); });
    }
    row->addLayout(column);
}

namespace {

// The grid rows of a sheet's rows, one field per column place. A row's cells go into its map
// in the map's own key order ("c0", "c1", "c10", ...), each at the end, so that a large sheet
// is not searched and formatted cell by cell. Safe to run on any thread.
QList<GridRowData> sheetGridRows(const QList<QStringList> &cells, const QStringList &fields)
{
    QList<qsizetype> keyOrder(fields.size());
    std::iota(keyOrder.begin(), keyOrder.end(), qsizetype(0));
    std::sort(keyOrder.begin(), keyOrder.end(),
              [&fields](qsizetype a, qsizetype b) { return fields.at(a) < fields.at(b); });
    QList<GridRowData> rows;
    rows.reserve(cells.size());
    for (const QStringList &row : cells) {
        GridRowData data;
        for (const qsizetype c : std::as_const(keyOrder)) {
            if (c < row.size())
                data.insert(data.cend(), fields.at(c), row.at(c));
        }
        rows.append(std::move(data));
    }
    return rows;
}

} // namespace

void SheetImportFrame::showTable(const SheetTable &table,
                                 const std::function<QString(const QString &)> &title)
{
    const int generation = ++m_showGeneration;
    if (!table.loaded) {
        m_grid->model()->setRows({});
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    qsizetype width = table.headers.size();
    for (const QStringList &row : table.rows)
        width = std::max(width, row.size());
    QList<GridColumn> columns;
    columns.reserve(width);
    QStringList fields;
    fields.reserve(width);
    // Headers may repeat or be empty, so a column's field is its place, not its text.
    for (qsizetype c = 0; c < width; ++c) {
        fields.append(u"c%1"_s.arg(c));
        GridColumn column;
        column.field = fields.constLast();
        const QString header = c < table.headers.size() ? table.headers.at(c) : QString();
        const QString shown = title ? title(header) : QString();
        column.title = shown.isEmpty() ? header : shown;
        column.width = 140;
        column.editable = false;
        // Shown in the profile's digits; the table keeps the sheet's own text.
        column.formatter = [](const QVariant &value) { return profileDigits(value.toString()); };
        columns.append(column);
    }
    const auto show = [this](const QList<GridColumn> &columns, const QList<GridRowData> &rows) {
        m_grid->setColumns(columns);
        m_grid->model()->setRows(rows);
        m_stack->setCurrentWidget(m_grid);
    };
    if (table.rows.size() < kRowsMadeInPlace) {
        show(columns, sheetGridRows(table.rows, fields));
        return;
    }
    // The rows of a large sheet are made off the interface thread, which would otherwise stand
    // still for a fifth of a second per 100 000 rows; the grid shows them when they are ready,
    // unless another table was shown meanwhile.
    whenReady(this,
              QtConcurrent::run(&workerThreads(),
                                [cells = table.rows, fields] { return sheetGridRows(cells, fields); }),
              [this, generation, columns, show](const QList<GridRowData> &rows) {
                  if (m_showGeneration == generation)
                      show(columns, rows);
              });
}

void SheetImportFrame::setRunning(bool running, const QStringList &free)
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(!running || free.contains(it.key()));
    if (!running)
        m_progress->setVisible(false);
}

void SheetImportFrame::setProgressText(const QString &text)
{
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

} // namespace kv
