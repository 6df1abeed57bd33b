/*
 * Provides the windows and the box through which calendar events are shown, edited and deleted.
 * EventBox displays one entry and opens either a confirmation or an EventEditorSheet, which wraps
 * an EventFormPage in a scrolling sheet. The form's saveRequested leads to save, which calls the
 * notifier, and the callbacks lead to answered, which reports the result and emits created or
 * edited. Sheets delete themselves on closing while requests may still be running, so the
 * callbacks hold guarded pointers. The text functions in between turn dates and repeat rules into
 * lines for the box.
 */
#include "features/events/calendar/event_sheets.h"

#include "core/date_format.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/events/calendar/event_form.h"
#include "widgets/colored_button.h"
#include "widgets/floating_message.h"

#include <QCoroTask>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The application window under any sheets: sizes and margins are measured on it.
QWidget *windowOf(QWidget *w)
{
    QWidget *top = w ? w->window() : nullptr;
    // Climbs from dialog to dialog, so a confirmation opened from a sheet is still measured on the
    // main window. A dialog without a parent is returned itself, and null stays null.
    while (qobject_cast<QDialog *>(top) && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// Light by its relative luminance: black controls read on it.
bool isLightColour(const QColor &c)
{
    // Turns an sRGB channel of 0 to 255 into linear light, as the weights below apply to linear
    // values only.
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    // Near 0.179 black and white have equal contrast against the colour; above it black reads
    // better. A grey of 128 comes to about 0.216 and so counts as light.
    return l > 0.179;
}

// A size of 0 keeps the inherited font. The Maximum policy stops the label from growing taller
// than its text needs, leaving spare height to the stretch in the box.
QLabel *part(QWidget *parent, const QString &name, const QString &text, int size = 0)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(6);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (size > 0) {
        QFont f = label->font();
        f.setPixelSize(size);
        label->setFont(f);
    }
    return label;
}

} // namespace

QString calendarSaveFailedText()
{
    return Tr {u"anErrorOccurred"_s, u"خطایی رخ داد"_s, u"anErrorOccurred"_s}.str();
}

QString calendarSavedText()
{
    return Tr {u"ڕووداوەکە بە سەرکەوتوویی زیادکرا."_s, u"رویداد با موفقیت اضافه شد."_s,
               u"ڕووداوەکە بە سەرکەوتوویی زیادکرا."_s}
        .str();
}

// The parent is the application window and not the widget passed in, so the sheet outlives that
// widget if it is replaced. The sheet deletes itself once closed; code that keeps a pointer to it
// has to guard it.
CalendarSheet::CalendarSheet(QWidget *over, double heightDivisor, QWidget *content, bool withBar)
    : QDialog(windowOf(over))
{
    setObjectName(u"calendarSheet"_s);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (withBar) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(8, 8, 8, 0);
        m_back = new QToolButton(this);
        m_back->setObjectName(u"sheetBack"_s);
        m_back->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
        m_back->setAutoRaise(true);
        connect(m_back, &QToolButton::clicked, this, &QDialog::reject);
        bar->addWidget(m_back);
        bar->addStretch(1);
        column->addLayout(bar);
    }
    // Adding the content to the layout makes it a child of the sheet, which then owns it.
    column->addWidget(content, 1);
    setStyleSheet(u"QDialog#calendarSheet { border-radius: 30px; }"_s);
    if (QWidget *w = windowOf(over)) {
        // A window 900 pixels high with a divisor of 1.2 gives a sheet of 750. The width follows
        // the window up to 900 pixels. The divisor must be above zero.
        const int height = int(w->height() / heightDivisor);
        resize(std::min(w->width(), 900), height);
    }
}

void CalendarSheet::closeWith(const std::optional<QVariant> &value)
{
    // Stored before closing, because accept and reject emit their signals at once and a listener
    // may want the value. No value means the sheet was dismissed.
    m_value = value;
    if (value)
        accept();
    else
        reject();
}

void closeEventDetail(QWidget *detail, const std::optional<QVariant> &value)
{
    // Starts at the widget itself and closes only the nearest sheet around it. Outside a sheet the
    // loop runs out and nothing happens.
    for (QWidget *w = detail; w; w = w->parentWidget()) {
        if (auto *sheet = qobject_cast<CalendarSheet *>(w)) {
            sheet->closeWith(value);
            return;
        }
    }
}

// Wraps the form in a scroll area, so that it stays usable when the sheet is lower than the form.
// isEdit sets the button's caption and also decides between creating and updating in save.
EventEditorSheet::EventEditorSheet(std::shared_ptr<CalendarNotifier> notifier, bool isEdit,
                                   const std::optional<CalendarEntry> &entry, QWidget *over)
    : CalendarSheet(over, 1.2, new QScrollArea)
    , m_notifier(std::move(notifier))
    , m_edit(isEdit)
    , m_entry(entry)
{
    setObjectName(u"eventEditorSheet"_s);
    // The document the entry belongs to goes with this sheet's own save, and only with it.
    if (entry) {
        // The entry is turned back into an event to read the document's id and kind. One of them
        // being non-zero is enough for a link; with both at 0, m_link keeps its default.
        const CalendarEvent stored = calendarEntryToEvent(*entry);
        if (stored.iDRef.value_or(0) != 0 || stored.tableRef.value_or(0) != 0)
            m_link = EventLink {stored.iDRef.value_or(0), stored.tableRef.value_or(0)};
    }
    // The scroll area was created in the call to the base constructor, so no variable holds it and
    // it has to be looked up.
    auto *scroll = findChild<QScrollArea *>();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent until setWidget takes it over. The layout is filled before that, as a scroll
    // area expects of its widget.
    auto *holder = new QWidget;
    auto *pad = new QVBoxLayout(holder);
    pad->setContentsMargins(20, 20, 20, 20);
    m_form = new EventFormPage(entry, isEdit, holder);
    pad->addWidget(m_form);
    pad->addStretch(1);
    scroll->setWidget(holder);
    connect(m_form, &EventFormPage::saveRequested, this, &EventEditorSheet::save);
    m_form->titleField()->setFocus();
}

// Sends the form's entry to the notifier, to create or to update. The result arrives later through
// one of the two callbacks, and both end in answered.
void EventEditorSheet::save(const CalendarEntry &entry)
{
    // The user can close the sheet while the request is running, and closing deletes it. The
    // callbacks then find a null pointer and do nothing.
    QPointer<EventEditorSheet> self(this);
    m_form->setSaving(true);
    auto onError = [self] {
        if (self)
            self->answered(false);
    };
    auto onSuccess = [self] {
        if (self)
            self->answered(true);
    };
    if (!m_edit) {
        QCoro::connect(m_notifier->createCalendarEvent(entry, m_link, onError, onSuccess), this, [] {});
        return;
    }
    // The id comes from the entry the sheet was opened with, since the one built by the form has
    // none. Without a stored event the id sent is 0.
    const std::optional<CalendarEvent> stored = m_entry ? storedEventOf(*m_entry) : std::nullopt;
    const qint64 id = stored ? stored->id.value_or(0) : 0;
    QCoro::connect(m_notifier->updateCalendarEvent(entry, id, m_link, onError, onSuccess), this, [] {});
}

// Takes the button out of its waiting state first, for both outcomes, so that a failed save can be
// tried again.
void EventEditorSheet::answered(bool ok)
{
    m_form->setSaving(false);
    if (!ok) {
        // The sheet stays with what was typed; the message shows over it.
        QCoro::connect(m_notifier->loadCalendarEvents(), this, [] {});
        showFloatingMessage(this, calendarSaveFailedText());
        return;
    }
    m_form->saveSucceeded();
    // The message goes on the window beneath, where it remains after the sheet has closed.
    QWidget *page = parentWidget();
    showFloatingMessage(page ? page : this, calendarSavedText());
    if (!m_edit) {
        // The reload is tied to the window or the notifier and not to the sheet, which is about to
        // delete itself.
        QCoro::connect(m_notifier->loadCalendarEvents(), page ? static_cast<QObject *>(page) : m_notifier.get(),
                       [] {});
        // Emitted before accept, so listeners run while the sheet still exists.
        Q_EMIT created();
        accept();
        return;
    }
    // After an update the sheet stays open and leaves closing to whoever listens, as
    // EventReminderButton does once it has started its search.
    Q_EMIT edited();
}

// Numbers run from 1 for Monday to 7 for Sunday, as in Qt: 6 reads index 5, Saturday. Numbers
// outside that range give an empty text.
QString weekdayNameByNumber(int number)
{
    // The Kurdish edition shows the English column.
    static const std::array<std::array<const char16_t *, 2>, 7> names {{
        {u"دوشنبه", u"Monday"},
        {u"سه شنبه", u"tuesday"},
        {u"چهارشنبه", u"Wednesday"},
        {u"پنجشنبه", u"Thursday"},
        {u"جمعه", u"Friday"},
        {u"شنبه", u"Saturday"},
        {u"یکشنبه", u"Sunday"},
    }};
    if (number < 1 || number > 7)
        return {};
    const auto &n = names[size_t(number - 1)];
    // In each pair the Persian name comes first and the English second, while Tr takes Persian in
    // the middle, hence the swapped indexes.
    return Tr {QString::fromUtf16(n[1]), QString::fromUtf16(n[0]), QString::fromUtf16(n[1])}.str();
}

// Gives week day, day, month name and year in the Jalali calendar. 20 March 2024, a Wednesday,
// becomes day 1 of the first month of 1403. The date must be valid, since its parts are used as
// array indexes.
QString jalaliLongDate(QDate date)
{
    static const std::array<const char16_t *, 7> days {u"شنبه",     u"یک شنبه",  u"دو شنبه", u"سه شنبه",
                                                       u"چهار شنبه", u"پنج شنبه", u"جمعه"};
    static const std::array<const char16_t *, 12> months {
        u"فروردین", u"اردیبهشت", u"خرداد", u"تیر",  u"مرداد", u"شهریور",
        u"مهر",     u"آبان",     u"آذر",   u"دی",   u"بهمن",  u"اسفند"};
    const YearMonthDay j = gregorianToJalali(date.year(), date.month(), date.day());
    // The names start at Saturday while Qt counts from Monday as 1. Saturday, 6, gives 0; Sunday,
    // 7, has remainder 0 and gives 1; Friday, 5, gives 6.
    const int fromSaturday = date.dayOfWeek() % 7 == 6 ? 0 : (date.dayOfWeek() % 7) + 1;
    return QString::fromUtf16(days[size_t(fromSaturday)]) + u' ' + QString::number(j.day) + u' '
        + QString::fromUtf16(months[size_t(j.month - 1)]) + u' ' + u"%1"_s.arg(j.year, 4, 10, QLatin1Char('0'));
}

// Describes the repeat in one line. A step of 0 has its own wording instead of "each 0".
QString eventRepeatLine(const CalendarEntry &entry, bool jalali)
{
    const EntryRecurrence &r = entry.recurrenceSettings;
    const int n = r.repeatStep;
    const Tr each {u"each"_s, u"هر"_s, u"each"_s};
    QString days;
    // Week days are stored from 0 and the name function counts from 1. They are listed in stored
    // order, and only the weekly case uses the result.
    for (int w : r.weekdays)
        days += u"  "_s + weekdayNameByNumber(w + 1);
    switch (r.frequency) {
    // Without a repeat the line is simply the date, in the calendar the caller asked for.
    case RepeatFrequency::doNotRepeat:
        return jalali ? jalaliLongDate(entry.date) : formatDayMonthYear(DateTime(entry.date, 0));
    case RepeatFrequency::daily:
        if (n > 0)
            return each.str() + u' ' + QString::number(n) + u' ' + Tr {u"رۆژ"_s, u"روز"_s, u"رۆژ"_s}.str();
        if (n == 0)
            return Tr {u"ڕۆژانە"_s, u"روزانه"_s, u"ڕۆژانە"_s}.str();
        return {};
    // A step of 2 with days 0 and 2 gives "each 2" and the word for week, then a colon, Monday and
    // Wednesday.
    case RepeatFrequency::weekly: {
        const QString head = n != 0
            ? each.str() + u' ' + QString::number(n) + u' ' + Tr {u"هەفتە"_s, u"هفته"_s, u"هەفتە"_s}.str()
            : Tr {u"بینینی هەفتە"_s, u"نمایش هفته"_s, u"بینینی هەفتە"_s}.str();
        return head + u" : "_s + days;
    }
    case RepeatFrequency::monthly: {
        const QString head = n != 0
            ? each.str() + u' ' + QString::number(n) + u' ' + Tr {u"مانگ"_s, u"ماه"_s, u"مانگ"_s}.str()
            : Tr {u"monthly"_s, u"ماهانه"_s, u"monthly"_s}.str();
        // The day of the month depends on the calendar: the Jalali day is padded to two digits, so
        // 5 shows as 05, while the Gregorian day is not padded.
        const QString day = jalali
            ? u"%1"_s.arg(gregorianToJalali(entry.date.year(), entry.date.month(), entry.date.day()).day, 2, 10,
                          QLatin1Char('0'))
            : QString::number(entry.date.day());
        return head + u" : "_s + day;
    }
    case RepeatFrequency::yearly:
        break;
    }
    return {};
}

// Asks for a yes or no through accepted and rejected. It deletes itself on closing, so callers
// connect to the signals and don't keep the dialog.
ActionConfirmDialog::ActionConfirmDialog(const QString &title, QWidget *over)
    : QDialog(windowOf(over))
{
    setObjectName(u"actionConfirmDialog"_s);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *confirm = new ColoredButton(this);
    confirm->setObjectName(u"confirmButton"_s);
    confirm->setColour(QColor(0x43, 0xA0, 0x47));
    confirm->setText(Tr {u"دڵنیاکردنەوە"_s, u"تأیید"_s, u"دڵنیاکردنەوە"_s}.str());
    auto *cancel = new ColoredButton(this);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setColour(QColor(0xE5, 0x39, 0x35));
    cancel->setText(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"پاشگەزبون"_s}.str());
    m_confirm = confirm;
    m_cancel = cancel;
    column->addWidget(confirm);
    column->addWidget(cancel);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (QWidget *w = windowOf(over)) {
        // A window at least as high as it is wide leaves 20 pixels on each side, so 400 by 800
        // gives a width of 360. A wider one leaves a quarter on each side, so 1200 by 800 gives
        // 600. The result is never under 200.
        const int margin = w->height() >= w->width() ? 20 : w->width() / 4;
        setFixedWidth(std::max(200, w->width() - 2 * margin));
    }
}

// Shows one entry as it was when the box was made; after a change the owner builds a new box. The
// full form adds a coloured bar with a back button and a display action, while the compact form
// has only delete and update.
EventBox::EventBox(std::shared_ptr<CalendarNotifier> notifier, const CalendarEntry &entry,
                   bool fullForm, QWidget *parent)
    : QWidget(parent)
    , m_notifier(std::move(notifier))
    , m_entry(entry)
{
    setObjectName(u"eventBox"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (fullForm) {
        auto *bar = new QFrame(this);
        bar->setObjectName(u"eventBoxBar"_s);
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, entry.color);
        bar->setPalette(pal);
        auto *row = new QHBoxLayout(bar);
        m_back = new QToolButton(bar);
        m_back->setObjectName(u"eventBoxBack"_s);
        m_back->setAutoRaise(true);
        m_back->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
        QPalette backPal = m_back->palette();
        // The bar has the event's own colour, so the arrow turns black or white to stay readable
        // on it.
        backPal.setColor(QPalette::ButtonText, isLightColour(entry.color) ? Qt::black : Qt::white);
        m_back->setPalette(backPal);
        connect(m_back, &QToolButton::clicked, this, [this] { closeEventDetail(this); });
        row->addWidget(m_back);
        row->addStretch(1);
        outer->addWidget(bar);
    }
    auto *box = new QFrame(this);
    box->setObjectName(u"eventBoxFace"_s);
    box->setStyleSheet(u"QFrame#eventBoxFace { background: white; border: 1px solid black; border-radius: 8px; }"_s);
    auto *column = new QVBoxLayout(box);
    // pixelSize is -1 for a font that is set in points; the title size is then worked out from 14
    // and comes to 17.
    const int base = font().pixelSize() > 0 ? font().pixelSize() : 14;
    column->addWidget(part(box, u"eventBoxTitle"_s, entry.title, base + 3));
    m_repeat = part(box, u"eventBoxRepeat"_s, eventRepeatLine(entry, jalaliCalendarFlag()));
    column->addWidget(m_repeat);
    // Needs both times. Otherwise m_time stays null, which is what showsTime reports; the
    // description below works the same way.
    if (entry.startTime && entry.endTime) {
        const LanguageProfile &profile = currentProfile();
        m_time = part(box, u"eventBoxTime"_s,
                      toLocalDigits(profile, formatTime12h(*entry.startTime)) + u"  →  "_s
                          + toLocalDigits(profile, formatTime12h(*entry.endTime)));
        column->addWidget(m_time);
    }
    if (entry.description && !entry.description->isEmpty()) {
        m_description = part(box, u"eventBoxDescription"_s, *entry.description);
        column->addWidget(m_description);
    }
    const std::optional<CalendarEvent> stored = storedEventOf(entry);
    // Events of this type get neither update nor delete in the full form. The compact form does
    // not look at this flag.
    const bool displayOnly = stored && stored->type.value_or(0) == 6;
    auto *actions = new QHBoxLayout;
    const auto add = [box, actions](const QString &name, const Tr &caption, const QString &icon) {
        auto *b = new QPushButton(QIcon::fromTheme(icon), caption.str(), box);
        b->setObjectName(name);
        actions->addWidget(b, 1);
        return b;
    };
    const Tr deleteText {u"سڕینەوە"_s, u"حذف"_s, u"سڕینەوە"_s};
    const Tr updateText {u"Update "_s, u"بهروزرسانی"_s, u"Update "_s};
    // Stay null for actions the form does not offer, and the connections below are skipped for
    // those.
    QPushButton *display = nullptr;
    QPushButton *update = nullptr;
    QPushButton *remove = nullptr;
    if (fullForm) {
        display = add(u"eventDisplay"_s, {u"نیشاندان"_s, u"نمایش"_s, u"نیشاندان"_s}, u"view-visible"_s);
        if (!displayOnly) {
            update = add(u"eventUpdate"_s, updateText, u"document-edit"_s);
            remove = add(u"eventDelete"_s, deleteText, u"edit-delete"_s);
        }
    } else {
        remove = add(u"eventDelete"_s, deleteText, u"edit-delete"_s);
        update = add(u"eventUpdate"_s, updateText, u"document-edit"_s);
    }
    if (display)
        connect(display, &QPushButton::clicked, this, [this] {
            // Hands the stored event to the notifier's selection; an entry without one does
            // nothing.
            if (const auto e = storedEventOf(m_entry))
                m_notifier->selection().setEvent(*e);
        });
    if (update)
        connect(update, &QPushButton::clicked, this, &EventBox::openEditor);
    if (remove)
        connect(remove, &QPushButton::clicked, this, &EventBox::askRemove);
    column->addStretch(1);
    column->addLayout(actions);
    outer->addWidget(box, 1);
}

// Finds a button by its object name; null when this form of the box lacks that action.
QPushButton *EventBox::action(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

QString EventBox::repeatText() const
{
    return m_repeat->text();
}

bool EventBox::showsTime() const
{
    return m_time != nullptr;
}

bool EventBox::showsDescription() const
{
    return m_description != nullptr;
}

// Nothing is removed until the user confirms. The box reports success through removed, and leaves
// it to the owner to take it off the screen.
void EventBox::askRemove()
{
    auto *dialog = new ActionConfirmDialog(Tr {u"سڕینەوە"_s, u"حذف"_s, u"سڕینەوە"_s}.str(), this);
    connect(dialog, &QDialog::accepted, this, [this] {
        // The box may be gone by the time the answer arrives, so the window is remembered as a
        // second place for the message. If that is gone too, the message is dropped.
        QPointer<EventBox> self(this);
        QPointer<QWidget> window = this->window();
        auto onError = [self, window] {
            QWidget *at = self ? static_cast<QWidget *>(self) : window.data();
            if (at)
                showFloatingMessage(at, Tr {u"anErrorOccurred"_s, u"خطایی رخ داد"_s, u"anErrorOccurred"_s}.str());
        };
        auto onSuccess = [self, window] {
            QWidget *at = self ? static_cast<QWidget *>(self) : window.data();
            if (at)
                showFloatingMessage(at, Tr {u"ڕووداوەکە بە سەرکەوتوویی سڕاوەتەوە."_s, u"رویداد با موفقیت حذف شد."_s,
                                            u"ڕووداوەکە بە سەرکەوتوویی سڕاوەتەوە."_s}
                                            .str());
            // Comes after the message, because a listener may replace this box in response.
            if (self)
                Q_EMIT self->removed();
        };
        // Tied to the notifier and not to the box, so the outcome is still handled when the box
        // disappears first.
        QCoro::connect(m_notifier->removeCalendarEvent(m_entry, onError, onSuccess), m_notifier.get(), [] {});
    });
    // open returns at once, so the answer comes only through the signal connected above.
    dialog->open();
}

// The sheet's edited signal is passed on as updated. The sheet does not close itself after an
// edit, so the listener has to close it through editor().
void EventBox::openEditor()
{
    m_editor = new EventEditorSheet(m_notifier, true, m_entry, this);
    connect(m_editor, &EventEditorSheet::edited, this, &EventBox::updated);
    m_editor->open();
}

} // namespace kv
