/*
 * Looks up the calendar event linked to a document and shows one of four things: nothing, a
 * running bar, the event's box or an add button. A search goes out through the notifier, and its
 * answer comes back through stateChanged into showState, which picks what is shown. The notifier's
 * state is shared, so an answer counts only while this widget is searching and the link matches
 * its own. Saving or deleting the event starts a new search.
 */
#include "features/events/calendar/event_reminder_button.h"

#include "core/texts.h"
#include "features/events/calendar/event_sheets.h"

#include <QCoroTask>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

EventReminderButton::EventReminderButton(std::shared_ptr<CalendarNotifier> notifier,
                                         CalendarEvent document, QWidget *parent)
    : QWidget(parent)
    , m_notifier(std::move(notifier))
    , m_document(std::move(document))
    , m_link {m_document.iDRef.value_or(0), m_document.tableRef.value_or(0)}
{
    setObjectName(u"eventReminderButton"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(120);
    column->addWidget(m_progress, 0, Qt::AlignCenter);
    m_add = new QPushButton(QIcon::fromTheme(u"list-add"_s),
                            Tr {u"addEvent"_s, u"افزودن رویداد"_s, u"addEvent"_s}.str(), this);
    m_add->setObjectName(u"reminderAdd"_s);
    m_add->setFixedSize(200, 60);
    connect(m_add, &QPushButton::clicked, this, &EventReminderButton::openAddSheet);
    column->addWidget(m_add, 0, Qt::AlignLeading | Qt::AlignTop);
    column->addStretch(1);
    connect(m_notifier.get(), &CalendarNotifier::stateChanged, this, &EventReminderButton::showState);
    showState();
    // Delayed until the event loop runs, so the search starts after the constructor has returned.
    if (m_link.idRef >= 1)
        QTimer::singleShot(0, this, &EventReminderButton::search);
}

void EventReminderButton::search()
{
    if (m_link.idRef < 1)
        return;
    // Set before the call, as showState ignores state changes while this is false.
    m_searching = true;
    QCoro::connect(m_notifier->findLinkedEvent(m_document), this, [] {});
}

void EventReminderButton::showState()
{
    const CalendarState &state = m_notifier->state();
    // Only an answer for this document counts; another page's search leaves this one as it is.
    if (state.linkFor == m_link && m_searching) {
        // A final answer ends the search, so later changes of the shared state leave this widget
        // alone. A failure shows nothing, not the add button.
        if (state.link == EventLinkStatus::result || state.link == EventLinkStatus::failed)
            m_searching = false;
        Shown next = Shown::nothing;
        if (state.link == EventLinkStatus::searching)
            next = Shown::searching;
        else if (state.link == EventLinkStatus::result)
            next = state.linkFound ? Shown::event : Shown::addButton;
        if (next == Shown::event) {
            const std::optional<CalendarEntry> entry = calendarEventToEntry(*state.linkedEvent);
            if (!entry)
                next = Shown::nothing;
            else if (!m_box || m_box->entry() != *entry) {
                // The box is rebuilt only for a changed entry; an equal one keeps its box, with an
                // editor that may be open on it.
                delete m_box;
                m_box = new EventBox(m_notifier, *entry, false, this);
                static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_box, 1);
                connect(m_box, &EventBox::removed, this, &EventReminderButton::search);
                // An edit sheet does not close itself after a save, so it is closed here. The box
                // is checked again because the search may have replaced it.
                connect(m_box, &EventBox::updated, this, [this] {
                    search();
                    if (m_box && m_box->editor())
                        m_box->editor()->accept();
                });
            }
        }
        m_shown = next;
    } else if (m_link.idRef < 1) {
        m_shown = Shown::nothing;
    }
    m_progress->setVisible(m_shown == Shown::searching);
    m_add->setVisible(m_shown == Shown::addButton);
    if (m_box)
        m_box->setVisible(m_shown == Shown::event);
}

void EventReminderButton::openAddSheet()
{
    // Opened for adding, the sheet emits created and then closes by itself.
    m_editor = new EventEditorSheet(m_notifier, false, calendarEventToEntry(m_document), this);
    connect(m_editor, &EventEditorSheet::created, this, &EventReminderButton::search);
    connect(m_editor, &EventEditorSheet::edited, this, [this] {
        search();
        if (m_editor)
            m_editor->accept();
    });
    m_editor->open();
}

} // namespace kv
