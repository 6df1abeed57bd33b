/*
 * Runs the page on which one instalment plan is opened, scheduled, saved, deleted, printed and
 * paid. The plan lives in a page state with two notifiers: a plan change refreshes the buttons and
 * the editor, while an outcome can also show a notice and rebuilds the grid and the cards. Saving,
 * deleting and cash receipts share the m_writing flag, which turns a second press away while a
 * write runs. The longer handlers are coroutines, and those that touch the page after a wait first
 * test a guarded pointer, as the page may have closed meanwhile.
 */
#include "features/cheques/instalments/instalment_plan_page.h"

#include "api/customer_repository.h"
#include "features/visits/sms_settings.h"

#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/cheques/instalments/instalment_item_cards.h"
#include "features/cheques/instalments/instalment_item_grid.h"
#include "features/cheques/instalments/instalment_plan_editor.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "features/cheques/instalments/instalment_receipt.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "features/route_declaration.h"
#include "features/shared_providers.h"
#include "features/visits/sms_settings.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/search_field.h"
#include "widgets/widget_style.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Wider than this the page stands the editor beside the items grid.
constexpr int wideWidth = 700;

Tr accessDeniedText()
{
    return Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

// The name and the icon stay plain UTF-16 literals until build turns them into strings. The name
// becomes the object name by which button finds the widget.
struct ButtonSpec
{
    const char16_t *name;
    const char16_t *icon;
    Tr label;
};

} // namespace

// Defaulted here, where InstalmentPlanState is a complete type, as the unique_ptr that owns it
// needs for deletion.
InstalmentPlanPageState::~InstalmentPlanPageState() = default;

// Brings the forms of a key to one text: no key gives an empty text, the number 42 gives "42", and
// a text is trimmed, so " c105 " gives "c105". A blank text thus ends up the same as no key, and
// refresh starts a new plan for both.
QString instalmentKeyText(const PlanId &key)
{
    if (!key)
        return {};
    if (const qint64 *id = std::get_if<qint64>(&*key))
        return QString::number(*id);
    return std::get<QString>(*key).trimmed();
}

// The key is turned into text only when the page state is made; from then on m_state->key is what
// counts, and the search field may replace it.
InstalmentPlanPage::InstalmentPlanPage(const PageContext &context, PlanId key, QWidget *parent)
    : FeaturePage(context, u"InstalmentPage"_s, Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}, parent)
    , m_state(&pageState<InstalmentPlanPageState>(
          u"instalmentPlan"_s, context, this,
          [key] {
              auto made = std::make_unique<InstalmentPlanPageState>();
              made->key = instalmentKeyText(key);
              made->plan = std::make_unique<InstalmentPlanState>();
              return made;
          },
          [](const InstalmentPlanPageState &) { return true; }))
{
    // Kept as a member function object that pickCustomer calls. It answers with no customer when
    // the service is not set. Nothing captured is read after the co_await, since the closure
    // belongs to the page and may go with it.
    m_pickCustomer = [s = &scope()](QWidget *context) -> QCoro::Task<std::optional<Customer>> {
        const auto pick = s->read(featureServicesProvider).pickCustomer;
        if (!pick)
            co_return std::nullopt;
        QCoro::Task<std::optional<Customer>> chosen = pick(context);
        co_return co_await chosen;
    };
    // Only the answer 1 counts as yes; a dialog closed without an answer counts as no, as does a
    // page that is already gone.
    m_confirm = [page = QPointer<InstalmentPlanPage>(this)](QString title,
                                                            QString message) -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        QCoro::Task<std::optional<int>> ask = showYesNoDialog(page, title, message);
        const std::optional<int> answer = co_await ask;
        co_return answer &&*answer == 1;
    };
    // The widgets have to exist before the notifiers are connected, because both handlers use them
    // unchecked. Slots run in the order they were connected, so the page deals with an outcome
    // before it is published to the lists.
    build();
    connect(&state().plan(), &NotifierBase::changed, this, &InstalmentPlanPage::planChanged);
    connect(&state().result(), &NotifierBase::changed, this, &InstalmentPlanPage::resultArrived);
    // The lists of plans follow every outcome of this page.
    connect(&state().result(), &NotifierBase::changed, this, [this] {
        scope().notifier(instalmentResultProvider)->publish(state().result().state());
    });
    // The flag sits in the page state and not in the page, so a page built over a state that has
    // already started neither loads again nor throws away a plan being edited.
    if (!m_state->started) {
        m_state->started = true;
        refresh();
    }
}

// An empty key means a new plan, any other key is loaded. The delayed start holds a guarded
// pointer, because the state may be gone by the time it runs.
void InstalmentPlanPage::refresh()
{
    if (m_state->key.isEmpty()) {
        // After this build, as a page opened without a key starts its plan.
        state().later(0, [s = QPointer<InstalmentPlanState>(&state())] {
            if (s)
                s->startNew(1);
        });
        return;
    }
    state().load(m_state->key);
}

// Chooses one of two layouts, once. The wide one puts the editor and the grid side by side; the
// narrow one puts the editor and the item cards in tabs. Other methods recognise the layout by its
// pointers: m_tabs and m_cardsLayout are null on a wide page.
void InstalmentPlanPage::build()
{
    // The window's width is preferred to the page's own, which isn't laid out yet during
    // construction. Exactly 700 is still narrow; 701 is wide.
    const bool wide = (context().window ? context().window->width() : width()) > wideWidth;
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);

    auto *header = new QHBoxLayout;
    header->addWidget(plainLabel(Tr {u"کۆدی شوقە "_s, u"کد "_s, u"instalment code"_s}.str() + u' '
                                     + Tr {u"شوقە"_s, u"ایتم"_s, u"item"_s}.str() + u": "_s,
                                 body));
    m_search = new SearchField(SearchFieldOptions {}, body);
    m_search->setObjectName(u"instalmentCode"_s);
    // A search for nothing, for 0 or for the code already shown is ignored, so it can't reload
    // over the plan on the page. Otherwise the code gets the prefix c: 105 becomes the key "c105".
    // resultArrived looks at the same prefix to choose its message, so the two have to change
    // together.
    connect(m_search, &SearchField::searched, this, [this](const QString &text) {
        const QString code = toLatinNumberText(text.trimmed());
        if (code.isEmpty() || code == u"0"_s || code == state().current().code)
            return;
        m_state->key = u"c"_s + code;
        state().load(m_state->key);
    });
    header->addWidget(m_search, 1);
    column->addLayout(header);

    m_editor = new InstalmentFormPanel(&state(), body);
    m_editor->onPickCustomer = [this] { pickCustomer(); };
    // The task is dropped on purpose: a QCoro task runs on to its end without being awaited, and
    // receiveByCash shows a refusal itself.
    m_editor->onReceivePrePayment = [this] {
        receiveByCash(instalmentPrePaymentReceipt(state().current(), DateTime::currentDateTime()));
    };
    // The grid also lends the printout its rows on narrow windows, where it is not shown.
    m_grid = new InstalmentItemsGrid(&state(), body);
    m_grid->onAskReceive = [this](const InstalmentItem &item) { askReceiveItem(item); };
    m_grid->setFitColumns(!wide);
    if (wide) {
        auto *content = new QHBoxLayout;
        m_editor->setFixedWidth(380);
        content->addWidget(m_editor);
        content->addSpacing(40);
        content->addWidget(m_grid, 1);
        column->addLayout(content, 1);
    } else {
        m_tabs = new QTabWidget(body);
        m_tabs->setObjectName(u"instalmentTabs"_s);
        m_tabs->setTabPosition(QTabWidget::South);
        m_tabs->addTab(m_editor, namedIcon(u"document-edit"_s), QString());
        auto *scroll = new QScrollArea(m_tabs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_cards = new QWidget(scroll);
        m_cards->setObjectName(u"instalmentItemCards"_s);
        m_cardsLayout = new QVBoxLayout(m_cards);
        scroll->setWidget(m_cards);
        m_tabs->addTab(scroll, namedIcon(u"view-list-details"_s), QString());
        column->addWidget(m_tabs, 1);
        m_grid->hide();
    }

    auto *bar = new QHBoxLayout;
    bar->setSpacing(wide ? 20 : 10);
    if (wide)
        bar->addStretch(1);
    const ButtonSpec specs[] = {
        {u"newCustomer", u"user-identity", {u"کڕیاری نوێ"_s, u"مشتری جدید"_s, u"New Customer"_s}},
        {u"instalments", u"view-calendar-list", {u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}},
        {u"save", u"document-save", {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}},
        {u"cancel", u"dialog-cancel", {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}},
        {u"new", u"list-add", {u"نوێ"_s, u"جدید"_s, u"New"_s}},
        {u"print", u"document-print", {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}},
        {u"receive", u"wallet-open", {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}},
        {u"sms", u"mail-send", {u"نامە"_s, u"پیامک"_s, u"sms"_s}},
        {u"delete", u"edit-delete", {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}},
    };
    // Narrow pages show icons alone, so the tooltip and the accessible name carry the caption
    // there. Each button then takes an equal share of the row, while on wide pages the stretch
    // added before the loop pushes them to the end.
    for (const ButtonSpec &spec : specs) {
        auto *b = new QPushButton(namedIcon(QString::fromUtf16(spec.icon)),
                                  wide ? spec.label.str() : QString(), body);
        b->setObjectName(QString::fromUtf16(spec.name));
        b->setToolTip(spec.label.str());
        b->setAccessibleName(spec.label.str());
        m_buttons.append(b);
        bar->addWidget(b, wide ? 0 : 1);
    }
    column->addLayout(bar);
    connect(button(u"newCustomer"_s), &QPushButton::clicked, this, [this] { createCustomer(); });
    connect(button(u"instalments"_s), &QPushButton::clicked, this, [this] { generateSchedule(); });
    connect(button(u"save"_s), &QPushButton::clicked, this, [this] { save(); });
    connect(button(u"cancel"_s), &QPushButton::clicked, this,
            [this] { popRouteIfPossible(router()); });
    connect(button(u"new"_s), &QPushButton::clicked, this, [this] { startNewPlan(); });
    connect(button(u"print"_s), &QPushButton::clicked, this, [this] { print(); });
    connect(button(u"receive"_s), &QPushButton::clicked, this, [this] { receiveBySettlement(); });
    connect(button(u"sms"_s), &QPushButton::clicked, this, [this] { shareBySms(); });
    connect(button(u"delete"_s), &QPushButton::clicked, this, [this] { remove(); });
    setBody(body);
    // The notifiers are not connected yet, so the first filling of buttons, editor and cards is
    // done by hand. It has to follow the button loop, as planChanged looks the buttons up by name.
    planChanged();
    rebuildCards();
}

// Gives null for an unknown name. build and planChanged use the answer unchecked, so their names
// must match those in the specs.
QPushButton *InstalmentPlanPage::button(const QString &name) const
{
    for (QPushButton *b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// Asks isHidden and not isVisible, because a button inside a page that is not on screen yet is
// never visible, even when it is meant to show.
QStringList InstalmentPlanPage::shownButtons() const
{
    QStringList out;
    for (QPushButton *b : m_buttons)
        if (!b->isHidden())
            out.append(b->objectName());
    return out;
}

QList<InstalmentItemCard *> InstalmentPlanPage::itemCards() const
{
    return m_cards ? m_cards->findChildren<InstalmentItemCard *>() : QList<InstalmentItemCard *>();
}

// Any id other than 0 counts as stored. Save depends on the items instead: it appears when they
// cover the amount, which for a new plan normally means after a schedule has been made. The code
// in the search field is left alone while the user is typing there.
void InstalmentPlanPage::planChanged()
{
    const Instalment &plan = state().current();
    const bool stored = plan.id != 0;
    const bool wide = !m_tabs;
    button(u"newCustomer"_s)->setVisible(!stored);
    button(u"save"_s)->setVisible(instalmentItemsCoverAmount(plan));
    button(u"new"_s)->setVisible(stored && wide);
    button(u"print"_s)->setVisible(stored);
    button(u"receive"_s)->setVisible(stored);
    button(u"sms"_s)->setVisible(stored);
    button(u"delete"_s)->setVisible(stored);
    if (!m_search->entry()->hasFocus())
        m_search->setText(plan.code);
    m_editor->takePlan(plan);
}

// Chooses the notice by the kind of action and then redraws the page. A deletion that succeeded is
// the one case that leaves early, because its page is being closed.
void InstalmentPlanPage::resultArrived()
{
    const ApiResult<Instalment> result = state().result().state();
    const bool ok = apiResultHasNoError(result);
    // An outcome without data has no id of its own, so the notices fall back on the plan held by
    // the page.
    const qint64 id = result.data() ? result.data()->id : state().current().id;
    switch (result.actionType) {
    case ActionType::GET:
        if (!ok) {
            // Only a code the user gave can be "not found"; another key failed for its reason.
            showSnack(m_state->key.startsWith(u'c') ? instalmentNoItemsFoundText().str()
                                                    : errorMessageOf(result));
            // The page goes on with a new plan a second after the failed load, and it may have
            // been closed by then, hence the guarded pointer.
            state().later(1000, [page = QPointer<InstalmentPlanPage>(this)] {
                if (page)
                    page->startNewPlan();
            });
        } else {
            showResultToast(this, savedNoticeText(id));
        }
        break;
    case ActionType::DEL:
        if (ok) {
            const QString removed = instalmentDeletedText(id);
            // The notice is given to the window, because the page under it is popped in the next
            // step and could not keep showing it.
            QWidget *window = this->window();
            showResultToast(window, removed);
            router()->popIfCurrent(context().state.pageKey);
            return;
        }
        showResultErrorDialog(this, result);
        break;
    // A new plan gets no notice, but it still needs the redraw below.
    case ActionType::NEW:
        break;
    default:
        if (!ok)
            showResultErrorDialog(this, result);
        else
            showResultToast(this, savedNoticeText(id));
        break;
    }
    // Reached after failures too, so the page then shows the plan the state holds. This is the
    // only place besides build where the cards are rebuilt, so new items need an outcome and not
    // just a plan change.
    m_editor->takePlan(state().current());
    m_grid->reload();
    rebuildCards();
    planChanged();
}

// Does nothing on a wide page, which has no cards. Otherwise the cards are thrown away and made
// again from the plan's items, numbered from 1.
void InstalmentPlanPage::rebuildCards()
{
    if (!m_cardsLayout)
        return;
    // takeAt hands the layout item over, so it has to be deleted here; the closing stretch comes
    // out as an item without a widget. The cards go through deleteLater, so one that is still
    // inside its own handler isn't destroyed under it.
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<InstalmentItem> items = state().current().items;
    for (int i = 0; i < items.size(); ++i) {
        auto *card = new InstalmentItemCard(items.at(i), i + 1, m_cards);
        card->onAskReceive = [this](const InstalmentItem &item) { askReceiveItem(item); };
        // The edited item is copied into the delayed call, which therefore doesn't depend on the
        // card: a rebuild within that second may remove it. The guarded pointer covers the state
        // going away as well.
        card->onDescription = [this, item = items.at(i)](const QString &text) {
            InstalmentItemChanges changes;
            changes.description = text;
            const InstalmentItem copy = copyInstalmentItemWith(item, changes);
            state().later(1000, [s = QPointer<InstalmentPlanState>(&state()), copy] {
                if (s)
                    s->applyEditedItem(copy);
            });
        };
        m_cardsLayout->addWidget(card);
    }
    m_cardsLayout->addStretch(1);
}

// Prefers the messenger around the page and falls back on the application's. With neither, the
// text is dropped silently.
void InstalmentPlanPage::showSnack(const QString &text)
{
    Messenger *messenger = Messenger::of(this);
    if (!messenger)
        messenger = Messenger::app();
    if (!messenger)
        return;
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(messageIcon(MessageIcon::CheckCircle), text, 5000, true,
                            Messenger::Placement::ReplaceCurrent);
}

// The texts are taken by value, as a coroutine keeps its own copies of value parameters;
// references to the caller's temporaries would not survive the wait.
QCoro::Task<bool> InstalmentPlanPage::confirm(QString title, QString message)
{
    QCoro::Task<bool> ask = m_confirm(std::move(title), std::move(message));
    co_return co_await ask;
}

void InstalmentPlanPage::startNewPlan()
{
    state().startNew(1);
}

// The form is applied first so that the schedule is worked out from what was typed. A refusal is
// shown and leaves the plan as it is, and a schedule that was not made ends quietly.
void InstalmentPlanPage::generateSchedule()
{
    m_editor->applyForm();
    const InstalmentSchedule schedule = generateInstalmentSchedule(state().current());
    if (!schedule.refusal.isEmpty()) {
        showSnack(schedule.refusal);
        return;
    }
    if (!schedule.made)
        return;
    // Setting the plan refreshes the buttons and the editor only. Republishing the outcome is what
    // takes the new items through resultArrived to the cards.
    state().plan().setPlan(schedule.plan);
    state().republish();
}

// The checks run from the form to the plan and then to the user's right, and the first that fails
// shows its notice and stops. With no customer chosen the picker opens, but saving doesn't resume
// by itself: the user presses save again.
QCoro::Task<void> InstalmentPlanPage::save()
{
    if (m_writing)
        co_return;
    QPointer<InstalmentPlanPage> self(this);
    if (!m_editor->applyForm())
        co_return;
    const Instalment plan = state().current();
    if (plan.customerRef == 0) {
        showSnack(instalmentSelectCustomerText());
        QCoro::Task<void> pick = pickCustomer();
        co_await pick;
        co_return;
    }
    if (!instalmentItemsCoverAmount(plan)) {
        showSnack(instalmentAmountMismatchText());
        co_return;
    }
    // Items that add up can still differ in number: an item count of 12 with 11 items in the plan
    // is refused here. This happens when the count is changed without making the schedule again.
    if (plan.items.size() != plan.itemCount) {
        showSnack(instalmentCountMismatchText());
        co_return;
    }
    const bool stored = plan.id != 0;
    if (!mayAct(scope(), TransType::Instalment, stored ? Act::Update : Act::Create)) {
        showSnack(accessDeniedText());
        co_return;
    }
    m_writing = true;
    // The write works on the copy of the plan taken above, so edits made later don't reach it. If
    // the state is gone before the write begins, a failure stands in for it.
    QPointer<InstalmentPlanState> s(&state());
    QCoro::Task<ApiResult<Instalment>> call = runBehindWaitDialog<Instalment>(
        this, [s, plan, stored]() -> QCoro::Task<ApiResult<Instalment>> {
            if (!s)
                co_return ApiResultFailure<Instalment>(QString());
            QCoro::Task<ApiResult<Instalment>> write = stored ? s->update(plan) : s->create(plan);
            co_return co_await write;
        });
    // The returned result is not read, as outcomes are handled in resultArrived. The flag is reset
    // only if the page still exists.
    co_await call;
    if (self)
        m_writing = false;
}

// The plan is read again after the question, so the checks below judge it as it stands when the
// user agrees and not as it was when the button was pressed.
QCoro::Task<void> InstalmentPlanPage::remove()
{
    if (m_writing || state().current().id == 0)
        co_return;
    QPointer<InstalmentPlanPage> self(this);
    QCoro::Task<bool> ask
        = confirm(Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
                  Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                      u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                      u"are you sure you want to delete this?"_s});
    const bool yes = co_await ask;
    if (!self || !yes)
        co_return;
    const Instalment plan = state().current();
    // Money received on the plan (an item or the pre-payment) stays on the books: the plan
    // that records it stays too.
    if (plan.countPay >= 1 || plan.receivedAmount > 0) {
        showSnack(instalmentHaveRecPayText());
        co_return;
    }
    if (!mayAct(scope(), TransType::Instalment, Act::Delete)) {
        showSnack(accessDeniedText());
        co_return;
    }
    m_writing = true;
    QPointer<InstalmentPlanState> s(&state());
    QCoro::Task<ApiResult<Instalment>> call
        = runBehindWaitDialog<Instalment>(this, [s, plan]() -> QCoro::Task<ApiResult<Instalment>> {
              if (!s)
                  co_return ApiResultFailure<Instalment>(QString());
              QCoro::Task<ApiResult<Instalment>> write = s->remove(plan);
              co_return co_await write;
          });
    co_await call;
    if (self)
        m_writing = false;
}

// Prints from the items grid in both layouts, and does nothing for a plan without an id or when no
// print service is set.
QCoro::Task<void> InstalmentPlanPage::print()
{
    const auto printGrid = scope().read(featureServicesProvider).printGrid;
    if (!printGrid || state().current().id == 0)
        co_return;
    QCoro::Task<void> shown
        = printGrid(m_grid->grid(), context(), instalmentPrintText(state().current()), true);
    co_await shown;
}

// The phone number isn't part of the plan, so the customer is loaded first. The message describes
// the plan as it was when the button was pressed, because the copy is taken before that wait.
QCoro::Task<void> InstalmentPlanPage::shareBySms()
{
    const Instalment plan = state().current();
    if (plan.id == 0 || plan.customerRef <= 0)
        co_return;
    QPointer<InstalmentPlanPage> self(this);
    QCoro::Task<ApiResult<Customer>> loading
        = CustomerRepository().repoGetCustomer(plan.customerRef);
    const ApiResult<Customer> customer = co_await loading;
    if (!self)
        co_return;
    if (!apiResultHasNoError(customer) || !customer.data()) {
        showSnack(errorMessageOf(customer));
        co_return;
    }
    // The message leaves as every message of the program does: through the messaging
    // application, which shows the failure itself.
    QCoro::Task<ApiResult<bool>> sending = sendSmsMessage(
        this, instalmentMessageText(plan, customer.data()->name), {customer.data()->mobile});
    co_await sending;
}

// Only a refusal is reported here, with the text the receipt gives; other outcomes pass without a
// notice from this method.
QCoro::Task<void> InstalmentPlanPage::receiveBySettlement()
{
    QPointer<InstalmentPlanPage> self(this);
    QCoro::Task<InstalmentReceiptOutcome> run
        = receiveInstalmentsBySettlement(scope(), router(), state(), state().current(), this);
    const InstalmentReceiptOutcome outcome = co_await run;
    if (self && outcome.status == InstalmentReceiptOutcome::Status::Refused)
        showSnack(outcome.message);
}

// The item is taken by value because it is used again after the question, when the card or the
// grid row that sent it may be gone. An item already received is ignored without a message.
QCoro::Task<void> InstalmentPlanPage::askReceiveItem(InstalmentItem item)
{
    if (state().current().id <= 0) {
        showSnack(instalmentSaveFirstText());
        co_return;
    }
    if (item.recive)
        co_return;
    QPointer<InstalmentPlanPage> self(this);
    QCoro::Task<bool> ask = confirm(Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s},
                                    Tr {u"باشە"_s, u"تایید"_s, u"OK"_s});
    const bool yes = co_await ask;
    if (!self || !yes)
        co_return;
    QCoro::Task<void> receive = receiveByCash(InstalmentReceipt {item, false});
    co_await receive;
}

// Both the pre-payment box and a single item's receipt end here, so the flag stops a second
// receipt from starting while one is running.
QCoro::Task<void> InstalmentPlanPage::receiveByCash(InstalmentReceipt receipt)
{
    if (m_writing)
        co_return;
    QPointer<InstalmentPlanPage> self(this);
    m_writing = true;
    QCoro::Task<InstalmentReceiptOutcome> run
        = receiveInstalmentByCash(scope(), state(), std::move(receipt), this);
    const InstalmentReceiptOutcome outcome = co_await run;
    if (!self)
        co_return;
    m_writing = false;
    if (outcome.status == InstalmentReceiptOutcome::Status::Refused)
        showSnack(outcome.message);
}

// The plan may have been stored, or another one loaded, while the picker was open; a plan with an
// id keeps its customer. It is read only after the wait, so changes made meanwhile are not
// overwritten.
QCoro::Task<void> InstalmentPlanPage::pickCustomer()
{
    QPointer<InstalmentPlanPage> self(this);
    QCoro::Task<std::optional<Customer>> pick = m_pickCustomer(this);
    const std::optional<Customer> chosen = co_await pick;
    if (!self || !chosen || state().current().id != 0)
        co_return;
    Instalment plan = state().current();
    plan.customerRef = chosen->id;
    plan.customerName = chosen->name;
    state().plan().setPlan(plan);
}

// Opens the customer form and waits until that page has left the router's stack, listening
// meanwhile for customers added. If several are added, the last one is taken; if none is, the plan
// stays as it was.
QCoro::Task<void> InstalmentPlanPage::createCustomer()
{
    Router *r = router();
    if (!r)
        co_return;
    QPointer<InstalmentPlanPage> self(this);
    // The customer the customer page adds while it is open becomes the plan's.
    std::optional<Customer> added;
    CustomerResultNotifier *customers = scope().notifier(customerResultProvider);
    // The handler writes into a local of this coroutine, so the connection has to be cut before
    // the coroutine ends.
    const QMetaObject::Connection watch
        = connect(customers, &NotifierBase::changed, this, [customers, &added] {
              const ApiResult<Customer> &result = customers->state();
              if (result.actionType == ActionType::ADD && apiResultHasNoError(result)
                  && result.data())
                  added = *result.data();
          });
    const qsizetype below = r->stack().size();
    pushRoute(*r, routes::customerForm, std::optional<Customer>());
    // A stack that didn't grow means no page was opened, and there is nothing to wait for.
    // Otherwise the new page is remembered by its key: if the stack went from 2 to 3 and then to
    // 4, the key is still in it and the wait goes on.
    if (r->stack().size() > below) {
        const QString pushed = r->stack().last().pageKey;
        QPointer<Router> routerAlive(r);
        const auto open = [&] {
            for (const RouterState &page : routerAlive->stack())
                if (page.pageKey == pushed)
                    return true;
            return false;
        };
        // stackChanged also comes for other pages, hence the loop. The router is tested first in
        // each round, since open reads its stack.
        while (routerAlive && open())
            co_await qCoro(routerAlive.data(), &Router::stackChanged);
    }
    QObject::disconnect(watch);
    if (!self || !added || state().current().id != 0)
        co_return;
    Instalment plan = state().current();
    plan.customerRef = added->id;
    plan.customerName = added->name;
    state().plan().setPlan(plan);
}

namespace {

// Opens a plan and finishes when its page has left the stack, by the same page key test as in
// createCustomer. It ends at once without a router or when nothing was pushed.
QCoro::Task<void> pushAndWait(Router *router, PlanId key)
{
    if (!router)
        co_return;
    const qsizetype below = router->stack().size();
    pushRoute(*router, routes::instalment, key);
    if (router->stack().size() <= below)
        co_return;
    const QString pushed = router->stack().last().pageKey;
    QPointer<Router> alive(router);
    const auto open = [&] {
        for (const RouterState &page : alive->stack())
            if (page.pageKey == pushed)
                return true;
        return false;
    };
    while (alive && open())
        co_await qCoro(alive.data(), &Router::stackChanged);
}

} // namespace

// The returned task lets a caller wait for the page to close, for instance to refresh afterwards.
QCoro::Task<void> openInstalmentPage(Router *router, PlanId key)
{
    return pushAndWait(router, std::move(key));
}

// Takes the same route as openInstalmentPage, so both behave alike for the caller.
QCoro::Task<void> openInstalmentDialog(Router *router, PlanId key)
{
    return pushAndWait(router, std::move(key));
}

} // namespace kv
