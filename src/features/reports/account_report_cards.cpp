/*
 * Draws one journal line as a card and keeps a scrolling list of such cards that grows page by
 * page. A card is built completely in its constructor from the line and its options; afterwards it
 * reports button presses by name and answers whether it is ticked. The list gets its lines through
 * a fetch function and its cards through a builder, both given by its owner. reload() empties it
 * and starts at page 1; scrolling near the bottom, Retry or a view that is not yet full leads to
 * loadNext(). A generation number ties every answer to the reload it belongs to, so late answers
 * are dropped.
 */
#include "features/reports/account_report_cards.h"

#include "api/error_decoding.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/finance/accounts/trans_report_rows.h"
#include "models/log_action.h"
#include "models/trans_type.h"
#include "widgets/async_value_view.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

bool turnoverLineMayEdit(const Trans &line, const UserAccess &access, qint64 userId)
{
    // A user id of 0 is never an owner; without this test a line whose ownerRef is 0 would count
    // as the user's own when the id is 0.
    const bool own = userId != 0 && line.ownerRef == userId;
    return access.holds(line.type, Act::Update)
        || (own && access.holds(line.type, Act::UpdateOwner));
}

bool turnoverLineMayDelete(const Trans &line, const UserAccess &access, qint64 userId)
{
    // Unlike editing, the whole decision lies with UserAccess, which gets the line's owner and the
    // user's id to compare.
    return access.mayDelete(line.type, line.ownerRef, userId);
}

namespace {

const Tr creditorText {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
const Tr debtorText {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};

// The tone of a figure: the theme's primary colour, or its error colour.
void setTone(QLabel *label, bool error)
{
    // The colour is written into the style sheet as a fixed value, so a theme change does not
    // reach the label until setTone() runs again. The property keeps the tone readable without
    // parsing that sheet.
    label->setProperty("tone", error ? u"error"_s : u"primary"_s);
    const QColor colour
        = error ? colourRoles().negative : label->palette().color(QPalette::Highlight);
    label->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
}

// Figures and dates read in the profile's digits.
QString digits(const QString &latin)
{
    return toLocalDigits(currentProfile(), latin);
}

QLabel *chip(const QString &text, QWidget *parent)
{
    QLabel *l = plainLabel(text, parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setContentsMargins(6, 2, 6, 2);
    return l;
}

} // namespace

// Parts that the options leave out are not created, and their getters return null: no tick without
// pickable, no account label without showAccount, no status or remainder on a log card, no change
// box, user or action on any other. The sign, the change and the amount exist on every card.
TransLineCard::TransLineCard(const Trans &line, TransLineCardOptions options, QWidget *parent)
    : QFrame(parent)
    , m_line(line)
{
    setObjectName(options.log ? u"transHistoryRowCard"_s : u"transLogRowCard"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    if (options.pickable) {
        m_tick = new QCheckBox(this);
        m_tick->setObjectName(u"pickTick"_s);
        top->addWidget(m_tick);
    }
    top->addWidget(chip(transTypeName(line.type), this));
    top->addWidget(plainLabel(u"#"_s + digits(QString::number(line.idRef)), this));
    top->addStretch(1);
    top->addWidget(plainLabel(digits(formatDateTime(line.date)), this));
    column->addLayout(top);

    // One decrease flag drives the sign, the change chip and the tone of the amount, so the three
    // cannot contradict each other.
    const LineAmount amount = lineAmountOf(line);
    m_sign = plainLabel(amount.decrease ? u"-"_s : u"+"_s, this);
    m_sign->setObjectName(u"sign"_s);
    setTone(m_sign, amount.decrease);
    if (options.showAccount) {
        auto *accountRow = new QHBoxLayout;
        m_account = plainLabel(line.account.name, this);
        m_account->setObjectName(u"account"_s);
        m_account->setWordWrap(true);
        // Room for two lines of text and 4 pixels more: a line spacing of 16 gives 36. A longer
        // name is cut off instead of stretching the card.
        m_account->setMaximumHeight(m_account->fontMetrics().lineSpacing() * 2 + 4);
        accountRow->addWidget(m_account, 1);
        accountRow->addWidget(m_sign);
        column->addLayout(accountRow);
    } else {
        // Without the account row the sign is in no layout, and if shown it would lie over the
        // card's top left corner.
        m_sign->hide();
    }

    auto *boxes = new QHBoxLayout;
    if (!options.log) {
        const LineStatus status = lineStatusOf(line);
        auto *statusBox = new QFrame(this);
        statusBox->setFrameShape(QFrame::StyledPanel);
        auto *s = new QVBoxLayout(statusBox);
        s->addWidget(plainLabel(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}.str() + u' '
                                    + Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s}.str(),
                                statusBox));
        m_status = chip(status.creditor ? creditorText.str() : debtorText.str(), statusBox);
        m_status->setObjectName(u"status"_s);
        s->addWidget(m_status, 0, Qt::AlignLeading);
        m_remain = plainLabel(digits(formatAmount(status.amount, {.currency = line.currencyRef}))
                                  + (status.creditor ? u" ="_s : QString()),
                              statusBox);
        m_remain->setObjectName(u"remain"_s);
        // Only a line with debtorRemain above 0 and creditorRemain not above 0 gets the error
        // tone. With 0 and 500 the figure turns to the error colour; with both at 0 it keeps the
        // primary one.
        setTone(m_remain, !(line.creditorRemain > 0) && line.debtorRemain > 0);
        s->addWidget(m_remain);
        boxes->addWidget(statusBox, 1);
    }
    auto *amountBox = new QFrame(this);
    amountBox->setFrameShape(QFrame::StyledPanel);
    auto *a = new QVBoxLayout(amountBox);
    a->addWidget(plainLabel(Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}, amountBox));
    m_change = chip(amount.decrease ? Tr {u"decrease"_s, u"کاهش"_s, u"decrease"_s}.str()
                                    : Tr {u"increase"_s, u"افزایش"_s, u"increase"_s}.str(),
                    amountBox);
    m_change->setObjectName(u"change"_s);
    a->addWidget(m_change, 0, Qt::AlignLeading);
    m_amount
        = plainLabel(digits(formatAmount(amount.value, {.currency = line.currencyRef})), amountBox);
    m_amount->setObjectName(u"amount"_s);
    // The text is formatted and may be in local digits, so the plain number is kept here for
    // whoever needs to read it back.
    m_amount->setProperty("value", amount.value);
    setTone(m_amount, amount.decrease);
    a->addWidget(m_amount);
    boxes->addWidget(amountBox, 1);
    column->addLayout(boxes);

    if (options.log) {
        // A line of the log always carries its change: an absent user reads 0, an absent
        // action "".
        m_changeBox = new QFrame(this);
        m_changeBox->setObjectName(u"changeBox"_s);
        auto *c = new QVBoxLayout(m_changeBox);
        if (line.dateAct) {
            auto *dateRow = new QHBoxLayout;
            dateRow->addWidget(
                plainLabel(Tr {u"dateAct"_s, u"تاریخ انجام"_s, u"dateAct"_s}, m_changeBox));
            dateRow->addWidget(plainLabel(digits(formatDateTime(*line.dateAct)), m_changeBox), 1);
            c->addLayout(dateRow);
        }
        m_userAct = plainLabel(digits(QString::number(line.userAct.value_or(0))), m_changeBox);
        m_userAct->setObjectName(u"userAct"_s);
        m_userAct->setWordWrap(true);
        auto *userRow = new QHBoxLayout;
        userRow->addWidget(plainLabel(Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s}, m_changeBox));
        userRow->addWidget(m_userAct, 1);
        c->addLayout(userRow);
        const QString letter = line.action.value_or(QString());
        m_action = plainLabel(actionCodeText(letter), m_changeBox);
        m_action->setObjectName(u"action"_s);
        // The raw letter is compared, not the translated text, so the test holds in every
        // language. Other letters keep the label's normal colour.
        if (letter == u"D"_s)
            setTone(m_action, true);
        auto *actionRow = new QHBoxLayout;
        actionRow->addWidget(
            plainLabel(Tr {u"action"_s, u"نوع عملیات"_s, u"action"_s}, m_changeBox));
        actionRow->addWidget(m_action, 1);
        c->addLayout(actionRow);
        column->addWidget(m_changeBox);
    }

    if (!options.log) {
        auto *actions = new QHBoxLayout;
        const auto add = [&](const QString &name, char32_t icon, const QString &tip) {
            auto *b = new QToolButton(this);
            b->setObjectName(name);
            b->setIcon(materialIcon(icon));
            b->setToolTip(tip);
            // The name is captured by value because the click comes long after the constructor's
            // locals are gone.
            connect(b, &QToolButton::clicked, this, [this, name] { Q_EMIT actionPressed(name); });
            m_buttons.insert(name, b);
            actions->addWidget(b);
        };
        add(u"order"_s, 0xe8b0, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s});
        if (options.mayEdit)
            add(u"edit"_s, 0xe3c9, Tr {u"دەستکاری"_s, u"ویرایش"_s, u"Edit"_s});
        add(u"print"_s, 0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s});
        if (options.mayDelete)
            add(u"delete"_s, 0xe872, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        column->addLayout(actions);
    }
}

bool TransLineCard::isTicked() const
{
    // A card built without a tick counts as not ticked.
    return m_tick && m_tick->isChecked();
}

QToolButton *TransLineCard::button(const QString &name) const
{
    return m_buttons.value(name);
}

// Nothing is fetched here; the first page comes when the owner calls reload() or loadNext().
TransCardList::TransCardList(Fetch fetch, Builder builder, QWidget *parent)
    : QScrollArea(parent)
    , m_fetch(std::move(fetch))
    , m_builder(std::move(builder))
{
    setObjectName(u"transCards"_s);
    setWidgetResizable(true);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_empty = plainLabel(
        Tr {u"هیچ داتایەک نییە"_s, u"داده‌ای وجود ندارد"_s, u"No data"_s},
        m_content);
    m_empty->setObjectName(u"noCards"_s);
    m_empty->hide();
    m_column->addWidget(m_empty);
    m_error = new LoadErrorPanel(m_content);
    m_column->addWidget(m_error);
    m_column->addStretch(1);
    setWidget(m_content);
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] {
        // The error must be cleared first, since loadNext() refuses to run while the panel has a
        // text. The same page is then asked again, because the failed one added no items.
        m_error->setError({});
        loadNext();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The next page is asked 40 pixels before the bottom. Further scroll steps in that zone do
        // no harm, as loadNext() returns while a page is on its way.
        if (value >= verticalScrollBar()->maximum() - 40)
            loadNext();
    });
}

QList<TransLineCard *> TransCardList::cards() const
{
    return m_content->findChildren<TransLineCard *>(Qt::FindDirectChildrenOnly);
}

QList<Trans> TransCardList::tickedLines() const
{
    QList<Trans> out;
    for (TransLineCard *card : cards())
        if (card->isTicked())
            out.append(card->line());
    return out;
}

void TransCardList::reload()
{
    // Pages still on their way carry the old number and are dropped in load() when they arrive.
    ++m_generation;
    for (TransLineCard *card : cards())
        delete card;
    m_items.clear();
    m_atEnd = false;
    // Cleared even if an earlier request still runs: its answer fails the generation test before
    // it could touch this flag.
    m_loading = false;
    m_error->setError({});
    m_empty->hide();
    loadNext();
}

void TransCardList::loadNext()
{
    if (m_loading || m_atEnd || !m_error->errorText().isEmpty())
        return;
    // The page follows from the items held: 0 gives page 1, 20 gives page 2, 40 gives page 3. This
    // works because a page shorter than 20 ends the list, so a further request always starts from
    // a full multiple.
    const int page = int(m_items.size()) / take + 1;
    m_loading = true;
    // reload() does not clear this record: two pages, a reload and one more page read 1, 2, 1.
    m_asked.append(page);
    load(page, m_generation);
}

QCoro::Task<void> TransCardList::load(int page, int generation)
{
    QPointer<TransCardList> self(this);
    // The copy lives in this coroutine's frame. A fetch that is itself a coroutine lambda reaches
    // its captures through the function object, which must therefore survive the wait even if the
    // list is deleted.
    const Fetch fetch = m_fetch;
    const ApiResult<QList<Trans>> answer = co_await fetch(page, take);
    // The list may be gone or reloaded by now; self has to be tested before its generation is
    // read.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_loading = false;
    if (!apiResultHasNoError(answer) || !answer.data()) {
        const QString text = errorMessageOf(answer);
        // The panel's text must not be empty, since loadNext() takes it as the sign to stop until
        // Retry. The signal still carries the message as it came, which may be empty.
        self->m_error->setError(text.isEmpty() ? Tr {u"هەڵە"_s, u"خطا"_s, u"Error"_s}.str() : text);
        Q_EMIT self->pageFailed(text);
        co_return;
    }
    const QList<Trans> lines = *answer.data();
    // With 20 to a page, 7 lines or none end the list. A total of exactly 40 takes a third, empty
    // page to find the end.
    self->m_atEnd = lines.size() < take;
    // Cards go in just above the error panel. It starts at index 1, below the empty label, so a
    // full first page fills 1 to 20 and moves it to 21, where the second page begins.
    const int at = self->m_column->indexOf(self->m_error);
    int index = at;
    for (const Trans &line : lines) {
        TransLineCard *card = self->m_builder(line);
        card->setParent(self->m_content);
        self->m_column->insertWidget(index++, card);
        self->m_items.append(line);
    }
    self->m_empty->setVisible(self->m_items.isEmpty());
    Q_EMIT self->pageLoaded();
    // The scroll range is only up to date after the new cards are laid out, so the check waits for
    // the next turn of the event loop.
    QTimer::singleShot(0, self, [self] {
        if (self)
            self->maybeMore();
    });
}

// Runs after each page that loads, so pages follow one another until the view is full, the list
// ends or a page fails. A hidden list is skipped, because its scroll range says nothing about what
// the user would see.
void TransCardList::maybeMore()
{
    // Cards that do not fill the view leave nothing to scroll: the next page comes at once.
    if (isVisible() && verticalScrollBar()->maximum() == 0)
        loadNext();
}

} // namespace kv
