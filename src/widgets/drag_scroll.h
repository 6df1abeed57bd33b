#pragma once

// Scrolling a view by dragging its content, with any pointer: a mouse or touch-pad button,
// a finger (which reaches the view as the mouse press the system makes of it), a pen, its
// eraser end, or any other tablet tool. A press that does not move past the drag distance
// stays a click; a drag moves the content with the pointer and ends without a click.

#include <QObject>
#include <QPointF>
#include <functional>

class QAbstractScrollArea;
class QEvent;

namespace kv {

class DataGrid;

class DragScroller : public QObject
{
    Q_OBJECT

public:
    // Whether a press at this point of the viewport may start a drag (a row's drag handle,
    // say, keeps its own meaning); unset: everywhere.
    using StartTest = std::function<bool(const QPoint &viewportPos)>;

    // Lives as a child of the area's viewport.
    explicit DragScroller(QAbstractScrollArea *area, StartTest mayStart = {});

    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin(const QPointF &pos, bool tablet);
    bool move(const QPointF &pos);
    // The view had the press: a release far outside it closes the press without a click.
    void cancelViewPress();
    void reset();

    QAbstractScrollArea *m_area;
    QWidget *m_viewport;
    StartTest m_mayStart;
    QPointF m_start;
    int m_startH = 0;
    int m_startV = 0;
    bool m_active = false;
    bool m_dragging = false;
    bool m_tablet = false; // the pen pressed: the mouse events made of it are its echo
    bool m_swallowEcho = false; // the echo of a pen's release after a drag
    bool m_cancelling = false;
};

// Turns dragging on for the area; the scroller goes with the area.
DragScroller *enableDragScroll(QAbstractScrollArea *area, DragScroller::StartTest mayStart = {});
// The grid's rows and columns by dragging; a press on a row's drag handle still moves the row.
DragScroller *enableGridDragScroll(DataGrid *grid);

} // namespace kv
