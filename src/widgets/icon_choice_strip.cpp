/*
 * Shows menu entries as a scrollable grid of icon buttons and reports which one was tapped or
 * double tapped. Setting entries or options rebuilds the buttons, and a button's index in m_cells
 * is also its entry's index in m_entries. With m_close set, a choice also finishes the surrounding
 * dialog with the entry's value.
 */
#include "widgets/icon_choice_strip.h"

#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

IconChoiceStrip::IconChoiceStrip(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    m_content = new QWidget(scroll);
    m_grid = new QGridLayout(m_content);
    scroll->setWidget(m_content);
}

void IconChoiceStrip::setEntries(const QList<MenuEntry> &entries)
{
    m_entries = entries;
    rebuild();
}

void IconChoiceStrip::setOptions(const Options &options)
{
    m_options = options;
    rebuild();
}

void IconChoiceStrip::rebuild()
{
    // Later: the strip may be refilled from the slot of one of its own cells.
    for (QToolButton *cell : std::as_const(m_cells)) {
        // Hidden at once because deletion waits for the event loop; a hidden widget takes no room
        // in the layout meanwhile.
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    QWidget *owner = parentWidget();
    m_grid->setSpacing(isWideLayout(owner) ? 0 : 5);
    const int cellWidth = qMax(1, m_options.maxCellWidth);
    // The parent's width at this moment decides the columns, or four without a parent. At 500 wide
    // with cells of 120 there are 4 per row, so entry 5 lands in row 1, column 1.
    const int perRow = qMax(1, (owner ? owner->width() : 4 * cellWidth) / cellWidth);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *cell = new QToolButton(m_content);
        cell->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        cell->setIcon(m_entries.at(i).icon);
        cell->setIconSize(QSize(50, 50));
        cell->setText(m_entries.at(i).label);
        cell->setFont(fontOfSize(18));
        cell->setMaximumWidth(cellWidth);
        cell->setFixedHeight(m_options.cellHeight);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cell->setStyleSheet(
            u"QToolButton{border-radius:10px;background:palette(base);border:1px solid palette(mid);}"_s);
        cell->installEventFilter(this);
        connect(cell, &QToolButton::clicked, this, [this, i] { tap(i); });
        m_grid->addWidget(cell, i / perRow, i % perRow);
        m_cells.append(cell);
    }
}

// The entry's value becomes the dialog's result code. A strip whose window is not a dialog closes
// nothing.
void IconChoiceStrip::closeWith(int entry)
{
    if (!m_close)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(window());
        dialog && static_cast<QWidget *>(dialog) != this)
        dialog->done(m_entries.at(entry).value);
}

void IconChoiceStrip::tap(int entry)
{
    // The dialog is finished before the signal goes out, so slots see its result already set.
    closeWith(entry);
    Q_EMIT tapped(entry);
}

void IconChoiceStrip::doubleTap(int entry)
{
    closeWith(entry);
    Q_EMIT doubleTapped(entry);
}

bool IconChoiceStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Only the pointer is compared, so the cast is harmless for an object that is not a cell;
        // it gives -1.
        const int index = int(m_cells.indexOf(static_cast<QToolButton *>(watched)));
        if (index >= 0) {
            doubleTap(index);
            // Eating the event keeps the button from taking the second press, which would emit
            // tapped again; the first click has already emitted it once.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
