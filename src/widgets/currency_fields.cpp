/*
 * Three editors let the user change a currency or cash box, its exchange rate and, in two of them,
 * an amount. A rate is a pair, ratioM and ratioD, of which one side is shown and edited at a time.
 * The value setters store what the owner passes and end in redraw(), which derives texts,
 * selection and visibility from the members. A currency or cash box picked by the user goes out in
 * changed() without being stored, and is taken over when the owner calls the setter. Rate edits go
 * straight into the members through the calculator sheet and are reported when it finishes.
 */
#include "widgets/currency_fields.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/icons.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QList<Currency> currencyChoiceList()
{
    // A copy of the table's list, so the extra entry below does not enter the table. It goes last,
    // which keeps the indexes of the real currencies unchanged.
    QList<Currency> choices = currencyTable().list();
    choices.append(initCurrency(0, Tr {u"هەمو"_s, u"همه"_s, u"All"_s}.str()));
    return choices;
}

namespace {
// Edits the shown number of a rate pair of the owner on the calculator sheet: the multiplier
// when `multiplier` is set, else the divisor. Values not above 0 are ignored. The edited side
// is fixed when the sheet opens: a value passing through 1 must not move the rate to the other
// side of the pair. The owner connects to the sheet after this to redraw and report.
CalculatorSheet *openRateSheet(QWidget *owner, bool multiplier, double *ratioM, double *ratioD)
{
    CalculatorSheet *sheet = calculatorSheet(owner, multiplier ? *ratioM : *ratioD);
    // The pointers lead to members of the owner. With the owner as context the connection ends
    // when the owner is destroyed, so they are not used after that. Slots run in the order of
    // connection, so the pair is already updated when the owner's later slot redraws.
    QObject::connect(sheet, &CalculatorSheet::valueChanged, owner,
                     [multiplier, ratioM, ratioD](double v) {
                         if (v > 0)
                             (multiplier ? *ratioM : *ratioD) = v;
                     });
    return sheet;
}

QString shownRate(bool multiplier, double m, double d)
{
    // For the pair 1 and 1500 the divisor side shows 1500; for 1.25 and 1 the multiplier side
    // shows 1.25.
    return profileDigits(formatNumber(multiplier ? m : d));
}
} // namespace

// ---- CurrencyAmountField ----

CurrencyAmountField::CurrencyAmountField(QWidget *parent)
    : CurrencyAmountField(CurrencyAmountOptions {}, parent)
{
}

// The layout is chosen once, from the size of the currency table: up to two currencies get
// buttons, three or more a drop-down list. Members of the other layout stay unset, which is why
// later code tests m_buttonVariant or m_caption.
CurrencyAmountField::CurrencyAmountField(const CurrencyAmountOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_currency(options.currency.value_or(defaultCurrency()))
    , m_rateIsMultiplier(options.rateIsMultiplier)
    , m_ratioM(options.ratioM)
    , m_ratioD(options.ratioD)
    , m_showRate(options.showRate)
    , m_rateDirection(options.rateDirection)
    , m_buttonVariant(currencyTable().size() < 3)
{
    const auto editRate = [this] {
        CalculatorSheet *sheet = openRateSheet(this, m_rateIsMultiplier, &m_ratioM, &m_ratioD);
        // Each new value is redrawn at once but reported once, when the sheet finishes. QDialog
        // emits finished() on rejection too, so values entered before a dismissal are kept and
        // reported.
        connect(sheet, &CalculatorSheet::valueChanged, this, [this] { redraw(); });
        connect(sheet, &QDialog::finished, this,
                [this] { Q_EMIT changed(m_ratioM, m_ratioD, m_currency); });
    };
    if (m_buttonVariant) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        const QList<Currency> &table = currencyTable().list();
        // An empty table gives no button. Two appear only when multiCurrency() holds and the table
        // has two entries; otherwise the first currency stands alone.
        const int shown = table.isEmpty() ? 0 : (multiCurrency() && table.size() > 1 ? 2 : 1);
        for (int i = 0; i < shown; ++i) {
            auto *button = new QPushButton(tintedIcon(IconCode::Money, palette().color(QPalette::ButtonText), 20),
                                           table.at(i).name, this);
            button->setFixedHeight(40);
            button->setFont(fontOfSize(16));
            row->addWidget(button);
            m_buttons.append(button);
            connect(button, &QPushButton::clicked, this, [this, i] {
                // The press is remembered because m_currency does not change yet; redraw() can
                // then highlight the new button at once.
                m_chosenButton = i;
                redraw();
                choose(currencyTable().list().value(i));
            });
        }
        column->addLayout(row);
        m_rateRow = new QWidget(this);
        auto *rateLine = new QHBoxLayout(m_rateRow);
        rateLine->setContentsMargins(0, 0, 0, 0);
        auto *market
            = plainLabel(Tr {u"بازار"_s, u"بازار"_s, u"Market"_s}.str() + u" :"_s, m_rateRow);
        market->setFont(fontOfSize(20));
        m_rateButton = new QPushButton(m_rateRow);
        m_rateButton->setFont(fontOfSize(20));
        m_rateButton->setFlat(true);
        rateLine->addWidget(market);
        rateLine->addWidget(m_rateButton);
        rateLine->addStretch();
        column->addWidget(m_rateRow);
    } else {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_caption = plainLabel(this);
        m_caption->setObjectName(u"kvCaption"_s);
        m_caption->setTextFormat(Qt::PlainText);
        row->addWidget(m_caption);
        m_list = new QComboBox(this);
        // Filled in step with the list, so an index in the list is also an index in m_choices.
        m_choices = currencyChoiceList();
        for (const Currency &c : std::as_const(m_choices))
            m_list->addItem(c.name);
        row->addWidget(m_list, 1);
        m_rateButton = new QPushButton(this);
        m_rateButton->setStyleSheet(u"QPushButton{background:#FFC107;padding:4px 10px;}"_s);
        row->addWidget(m_rateButton);
        // activated() fires for a choice by the user and not for setCurrentIndex(), so redraw()
        // cannot set off choose().
        connect(m_list, &QComboBox::activated, this,
                [this](int index) { choose(m_choices.value(index)); });
    }
    connect(m_rateButton, &QPushButton::clicked, this, editRate);
    // Has to come last: setLabel() ends in redraw(), which uses the rate button and the widgets of
    // the chosen layout.
    setLabel(options.label);
}

void CurrencyAmountField::setLabel(const QString &label)
{
    m_labelText = label;
    // No caption at all rather than a lone colon.
    if (m_caption) {
        m_caption->setText(label.isEmpty() ? QString() : label + u":"_s);
        m_caption->setVisible(!label.isEmpty());
    }
    redraw();
}

void CurrencyAmountField::setShowRate(bool show)
{
    m_showRate = show;
    redraw();
}

void CurrencyAmountField::setValues(const Currency &currency, double ratioM, double ratioD)
{
    // Without an explicit side, a multiplier other than 1 is the side shown. The pair 1 and 1500
    // is thus shown by its divisor, and so is 1 and 1.
    setValues(currency, ratioM, ratioD, ratioM != 1.0);
}

void CurrencyAmountField::setValues(const Currency &currency, double ratioM, double ratioD,
                                    bool rateIsMultiplier)
{
    m_currency = currency;
    m_ratioM = ratioM;
    m_ratioD = ratioD;
    m_rateIsMultiplier = rateIsMultiplier;
    // Forgets the last press, so the highlight follows the currency id again.
    m_chosenButton = -1;
    redraw();
}

// Takes over the rate found for the picked currency and reports it. m_currency stays as it was and
// nothing is redrawn here; the new currency travels in the signal and shows after setValues().
void CurrencyAmountField::choose(const Currency &currency)
{
    // With m_rateDirection set the rate runs from the default currency to the picked one,
    // otherwise the other way round.
    const Market rate = m_rateDirection ? findExchangeRate(defaultCurrency().id, currency.id)
                                        : findExchangeRate(currency.id, defaultCurrency().id);
    m_ratioM = rate.currencyRatioM;
    m_ratioD = rate.currencyRatioD;
    m_rateIsMultiplier = m_ratioM != 1.0;
    Q_EMIT changed(m_ratioM, m_ratioD, currency);
}

void CurrencyAmountField::redraw()
{
    const bool notDefault = m_currency.id != defaultCurrency().id;
    m_rateButton->setText(shownRate(m_rateIsMultiplier, m_ratioM, m_ratioD));
    if (m_buttonVariant) {
        const Currency *first = currencyTable().first();
        // A remembered press wins; without one the first button is chosen when its currency is the
        // current one.
        const bool firstChosen
            = m_chosenButton >= 0 ? m_chosenButton == 0 : (first && first->id == m_currency.id);
        for (int i = 0; i < m_buttons.size(); ++i) {
            // The second button is simply the opposite of the first, so a currency matching
            // neither also highlights the second.
            const bool chosen = i == 0 ? firstChosen : !firstChosen;
            // The chosen one on the primary colour, the other on the entry's surface. A rule
            // with its own border is drawn flat as given: a bare background would be shaded by
            // the platform style into tones the text no longer reads on.
            QPushButton *button = m_buttons.at(i);
            button->setStyleSheet(
                chosen ? u"QPushButton{background:palette(highlight);color:palette(highlighted-text);"
                         u"border:none;border-radius:6px;padding:0 8px;}"_s
                       : u"QPushButton{background:palette(base);color:palette(button-text);"
                         u"border:1px solid palette(mid);border-radius:6px;padding:0 8px;}"_s);
            button->setIcon(tintedIcon(
                IconCode::Money,
                palette().color(chosen ? QPalette::HighlightedText : QPalette::ButtonText), 20));
            button->setProperty("chosen", chosen);
        }
        // Hiding the whole row removes the "Market" caption along with the button. The default
        // currency needs no rate to itself.
        m_rateRow->setVisible(notDefault && m_showRate);
    } else {
        // A currency not in the list leaves -1, which clears the selection.
        int index = -1;
        for (int i = 0; i < m_choices.size(); ++i) {
            if (m_choices.at(i).id == m_currency.id)
                index = i;
        }
        m_list->setCurrentIndex(index);
        m_rateButton->setVisible(notDefault && m_showRate);
    }
}

// ---- CurrencyRatioField ----

CurrencyRatioField::CurrencyRatioField(QWidget *parent)
    : QWidget(parent)
    , m_currency(defaultCurrency())
{
    setFixedHeight(50);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_entry = new AmountLineEdit(this);
    m_entry->setFont(fontOfSize(20));
    // The filter lets eventFilter() see the entry gain focus.
    m_entry->installEventFilter(this);
    // The entry and this button show the same amount in the same place; redraw() makes one
    // visible, depending on whether the layout is wide.
    m_amountButton = new QPushButton(this);
    m_amountButton->setFont(fontOfSize(20));
    row->addWidget(m_entry, 2);
    row->addWidget(m_amountButton, 2);
    m_list = new QComboBox(this);
    // As wide as the longest currency name needs, so none is cut off; never narrower than 75.
    m_list->setFixedHeight(45);
    m_list->setMinimumWidth(75);
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_list->setFont(fontOfSize(20, 600));
    for (const Currency &c : currencyTable().list())
        m_list->addItem(c.name);
    // The currency is shown, never chosen here.
    m_list->setEnabled(false);
    row->addWidget(m_list);
    m_rateButton = new QPushButton(this);
    row->addWidget(m_rateButton);

    connect(m_entry, &AmountLineEdit::focusLost, this, &CurrencyRatioField::commitEntry);
    connect(m_entry, &QLineEdit::returnPressed, this, &CurrencyRatioField::commitEntry);
    connect(m_amountButton, &QPushButton::clicked, this, [this] {
        if (m_readOnly)
            return;
        CalculatorSheet *sheet = calculatorSheet(this, m_amount);
        // The amount is stored with each value, while the button's text and the report wait until
        // the sheet finishes.
        connect(sheet, &CalculatorSheet::valueChanged, this, [this](double v) { m_amount = v; });
        connect(sheet, &QDialog::finished, this, [this] {
            report();
            redraw();
        });
    });
    connect(m_rateButton, &QPushButton::clicked, this, [this] {
        if (m_readOnly)
            return;
        CalculatorSheet *sheet = openRateSheet(this, m_rateIsMultiplier, &m_ratioM, &m_ratioD);
        connect(sheet, &CalculatorSheet::valueChanged, this, [this] { redraw(); });
        connect(sheet, &QDialog::finished, this, [this] {
            report();
            redraw();
        });
    });
    // Must exist before the first redraw(), which asks it for the layout mode.
    m_watcher = new LayoutModeWatcher(this);
    connect(m_watcher, &LayoutModeWatcher::changed, this, &CurrencyRatioField::redraw);
    redraw();
}

void CurrencyRatioField::setName(const QString &name)
{
    setObjectName(name);
    m_entry->setObjectName(name);
}

void CurrencyRatioField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // This attribute stops the mouse but not the keyboard, so the click handlers and commitEntry()
    // test m_readOnly as well.
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    m_entry->setReadOnly(readOnly);
    m_entry->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void CurrencyRatioField::setAmount(double amount)
{
    m_amount = amount;
    // Written here because redraw() leaves a focused entry alone; a new amount from the owner must
    // replace the text even then.
    m_entry->setProgramText(plainAmountText(amount));
    redraw();
}

void CurrencyRatioField::setRate(const Currency &currency, double ratioM, double ratioD,
                                 bool rateIsMultiplier)
{
    m_currency = currency;
    m_ratioM = ratioM;
    m_ratioD = ratioD;
    m_rateIsMultiplier = rateIsMultiplier;
    redraw();
}

// Text already edited is left as typed when the focus comes back. The event is passed on rather
// than consumed, so the entry still handles its focus.
bool CurrencyRatioField::eventFilter(QObject *watched, QEvent *event)
{
    // The shown text may be compact or rounded; the user edits the whole amount.
    if (watched == m_entry && event->type() == QEvent::FocusIn && !m_entry->isEdited())
        m_entry->setProgramText(plainAmountTextInFull(m_amount));
    return QWidget::eventFilter(watched, event);
}

// Runs on Return and again when the focus is lost. Comparing with m_amount keeps the second run
// from reporting the same value again.
void CurrencyRatioField::commitEntry()
{
    if (m_readOnly)
        return;
    const bool edited = m_entry->takeEdit();
    // Empty or unreadable text counts as 0.
    const double v = m_entry->typedValue().value_or(0.0);
    // The edit flag matters because the shown text may be rounded: without it, merely leaving the
    // entry could replace the exact amount with the rounded one.
    const bool changed = edited && v != m_amount;
    if (changed)
        m_amount = v;
    // Redrawn before the report, so listeners find the field already showing the new amount.
    redraw();
    if (changed)
        report();
}

void CurrencyRatioField::report()
{
    Q_EMIT changed(m_amount, m_ratioM, m_ratioD, m_currency);
}

void CurrencyRatioField::redraw()
{
    const bool wide = m_watcher->isWide();
    m_entry->setVisible(wide);
    m_amountButton->setVisible(!wide);
    // A redraw during typing, for instance after a change of layout, must not overwrite the text.
    if (!m_entry->hasFocus())
        m_entry->setProgramText(plainAmountText(m_amount));
    m_amountButton->setText(profileDigits(plainAmountText(m_amount)));
    int index = -1;
    const QList<Currency> &table = currencyTable().list();
    for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).id == m_currency.id)
            index = i;
    }
    m_list->setCurrentIndex(index);
    m_rateButton->setText(shownRate(m_rateIsMultiplier, m_ratioM, m_ratioD));
    m_rateButton->setVisible(m_currency.id != defaultCurrency().id);
}

// ---- AmountWithRatesField ----

AmountWithRatesField::AmountWithRatesField(QWidget *parent)
    : QWidget(parent)
    , m_cashBox(createCashBox())
{
    setFixedHeight(42);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_amountButton = new QPushButton(this);
    row->addWidget(m_amountButton, 3);
    m_list = new QComboBox(this);
    // Read once at construction; the list's indexes point into this copy.
    m_boxes = knownCashBoxes().values();
    for (const CashBox &b : std::as_const(m_boxes))
        m_list->addItem(b.name);
    row->addWidget(m_list, 3);
    m_rateButton = new QPushButton(this);
    row->addWidget(m_rateButton, 2);

    connect(m_amountButton, &QPushButton::clicked, this, [this] {
        CalculatorSheet *sheet = calculatorSheet(this, m_amount);
        // The new amount goes out with each value of the sheet and is not stored here. Until the
        // owner returns it through setValues(), the button keeps the old text.
        connect(sheet, &CalculatorSheet::valueChanged, this,
                [this](double v) { Q_EMIT changed(v, m_ratioM, m_ratioD, m_cashBox); });
    });
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        const CashBox box = m_boxes.value(index);
        // The rate runs from the default currency to the currency of the picked box. Box and rate
        // leave together in the signal, and the members keep the old ones.
        const Market rate = findExchangeRate(defaultCurrency().id, box.currencyRef);
        Q_EMIT changed(m_amount, rate.currencyRatioM, rate.currencyRatioD, box);
    });
    connect(m_rateButton, &QPushButton::clicked, this, [this] {
        // The side is settled at the click: a pair of 1 and 1500 opens the sheet on the divisor,
        // 1500.
        CalculatorSheet *sheet = openRateSheet(this, m_ratioM != 1.0, &m_ratioM, &m_ratioD);
        connect(sheet, &CalculatorSheet::valueChanged, this, [this] { redraw(); });
        // Sent once at the end, with the pair the sheet has already written into the members.
        connect(sheet, &QDialog::finished, this,
                [this] { Q_EMIT changed(m_amount, m_ratioM, m_ratioD, m_cashBox); });
    });
    redraw();
}

void AmountWithRatesField::setValues(double amount, double ratioM, double ratioD,
                                     const CashBox &cashBox)
{
    m_amount = amount;
    m_ratioM = ratioM;
    m_ratioD = ratioD;
    m_cashBox = cashBox;
    redraw();
}

void AmountWithRatesField::redraw()
{
    m_amountButton->setText(profileDigits(plainAmountText(m_amount)));
    // A box with id 0 is displayed as the default cash box. m_cashBox itself is not replaced, so
    // changed() still carries id 0 when the amount or rate is edited.
    const qint64 shownId = m_cashBox.id == 0 ? defaultCashBox().id : m_cashBox.id;
    int index = -1;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i).id == shownId)
            index = i;
    }
    m_list->setCurrentIndex(index);
    m_rateButton->setText(profileDigits(formatNumber(m_ratioM != 1.0 ? m_ratioM : m_ratioD)));
    // Depends on the currency of m_cashBox, not on that of the box selected in the list.
    m_rateButton->setVisible(m_cashBox.currencyRef != defaultCurrency().id);
}

} // namespace kv
