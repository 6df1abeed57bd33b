/*
 * Edits a single number through one of two widgets: a text entry in the wide layout, a button
 * opening the calculator sheet in the narrow one. Both exist from the start and rebuild shows the
 * one that fits. The number itself is m_value; the texts are made from it and may be shortened, so
 * the entry is read back only after a real edit. commit takes the value from the entry and
 * openSheet from the sheet, and both announce it with valueCommitted. The free functions at the
 * top give the shared texts, captions and styles.
 */
#include "widgets/amount_field.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/calculator_sheet.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

QString plainAmountText(double value)
{
    AmountOptions options;
    options.symbol = false;
    return formatAmount(value, options);
}

QString plainAmountTextInFull(double value)
{
    AmountOptions options;
    options.symbol = false;
    options.allowCompact = false;
    return formatAmount(value, options);
}

QString valueBorderStyle(bool bordered, const QColor &colour)
{
    // HexArgb keeps the colour's transparency, which the plain name() would drop.
    return bordered ? u"border:1px solid %1;padding:4px 15px;"_s.arg(colour.name(QColor::HexArgb))
                    : u"border:none;padding:2px 0px;"_s;
}

QLabel *fieldCaption(const QString &label, double size, QWidget *parent)
{
    auto *caption = plainLabel(parent);
    caption->setObjectName(u"kvCaption"_s);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(fontOfSize(size));
    setFieldCaption(caption, label);
    return caption;
}

void setFieldCaption(QLabel *caption, const QString &label)
{
    caption->setText(label.isEmpty() ? QString() : label + u": "_s);
    // The bare label is kept beside the shown text, so label() returns "Rate" where the caption
    // reads "Rate: ".
    caption->setProperty("kvLabel", label);
    caption->setVisible(!label.isEmpty());
}

QString styleSheetAlignment(Qt::Alignment alignment)
{
    // Right is tested first, and an alignment with neither flag, even an empty one, counts as
    // left.
    return (alignment & Qt::AlignRight)  ? u"right"_s
        : (alignment & Qt::AlignHCenter) ? u"center"_s
                                         : u"left"_s;
}

AmountField::AmountField(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_caption = fieldCaption(QString(), 16, this);
    row->addWidget(m_caption);

    m_entry = new AmountLineEdit(this);
    // Lets eventFilter see the entry gain focus before the entry handles it.
    m_entry->installEventFilter(this);
    row->addWidget(m_entry, 1);
    m_iconButton = new QToolButton(m_entry);
    m_iconButton->setCursor(Qt::ArrowCursor);
    m_iconButton->setAutoRaise(true);
    // A layout inside the entry puts the icon button over its right end; the text margin set in
    // setOptions keeps the text from running under it.
    auto *inner = new QHBoxLayout(m_entry);
    inner->setContentsMargins(0, 0, 2, 0);
    inner->addStretch();
    inner->addWidget(m_iconButton);
    connect(m_iconButton, &QToolButton::clicked, this, &AmountField::commit);
    connect(m_entry, &QLineEdit::returnPressed, this, &AmountField::commit);
    // Leaving after Enter runs commit a second time, but the typed number then equals m_value and
    // nothing is emitted again.
    connect(m_entry, &AmountLineEdit::focusLost, this, [this] {
        if (!m_confirmedOnly) {
            commit();
            return;
        }
        // Left without Enter: the edit is dropped.
        m_entry->takeEdit();
        m_entry->setProgramText(valueText());
    });

    m_button = new QPushButton(this);
    connect(m_button, &QPushButton::clicked, this, &AmountField::openSheet);
    row->addWidget(m_button, 1);

    // The Persian amounts are whole: a typed decimal sign is refused, and the field says so.
    m_notice = plainLabel(Tr {u"تەنها ژمارەی تەواو؛ فاریزە وەرناگیرێت"_s,
                              u"فقط عدد صحیح؛ ممیز پذیرفته نمی‌شود"_s,
                              u"Whole numbers only; no decimal sign"_s},
                          this);
    m_notice->setObjectName(u"decimalNotice"_s);
    m_notice->setStyleSheet(u"QLabel { color: %1; }"_s.arg(colourRoles().negative.name()));
    m_notice->hide();
    row->addWidget(m_notice);
    // Shown until the value is committed, so the next digit does not take it away.
    connect(m_entry, &AmountLineEdit::decimalSignRefusal, m_notice, [this](bool refused) {
        if (refused)
            m_notice->show();
    });

    m_watcher = new LayoutModeWatcher(this);
    connect(m_watcher, &LayoutModeWatcher::changed, this, &AmountField::rebuild);
    // Comes last because it ends in rebuild, which needs the entry, the button and the watcher.
    setOptions(m_options);
}

void AmountField::setOptions(const Options &options)
{
    m_options = options;
    m_entry->setFont(fontOfSize(options.fontSize));
    m_entry->setStyleSheet(
        u"QLineEdit{%1}"_s.arg(valueBorderStyle(options.bordered, options.colour)));
    const bool hasIcon = !options.icon.isNull();
    m_iconButton->setIcon(options.icon);
    m_iconButton->setVisible(hasIcon);
    m_entry->setTextMargins(0, 0, hasIcon ? 28 : 0, 0);
    m_button->setIcon(options.icon);
    m_button->setFont(fontOfSize(options.fontSize));
    m_button->setStyleSheet(u"QPushButton{%1color:%2;text-align:%3;background:transparent;}"_s.arg(
        valueBorderStyle(options.bordered, options.colour), options.colour.name(),
        styleSheetAlignment(options.alignment)));
    rebuild();
}

void AmountField::setMoney(bool money)
{
    m_isMoney = money;
    rebuild();
}

void AmountField::setReadOnly(bool readOnly)
{
    // A read-only field takes no pointer input at all.
    m_readOnly = readOnly;
    m_entry->setLocked(readOnly);
    m_button->setEnabled(!readOnly);
    m_iconButton->setEnabled(!readOnly);
}

QString AmountField::label() const
{
    return m_caption->property("kvLabel").toString();
}

void AmountField::setLabel(const QString &label)
{
    setFieldCaption(m_caption, label);
}

void AmountField::setName(const QString &name)
{
    setObjectName(name);
    m_entry->setObjectName(name);
}

QString AmountField::valueText() const
{
    // The text at rest, which may be compact; editText gives the same value in full for typing.
    return m_isMoney ? plainAmountText(m_value) : formatNumber(m_value);
}

QString AmountField::editText() const
{
    return m_isMoney ? plainAmountTextInFull(m_value) : formatNumberInFull(m_value);
}

// Emits nothing, so an owner can call it from its valueCommitted handler without a loop. A focused
// entry gets the full text, since the user may go on typing in it.
void AmountField::setValue(double value)
{
    m_value = value;
    m_entry->setProgramText(m_entry->hasFocus() ? editText() : valueText());
    rebuild();
}

void AmountField::rebuild()
{
    const bool wide = m_watcher->isWide();
    m_entry->setVisible(wide);
    m_button->setVisible(!wide);
    // While the entry has focus its text is left alone, so a change of layout does not wipe out
    // what is being typed.
    if (!m_entry->hasFocus())
        m_entry->setProgramText(valueText());
    m_button->setText(profileDigits(valueText()));
}

bool AmountField::eventFilter(QObject *watched, QEvent *event)
{
    // The shown text may be compact or rounded; the user edits the whole value.
    if (watched == m_entry && event->type() == QEvent::FocusIn && !m_entry->isEdited())
        m_entry->setProgramText(editText());
    return QWidget::eventFilter(watched, event);
}

void AmountField::commit()
{
    if (m_readOnly)
        return;
    m_notice->hide();
    // The edit is taken and the number read before setProgramText below replaces the text they
    // come from.
    const bool edited = m_entry->takeEdit();
    // An entry that yields no number counts as 0: with 12 held, clearing the text and pressing
    // Enter commits 0.
    const double typed = m_entry->typedValue().value_or(0.0);
    // Without the edited test, merely passing through the field could store the number of a
    // shortened text in place of the exact value.
    const bool changed = edited && typed != m_value;
    if (changed)
        m_value = typed;
    if (!m_entry->hasFocus())
        m_entry->setProgramText(valueText());
    // Emitted last, when value and text already agree, so a handler may read the field or set it
    // anew.
    if (changed)
        Q_EMIT valueCommitted(typed);
}

void AmountField::openSheet()
{
    if (m_readOnly)
        return;
    CalculatorSheet *sheet = calculatorSheet(this, m_value);
    if (m_confirmedOnly) {
        // In this mode closing the sheet is not listened to, so without a confirmed signal m_value
        // stays as it was.
        connect(sheet, &CalculatorSheet::confirmed, this, [this](double v) {
            m_value = v;
            rebuild();
            Q_EMIT valueCommitted(v);
        });
        return;
    }
    // m_value follows the sheet while it is open, and only the button text is refreshed; the owner
    // is told at the end.
    connect(sheet, &CalculatorSheet::valueChanged, this, [this](double v) {
        m_value = v;
        m_button->setText(profileDigits(valueText()));
    });
    // Unlike commit, this does not compare with the earlier value: opening the sheet at 50 and
    // closing it unchanged still emits valueCommitted(50).
    connect(sheet, &QDialog::finished, this, [this] {
        rebuild();
        Q_EMIT valueCommitted(m_value);
    });
}

} // namespace kv
