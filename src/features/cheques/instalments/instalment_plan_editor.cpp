/*
 * Builds the form in which one instalment plan is edited and carries values both ways between its
 * fields and the plan held by the shared state. The constructor makes the fields through addLine,
 * which registers them by name, and fills them with takePlan. While the user types, the amount
 * follows the total and the pre-payment; leaving the count or the item amount works out the other
 * one. takePlan brings plan values in but goes round what the user has touched, and applyForm
 * reads the fields back and lets go of that touched state. A caller has to run applyForm before it
 * relies on typed values.
 */
#include "features/cheques/instalments/instalment_plan_editor.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "core/number_text.h"
#include "widgets/amount_line_edit.h"
#include "widgets/date_field.h"
#include "widgets/field_error.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Writes the number without grouping, in the digits of the current profile. readCount has to
// accept whatever this puts in a field, since applyForm reads the same text back.
QString wholeText(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

// Counts are whole and amounts never below 0, both read by the one number reader.
NumberRead readCount(const QString &text)
{
    return readTypedNumber(text, {.wholeOnly = true});
}

// Drops the reason of a refusal, which suits countLeft: it simply gives up on a count it can't
// read. applyForm calls readCount itself, because it has to show why.
std::optional<qint64> readWhole(const QString &text)
{
    const NumberRead read = readCount(text);
    return read.ok() ? std::optional<qint64>(qint64(*read.value)) : std::nullopt;
}

NumberRead readAmount(const QString &text)
{
    return readTypedNumber(text);
}

// Membership decides how addLine builds a field: as an AmountLineEdit whose modified flag is
// raised again after each edit. setFieldText recognises the same fields by their class, so it
// needs no name.
const QStringList amountFields {u"totalAmount"_s, u"preAmount"_s, u"amount"_s, u"itemAmount"_s,
                                u"receivedAmount"_s};

// The program's text of a field: an amount field keeps it as its own (grouped in Latin).
void setFieldText(QLineEdit *e, const QString &text)
{
    if (auto *amount = qobject_cast<AmountLineEdit *>(e))
        amount->setProgramText(text);
    else
        e->setText(text);
}

QString ownerText(const Instalment &plan)
{
    const QString label = Tr {u"خاوەن "_s, u"مالک"_s, u"owner"_s}.str() + u' '
        + Tr {u"شوقە"_s, u"ایتم"_s, u"item"_s}.str();
    return plan.customerName.isEmpty() ? label : label + u'\n' + plan.customerName;
}

// Used twice in applyForm: an empty text in one of these fields is reported as required, and the
// order of the list decides which marked field gets the focus.
const QStringList requiredFields {u"totalAmount"_s, u"preAmount"_s,     u"amount"_s,
                                  u"periodCount"_s, u"itemAmount"_s,    u"itemCount"_s,
                                  u"countPay"_s,    u"receivedAmount"_s};

} // namespace

QString instalmentFieldAmount(double value)
{
    // A pattern of optional digits writes 0 as nothing: the field would read as empty.
    const QString text = formatAmount(value, {.symbol = false, .allowCompact = false});
    // A value of 0 therefore shows as the digit 0, which applyForm reads as a number instead of
    // refusing the field as empty.
    return toLocalDigits(currentProfile(), text.isEmpty() ? u"0"_s : text);
}

QString instalmentFieldsRefusedText(const QString &field, const QString &reason)
{
    return field + u": "_s + reason;
}

// Keeps a bare pointer to the state, which must outlive the panel. The order of construction
// counts: addLine has to store a caption before column looks it up, and takePlan comes last
// because it touches widgets made all through this body.
InstalmentFormPanel::InstalmentFormPanel(InstalmentPlanState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(u"InstalmentFormPanel"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fields take the panel's width; only the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *holder = new QWidget(scroll);
    scroll->setWidget(holder);
    auto *form = new QVBoxLayout(holder);

    m_owner = new QPushButton(namedIcon(u"user-identity"_s), QString(), holder);
    m_owner->setObjectName(u"owner"_s);
    m_owner->setFlat(true);
    connect(m_owner, &QPushButton::clicked, this, [this] {
        // A stored plan keeps its customer.
        if (m_state->current().id > 0 || !onPickCustomer)
            return;
        onPickCustomer();
    });
    form->addWidget(m_owner);

    const auto pair = [&](QList<QWidget *> parts) {
        auto *row = new QHBoxLayout;
        for (QWidget *w : parts)
            row->addWidget(w, 1);
        form->addLayout(row);
    };
    // Stacks an edit under its caption. The caption comes from m_labels, so this works only for an
    // edit made by addLine.
    const auto column = [&](QLineEdit *edit) {
        auto *box = new QWidget(holder);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(m_labels.value(edit));
        v->addWidget(edit);
        return box;
    };

    QLineEdit *code = addLine(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, holder);
    QLineEdit *id = addLine(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, holder);
    id->setReadOnly(true);
    pair({column(code), column(id)});

    QLineEdit *total
        = addLine(u"totalAmount"_s, Tr {u"کۆی گشتی"_s, u"جمع کل"_s, u"Total Amount"_s}, holder);
    form->addWidget(column(total));
    QLineEdit *pre
        = addLine(u"preAmount"_s, Tr {u"پێشەکی "_s, u"مبلغ پیش"_s, u"pre Amount"_s}, holder);
    m_preBox = new QCheckBox(holder);
    m_preBox->setObjectName(u"prePaymentBox"_s);
    m_preLabel = plainLabel(Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}, holder);
    m_preLabel->setObjectName(u"prePaymentLabel"_s);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(column(pre), 1);
        // The column carries its caption on top, so the box and its label are aligned to the
        // bottom to stand level with the field and not with the caption.
        row->addWidget(m_preBox, 0, Qt::AlignBottom);
        row->addWidget(m_preLabel, 0, Qt::AlignBottom);
        form->addLayout(row);
    }
    // The click has already flipped the box when this runs, so the box is first set back to what
    // the plan says. The click only asks the page for a receipt, and only while the pre-payment is
    // open; the tick appears once the plan itself has changed and takePlan runs.
    connect(m_preBox, &QCheckBox::clicked, this, [this] {
        const Instalment &plan = m_state->current();
        m_preBox->setChecked(instalmentPrePaymentTicked(plan));
        if (instalmentPrePaymentOpen(plan) && onReceivePrePayment)
            onReceivePrePayment();
    });

    QLineEdit *amount = addLine(u"amount"_s,
                                Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}.str() + u' '
                                    + Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}.str(),
                                holder);
    amount->setReadOnly(true);
    form->addWidget(column(amount));
    connect(total, &QLineEdit::textEdited, this, [this] { showAmountWhileTyping(); });
    connect(pre, &QLineEdit::textEdited, this, [this] { showAmountWhileTyping(); });

    m_startDate = new MaskedDateField(holder);
    m_startDate->setName(u"startDate"_s);
    m_startDate->setLabel(Tr {u"بەرواری دروستکردن"_s, u"تاریخ ایجاد"_s, u"Date Create"_s});
    // The date field asks for a wide row; the panel is narrower.
    m_startDate->setMinimumWidth(240);
    form->addWidget(m_startDate);
    // A committed date goes into the plan at once, without waiting for applyForm, whose changes
    // carry no start date. The plan is copied, altered and set as a whole, so its other values
    // stay.
    connect(m_startDate, &MaskedDateField::valueCommitted, this, [this](DateTime date) {
        Instalment plan = m_state->current();
        plan.startDate = date;
        m_state->plan().setPlan(plan);
    });

    QLineEdit *periodCount = addLine(
        u"periodCount"_s, Tr {u"خولی قیستەکان"_s, u"طول دوره"_s, u"period Count"_s}, holder);
    auto *types = new QWidget(holder);
    auto *typesRow = new QHBoxLayout(types);
    typesRow->setContentsMargins(0, 0, 0, 0);
    m_periodType = new QButtonGroup(this);
    // The button id is the period type itself: takePlan finds a button by the plan's value and
    // applyForm stores checkedId directly. A further type needs this loop and the clamp in
    // takePlan changed together.
    for (qint64 t = 0; t < 3; ++t) {
        auto *radio = new QRadioButton(instalmentPeriodTypeName(t), types);
        radio->setObjectName(u"periodType%1"_s.arg(t));
        m_periodType->addButton(radio, int(t));
        typesRow->addWidget(radio);
    }
    // idClicked comes from a user's click and not from setChecked, so takePlan can select a button
    // without marking the period as changed. The completed box below relies on the same property
    // of clicked.
    connect(m_periodType, &QButtonGroup::idClicked, this, [this] { m_periodChanged = true; });
    form->addWidget(column(periodCount));
    form->addWidget(types);

    QLineEdit *itemAmount = addLine(u"itemAmount"_s,
                                    Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}.str() + u' '
                                        + Tr {u"نرخ"_s, u"فی واحد"_s, u"Per"_s}.str() + u' '
                                        + Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}.str(),
                                    holder);
    form->addWidget(column(itemAmount));
    QLineEdit *itemCount = addLine(
        u"itemCount"_s, Tr {u"ژمارەی قیستەکان"_s, u"تعداد اقساط"_s, u"instalment Count"_s}, holder);
    form->addWidget(column(itemCount));
    // itemAmountLeft writes the count with setText, which doesn't send textEdited, so a count that
    // was worked out is not taken for a typed one.
    connect(itemCount, &QLineEdit::textEdited, this, [this] { m_lastEdit = LastEdit::Count; });
    connect(itemAmount, &QLineEdit::textEdited, this,
            [this] { m_lastEdit = LastEdit::ItemAmount; });
    // Leaving a field counts even when nothing was typed (editingFinished would not say so).
    itemCount->installEventFilter(this);
    itemAmount->installEventFilter(this);

    QLineEdit *countPay = addLine(
        u"countPay"_s, Tr {u"قیسته وەرگیراو"_s, u"اقساط پرداختی"_s, u"instalment Pay"_s}, holder);
    countPay->setReadOnly(true);
    QLineEdit *received
        = addLine(u"receivedAmount"_s, Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s}, holder);
    received->setReadOnly(true);
    pair({column(countPay), column(received)});

    m_completed = new QCheckBox(Tr {u"یه کلاکردن"_s, u"کامل"_s, u"Completed"_s}, holder);
    m_completed->setObjectName(u"completed"_s);
    connect(m_completed, &QCheckBox::clicked, this, [this] { m_completedChanged = true; });
    form->addWidget(m_completed);

    QLineEdit *area = addLine(u"area"_s, Tr {u"ڕووبەر"_s, u"مساحت"_s, u"area"_s}, holder);
    QLineEdit *floor = addLine(u"floor"_s, Tr {u"نهۆم"_s, u"طبقه"_s, u"floor"_s}, holder);
    pair({column(area), column(floor)});

    auto *descriptionLabel = plainLabel(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, holder);
    m_description = new QPlainTextEdit(holder);
    m_description->setObjectName(u"description"_s);
    // Room for four lines of the current font plus 12 pixels: with a line spacing of 16 that is 4
    // * 16 + 12 = 76.
    m_description->setFixedHeight(4 * m_description->fontMetrics().lineSpacing() + 12);
    descriptionLabel->setBuddy(m_description);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_description->signalsBlocked())
            m_descriptionChanged = true;
    });
    form->addWidget(descriptionLabel);
    form->addWidget(m_description);
    form->addStretch(1);

    takePlan(m_state->current());
}

// Makes one line field and enters it in m_lines, which field, takePlan and applyForm walk, and in
// m_labels, which gives applyForm the caption for a refusal. The object name is the lookup key, so
// it must be unique among the lines and needs an entry in takePlan's values; without one the field
// would be written empty.
QLineEdit *InstalmentFormPanel::addLine(const QString &name, const QString &label, QWidget *parent)
{
    // Amounts group their digits as they are typed, through the profile's amount formatter.
    QLineEdit *edit = amountFields.contains(name) ? new AmountLineEdit(parent)
                                                  : new QLineEdit(parent);
    edit->setObjectName(name);
    if (amountFields.contains(name)) {
        // The formatter writes the text back, which forgets that the user typed it.
        connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setModified(true); });
    }
    // The first keystroke after a refusal takes the mark off, without waiting for the next
    // applyForm.
    connect(edit, &QLineEdit::textEdited, edit,
            [edit] { showFieldError(edit, nullptr, QString()); });
    auto *caption = plainLabel(label, parent);
    caption->setBuddy(edit);
    m_labels.insert(edit, caption);
    m_lines.append(edit);
    return edit;
}

// Gives null for a name no line has. The methods here use the answer unchecked, so a field renamed
// in the constructor has to be renamed at every lookup.
QLineEdit *InstalmentFormPanel::field(const QString &name) const
{
    for (QLineEdit *e : m_lines)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

// A field is the user's while it has the focus or its modified flag is set. QLineEdit raises the
// flag on typing and setText clears it, which is why countLeft and itemAmountLeft raise it by hand
// for the values they work out.
bool InstalmentFormPanel::keepsTyped(QWidget *w)
{
    if (w->hasFocus())
        return true;
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->isModified();
    return false;
}

// May run in the middle of editing, since the page calls it on plan changes and outcomes. Lines
// are guarded by keepsTyped, the description, period and completed box by changed flags, and the
// date by focus alone, because a committed date is already in the plan. If the user typed 500 as
// the total and the plan says 300, the field stays at 500 until applyForm has cleared its flag.
void InstalmentFormPanel::takePlan(const Instalment &plan)
{
    const QHash<QString, QString> values {
        {u"code"_s, plan.code},
        {u"id"_s, wholeText(plan.id)},
        {u"totalAmount"_s, instalmentFieldAmount(plan.totalAmount)},
        {u"preAmount"_s, instalmentFieldAmount(plan.preAmount)},
        {u"amount"_s, instalmentFieldAmount(plan.amount)},
        {u"periodCount"_s, wholeText(plan.periodCount)},
        {u"itemAmount"_s, instalmentFieldAmount(plan.itemAmount)},
        {u"itemCount"_s, wholeText(plan.itemCount)},
        {u"countPay"_s, wholeText(plan.countPay)},
        {u"receivedAmount"_s, instalmentFieldAmount(plan.receivedAmount)},
        {u"area"_s, plan.info.area},
        {u"floor"_s, plan.info.floor},
    };
    for (QLineEdit *e : std::as_const(m_lines)) {
        // A read-only field shows the plan whatever happened to it.
        if (!e->isReadOnly() && keepsTyped(e))
            continue;
        setFieldText(e, values.value(e->objectName()));
    }
    if (!m_descriptionChanged && !m_description->hasFocus()) {
        // With signals blocked, setPlainText doesn't reach the textChanged handler, which would
        // otherwise take the plan's text for the user's and shut out later descriptions.
        const QSignalBlocker quiet(m_description);
        m_description->setPlainText(plan.description);
    }
    // The clamp puts a type outside 0 to 2 on the nearest button: 5 selects button 2 and -1
    // selects button 0. The plan's own value is not changed here.
    if (!m_periodChanged)
        if (QAbstractButton *b
            = m_periodType->button(int(std::clamp<qint64>(plan.periodType, 0, 2))))
            b->setChecked(true);
    if (!m_completedChanged)
        m_completed->setChecked(plan.completed);
    if (!m_startDate->entry()->hasFocus())
        m_startDate->setValue(plan.startDate);

    m_owner->setText(ownerText(plan));
    m_owner->setEnabled(plan.id <= 0);
    m_preBox->setVisible(plan.id > 0);
    m_preLabel->setVisible(plan.id > 0);
    m_preBox->setChecked(instalmentPrePaymentTicked(plan));
    m_preBox->setEnabled(instalmentPrePaymentOpen(plan));
}

// Shows the total less the pre-payment: 1000 and 200 give 800. An empty or unreadable field counts
// as 0, so clearing the pre-payment gives 1000 again. Only the amount field is written; the plan
// follows in applyForm.
void InstalmentFormPanel::showAmountWhileTyping()
{
    const double total = parseAmountText(field(u"totalAmount"_s)->text()).value_or(0);
    const double pre = parseAmountText(field(u"preAmount"_s)->text()).value_or(0);
    setFieldText(field(u"amount"_s), instalmentFieldAmount(total - pre));
}

// Works the item amount out from the count, provided the count was typed later than the item
// amount. Without that test, passing through the count would overwrite an item amount just
// entered. The modified flag raised at the end keeps takePlan from replacing the result before
// applyForm has stored it.
void InstalmentFormPanel::countLeft()
{
    if (m_lastEdit != LastEdit::Count)
        return;
    const std::optional<double> amount = parseAmountText(field(u"amount"_s)->text());
    const std::optional<qint64> count = readWhole(field(u"itemCount"_s)->text());
    if (!amount || !count)
        return;
    // A count of 0 gives no instalment amount: the one shown stays.
    if (const std::optional<double> each = instalmentItemAmountFor(*amount, *count)) {
        setFieldText(field(u"itemAmount"_s), instalmentFieldAmount(*each));
        field(u"itemAmount"_s)->setModified(true);
    }
}

// The opposite direction, without a test of the last edit: leaving the item amount recomputes the
// count even when countLeft filled that amount a moment ago. Noting ItemAmount at the end makes
// the item amount the leading value, so passing through the count changes nothing until a new
// count is typed.
void InstalmentFormPanel::itemAmountLeft()
{
    const std::optional<double> amount = parseAmountText(field(u"amount"_s)->text());
    const std::optional<double> each = parseAmountText(field(u"itemAmount"_s)->text());
    if (!amount || !each)
        return;
    field(u"itemCount"_s)->setText(wholeText(instalmentItemCountFor(*amount, *each)));
    field(u"itemCount"_s)->setModified(true);
    m_lastEdit = LastEdit::ItemAmount;
}

// Only observes the focus leaving the two watched fields. The base call lets the event go on to
// the field, which needs it for its own focus handling.
bool InstalmentFormPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == field(u"itemCount"_s))
            countLeft();
        else if (watched == field(u"itemAmount"_s))
            itemAmountLeft();
    }
    return QWidget::eventFilter(watched, event);
}

// Reads first and stores second: no value reaches the plan until all seven numbers have been read
// without a refusal.
bool InstalmentFormPanel::applyForm()
{
    // Every field is read and marked at once, so the user sees all that stops the plan.
    m_refusal.clear();
    // Marks one field and passes its value on. An empty reason goes to showFieldError as well, so
    // a corrected field loses its earlier mark. m_refusal is filled once per run and so keeps the
    // first refusal in reading order.
    const auto checked = [this](const QString &name, const NumberRead &read) {
        QLineEdit *e = field(name);
        QString reason;
        if (read.refusal == NumberRefusal::Empty && requiredFields.contains(name))
            reason = Tr {u"پێویستە"_s, u"الزامی است"_s, u"Required"_s};
        else if (!read.ok())
            reason = numberRefusalText(read.refusal);
        showFieldError(e, nullptr, reason);
        if (!reason.isEmpty() && m_refusal.isEmpty()) {
            const QLabel *caption = m_labels.value(e);
            m_refusal = instalmentFieldsRefusedText(caption ? caption->text() : name, reason);
        }
        return read.value;
    };
    const auto amountOf = [&](const char16_t *name) {
        const QString key = QString::fromUtf16(name);
        return checked(key, readAmount(field(key)->text()));
    };
    const auto wholeOf = [&](const char16_t *name) -> std::optional<qint64> {
        const QString key = QString::fromUtf16(name);
        const std::optional<double> n = checked(key, readCount(field(key)->text()));
        return n ? std::optional<qint64>(qint64(*n)) : std::nullopt;
    };
    const std::optional<double> total = amountOf(u"totalAmount"), pre = amountOf(u"preAmount"),
                                amount = amountOf(u"amount"), each = amountOf(u"itemAmount");
    const std::optional<qint64> period = wholeOf(u"periodCount"), count = wholeOf(u"itemCount"),
                                paid = wholeOf(u"countPay");
    // Past this block the optionals are dereferenced unchecked. That rests on each refusal having
    // a text, since an empty reason would leave m_refusal empty as well.
    if (!m_refusal.isEmpty()) {
        for (const QString &name : requiredFields) {
            if (hasFieldError(field(name))) {
                field(name)->setFocus();
                break;
            }
        }
        return false;
    }
    InstalmentChanges changes;
    changes.code = field(u"code"_s)->text();
    changes.totalAmount = *total;
    changes.preAmount = *pre;
    changes.amount = *amount;
    changes.periodCount = *period;
    // checkedId is -1 while no button is selected, which qMax turns into type 0.
    changes.periodType = qint64(qMax(0, m_periodType->checkedId()));
    changes.itemAmount = *each;
    changes.itemCount = *count;
    changes.countPay = *paid;
    changes.completed = m_completed->isChecked();
    changes.info = InstalmentInfo {field(u"area"_s)->text(), field(u"floor"_s)->text()};
    changes.description = m_description->toPlainText();
    // Built on the current plan, so that what the changes don't name, such as the customer, can
    // carry over. The modified flags are still up at this point, so a takePlan set off by the
    // change leaves the typed fields alone; clearing them first would lose that protection.
    m_state->plan().setPlan(instalmentCopyWith(m_state->current(), changes));
    // What was typed is in the plan now: the next outcome may show the plan's values again.
    for (QLineEdit *e : std::as_const(m_lines))
        e->setModified(false);
    m_descriptionChanged = m_periodChanged = m_completedChanged = false;
    return true;
}

} // namespace kv
