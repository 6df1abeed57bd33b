/*
 * Shows the exchange rates as cards edited in place, and the dialog that adds new ones. Each
 * window sends through its own state object, but both watch the one notifier behind
 * marketResultProvider and pick their outcomes by action type: the list takes deletes and updates,
 * the form takes additions. A send locks its window until either a refusal text comes back from
 * the call or the outcome arrives through the notifier. Successful list changes reload the rates,
 * and so does closing the form.
 */
#include "features/events/markets/market_pages.h"

#include "core/date_format.h"
#include "features/page_state.h"
#include "core/texts.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString marketTitle()
{
    return Tr {u"بازار"_s, u"بازار"_s, u"Market"_s};
}

QString multiplierLabel()
{
    return Tr {u"لێکدان"_s, u"ضرب"_s, u"Multiplication"_s};
}

QString divisorLabel()
{
    return Tr {u"دابەشکردن"_s, u"تقسیم"_s, u"Division"_s};
}

QString idPrefix()
{
    return Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
}

// A ratio entry: numbers read left to right, centred, with the fields' hint.
QLineEdit *ratioEntry(const QString &objectName, const QString &text, const QString &label)
{
    auto *entry = new QLineEdit(text);
    entry->setObjectName(objectName);
    entry->setAccessibleName(label);
    entry->setPlaceholderText(u"0.00"_s);
    entry->setAlignment(Qt::AlignCenter);
    entry->setLayoutDirection(Qt::LeftToRight);
    entry->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return entry;
}

} // namespace

// ---- The list ----

MarketListPage::MarketListPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"marketListPage"_s, marketTitle(), parent)
{
    // The same notifier also reports the form's additions, so outcomeArrived has to sort them out.
    MarketResultNotifier *results = scope().notifier(marketResultProvider);
    m_state = &pageState<MarketListState>(u"marketListState"_s, context, this, [results] {
        return std::make_unique<MarketListState>(results);
    });
    // The callback is empty on purpose of order: outcomes are handled once, through the changed
    // signal connected below.
    scope().listen(marketResultProvider, this, [](const auto &, const auto &) {});
    connect(results, &NotifierBase::changed, this,
            [this, results] { outcomeArrived(results->state()); });

    m_refresh = new QPushButton(Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s});
    m_refresh->setObjectName(u"refresh"_s);
    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    addTitleAction(m_refresh);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder makes the whole set of cards anew from the rates it is given, so nothing that
    // must last may live only in a card.
    m_view = loadView<QList<Market>>(
        [this](const QList<Market> &rates, QWidget *parent) { return buildCards(rates, parent); });
    layout->addWidget(m_view, 1);
    m_add = new QPushButton(u"Add Market"_s);
    m_add->setObjectName(u"addMarket"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { pressAdd(); });
    layout->addWidget(m_add);
    setBody(body);

    // The page turns busy only when a reload runs over rates already held; a first load has no
    // value yet and leaves it free. Any change that is not loading also ends the busy state.
    connect(m_state, &MarketListState::changed, this, [this] {
        m_view->setValue(m_state->rates());
        setBusy(m_state->rates().isLoading() && m_state->rates().value().has_value());
    });
    // Shows what the state already holds before the reload below is started.
    m_view->setValue(m_state->rates());
    refresh();
}

void MarketListPage::refresh()
{
    // The task is dropped without cancelling it: a QCoro coroutine runs on by itself, and its
    // result comes back through the state's changed signal.
    [[maybe_unused]] QCoro::Task<void> load = m_state->reload();
}

// Looks the field up by object name, so the names here must match those set in buildCards. Gives
// null when no card has that id; a pointer from an earlier call does not outlast a rebuild of the
// cards.
QLineEdit *MarketListPage::ratioField(qint64 id, bool multiplier) const
{
    return findChild<QLineEdit *>((multiplier ? u"currencyRatioM"_s : u"currencyRatioD"_s)
                                  + QString::number(id));
}

// Relies on the button names set in buildCards in the same way, and gives null for an unknown id.
QPushButton *MarketListPage::cardButton(qint64 id, bool update) const
{
    return findChild<QPushButton *>((update ? u"update"_s : u"delete"_s) + QString::number(id));
}

// Builds one scrollable column: a notice when there are no rates, else a card for each with its
// currency pair, two ratio fields, date and buttons. Unsent typing is taken from m_state, so a
// reload that rebuilds the cards does not lose it.
QWidget *MarketListPage::buildCards(const QList<Market> &rates, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    if (rates.isEmpty()) {
        auto *empty = new QLabel(Tr {u"هیچ نرخێک نییە"_s, u"هیچ نرخی ثبت نشده"_s,
                                     u"No exchange rates yet"_s});
        empty->setObjectName(u"emptyList"_s);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    }
    for (const Market &rate : rates) {
        auto *card = new QFrame;
        card->setObjectName(u"marketCard"_s + QString::number(rate.id));
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        // From, arrow, to in the reading order of the profile.
        auto *header = new QHBoxLayout;
        header->addStretch();
        // The row layout mirrors itself in a right-to-left profile and puts the first currency on
        // the right, but a glyph does not turn, so the arrow is chosen to match.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        for (const QString &part : {rate.currencyFromName, rightToLeft ? u"←"_s : u"→"_s,
                                    rate.currencyToName}) {
            auto *label = new QLabel(part);
            label->setObjectName(u"pair"_s);
            header->addWidget(label);
        }
        header->addStretch();
        cardLayout->addLayout(header);

        auto *fields = new QHBoxLayout;
        // Copied because the handlers below run long after the loop's reference to the rate is
        // gone.
        const qint64 id = rate.id;
        for (const bool multiplier : {true, false}) {
            const QString label = multiplier ? multiplierLabel() : divisorLabel();
            auto *box = new QVBoxLayout;
            auto *caption = new QLabel(label);
            caption->setAlignment(Qt::AlignCenter);
            // Text the user typed wins over the stored ratio; an empty optional means the field
            // was not edited and the stored value is shown.
            const std::optional<QString> typed = m_state->typedRatio(id, multiplier);
            QLineEdit *entry = ratioEntry(
                (multiplier ? u"currencyRatioM"_s : u"currencyRatioD"_s) + QString::number(id),
                typed.value_or(shownRatio(multiplier ? rate.currencyRatioM : rate.currencyRatioD)),
                label);
            caption->setBuddy(entry);
            // Only what the user typed is read: a shown text is never parsed back.
            connect(entry, &QLineEdit::textEdited, this, [this, id, multiplier](const QString &t) {
                m_state->typeRatio(id, multiplier, t);
            });
            box->addWidget(caption);
            box->addWidget(entry);
            fields->addLayout(box);
        }
        cardLayout->addLayout(fields);
        // The two marks are Unicode's left-to-right isolate and its end; they keep the parts of
        // the date in order within right-to-left text.
        auto *date = new QLabel(u"\u2066"_s + profileDigits(formatDateTime(rate.datetime)) + u"\u2069"_s);
        date->setObjectName(u"datetime"_s);
        date->setAlignment(Qt::AlignCenter);
        cardLayout->addWidget(date);

        auto *buttons = new QHBoxLayout;
        auto *remove = new QPushButton(u"Delete"_s);
        remove->setObjectName(u"delete"_s + QString::number(id));
        connect(remove, &QPushButton::clicked, this, [this, id] { pressDelete(id); });
        auto *update = new QPushButton(u"Update"_s);
        update->setObjectName(u"update"_s + QString::number(id));
        update->setDefault(true);
        connect(update, &QPushButton::clicked, this, [this, id] { pressUpdate(id); });
        buttons->addWidget(remove);
        buttons->addWidget(update);
        cardLayout->addLayout(buttons);
        column->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    column->addStretch();
    // The list is handed over once its layout is in place, as QScrollArea requires; the scroll
    // area then owns it.
    scroll->setWidget(list);
    return scroll;
}

// Sends the ratios of one card. A returned text is a refusal: the page is unlocked here and the
// text shown. An empty one leaves the page busy until outcomeArrived releases it.
QCoro::Task<void> MarketListPage::pressUpdate(qint64 id)
{
    QPointer<MarketListPage> self(this);
    if (isBusy())
        co_return;
    setBusy(true);
    QCoro::Task<QString> sent = m_state->update(id);
    const QString refusal = co_await sent;
    // The page may have been closed during the wait, so the guarded pointer is checked before any
    // member is touched.
    if (!self)
        co_return;
    if (!refusal.isEmpty()) {
        setBusy(false);
        openErrorMessageDialog(this, refusal);
    }
}

// Asks first and locks the page only after a yes, so a cancelled question leaves nothing to undo.
// The lock is released in outcomeArrived.
QCoro::Task<void> MarketListPage::pressDelete(qint64 id)
{
    QPointer<MarketListPage> self(this);
    if (isBusy())
        co_return;
    QCoro::Task<std::optional<int>> ask = showYesNoDialog(
        this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    const std::optional<int> answer = co_await ask;
    // Only answer 1 goes on; an empty optional also differs from 1, so having no answer cancels
    // the delete.
    if (!self || answer != 1)
        co_return;
    setBusy(true);
    QCoro::Task<void> sent = m_state->remove(id);
    co_await sent;
}

void MarketListPage::outcomeArrived(const ApiResult<Market> &outcome)
{
    // Additions belong to the form, which reports them itself; without this test they would be
    // announced twice.
    if (outcome.actionType != ActionType::DEL && outcome.actionType != ActionType::UPDATE)
        return;
    setBusy(false);
    // On an error the cards are left as they are, with no reload, so the typed ratios can be sent
    // again.
    if (!apiResultHasNoError(outcome)) {
        showResultErrorDialog(this, outcome);
        return;
    }
    // Names the rate by its id, falling back to that of a blank market when the outcome carries no
    // data.
    showResultToast(this, QString::number(outcome.data().value_or(initMarket()).id));
    refresh();
}

QCoro::Task<void> MarketListPage::pressAdd()
{
    // m_form is a guarded pointer that turns null once the closed dialog deletes itself, which
    // makes the button work again.
    if (m_form)
        co_return;
    // The reset is awaited before the form is built, because the form's constructor reads the same
    // edited rate and would otherwise show the previous one.
    QCoro::Task<void> reset = resetMarketForm(scope().notifier(marketEditProvider));
    co_await reset;
    auto *form = new MarketFormDialog(scope(), window());
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_form = form;
    // The list shows what the form added once the form is closed.
    connect(form, &QDialog::finished, this, [this] { refresh(); });
    // open() returns at once, so what follows the form hangs on its finished signal. That signal
    // also comes on cancel, as rates may have been added before it.
    form->open();
}

// ---- The exchange form ----

MarketFormDialog::MarketFormDialog(ProviderContainer &scope, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"marketForm"_s);
    setWindowTitle(marketTitle());
    setMaximumWidth(600);
    MarketResultNotifier *results = scope.notifier(marketResultProvider);
    MarketEditNotifier *edited = scope.notifier(marketEditProvider);
    scope.listen(marketResultProvider, this, [](const auto &, const auto &) {});
    scope.listen(marketEditProvider, this, [](const auto &, const auto &) {});
    // Made before the fields and connections below, which read its texts and listen to its signal.
    m_state = std::make_unique<MarketFormState>(edited, results);
    connect(results, &NotifierBase::changed, this,
            [this, results] { outcomeArrived(results->state()); });
    connect(m_state.get(), &MarketFormState::changed, this, [this] { showEdited(); });

    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(u"Currency Exchange"_s);
    header->setObjectName(u"header"_s);
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    auto *currencies = new QHBoxLayout;
    m_from = new QPushButton;
    m_from->setObjectName(u"fromCurrency"_s);
    m_to = new QPushButton;
    m_to->setObjectName(u"toCurrency"_s);
    connect(m_from, &QPushButton::clicked, this, [this] { pick(true); });
    connect(m_to, &QPushButton::clicked, this, [this] { pick(false); });
    currencies->addWidget(m_from);
    currencies->addWidget(m_to);
    layout->addLayout(currencies);

    auto *form = new QFormLayout;
    m_ratioM = ratioEntry(u"currencyRatioM"_s, m_state->ratioMText, multiplierLabel());
    m_ratioD = ratioEntry(u"currencyRatioD"_s, m_state->ratioDText, divisorLabel());
    // Typing goes straight into the state's text, which is what stays in step with the field;
    // setText from showEdited does not emit textEdited, so there is no loop.
    connect(m_ratioM, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_state->ratioMText = t;
    });
    connect(m_ratioD, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_state->ratioDText = t;
    });
    form->addRow(multiplierLabel(), m_ratioM);
    form->addRow(divisorLabel(), m_ratioD);
    layout->addLayout(form);

    m_refusal = new QLabel;
    m_refusal->setObjectName(u"refusal"_s);
    m_refusal->setWordWrap(true);
    m_refusal->setForegroundRole(QPalette::BrightText);
    m_refusal->hide();
    layout->addWidget(m_refusal);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s});
    m_cancel->setObjectName(u"cancel"_s);
    m_save = new QPushButton(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_save->setObjectName(u"save"_s);
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { pressSave(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_ratioM);
    setTabOrder(m_ratioM, m_ratioD);
    setTabOrder(m_ratioD, m_save);
    // Fills in the button texts first, so that the size hint taken on the next line counts them.
    showEdited();
    resize(520, sizeHint().height());
}

// Brings the widgets in line with the state: at opening, and again each time the state reports a
// change.
void MarketFormDialog::showEdited()
{
    const Market rate = m_state->edited();
    const auto show = [](QPushButton *box, qint64 ref, const QString &name, const QString &empty) {
        // A name shows only with a positive reference; otherwise the prompt stands in, so the
        // button is never blank.
        box->setText(ref > 0 && !name.isEmpty() ? name : empty);
        // A currency not yet chosen is drawn dimmed.
        box->setProperty("kvRole", ref > 0 ? QString() : u"text"_s);
    };
    show(m_from, rate.currencyFromRef, rate.currencyFromName,
         Tr {u"دراوی یەکەم"_s, u"ارز اول"_s, u"From currency"_s});
    show(m_to, rate.currencyToRef, rate.currencyToName,
         Tr {u"دراوی دووەم"_s, u"ارز دوم"_s, u"To currency"_s});
    // Equal text is left alone, since setText would move the cursor to the end and clear the undo
    // history.
    if (m_ratioM->text() != m_state->ratioMText)
        m_ratioM->setText(m_state->ratioMText);
    if (m_ratioD->text() != m_state->ratioDText)
        m_ratioD->setText(m_state->ratioDText);
}

// Serves both currency buttons. Leaving the picker without a choice keeps the current currency;
// after a choice the focus returns to the button that was pressed.
QCoro::Task<void> MarketFormDialog::pick(bool from)
{
    QPointer<MarketFormDialog> self(this);
    QCoro::Task<std::optional<Currency>> picker = openCurrencyPicker(this);
    const std::optional<Currency> chosen = co_await picker;
    if (!self || !chosen)
        co_return;
    if (from)
        m_state->chooseFrom(*chosen);
    else
        m_state->chooseTo(*chosen);
    (from ? m_from : m_to)->setFocus();
}

// Locks the form, then sends. A refusal is written into the form itself and unlocks it here; with
// an empty text the form stays locked until outcomeArrived is called.
QCoro::Task<void> MarketFormDialog::pressSave()
{
    QPointer<MarketFormDialog> self(this);
    if (m_sending)
        co_return;
    m_sending = true;
    m_save->setEnabled(false);
    // Clears the message of the last attempt, so it does not stand beside a new one.
    m_refusal->hide();
    QCoro::Task<QString> sent = m_state->save();
    const QString refusal = co_await sent;
    if (!self)
        co_return;
    if (!refusal.isEmpty()) {
        m_sending = false;
        m_save->setEnabled(true);
        m_refusal->setText(refusal);
        m_refusal->show();
    }
}

void MarketFormDialog::outcomeArrived(const ApiResult<Market> &outcome)
{
    // Updates and deletes come through the same notifier but belong to the list page.
    if (outcome.actionType != ActionType::ADD)
        return;
    m_sending = false;
    m_save->setEnabled(true);
    // Returning before clear() keeps the entered currencies and ratios, so they can be corrected
    // and saved again.
    if (!apiResultHasNoError(outcome)) {
        showResultErrorDialog(this, outcome);
        return;
    }
    showResultToast(this, idPrefix() + QString::number(outcome.data().value_or(initMarket()).id));
    // Ready for the next rate.
    m_state->clear();
    m_from->setFocus();
}

} // namespace kv
