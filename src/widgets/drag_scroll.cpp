/*
 * Watches the events of an area's viewport and turns a press followed by enough movement into
 * scrolling. A press records the pointer and both scroll bars, moves are measured against that
 * start, and the release clears the state. Until the drag distance is reached the view receives
 * the events as usual; from then on they are kept from it. Mouse and pen share this path, with
 * m_tablet telling which of them drives, so that mouse events made from a pen don't start or end a
 * drag of their own.
 */
#include "widgets/drag_scroll.h"

#include "widgets/data_grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabletEvent>

namespace kv {

// The filter sits on the viewport, not the area, because that is the widget the pointer events are
// sent to.
DragScroller::DragScroller(QAbstractScrollArea *area, StartTest mayStart)
    : QObject(area->viewport())
    , m_area(area)
    , m_viewport(area->viewport())
    , m_mayStart(std::move(mayStart))
{
    m_viewport->installEventFilter(this);
}

DragScroller *enableDragScroll(QAbstractScrollArea *area, DragScroller::StartTest mayStart)
{
    return new DragScroller(area, std::move(mayStart));
}

DragScroller *enableGridDragScroll(DataGrid *grid)
{
    return enableDragScroll(grid->view(), [grid](const QPoint &at) {
        // The index is invalid where the grid has no cell, so validity is tested before its column
        // is looked up.
        const QModelIndex cell = grid->view()->indexAt(at);
        return !cell.isValid() || !grid->column(cell.column()).rowDragHandle;
    });
}

// Leaves m_swallowEcho alone, since it has to outlast the end of a pen's drag.
void DragScroller::reset()
{
    m_active = false;
    m_dragging = false;
    m_tablet = false;
}

void DragScroller::begin(const QPointF &pos, bool tablet)
{
    m_active = true;
    m_dragging = false;
    m_tablet = tablet;
    // A new press drops an echo that never came, so it can't swallow this press's own release.
    m_swallowEcho = false;
    m_start = pos;
    m_startH = m_area->horizontalScrollBar()->value();
    m_startV = m_area->verticalScrollBar()->value();
}

bool DragScroller::move(const QPointF &pos)
{
    // Measured from the press and not from the last move, so rounding doesn't add up over a long
    // drag.
    const QPointF delta = pos - m_start;
    if (!m_dragging) {
        // With a drag distance of 10, a move of 6 across and 3 down is still a click; 6 and 4
        // starts the drag.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        cancelViewPress();
    }
    // The content follows the pointer; in a right-to-left view the columns run the other way.
    const int dx = qRound(delta.x());
    QScrollBar *h = m_area->horizontalScrollBar();
    h->setValue(m_area->isRightToLeft() ? m_startH + dx : m_startH - dx);
    // From a start value of 200, moving the pointer down by 30 sets 170; the bar itself limits
    // values outside its range.
    m_area->verticalScrollBar()->setValue(m_startV - qRound(delta.y()));
    return true;
}

void DragScroller::cancelViewPress()
{
    QWidget *viewport = m_viewport;
    const QPointF away(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, away, viewport->mapToGlobal(away),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Lets the made-up release pass our own filter. Otherwise it would count as the end of the
    // drag and reset the state in the middle of move().
    m_cancelling = true;
    QCoreApplication::sendEvent(viewport, &release);
    m_cancelling = false;
}

bool DragScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_viewport || m_cancelling)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The mouse press the system makes of a pen's press: the pen drives the drag.
        if (m_active && m_tablet && mouse->source() != Qt::MouseEventNotSynthesized)
            return false;
        if (mouse->button() != Qt::LeftButton
            || (m_mayStart && !m_mayStart(mouse->position().toPoint()))) {
            // Clears what an earlier press may have left, so later moves can't continue it.
            reset();
            return false;
        }
        begin(mouse->position(), false);
        return false;
    }
    case QEvent::TabletPress: {
        const auto *pen = static_cast<QTabletEvent *>(event);
        if (m_mayStart && !m_mayStart(pen->position().toPoint())) {
            reset();
            return false;
        }
        // Left unaccepted, so that the press the system makes of it still reaches the view.
        begin(pen->position(), true);
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_active)
            return false;
        if (m_tablet)
            return m_dragging; // the pen's echo: the view sees none of a drag
        if (!(mouse->buttons() & Qt::LeftButton)) {
            reset(); // the release went elsewhere
            return false;
        }
        return move(mouse->position());
    }
    case QEvent::TabletMove: {
        if (!m_active || !m_tablet)
            return false;
        auto *pen = static_cast<QTabletEvent *>(event);
        // Below the drag distance the event stays unaccepted, so the view can still get it as a
        // mouse move.
        if (!move(pen->position()))
            return false;
        pen->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The pen's release has already reset the state, so only this flag can tell that the mouse
        // release belongs to a finished drag. It works once.
        if (m_swallowEcho && mouse->source() != Qt::MouseEventNotSynthesized) {
            m_swallowEcho = false;
            return true;
        }
        if (!m_active || mouse->button() != Qt::LeftButton)
            return false;
        if (m_tablet)
            return m_dragging;
        // Read before reset() clears it.
        const bool dragged = m_dragging;
        reset();
        return dragged; // a drag is no click
    }
    case QEvent::TabletRelease: {
        if (!m_active || !m_tablet)
            return false;
        auto *pen = static_cast<QTabletEvent *>(event);
        const bool dragged = m_dragging;
        reset();
        if (!dragged)
            return false;
        m_swallowEcho = true;
        pen->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace kv
