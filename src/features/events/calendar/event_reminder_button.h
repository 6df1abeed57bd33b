#pragma once

// The reminder of one document (a saved order): the calendar event tied to it, found on the
// server by the document's id and kind, shown as a compact event box, or, when there is none,
// a button that adds one prefilled from the document.

#include "features/events/calendar/calendar_notifier.h"
#include "features/events/calendar/event_sheets.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QProgressBar;

namespace kv {


class EventReminderButton : public QWidget
{
    Q_OBJECT

public:
    // `document` names the document (iDRef its id, tableRef the index of its kind) and carries
    // the suggested title and dates. A document without an id (not saved yet) shows nothing.
    EventReminderButton(std::shared_ptr<CalendarNotifier> notifier, CalendarEvent document,
                        QWidget *parent = nullptr);

    enum class Shown { nothing, searching, event, addButton };
    Shown shown() const { return m_shown; }
    EventBox *eventBox() const { return m_box; }
    QPushButton *addButton() const { return m_add; }
    EventEditorSheet *editor() const { return m_editor; }

    // Asks the server again for the document's event.
    void search();
    void openAddSheet();

private:
    void showState();

    std::shared_ptr<CalendarNotifier> m_notifier;
    CalendarEvent m_document;
    EventLink m_link;
    bool m_searching = false;
    Shown m_shown = Shown::nothing;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_add = nullptr;
    QPointer<EventBox> m_box;
    QPointer<EventEditorSheet> m_editor;
};

} // namespace kv
