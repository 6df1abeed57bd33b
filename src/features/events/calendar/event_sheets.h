#pragma once

// The sheets of the calendar: the editor that adds or changes one event through the event
// form, and the box that shows one event with its actions (display, update, delete).

#include "features/events/calendar/calendar_notifier.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class EventFormPage;

// The texts the sheets and the calendar pages share, in the language of the moment.
QString calendarSaveFailedText(); // "anErrorOccurred" in the Kurdish edition
QString calendarSavedText();

// A modal sheet over the window: height the window's divided by the given factor, rounded
// corners, a back arrow that closes it.
class CalendarSheet : public QDialog
{
    Q_OBJECT

public:
    CalendarSheet(QWidget *over, double heightDivisor, QWidget *content, bool withBar = true);
    QToolButton *backButton() const { return m_back; }
    // What it was closed with; none when closed without a value (back, Escape).
    const std::optional<QVariant> &resultValue() const { return m_value; }
    // Closes it with the value as its result: accepted with one, rejected without.
    void closeWith(const std::optional<QVariant> &value);

private:
    QToolButton *m_back = nullptr;
    std::optional<QVariant> m_value;
};

// Adds an event (no entry, or the entry of a document to tie it to) or changes one. A failed
// save keeps the sheet open with what was typed; a good one reports and, for an add, closes.
class EventEditorSheet : public CalendarSheet
{
    Q_OBJECT

public:
    EventEditorSheet(std::shared_ptr<CalendarNotifier> notifier, bool isEdit,
                     const std::optional<CalendarEntry> &entry, QWidget *over);
    EventFormPage *form() const { return m_form; }
    bool isEdit() const { return m_edit; }

Q_SIGNALS:
    void created();
    void edited();

private:
    void save(const CalendarEntry &entry);
    void answered(bool ok);

    std::shared_ptr<CalendarNotifier> m_notifier;
    bool m_edit;
    std::optional<CalendarEntry> m_entry;
    std::optional<EventLink> m_link;
    EventFormPage *m_form = nullptr;
};

// The repeat line of an event box: the day for one that does not repeat, else its step and
// its week days or day of the month.
QString eventRepeatLine(const CalendarEntry &entry, bool jalali);
// The Jalali week day, day, month name and year of a date.
QString jalaliLongDate(QDate date);
// 1 = Monday .. 7 = Sunday; any other number gives the empty text.
QString weekdayNameByNumber(int number);

// One event in full. The full form (in the calendar's sheet) has a bar in the event's colour
// and offers display, update and delete (only display for an event of type 6); the compact
// form (a document's reminder) offers delete and update.
class EventBox : public QWidget
{
    Q_OBJECT

public:
    EventBox(std::shared_ptr<CalendarNotifier> notifier, const CalendarEntry &entry, bool fullForm,
             QWidget *parent = nullptr);

    const CalendarEntry &entry() const { return m_entry; }
    QPushButton *action(const QString &name) const; // "eventDisplay", "eventUpdate", "eventDelete"
    QString repeatText() const;
    bool showsTime() const;
    bool showsDescription() const;
    QToolButton *backButton() const { return m_back; }
    // The editor sheet the update action opened, while it is open.
    EventEditorSheet *editor() const { return m_editor; }

    void askRemove();
    void openEditor();

Q_SIGNALS:
    void removed();
    void updated();

private:
    std::shared_ptr<CalendarNotifier> m_notifier;
    CalendarEntry m_entry;
    QLabel *m_repeat = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_description = nullptr;
    QToolButton *m_back = nullptr;
    QPointer<EventEditorSheet> m_editor;
};

// Closes the sheet the event detail stands in, with the value as its result; the back arrow
// passes none, and the screen below shows again. Nothing happens outside a sheet.
void closeEventDetail(QWidget *detail, const std::optional<QVariant> &value = std::nullopt);

// The question before a removal: the title, a green confirm and a red cancel.
class ActionConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    ActionConfirmDialog(const QString &title, QWidget *over);
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace kv
