/*
 * Shows the visit held by the shared edit notifier and writes each committed field back to it, so
 * the notifier's record, not the widgets, is what counts. A change runs in a circle: a field
 * commits, change() sets a modified copy, the listener calls showVisit(), and the fields are
 * filled again. Saving first commits the typed text, checks the type and the length of stay, then
 * waits for saveVisit behind a wait dialog. The functions at the end put a visit into that
 * notifier, with or without a dialog around the form.
 */
#include "features/visits/visit_form.h"

#include "api/error_decoding.h"
#include "core/number_text.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/selectors.h"
#include "features/visits/visit_data.h"
#include "platform/log/logger.h"
#include "widgets/date_field.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString saveText()
{
    return Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s};
}

QString waitText()
{
    return Tr {u"تکایە چاوەڕوان بن..."_s, u"صبور باشید..."_s, u"Plase wait..."_s};
}

// Focus leaving a line edit commits it, as the form's fields do.
class FocusOutFilter : public QObject
{
public:
    // The parent owns the filter. Both uses below pass the watched line edit itself as the parent,
    // so the filter goes away together with its field.
    FocusOutFilter(QObject *parent, std::function<void()> onFocusOut)
        : QObject(parent)
        , m_onFocusOut(std::move(onFocusOut))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_onFocusOut();
        // The event is passed on rather than consumed, so the line edit still does its own focus
        // handling after the commit.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocusOut;
};

// Drops the time of day, so the next visit is kept as a day: 14:30 on the 8th becomes 0:00 on the
// 8th.
DateTime startOfDay(const DateTime &date)
{
    return DateTime(date.date(), 0);
}

} // namespace

// The scope is kept as a bare pointer and read at each call of visit(), so it must outlive the
// form.
VisitForm::VisitForm(ProviderContainer *scope, Customer customer, bool inDialog, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_customer(std::move(customer))
    , m_inDialog(inDialog)
{
    setObjectName(u"visitForm"_s);
    // The captured scope lives in the closure that m_pickType holds, and it is read only before
    // the wait. Code added after the wait should use locals, since the form and its closure may be
    // gone by then.
    m_pickType = [scope](QWidget *over) -> QCoro::Task<std::optional<std::pair<qint64, QString>>> {
        const std::optional<Itemgroup> chosen
            = co_await pickItemGroup(*scope, over, ItemgroupPart::VisitType);
        if (!chosen)
            co_return std::nullopt;
        co_return std::pair {chosen->id, chosen->name};
    };

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *form = new QFormLayout;
    // Inside the narrow dialog each label stands above its field.
    if (m_inDialog)
        form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_visitor = new QLineEdit(this);
    m_visitor->setObjectName(u"visitorName"_s);
    m_visitor->setReadOnly(true);
    form->addRow(Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}, m_visitor);

    m_date = new MaskedDateField(this);
    m_date->setName(u"date"_s);
    m_date->setLabel(QString());
    connect(m_date, &MaskedDateField::valueCommitted, this,
            [this](const DateTime &date) { change({.date = date}); });
    form->addRow(Tr {u"بەرواری سەردان"_s, u"تاریخ مراجعه"_s, u"Visit Date"_s}, m_date);

    m_status = new QPushButton(this);
    m_status->setObjectName(u"visitStatus"_s);
    m_status->setFlat(true);
    // The task returned is dropped. It runs at once up to its first wait and later resumes by
    // itself, which is why pickType() has to check that the form still exists.
    connect(m_status, &QPushButton::clicked, this, [this] { pickType(); });
    form->addRow(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}, m_status);

    m_next = new MaskedDateField(this);
    m_next->setName(u"dateNext"_s);
    m_next->setLabel(QString());
    connect(m_next, &MaskedDateField::valueCommitted, this,
            [this](const DateTime &date) { change({.dateNext = startOfDay(date)}); });
    form->addRow(Tr {u"بەرواری سەردانکردنی داهاتو"_s, u"تاریخ مراجعه بعدی"_s, u"Next Visit Date"_s},
                 m_next);

    m_stay = new QLineEdit(this);
    m_stay->setObjectName(u"stayingTime"_s);
    m_stay->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_stay->installEventFilter(new FocusOutFilter(m_stay, [this] { commitStay(); }));
    m_stayError = new QLabel(this);
    m_stayError->setObjectName(u"stayingTimeError"_s);
    m_stayError->setStyleSheet(u"color: #b3261e"_s);
    m_stayError->hide();
    auto *stayBox = new QVBoxLayout;
    stayBox->setContentsMargins(0, 0, 0, 0);
    stayBox->addWidget(m_stay);
    stayBox->addWidget(m_stayError);
    form->addRow(Tr {u"ماوەی مانەوە"_s, u"مدت توقف"_s, u"Length of stay"_s}, stayBox);

    m_description = new QLineEdit(this);
    m_description->setObjectName(u"description"_s);
    m_description->installEventFilter(new FocusOutFilter(m_description, [this] { commitDescription(); }));
    form->addRow(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, m_description);

    m_visited = new QCheckBox(Tr {u"سەردانکراو"_s, u"ویزیت شده"_s, u"Visited"_s}, this);
    m_visited->setObjectName(u"active"_s);
    // clicked comes from the user's action only, while setChecked() in showVisit() does not raise
    // it. With toggled, filling the form would write back into the record.
    connect(m_visited, &QCheckBox::clicked, this,
            [this](bool on) { change({.status = on ? 1 : 0}); });
    form->addRow(QString(), m_visited);
    layout->addLayout(form);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_new = new QPushButton(materialIcon(IconCode::Add), Tr {u"نوێ"_s, u"جدید"_s, u"New"_s}, this);
    m_new->setObjectName(u"visitNew"_s);
    connect(m_new, &QPushButton::clicked, this, [this] { startNew(); });
    m_save = new QPushButton(materialIcon(IconCode::Check), saveText(), this);
    m_save->setObjectName(u"visitSave"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_new);
    buttons->addWidget(m_save, 1);
    layout->addLayout(buttons);

    setTabOrder(m_date->entry(), m_status);
    // The listener refills the fields after each set; the direct call below it shows the visit the
    // notifier already holds.
    scope->listen(visitEditProvider, this, [this](const auto &, const auto &) { showVisit(); });
    showVisit();
}

void VisitForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The date fields settle their layout when shown: the dialog then takes the room they need.
    if (m_inDialog) {
        // Waits for the event loop so that the date fields have their layouts in place. With the
        // form as context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            for (MaskedDateField *field : {m_date, m_next}) {
                // Eight pixels are added to what the layout needs: a total minimum height of 40
                // gives the field 48.
                if (field->layout())
                    field->setMinimumHeight(field->layout()->totalMinimumSize().height() + 8);
            }
            // A form without a parent is its own window and is left alone, as is a window of
            // another kind.
            if (QWidget *dialog = window(); dialog != this && dialog->inherits("kv::DialogRoute"))
                dialog->adjustSize();
        });
    }
}

// The reference points into the notifier's state, which the next set replaces. Copy the visit
// before a wait or a change, as save() does.
const Visit &VisitForm::visit() const
{
    return m_scope->notifier(visitEditProvider)->state();
}

void VisitForm::showVisit()
{
    const Visit &v = visit();
    m_visitor->setText(v.visitorName);
    m_date->setValue(v.date);
    m_status->setText(v.typeName.isEmpty() ? u"…"_s : v.typeName);
    // No next visit yet shows today; nothing is stored until the user picks a day.
    m_next->setValue(v.dateNext.value_or(startOfDay(DateTime::currentDateTime())));
    // The number is turned into the profile's digits before it is compared, so the comparison is
    // between two texts in the same digits.
    const QString stay = toLocalDigits(currentProfile(), QString::number(v.stayingTime));
    // A field being typed in is not overwritten, so a change made elsewhere in the form does not
    // destroy half-typed text. The description follows the same rule.
    if (!m_stay->hasFocus() && m_stay->text() != stay)
        m_stay->setText(stay);
    if (!m_description->hasFocus() && m_description->text() != v.description)
        m_description->setText(v.description);
    m_visited->setChecked(v.status != 0);
    // New is offered only for a stored visit; with id 0 the form already holds a new one.
    m_new->setVisible(v.id != 0);
}

// Setting the copy triggers the listener, so showVisit() is reached through the notifier and need
// not be called here.
void VisitForm::change(const VisitChanges &changes)
{
    m_scope->notifier(visitEditProvider)->set(copyVisitWith(visit(), changes));
}

// Text that does not parse is not stored, and no error is raised here; that is left to save().
// With 15 stored, typing 20 sets a changed copy, while typing 15 again does nothing.
void VisitForm::commitStay()
{
    const std::optional<qint64> stay = parseNumberText(toLatinDigits(currentProfile(), m_stay->text()));
    if (stay && *stay != visit().stayingTime) {
        m_stayError->hide();
        change({.stayingTime = *stay});
    }
}

void VisitForm::commitDescription()
{
    // Merely leaving an unchanged field must not set the visit, since each set tells the listeners
    // even when nothing differs.
    if (m_description->text() != visit().description)
        change({.description = m_description->text()});
}

QCoro::Task<void> VisitForm::pickType()
{
    QPointer<VisitForm> self(this);
    auto picking = m_pickType(this);
    const std::optional<std::pair<qint64, QString>> chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // The change is applied to the visit edited now, not to the one shown when the picker opened.
    // Reference and name are set together so that the button's text matches the stored type.
    change({.typeRef = chosen->first, .typeName = chosen->second});
}

QCoro::Task<void> VisitForm::save()
{
    // A second call while the first waits ends here, so one visit is not sent twice.
    if (m_saving)
        co_return;
    // A save can start while a field still has the focus, before its filter has committed the
    // text.
    commitStay();
    commitDescription();
    // A copy, because the state behind visit() may be replaced while the save waits.
    const Visit shown = visit();
    // A missing type and a type of 0 both count as not chosen.
    if (!shown.typeRef || *shown.typeRef == 0) {
        // Nothing is saved and the dialog stays for the type to be chosen.
        const QString line = u" "_s + Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}.str() + u" "_s
            + Tr {u"دەست نیشان بکە"_s, u"تعیین گردد"_s, u"Selecting"_s}.str() + u" "_s;
        Messenger::of(this)->showSnackBar(messageIcon(MessageIcon::Error), line, 3000);
        co_return;
    }
    // The length of stay is checked before anything waits: a text that is no whole number
    // leaves the form as it is, with the field's error.
    const std::optional<qint64> stay = parseNumberText(toLatinDigits(currentProfile(), m_stay->text()));
    if (!stay) {
        m_stayError->setText(Tr {u"ژمارەیەکی تەواو بنووسە"_s, u"یک عدد صحیح وارد کنید"_s,
                                 u"Enter a whole number"_s});
        m_stayError->show();
        m_stay->setFocus();
        co_return;
    }
    m_stayError->hide();
    // The length just checked and the description on screen are put over the copy, so what is sent
    // matches the two fields.
    const Visit toSave = copyVisitWith(shown, {.stayingTime = *stay,
                                               .description = m_description->text()});

    QPointer<VisitForm> self(this);
    m_saving = true;
    m_save->setText(waitText());
    m_save->setEnabled(false);
    m_wait = showWaitDialog(this);
    auto saving = saveVisit(*m_scope, toSave);
    const ApiResult<Visit> result = co_await saving;
    // The form may be destroyed during the wait, so no member is touched before this check.
    // saveVisit has already published its result by then.
    if (!self)
        co_return;
    // The waiting state is undone before the outcome is looked at, so that a refused save leaves
    // the button ready for another try.
    m_wait.close();
    m_saving = false;
    m_save->setText(saveText());
    m_save->setEnabled(true);
    // An answer without an error but also without a visit is treated as a refusal, because the
    // lines below read the data.
    if (!apiResultHasNoError(result) || !result.data()) {
        // The typed visit stays in the form, and the dialog open, for another try.
        const QString reason = errorMessageOf(result);
        logError(u"visit save: "_s + reason);
        Messenger::of(this)->showSnackBar(messageIcon(MessageIcon::Error), reason, 4000, true);
        Q_EMIT saveRefused(reason);
        co_return;
    }
    showResultToast(this, saveText());
    // Emitted before the dialog is closed, so directly connected receivers run while it is still
    // open.
    Q_EMIT savedVisit(*result.data());
    // The true given here is what showVisitDialog returns to its caller.
    if (m_inDialog)
        DialogRoute::closeWith(this, true);
}

QCoro::Task<void> VisitForm::startNew()
{
    commitStay();
    commitDescription();
    QPointer<VisitForm> self(this);
    m_wait = showWaitDialog(this);
    // Uses the form's own customer, not the one named in the edited visit. By the time the wait
    // ends, the new visit has been set and the listener has refilled the form.
    auto starting = startNewVisit(*m_scope, m_customer);
    co_await starting;
    if (self)
        m_wait.close();
}

QCoro::Task<std::optional<bool>> showVisitDialog(QWidget *context, ProviderContainer *scope,
                                                 Customer customer, Visit visit)
{
    // Must come before the form is built, because its constructor fills the fields from this
    // notifier.
    scope->notifier(visitEditProvider)->set(std::move(visit));
    auto *box = new QWidget;
    box->setObjectName(u"visitDialog"_s);
    auto *layout = new QVBoxLayout(box);
    auto *title = new QLabel(Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s}, box);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new VisitForm(scope, std::move(customer), true, box), 1);
    // At least the 300 x 520 box; taller when the profile's font needs it (a minimum height of
    // the box itself would override its layout's).
    box->setMinimumWidth(320);
    layout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    const std::optional<QVariant> answer = co_await showDialogRoute(context, box);
    // No answer means the dialog was closed without a value, which stays distinct from a false
    // one.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

// A last visit with id 0 counts as none. Either way the caller gets a good result holding a visit,
// so a failed read is not visible in it. Nothing is published here; editVisitOf does that.
QCoro::Task<ApiResult<Visit>> customerVisitToEdit(Customer customer)
{
    const ApiResult<Visit> last = co_await VisitRepository().lastVisit(customer.id);
    if (apiResultHasNoError(last) && last.data() && last.data()->id != 0)
        co_return last;
    // None, or none readable: the form starts a new visit of the customer.
    co_return ApiResultData<Visit>(newVisitFor(customer, currentUser(), DateTime::currentDateTime()));
}

void editVisitOf(ProviderContainer *scope, const Visit &visit)
{
    // The same order as in the visit operations: the edited visit first, then the outcome. Here
    // both happen at once, without waiting for a turn of the event loop.
    scope->notifier(visitEditProvider)->set(visit);
    scope->notifier(visitResultProvider)->publish(ApiResultData<Visit>(visit));
}

} // namespace kv
