/*
 * Builds a panel of message settings beside a customer list and runs the sending of messages to
 * the customers selected there. Edits in the widgets go straight into one SmsSettings value held
 * by a provider, and showSettings copies that value back into the widgets, with m_showing keeping
 * the two directions apart. Loading, saving and sending are coroutines that hold a QPointer to the
 * page and test it after each wait, since the page may be destroyed meanwhile. Sending works on
 * its own copies of the settings and the selection, and the counts flow back into the shared
 * settings while the page exists.
 */
#include "features/visits/sms_page.h"

#include "api/field_repositories.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_selection.h"
#include "features/shared_providers.h"
#include "features/visits/sms_settings.h"
#include "widgets/amount_line_edit.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Above this window width the panel and the list stand side by side; at exactly 700 the page still
// uses tabs.
constexpr int smsNarrowWidth = 700;

Tr smsTitle()
{
    return Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s};
}

// A whole number typed in any of the digit scripts; nothing for any other text.
std::optional<int> wholeNumber(const QString &text)
{
    const std::optional<double> value = parseAmountText(text.trimmed());
    // The bound of 1e9 keeps the cast to int below within range, and the floor test turns down a
    // value such as 2.5.
    if (!value || *value != std::floor(*value) || std::abs(*value) > 1e9)
        return std::nullopt;
    // The value alone does not show how it was typed: 12.0 would be whole, yet its point makes the
    // text fail here. isDigit accepts the digits of any script.
    bool digitsOnly = true;
    for (const QChar c : text.trimmed())
        digitsOnly = digitsOnly && (c.isDigit() || c == u'-');
    if (!digitsOnly)
        return std::nullopt;
    return int(*value);
}

// A message of the screen's run; once the screen is closed the run sends nothing more.
QCoro::Task<ApiResult<bool>> sendWhileOpen(QPointer<QWidget> screen, QString text,
                                           QStringList numbers, MessageType kind)
{
    // A closed screen is answered with a failure and sendSmsMessage is not called. The parameters
    // are taken by value, so they live in the coroutine's own frame.
    if (!screen)
        co_return ApiResultFailure<bool>(u"closed"_s);
    QCoro::Task<ApiResult<bool>> sending
        = sendSmsMessage(screen, std::move(text), std::move(numbers), kind);
    co_return co_await std::move(sending);
}

// For display in the profile's digits; wholeNumber accepts those digits again when the user edits
// the field.
QString localNumber(qint64 value)
{
    return toLocalDigits(currentProfile(), QString::number(value));
}

// The input hint only guides on-screen keyboards and blocks no typed text, so edits still have to
// pass through wholeNumber. The object name is what SmsPage::field searches for.
QLineEdit *numberField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

// Interval Days with the suffix day becomes "Interval Days (day)".
QString withSuffix(const Tr &label, const Tr &suffix)
{
    return label.str() + u" ("_s + suffix.str() + u')';
}

} // namespace

// The menu keeps each kind as item data, and both showSettings and kindChosen go by that data, so
// reordering the entries does not change which kind an entry stands for.
QList<std::pair<MessageType, Tr>> smsKindChoices()
{
    return {
        {MessageType::customerState, Tr {u"دۆخی کەس"_s, u"صورت حساب"_s, u"Customer Status"_s}},
        {MessageType::invoiceSell, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}},
        {MessageType::product, Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}},
        {MessageType::recive, Tr {u"وه رگرتن و پێدان"_s, u"دریافت و پرداخت"_s, u"Rec & Pay"_s}},
        {MessageType::service, Tr {u"service"_s, u"خدمت"_s, u"service"_s}},
        {MessageType::instalment, Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}},
        {MessageType::sms, smsTitle()},
    };
}

// Overwrites these four members and leaves the others alone, so the customers already in
// filter.selected stay chosen. Any earlier choice of states is replaced.
void applySmsCustomerFilter(CustomerListFilter &filter, const SmsSettings &settings)
{
    filter.deptorGreaterthan = settings.debtor;
    filter.intervalDays = settings.intervalDays;
    filter.take = settings.count;
    filter.states = {CustomerStateType::INSTALLMENT};
}

SmsPage::SmsPage(const PageContext &context, QList<Customer> customers, QWidget *parent)
    : FeaturePage(context, u"SmsPage"_s, smsTitle(), parent)
{
    // The customers chosen where the screen was opened stay chosen in its list.
    CustomerListFilter &filter = scope().notifier(customerFilterProvider)->value;
    // The selection is keyed by id, so a customer passed twice is held once, in the later copy.
    for (const Customer &c : customers)
        filter.selected.insert(c.id, c);
    // Each opening starts on this kind, whatever the shared settings held before; load() carries
    // it over the values read from storage.
    settings().messageType = MessageType::instalment;

    // Created without a parent because its place depends on the window's width; the layout or the
    // tab widget below takes ownership.
    m_panel = new QWidget;
    m_panel->setObjectName(u"smsSettingsPanel"_s);
    auto *form = new QVBoxLayout(m_panel);
    m_kind = new QComboBox(m_panel);
    m_kind->setObjectName(u"smsKind"_s);
    for (const auto &[kind, text] : smsKindChoices())
        m_kind->addItem(text.str(), int(kind));
    form->addWidget(m_kind);

    auto *fields = new QFormLayout;
    // Long labels stand above their fields rather than being cut.
    fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_count = numberField(u"count"_s, m_panel);
    fields->addRow(Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s}.str(), m_count);
    m_intervalSend = numberField(u"IntervalSend"_s, m_panel);
    fields->addRow(
        withSuffix(Tr {u"ماوەی نێوان ناردن"_s, u"فاصله بین ارسالها"_s, u"Interval between posts"_s},
                   Tr {u"second"_s, u"ثانیه"_s, u"second"_s}),
        m_intervalSend);
    m_debtor = new AmountLineEdit(m_panel);
    m_debtor->setObjectName(u"debtor"_s);
    fields->addRow(Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str() + u' '
                       + Tr {u"زیاتر بێت لە"_s, u"بزرگتر از"_s, u"greater than"_s}.str(),
                   m_debtor);
    m_intervalDays = numberField(u"IntervalDays"_s, m_panel);
    fields->addRow(withSuffix(Tr {u"چەند رۆژ بە سەر کۆتا ئاگادارکردنەوەی تێپەڕیبێت"_s,
                                  u"چند روز از آخرین ارسال گذشته باشد"_s, u"Interval Days"_s},
                              Tr {u"رۆژ"_s, u"روز"_s, u"day"_s}),
                   m_intervalDays);
    form->addLayout(fields);

    m_message = new QPlainTextEdit(m_panel);
    m_message->setObjectName(u"message"_s);
    m_message->setPlaceholderText(smsTitle());
    const int line = m_message->fontMetrics().lineSpacing();
    // Between six and fifteen lines of the current font plus 12 pixels: a line spacing of 20 gives
    // 132 to 312 pixels.
    m_message->setMinimumHeight(line * 6 + 12);
    m_message->setMaximumHeight(line * 15 + 12);
    form->addWidget(m_message);

    const QString phone = Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s};
    m_phone = new QComboBox(m_panel);
    m_phone->setObjectName(u"smsPhone"_s);
    // The item data is the value kept in settings().phone: 0 makes smsNumberOf take the customer's
    // tel, 1 the mobile.
    m_phone->addItem(phone + u"  1"_s, 0);
    m_phone->addItem(phone + u"   2"_s, 1);
    form->addWidget(m_phone);

    m_save = new QPushButton(namedIcon(u"document-save"_s),
                             Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}, m_panel);
    m_save->setObjectName(u"smsSave"_s);
    form->addWidget(m_save);
    auto *buttons = new QHBoxLayout;
    m_filters = new QPushButton(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, m_panel);
    m_filters->setObjectName(u"smsFilters"_s);
    m_filters->setStyleSheet(u"background-color: #2e7d32; color: white;"_s);
    m_send = new QPushButton(Tr {u"ناردن"_s, u"ارسال"_s, u"Send"_s}, m_panel);
    m_send->setObjectName(u"smsSend"_s);
    m_send->setStyleSheet(u"background-color: #c62828; color: white;"_s);
    buttons->addWidget(m_filters);
    buttons->addWidget(m_send);
    form->addLayout(buttons);
    m_counter = new QLabel(m_panel);
    m_counter->setObjectName(u"smsCounter"_s);
    form->addWidget(m_counter);
    form->addStretch(1);

    m_customers = new CustomerListScreen(context, true);

    auto *body = new QWidget;
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The parent stands in when the context names no window; with neither, the tabbed layout is
    // used.
    const QWidget *window = context.window ? context.window : context.parent;
    if (window && window->width() > smsNarrowWidth) {
        m_panel->setFixedWidth(300);
        layout->addWidget(m_panel);
        layout->addWidget(m_customers, 1);
    } else {
        // Only the narrow layout creates the tabs, so tabs() returns null in the wide one.
        m_tabs = new QTabWidget(body);
        m_tabs->setObjectName(u"smsTabs"_s);
        m_tabs->setTabPosition(QTabWidget::South);
        m_panel->setMaximumWidth(500);
        m_tabs->addTab(m_panel, namedIcon(u"configure"_s), QString());
        m_tabs->addTab(m_customers, namedIcon(u"user-group-properties"_s), QString());
        layout->addWidget(m_tabs);
    }
    setBody(body);

    // QComboBox emits activated for a user's choice only, so setCurrentIndex in showSettings does
    // not come back through kindChosen.
    connect(m_kind, &QComboBox::activated, this, &SmsPage::kindChosen);
    // textEdited is not emitted for setText, so these fields need no m_showing test. Text that is
    // not a whole number, an emptied field included, leaves the last good value in the settings.
    const auto whole = [this](QLineEdit *field, int SmsSettings::*member) {
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString &text) {
            if (const std::optional<int> value = wholeNumber(text))
                settings().*member = *value;
        });
    };
    whole(m_count, &SmsSettings::count);
    whole(m_intervalSend, &SmsSettings::intervalSend);
    whole(m_intervalDays, &SmsSettings::intervalDays);
    // textChanged also fires when the program sets the text, hence the test; without it
    // showSettings would write its own output back into the settings.
    connect(m_debtor, &QLineEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        if (const std::optional<double> value = m_debtor->typedValue())
            settings().debtor = *value;
    });
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            setCurrentSmsTemplate(settings(), m_message->toPlainText());
    });
    connect(m_phone, &QComboBox::activated, this,
            [this](int index) { settings().phone = m_phone->itemData(index).toInt(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_filters, &QPushButton::clicked, this, &SmsPage::applyFilters);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });

    // The shared settings are shown at once; refresh() then starts the reading from storage, which
    // shows them again when it is done.
    showSettings();
    refresh();
}

// Writable from a const method because the value belongs to the provider, not to the page. Code
// that needs it after a wait calls this again instead of keeping the reference.
SmsSettings &SmsPage::settings() const
{
    return scope().notifier(smsSettingsProvider)->value;
}

// Searches by object name, with exact case: count, IntervalSend, debtor or IntervalDays. Any other
// name gives null.
QLineEdit *SmsPage::field(const QString &name) const
{
    return m_panel->findChild<QLineEdit *>(name);
}

// These short names differ from the buttons' object names: save finds the button named smsSave. An
// unknown name gives null.
QPushButton *SmsPage::button(const QString &name) const
{
    return name == u"save"_s   ? m_save
        : name == u"filters"_s ? m_filters
        : name == u"send"_s    ? m_send
                               : nullptr;
}

void SmsPage::refresh()
{
    // A QCoro task starts at once and runs on after its Task object is dropped, so nothing here
    // waits for the loading; the loaded signal tells when it has ended.
    load();
}

QCoro::Task<void> SmsPage::load()
{
    const QPointer<SmsPage> self(this);
    const std::shared_ptr<AppSettings> preferences = scope().read(appSettingsProvider);
    // Storage is read into a copy, so the shared settings never hold a half-read state while the
    // coroutine waits.
    SmsSettings loaded = settings();
    // Without preferences nothing is read; the present settings are shown again and loaded is
    // still emitted.
    if (preferences)
        co_await loadSmsTemplates(loaded, *preferences);
    if (!self)
        co_return;
    // The kind and the counts of a run are the screen's, not the storage's.
    SmsSettings &shared = settings();
    loaded.messageType = shared.messageType;
    loaded.sent = shared.sent;
    loaded.failed = shared.failed;
    shared = loaded;
    showSettings();
    Q_EMIT this->loaded();
}

void SmsPage::showSettings()
{
    const SmsSettings &s = settings();
    // While this is set, the handlers of the amount and message fields ignore the texts put in
    // below.
    m_showing = true;
    m_kind->setCurrentIndex(m_kind->findData(int(s.messageType)));
    m_count->setText(localNumber(s.count));
    m_intervalSend->setText(localNumber(s.intervalSend));
    m_debtor->setProgramText(formatNumberInFull(s.debtor));
    m_intervalDays->setText(localNumber(s.intervalDays));
    m_message->setPlainText(currentSmsTemplate(s));
    // Any value but 0 shows the second entry, the same rule as in smsNumberOf.
    m_phone->setCurrentIndex(s.phone != 0 ? 1 : 0);
    m_showing = false;
    showCounter();
}

// With 3 sent, 1 failed and 10 customers selected, the English line reads "4 From 10   Sent: 3
// Faild: 1".
void SmsPage::showCounter()
{
    const SmsSettings &s = settings();
    const int chosen = int(scope().notifier(customerFilterProvider)->value.selected.size());
    m_counter->setText(
        localNumber(s.sent + s.failed) + u' ' + Tr {u"له"_s, u"از"_s, u"From"_s}.str() + u' '
        + localNumber(chosen) + u"   "_s + Tr {u"نێردراوە"_s, u"ارسال شده"_s, u"Sent"_s}.str()
        + u": "_s + localNumber(s.sent) + u"   "_s
        + Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s}.str() + u": "_s + localNumber(s.failed));
}

void SmsPage::kindChosen(int index)
{
    SmsSettings &s = settings();
    // The typed text stays with the kind it was typed for.
    setCurrentSmsTemplate(s, m_message->toPlainText());
    s.messageType = MessageType(m_kind->itemData(index).toInt());
    showSettings();
}

QCoro::Task<void> SmsPage::save()
{
    const QPointer<SmsPage> self(this);
    setCurrentSmsTemplate(settings(), m_message->toPlainText());
    // The shared pointer stays in this frame and keeps the preferences alive while saveSmsSettings
    // works on a reference to them.
    const std::shared_ptr<AppSettings> preferences = scope().read(appSettingsProvider);
    if (!preferences)
        co_return;
    // Set only after the check above, so the early return cannot leave the page busy.
    setBusy(true);
    // The settings are passed by value, so edits made during the writing do not change what is
    // saved.
    const QStringList failed = co_await saveSmsSettings(settings(), *preferences);
    if (!self)
        co_return;
    setBusy(false);
    // The list holds the names of the template rows that were not written; they are shown to the
    // user, and saved is emitted in either case.
    if (failed.isEmpty())
        showResultToast(this, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    else
        showLongSnackBar(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}.str() + u": "_s
                         + failed.join(u", "_s));
    Q_EMIT saved();
}

// Works with the values last typed, whether or not they have been saved.
void SmsPage::applyFilters()
{
    CustomerListFilter &filter = scope().notifier(customerFilterProvider)->value;
    applySmsCustomerFilter(filter, settings());
    m_customers->reload();
}

QCoro::Task<void> SmsPage::send()
{
    const QPointer<SmsPage> self(this);
    SmsSettings &s = settings();
    setCurrentSmsTemplate(s, m_message->toPlainText());
    // The callback that captures this pointer tests self before using it.
    ProviderContainer *scope = context().scope;
    SmsRun run;
    // Copied so that the whole run keeps one kind even if the menu is changed meanwhile.
    const MessageType kind = s.messageType;
    // The page pointer is taken anew for each message, so it is null from the moment the page is
    // destroyed and sendWhileOpen then refuses.
    run.send = [self, kind](QString text, QStringList numbers) {
        return sendWhileOpen(QPointer<QWidget>(self.data()), std::move(text), std::move(numbers),
                             kind);
    };
    run.text = m_message->toPlainText();
    // Texts are filled from the settings as they stood when the run began; later edits do not
    // reach it.
    const SmsSettings snapshot = s;
    run.customerStateText
        = [snapshot](const Customer &c) { return fillCustomerStateSmsTemplate(snapshot, c); };
    // Updates the customer's record with the time of sending, on a copy since the run passes it as
    // const.
    run.markSent = [scope, self](const Customer &c) {
        if (!self)
            return;
        Customer stamped = c;
        stamped.dateSendSms = DateTime::currentDateTime();
        updateCustomerRecord(scope, stamped);
    };
    // The run counts on its own copy, which lives as long as the run; the screen's settings
    // follow it while the screen is open.
    SmsSettings running = s;
    // Holds a reference to a local of this coroutine, so the run must not outlive this frame; it
    // is awaited below for that reason.
    run.rebuild = [self, &running] {
        if (!self)
            return;
        self->settings().sent = running.sent;
        self->settings().failed = running.failed;
        self->showCounter();
    };
    // Zero or a negative pause returns without sleeping. The lambda captures nothing, so its
    // coroutine does not depend on the lambda object staying alive.
    run.wait = [](int seconds) -> QCoro::Task<void> {
        if (seconds > 0)
            co_await QCoro::sleepFor(std::chrono::seconds(seconds));
    };
    // A copy, so changing the selection in the list during the run does not alter who is messaged.
    // The map yields the customers in ascending order of id.
    const QMap<qint64, Customer> chosen = scope->notifier(customerFilterProvider)->value.selected;
    if (kind == MessageType::instalment) {
        // Each reminder names the customer's first instalment not yet received; the items are
        // read before the run, which asks for the text as it reaches the customer.
        QHash<qint64, InstalmentItem> due;
        const InstalmentRepository instalments;
        // Reads instalments for the first s.count customers by id. qMax matters because mid takes
        // a negative length as everything up to the end; a count of -1 thus reads none.
        for (const Customer &c : chosen.values().mid(0, qMax(0, s.count))) {
            QCoro::Task<QList<InstalmentItem>> reading = instalments.customerItems(c.id);
            QList<InstalmentItem> items = co_await std::move(reading);
            if (!self)
                co_return;
            // Sorted by expiry, with items of the same date kept in the order they were read.
            std::stable_sort(items.begin(), items.end(),
                             [](const InstalmentItem &a, const InstalmentItem &b) {
                                 return a.expireDate < b.expireDate;
                             });
            // With expiries on days 1, 2 and 3 and the first already received, the item of day 2
            // is taken. A customer with none open gets no entry.
            for (const InstalmentItem &item : items) {
                if (!item.recive) {
                    due.insert(c.id, item);
                    break;
                }
            }
        }
        // Set for this kind only. It captures the settings and the items by value, and answers
        // nothing for a customer without an entry.
        run.instalmentText = [snapshot, due](const Customer &c) -> std::optional<QString> {
            if (!due.contains(c.id))
                return std::nullopt;
            return fillInstalmentSmsTemplate(snapshot, due.value(c.id), c);
        };
    }
    co_await sendSmsToChosenCustomers(running, chosen, run);
    if (!self)
        co_return;
    // Copied once more so that the line shows the final counts even if rebuild was not called
    // after the last change.
    settings().sent = running.sent;
    settings().failed = running.failed;
    showCounter();
    Q_EMIT sendFinished();
}

} // namespace kv
