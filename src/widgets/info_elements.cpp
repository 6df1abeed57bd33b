/*
 * Builds small display and choice widgets out of plain Qt parts: a captioned value, a chip list
 * for one attribute, a two-way choice, a grid of icon buttons, a tinted heading and a fold-out
 * text. The constructors do nearly all the work, and the choice widgets fix their highlighting
 * there, so a new selection means building the widget anew. A tap travels from the button's
 * clicked signal through a lambda to a callback given by the caller. The icon grid also filters
 * its buttons' events to pick up double clicks, and may close its dialog before calling back.
 */
#include "widgets/info_elements.h"

#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

LabelValueText::LabelValueText(const QString &label, const QString &value, double fontSize,
                               const QColor &borderColour, const QColor &valueColour,
                               QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"labelValue"_s);
    // The rule is tied to the object name because QLabel is itself a QFrame: a rule for the type
    // would draw the border round both labels as well.
    setStyleSheet(
        u"#labelValue{border:1px solid %1;border-radius:5px;}"_s.arg(borderColour.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    auto *caption = plainLabel(label, this);
    caption->setFont(fontOfSize(fontSize));
    m_value = plainLabel(value, this);
    m_value->setFont(fontOfSize(fontSize, 700));
    // The default argument is an invalid colour, which leaves the value in its ordinary text
    // colour.
    if (valueColour.isValid())
        m_value->setStyleSheet(u"color:%1;"_s.arg(valueColour.name()));
    row->addWidget(caption);
    row->addStretch();
    row->addWidget(m_value);
}

// A third of 0.1 for each option on top of a fixed 0.12, so a part-filled row counts only by its
// share: 3 options give 0.22, 4 give about 0.253. Nothing caps the result, which passes 1 at 27
// options (1.02).
double infoSelectHeightFraction(int optionCount)
{
    return optionCount / 3.0 * 0.1 + 0.12;
}

InfoSelectTile::InfoSelectTile(const Attribute &attribute, const std::optional<QString> &selected,
                               std::function<void(const QString &, const Attribute &)> onSelect,
                               QWidget *parent)
    : QWidget(parent)
    , m_selected(selected)
{
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    // The content follows the viewport's width and scrolls only once it needs more height;
    // otherwise it would stay at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    auto *handle = new QFrame(content);
    handle->setFixedSize(60, 6);
    handle->setStyleSheet(u"background:#BDBDBD;border-radius:3px;"_s);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *heading = plainLabel(u"Select "_s + attribute.name, content);
    heading->setFont(fontOfSize(20, 700));
    column->addWidget(heading);
    auto *grid = new QGridLayout;
    for (int i = 0; i < attribute.options.size(); ++i) {
        const QString option = attribute.options.at(i);
        auto *chip = new QPushButton(option, content);
        chip->setFont(fontOfSize(15));
        chip->setMinimumSize(100, 60); // 5:3
        // With no selection no chip is marked; the outline is settled here and a later tap does
        // not move it.
        const bool marked = selected && *selected == option;
        chip->setStyleSheet(u"QPushButton{border:1px solid %1;border-radius:15px;}"_s.arg(
            marked ? u"#B3261E"_s : u"#79747E"_s));
        // The option and the attribute are captured by value, since the constructor's references
        // may be gone by the time of a tap. An empty callback is allowed, hence the check before
        // the call.
        connect(chip, &QPushButton::clicked, this, [onSelect, option, attribute] {
            if (onSelect)
                onSelect(option, attribute);
        });
        // Rows fill three at a time: the fifth option (i = 4) lands in row 1, column 1.
        grid->addWidget(chip, i / 3, i % 3);
        m_chips.append(chip);
    }
    column->addLayout(grid);
    auto *info = new InfoTextTile(attribute.name + u" "_s
                                      + Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s}.str(),
                                  QString(), content);
    column->addWidget(info);
    column->addSpacing(100);
    scroll->setWidget(content);
}

// Compares the chip's text, not its position, so two options with the same text are both marked.
// The index must lie within chips().
bool InfoSelectTile::isMarked(int chip) const
{
    return m_selected && m_chips.at(chip)->text() == *m_selected;
}

BinaryChoiceField::BinaryChoiceField(const QVariant &value, const ChoiceOption &first,
                                     const ChoiceOption &second,
                                     std::function<void(const QVariant &)> onChanged,
                                     QWidget *parent)
    : QFrame(parent)
    , m_value(value)
    , m_choices {first, second}
{
    setObjectName(u"binaryChoice"_s);
    setStyleSheet(u"#binaryChoice{border:1px solid rgba(33,150,243,0.15);border-radius:12px;}"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        // Relies on m_value and m_choices, which the initialiser list has already filled.
        const bool selected = isSelected(i);
        auto *option = new QPushButton(m_choices.at(i).label, this);
        option->setFont(fontOfSize(14, 600));
        option->setIcon(selected ? tintedIcon(IconCode::CheckCircle, Colours::blue, 18)
                                 : tintedIcon(IconCode::EmptyCircle, QColor(0, 0, 0, 77), 18));
        option->setStyleSheet(
            selected
                ? u"QPushButton{background:rgba(33,150,243,0.10);color:#2196F3;border:none;border-radius:10px;padding:6px;}"_s
                : u"QPushButton{background:transparent;color:rgba(0,0,0,0.8);border:none;padding:6px;}"_s);
        option->setProperty("iconIdentity", iconIdentity(i));
        row->addWidget(option, 1);
        m_options.append(option);
        connect(option, &QPushButton::clicked, this, [this, i, onChanged] {
            // Tapping the option already selected does nothing. A tap on the other only reports
            // its value: m_value and the styling stay as built.
            if (!isSelected(i) && onChanged)
                onChanged(m_choices.at(i).value);
        });
    }
}

// Decided by QVariant equality with the stored value. If the value matches neither option, none is
// highlighted and both can be tapped.
bool BinaryChoiceField::isSelected(int option) const
{
    return m_choices.at(option).value == m_value;
}

// A boolean option holding true gives "true_checked" while it is selected and "true_unchecked"
// otherwise.
QString BinaryChoiceField::iconIdentity(int option) const
{
    return m_choices.at(option).value.toString()
        + (isSelected(option) ? u"_checked"_s : u"_unchecked"_s);
}

IconChoiceStrip::IconChoiceStrip(QList<MenuEntry> entries, bool closeOnChoice, int maxCellWidth,
                                 int cellHeight, QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
    , m_close(closeOnChoice)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *grid = new QGridLayout(content);
    const int gap = isWideLayout(parent) ? 0 : 5;
    grid->setSpacing(gap);
    // The column count is taken once, from the parent's width at construction: 500 pixels with
    // cells of 135 give 3. Without a parent it is 4, and a parent narrower than one cell still
    // gets 1, which keeps the division and remainder below valid. Resizing later does not move the
    // cells.
    const int perRow = qMax(1, (parent ? parent->width() : 4 * maxCellWidth) / maxCellWidth);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *cell = new QToolButton(content);
        cell->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        cell->setIcon(m_entries.at(i).icon);
        cell->setIconSize(QSize(50, 50));
        cell->setText(m_entries.at(i).label);
        cell->setFont(fontOfSize(18));
        cell->setMaximumWidth(maxCellWidth);
        cell->setFixedHeight(cellHeight);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cell->setStyleSheet(
            u"QToolButton{border-radius:10px;background:palette(base);border:1px solid rgba(0,0,0,0.12);}"_s);
        // QToolButton has no signal for a double click, so eventFilter() looks for it.
        cell->installEventFilter(this);
        connect(cell, &QToolButton::clicked, this, [this, i] { tap(i); });
        grid->addWidget(cell, i / perRow, i % perRow);
        m_cells.append(cell);
    }
    scroll->setWidget(content);
}

// The window is looked up at the time of the tap, so the strip may be placed in its dialog after
// it is built. The entry's value becomes the dialog's result code; a window that is not a QDialog
// stays open.
void IconChoiceStrip::closeWith(int entry)
{
    if (!m_close)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(window());
        dialog && static_cast<QWidget *>(dialog) != this)
        dialog->done(m_entries.at(entry).value);
}

// The dialog is finished first, so the callback runs after it has been dismissed. The entries are
// read again after that, so the strip must not be destroyed while done() is running.
void IconChoiceStrip::tap(int entry)
{
    closeWith(entry);
    if (m_entries.at(entry).onTap)
        m_entries.at(entry).onTap();
}

// Keeps the order of tap(), with the entry's second action. The first click of a double click has
// already gone through tap() by then.
void IconChoiceStrip::doubleTap(int entry)
{
    closeWith(entry);
    if (m_entries.at(entry).onSecond)
        m_entries.at(entry).onSecond();
}

bool IconChoiceStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The cast serves only to compare pointers; an object that is not one of the cells gives
        // -1 and its event passes on.
        const int index = int(m_cells.indexOf(static_cast<QToolButton *>(watched)));
        if (index >= 0) {
            doubleTap(index);
            // Consuming the event keeps the button from taking the second press, so its release
            // does not emit clicked again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns the child itself when there is no band, otherwise a new box that owns both band and
// child, so callers should place the returned widget rather than the child. A child moved to a new
// parent is hidden by Qt until it is shown again.
QWidget *buildColoredLabel(const QString &label, QWidget *child, const QColor &colour,
                           bool showBand, QWidget *parent)
{
    if (!showBand) {
        if (parent)
            child->setParent(parent);
        return child;
    }
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *band = plainLabel(label, box);
    band->setAlignment(Qt::AlignCenter);
    band->setFont(fontOfSize(14, 700));
    QColor tint = colour;
    tint.setAlphaF(0.10);
    band->setStyleSheet(
        u"background:rgba(%1,%2,%3,0.10);border-top-left-radius:8px;border-top-right-radius:8px;padding:4px;"_s
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue()));
    column->addWidget(band);
    child->setParent(box);
    column->addWidget(child);
    return box;
}

InfoTextTile::InfoTextTile(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new QToolButton(this);
    m_header->setText(title);
    m_header->setIcon(materialIcon(IconCode::InfoOutline));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The header runs against the tile's direction, which puts the icon after the title instead of
    // before it. The direction is read once, here.
    m_header->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight
                                                                      : Qt::RightToLeft);
    m_header->setCheckable(true);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_header);
    m_detail = plainLabel(detail, this);
    m_detail->setFont(fontOfSize(15));
    m_detail->setWordWrap(true);
    m_detail->setContentsMargins(16, 0, 16, 0);
    m_detail->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_detail->setVisible(false);
    column->addWidget(m_detail);
    // The checked state alone decides whether the text shows, so setChecked() from code opens the
    // tile just as a click does. It starts unchecked, matching the hidden text.
    connect(m_header, &QToolButton::toggled, m_detail, &QWidget::setVisible);
}

} // namespace kv
