/*
 * Builds small form inputs: an amount with a debtor or creditor state, a searchable popup picker,
 * a labelled combo box and an on/off switch. They keep their value in a member, and the signal
 * handler of the inner control first updates that member and then calls the owner's callback, so
 * the callback can already read the new value. The setters setValues and setValue change the
 * member and the display without calling back, so an owner may use them freely inside its own
 * callback. Callbacks may be empty and are tested before the call.
 */
#include "widgets/selection_fields.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// ---- AccountStateAmountField ----

const QStringList &accountStateTexts()
{
    // Filled on the first call and shared by all later ones. The order must match the numeric
    // values of AccountStateType, because the combo box index is cast straight to the enum and
    // back.
    static const QStringList texts = {accountStateTypeText(AccountStateType::UNTOLD).str(),
                                      accountStateTypeText(AccountStateType::DEBTOR).str(),
                                      accountStateTypeText(AccountStateType::CREDITOR).str()};
    return texts;
}

AccountStateAmountField::AccountStateAmountField(double amount, AccountStateType state,
                                                 const QString &label, bool readOnly,
                                                 bool labelAbove, Callback onChanged,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_amount(amount)
    , m_state(state)
    , m_readOnly(readOnly)
    , m_onChanged(std::move(onChanged))
{
    // The outer column exists in both layouts; with the label above, it holds the caption and then
    // the row, otherwise the row alone.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    if (labelAbove) {
        auto *caption = new QLabel(label, this);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(fontOfSize(17));
        column->addWidget(caption);
        // Twice the height of the one-line form, since the caption takes a line of its own.
        setFixedHeight(100);
    } else {
        if (!label.isEmpty()) {
            auto *caption = new QLabel(label + u":"_s, this);
            caption->setFont(fontOfSize(17));
            row->addWidget(caption);
        }
        setFixedHeight(50);
    }
    m_amountButton = new QPushButton(this);
    m_amountButton->setFont(fontOfSize(20));
    row->addWidget(m_amountButton, 1);
    m_states = new QComboBox(this);
    m_states->setFixedSize(75, 40);
    m_states->addItems(accountStateTexts());
    row->addWidget(m_states);
    column->addLayout(row);

    // Mouse transparency blocks clicks on the whole field; disabling the two controls also keeps
    // the keyboard from changing them.
    if (readOnly) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_states->setEnabled(false);
        m_amountButton->setEnabled(false);
    }
    // activated comes from a user's choice and not from setCurrentIndex, so the redraw inside the
    // handler does not trigger it again.
    connect(m_states, &QComboBox::activated, this, [this](int index) {
        m_state = AccountStateType(index);
        redraw();
        // A new state alone is a change the owner must learn of.
        report();
    });
    connect(m_amountButton, &QPushButton::clicked, this, [this] {
        if (m_readOnly)
            return;
        // The sheet's callbacks can run after this field has been destroyed, so they hold a
        // guarded pointer and test it instead of capturing this.
        QPointer<AccountStateAmountField> self(this);
        // The first callback stores and shows a value without telling the owner; the report is
        // left to the second one.
        calculatorSheet(
            this, m_amount,
            [self](double v) {
                if (self) {
                    self->m_amount = v;
                    self->redraw();
                }
            },
            [self] {
                if (self)
                    self->report();
            });
    });
    redraw();
}

// Does not report, as the new values come from the owner itself.
void AccountStateAmountField::setValues(double amount, AccountStateType state)
{
    m_amount = amount;
    m_state = state;
    redraw();
}

void AccountStateAmountField::redraw()
{
    // Needs the enum values to be the list positions, as accountStateTexts lays them out.
    m_states->setCurrentIndex(int(m_state));
    m_amountButton->setText(plainAmountText(m_amount));
    // Without a state the amount has no meaning, so its button is hidden. m_amount is kept and
    // shows again when the user returns to debtor or creditor.
    m_amountButton->setVisible(m_state != AccountStateType::UNTOLD);
}

void AccountStateAmountField::report()
{
    if (!m_onChanged)
        return;
    // The amount goes to the side the state names and the other side gets 0. With 250 and DEBTOR
    // the owner receives (0, 250, DEBTOR); with UNTOLD it receives (0, 0, UNTOLD), even though
    // m_amount still holds 250.
    m_onChanged(m_state == AccountStateType::CREDITOR ? m_amount : 0.0,
                m_state == AccountStateType::DEBTOR ? m_amount : 0.0, m_state);
}

// ---- SearchableDropdown ----

SearchableDropdown::SearchableDropdown(Filter filter, QStringList items, bool showSearchBox,
                                       std::optional<QString> initialValue,
                                       std::function<void(const QString &)> onChanged,
                                       const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_filter(std::move(filter))
    , m_items(std::move(items))
    , m_showSearchBox(showSearchBox)
    , m_value(std::move(initialValue))
    , m_onChanged(std::move(onChanged))
{
    // Shared by all dropdowns of the process and never reset, so names run on as _1, _2, _3.
    static int counter = 0;
    // Each dropdown its own form name, so two in one form keep two values.
    setObjectName(u"searchable_dropdown_offline_%1"_s.arg(++counter));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!caption.isEmpty())
        column->addWidget(new QLabel(caption, this));
    m_button = new QPushButton(this);
    // Without an initial value the button shows just the arrow, while value() stays empty, which
    // differs from a chosen empty text.
    m_button->setText(m_value.value_or(QString()) + u"  ▾"_s);
    m_button->setStyleSheet(u"QPushButton{text-align:left;padding:6px 10px;}"_s);
    column->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &SearchableDropdown::openMenu);
}

bool SearchableDropdown::containsIgnoringCase(const QString &item, const QString &search)
{
    // Both sides are lowered, so "AB" is found in "cabin". An empty search matches every item.
    return item.toLower().contains(search.toLower());
}

// Accepts a text that is not among the items, and does not call m_onChanged; choose does that for
// a pick in the menu.
void SearchableDropdown::setValue(const QString &value)
{
    m_value = value;
    m_button->setText(value + u"  ▾"_s);
}

void SearchableDropdown::openMenu()
{
    // m_menu turns null by itself once the closed dialog has been deleted, so a second call while
    // the menu exists changes nothing.
    if (m_menu)
        return;
    m_menu = new QDialog(this, Qt::Popup);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(m_menu);
    column->setContentsMargins(4, 4, 4, 4);
    // Without a search box m_search stays null, which the focus step at the end relies on.
    if (m_showSearchBox) {
        m_search = new QLineEdit(m_menu);
        m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s}.str());
        column->addWidget(m_search);
        connect(m_search, &QLineEdit::textChanged, this, &SearchableDropdown::refilter);
        // Down moves from the search box into the list.
        connect(m_search, &QLineEdit::returnPressed, this, [this] {
            if (m_list->count() > 0)
                choose(m_list->item(m_list->currentRow() < 0 ? 0 : m_list->currentRow())->text());
        });
    }
    m_list = new QListWidget(m_menu);
    column->addWidget(m_list);
    // Enter on a row arrives as an activation. A single mouse click counts as one only in some
    // styles, so clicks are connected separately.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(item->text()); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(item->text()); });
    // The empty text fills the new list with all items and makes the first one current.
    refilter(QString());
    // As wide as the dropdown but at least 200: a dropdown 120 wide opens a menu of 200, one of
    // 350 a menu of 350.
    m_menu->resize(qMax(width(), 200), 260);
    // A popup is a window of its own and needs screen coordinates; the point is the dropdown's
    // lower left corner.
    m_menu->move(mapToGlobal(QPoint(0, height())));
    m_menu->show();
    if (m_search)
        m_search->setFocus();
    else
        m_list->setFocus();
}

void SearchableDropdown::refilter(const QString &text)
{
    // The list exists only as long as the menu does.
    if (!m_list)
        return;
    m_list->clear();
    for (const QString &item : std::as_const(m_items)) {
        // An empty text shows everything without asking the filter. An unset filter lets
        // everything pass too, since calling an empty std::function would throw.
        if (text.isEmpty() || !m_filter || m_filter(item, text))
            m_list->addItem(item);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

// Empty when no menu exists, as well as when the filter matches nothing.
QStringList SearchableDropdown::shownItems() const
{
    QStringList shown;
    if (m_list) {
        for (int i = 0; i < m_list->count(); ++i)
            shown.append(m_list->item(i)->text());
    }
    return shown;
}

void SearchableDropdown::choose(const QString &item)
{
    // The value is stored and the menu closed before the callback runs, so the owner sees the new
    // value. Picking the present value again is reported as well.
    setValue(item);
    if (m_menu)
        m_menu->close();
    if (m_onChanged)
        m_onChanged(item);
}

// ---- ChoiceSettingTile ----

QLabel *elidedLabel(const QString &text, double size, int lines, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(fontOfSize(size));
    label->setWordWrap(lines > 1);
    const QFontMetrics metrics(label->font());
    // Caps the height at the wanted lines: with a line spacing of 20 and two lines it is 42. Text
    // below that is not visible, hence the full text in the tooltip.
    label->setMaximumHeight(metrics.lineSpacing() * lines + 2);
    label->setText(text);
    label->setToolTip(text);
    return label;
}

ChoiceSettingTile::ChoiceSettingTile(const QString &value, const QString &label,
                                     const QStringList &items, const QIcon &icon,
                                     std::function<void(const QString &)> onChanged,
                                     QWidget *parent)
    : QWidget(parent)
    , m_value(value)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(elidedLabel(label, 17, 2, this));
    m_list = new QComboBox(this);
    m_list->setFont(fontOfSize(18));
    for (const QString &item : items)
        m_list->addItem(icon, item);
    // A value missing from the items gives -1, which leaves the box without a selection while
    // value() still returns the given text.
    m_list->setCurrentIndex(int(items.indexOf(value)));
    row->addWidget(m_list, 1);
    // Setting the index from code does not emit activated, so onChanged hears of user choices
    // alone.
    connect(m_list, &QComboBox::activated, this, [this, onChanged](int index) {
        m_value = m_list->itemText(index);
        if (onChanged)
            onChanged(m_value);
    });
}

// ---- switch ----

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    // Being checkable lets the base class flip the state on a click or the Space key and emit
    // toggled; this class adds just the drawing.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ToggleSwitch::sizeHint() const
{
    return {52, 32};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const QColor on = palette().color(QPalette::Highlight);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : palette().color(QPalette::Mid));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    // The knob sits at the end when on; the end follows the reading direction.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // At the hinted size of 52 by 32 the track runs from x 2 to 50 and is 24 high, so the knob is
    // 20 wide and starts at x 28 on the right or 4 on the left.
    const QRectF knob(atRight ? track.right() - d - 2 : track.left() + 2, track.top() + 2, d, d);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    QPen mark(isChecked() ? on : palette().color(QPalette::Dark), 2);
    p.setPen(mark);
    const QPointF c = knob.center();
    const qreal r = d / 4;
    // The brush is still white here, so the area that drawPath fills inside the open check mark
    // does not show on the white knob.
    if (isChecked()) {
        QPainterPath path;
        path.moveTo(c.x() - r, c.y());
        path.lineTo(c.x() - r / 3, c.y() + r * 0.7);
        path.lineTo(c.x() + r, c.y() - r * 0.7);
        p.drawPath(path);
    } else {
        p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
    }
    if (hasFocus()) {
        p.setPen(QPen(on, 1, Qt::DotLine));
        // With the white brush left in place, the focus frame would be filled and cover the
        // switch.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

SwitchSettingTile::SwitchSettingTile(bool value, const QString &label, bool bordered,
                                     const QColor &borderColour,
                                     std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
{
    auto *frame = new QFrame(this);
    // The style rule selects by this name, so the border applies to the frame and is not inherited
    // by the label and the switch inside it.
    frame->setObjectName(u"switchTile"_s);
    if (bordered)
        frame->setStyleSheet(
            u"#switchTile{border:1px solid %1;}"_s.arg(borderColour.name(QColor::HexArgb)));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(bordered ? 15 : 0, bordered ? 4 : 2, bordered ? 15 : 0,
                            bordered ? 4 : 2);
    row->addWidget(elidedLabel(label, 17, 2, frame), 1);
    m_switch = new ToggleSwitch(frame);
    // Set before the connection below, so the initial value is not reported as a change.
    m_switch->setChecked(value);
    row->addWidget(m_switch);
    // Unlike activated of a combo box, toggled also fires when code calls setChecked, so a change
    // made through toggle() reaches the owner too.
    connect(m_switch, &QAbstractButton::toggled, this, [this, onChanged](bool on) {
        m_value = on;
        if (onChanged)
            onChanged(on);
    });
}

} // namespace kv
