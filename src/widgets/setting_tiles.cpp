/*
 * Builds the small controls of a settings form: a drop-down list of texts, an on/off switch with
 * its label, and a number field with limits. Each control keeps its own copy of the value and
 * stores a user's change there before it emits its signal, so a listener that reads the value back
 * sees the new one. Changes made by the program go through setValue(), which updates the copy and
 * the display without that signal.
 */
#include "widgets/setting_tiles.h"

#include "widgets/widget_style.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace kv {

// The font is set before the metrics are read, because the height limit follows from it: at a line
// spacing of 16, two lines give 2 * 16 + 2 = 34 pixels. The tooltip holds the full text for when
// the label is cut.
QLabel *elidedLabel(const QString &text, double size, int lines, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (size > 0)
        label->setFont(fontOfSize(size));
    label->setWordWrap(lines > 1);
    const QFontMetrics metrics(label->font());
    label->setMaximumHeight(metrics.lineSpacing() * lines + 2);
    label->setText(text);
    label->setToolTip(text);
    return label;
}

// ---- ChoiceSettingTile ----

ChoiceSettingTile::ChoiceSettingTile(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The form's own font, so a tile reads like the rows around it.
    m_label = elidedLabel(QString(), 0, 2, this);
    m_label->hide();
    row->addWidget(m_label);
    m_list = new QComboBox(this);
    row->addWidget(m_list, 1);
    // activated() fires for a choice by the user but not for setCurrentIndex(), so setItems() and
    // setValue() can move the selection without emitting picked().
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        m_value = m_list->itemText(index);
        Q_EMIT picked(m_value);
    });
}

void ChoiceSettingTile::setItems(const QStringList &items, const QIcon &icon)
{
    m_list->clear();
    for (const QString &item : items)
        m_list->addItem(icon, item);
    // Filling an empty combo box selects its first entry, so the selection is set again from
    // m_value. A value missing from the new items gives -1: nothing is shown as selected, yet
    // value() still returns it and a later list may contain it.
    m_list->setCurrentIndex(int(items.indexOf(m_value)));
}

void ChoiceSettingTile::setValue(const QString &value)
{
    m_value = value;
    m_list->setCurrentIndex(m_list->findText(value));
}

QString ChoiceSettingTile::label() const
{
    return m_label->text();
}

void ChoiceSettingTile::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setToolTip(label);
    // Without a title of its own the tile is the field of a form row.
    m_label->setVisible(!label.isEmpty());
}

// ---- switch ----

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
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
    // At the hinted size of 52 x 32 the track runs from x = 2 to 50 and is 24 high, so the knob is
    // 20 wide and starts at 50 - 20 - 2 = 28 on the right or at 4 on the left.
    const QRectF knob(atRight ? track.right() - d - 2 : track.left() + 2, track.top() + 2, d, d);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    QPen mark(isChecked() ? on : palette().color(QPalette::Dark), 2);
    p.setPen(mark);
    const QPointF c = knob.center();
    const qreal r = d / 4;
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
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

SwitchSettingTile::SwitchSettingTile(QWidget *parent)
    : QWidget(parent)
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(u"switchTile"_s);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    auto *row = new QHBoxLayout(m_frame);
    m_label = elidedLabel(QString(), 0, 2, m_frame);
    row->addWidget(m_label, 1);
    m_switch = new ToggleSwitch(m_frame);
    row->addWidget(m_switch);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        m_value = on;
        Q_EMIT toggled(on);
    });
    // Must follow the creation of the row layout, whose margins setOptions() changes.
    setOptions(m_options);
}

void SwitchSettingTile::setValue(bool on)
{
    m_value = on;
    // Blocking the switch keeps the connected lambda from running, so toggled() is not emitted;
    // for the same reason m_value is set by hand above.
    QSignalBlocker block(m_switch);
    m_switch->setChecked(on);
}

QString SwitchSettingTile::label() const
{
    return m_label->text();
}

void SwitchSettingTile::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setToolTip(label);
    alignLabel();
}

void SwitchSettingTile::alignLabel()
{
    const Qt::Alignment edge = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from swapping left and right for right-to-left text, so the side
    // taken from the layout direction holds.
    m_label->setAlignment(Qt::AlignAbsolute | edge | Qt::AlignVCenter);
}

void SwitchSettingTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignLabel();
}

void SwitchSettingTile::setOptions(const Options &options)
{
    m_options = options;
    const bool bordered = options.bordered;
    // The #switchTile selector keeps the border off the label and the switch inside the frame.
    // HexArgb carries the alpha: the default black with alpha 31 becomes #1f000000.
    m_frame->setStyleSheet(bordered ? u"#switchTile{border:1px solid %1;}"_s.arg(
                               options.borderColour.name(QColor::HexArgb))
                                    : QString());
    m_frame->layout()->setContentsMargins(bordered ? 15 : 0, bordered ? 4 : 2, bordered ? 15 : 0,
                                          bordered ? 4 : 2);
}

// ---- NumberSettingTile ----

namespace {
QString numberText(double value)
{
    // Twelve significant digits hide binary rounding: 0.1 + 0.2 reads 0.3.
    return QString::number(value, 'g', 12);
}
} // namespace

NumberSettingTile::NumberSettingTile(QWidget *parent)
    : AmountLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        const std::optional<double> typed = typedValue();
        // A number outside the limits may be half typed, so it is left alone until settle(). With
        // limits 10 to 100, typing 50 passes through 5, which is not reported, and then reports
        // 50.
        if (typed && *typed >= m_minimum && *typed <= m_maximum && *typed != m_value) {
            m_value = *typed;
            Q_EMIT valueChanged(m_value);
        }
    });
    connect(this, &QLineEdit::editingFinished, this, &NumberSettingTile::settle);
    connect(this, &AmountLineEdit::focusLost, this, &NumberSettingTile::settle);
    setProgramText(numberText(m_value));
}

void NumberSettingTile::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // Keeps the maximum from falling below the minimum, which qBound() in settle() requires.
    m_maximum = qMax(minimum, maximum);
}

void NumberSettingTile::setValue(double value)
{
    m_value = value;
    setProgramText(numberText(value));
}

// Runs on Enter and on leaving the field, possibly for the same edit; m_value is updated before
// the signal, so a repeated run reports only a further difference. With limits 0 to 100, typing
// 250 has reported 2 and 25 on the way; here it is bounded to 100, shown and reported.
void NumberSettingTile::settle()
{
    const std::optional<double> typed = typedValue();
    const double kept = typed ? qBound(m_minimum, *typed, m_maximum) : m_value;
    const bool changed = kept != m_value;
    m_value = kept;
    if (!typed || *typed != kept || isEdited())
        setProgramText(numberText(kept));
    if (changed)
        Q_EMIT valueChanged(kept);
}

} // namespace kv
