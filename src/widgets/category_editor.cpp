/*
 * Runs a modal dialog that edits a name and a colour and hands them to the calls it was given. The
 * colour lives in m_color, apart from the entry, and the tile is repainted whenever it changes.
 * save and remove are coroutines that share m_working, so only one of them runs at a time, and
 * each checks after a wait that the dialog still exists. The editor stores nothing itself: success
 * or failure comes back as a text, and an empty one means success.
 */
#include "widgets/category_editor.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"

#include <QDialogButtonBox>
#include <cmath>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Tr nameText()
{
    return {u"ناو"_s, u"نام"_s, u"Name"_s};
}

Tr colorText()
{
    return {u"رنگ"_s, u"رنگ"_s, u"color"_s};
}

// Black or white, whichever reads better on the colour (a luminance cut at 0.5 would put
// white on a red it cannot be read on).
QColor textOn(const QColor &fill)
{
    // Undoes the sRGB curve, since the luminance weights below apply to linear light, not to the
    // stored channel values.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(fill.redF()) + 0.7152 * linear(fill.greenF())
        + 0.0722 * linear(fill.blueF());
    // Contrast ratios of white and of black text on the fill; the higher wins, and a tie goes to
    // black. For #F44336, l is about 0.235, which gives white 3.7 and black 5.7, so the text is
    // black.
    const double onWhite = 1.05 / (l + 0.05);
    const double onBlack = (l + 0.05) / 0.05;
    return onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

QList<QColor> categoryPaletteColors()
{
    // The primary colours, then the accents.
    static const quint32 argb[] = {
        0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4,
        0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107,
        0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF9E9E9E, 0xFF607D8B, 0xFFFF5252, 0xFFFF4081,
        0xFFE040FB, 0xFF7C4DFF, 0xFF536DFE, 0xFF448AFF, 0xFF40C4FF, 0xFF18FFFF, 0xFF64FFDA,
        0xFF69F0AE, 0xFFB2FF59, 0xFFEEFF41, 0xFFFFFF00, 0xFFFFD740, 0xFFFFAB40, 0xFFFF6E40,
    };
    QList<QColor> colours;
    for (quint32 c : argb)
        colours.append(QColor::fromRgba(c));
    return colours;
}

// The colour is read from m_entry because the parameter has already been moved from; this relies
// on m_entry being declared before m_color.
CategoryEditor::CategoryEditor(CategoryEditorEntry entry, CategoryEditorCalls calls,
                               QWidget *parent)
    : QDialog(parent)
    , m_entry(std::move(entry))
    , m_calls(std::move(calls))
    , m_color(m_entry.color)
{
    setObjectName(u"categoryEditor"_s);
    setLayoutDirection(currentProfile().textDirection);
    setModal(true);
    setMaximumWidth(400);
    setWindowTitle(Tr {u"ئایدی هاوپۆل"_s, u"دسته"_s, u"Category ID"_s});
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(Tr {u"ئایدی هاوپۆل"_s, u"دسته"_s, u"Category ID"_s});
    title->setObjectName(u"title"_s);
    header->addWidget(title);
    header->addStretch();
    m_idLabel = new QLabel(u"#"_s + toLocalDigits(currentProfile(), QString::number(m_entry.id)));
    m_idLabel->setObjectName(u"entryId"_s);
    // A new entry has id 0 and so no number to show.
    m_idLabel->setVisible(m_entry.id > 0);
    header->addWidget(m_idLabel);
    layout->addLayout(header);

    m_name = new QLineEdit(m_entry.name);
    m_name->setObjectName(u"name"_s);
    m_name->setPlaceholderText(nameText());
    auto *nameCaption = new QLabel(nameText());
    nameCaption->setBuddy(m_name);
    layout->addWidget(nameCaption);
    layout->addWidget(m_name);
    m_nameError = new QLabel(nameText().str() + u" الزامی است"_s);
    m_nameError->setObjectName(u"nameError"_s);
    m_nameError->setStyleSheet(u"color:#B00020;"_s);
    m_nameError->hide();
    layout->addWidget(m_nameError);
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // leaves the message as it is.
    connect(m_name, &QLineEdit::textEdited, m_nameError, &QWidget::hide);

    layout->addWidget(new QLabel(colorText()));
    m_colorTile = new QPushButton(colorText());
    m_colorTile->setObjectName(u"colorTile"_s);
    m_colorTile->setMinimumHeight(40);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // this one. With it off here and on Cancel and Delete, Enter goes to Save.
    m_colorTile->setAutoDefault(false);
    connect(m_colorTile, &QPushButton::clicked, this, &CategoryEditor::pickColor);
    layout->addWidget(m_colorTile);
    // The tile has to exist before it can be painted in the entry's colour.
    paintTile();

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s});
    m_cancel->setObjectName(u"cancel"_s);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    // For a new entry m_delete stays null, so callers of deleteButton() must check it.
    if (m_entry.id > 0) {
        m_delete = new QPushButton(Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        m_delete->setObjectName(u"delete"_s);
        m_delete->setAutoDefault(false);
        connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
        buttons->addWidget(m_delete);
    }
    m_save = new QPushButton(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_save->setObjectName(u"save"_s);
    m_save->setDefault(true);
    // The returned task is dropped; the coroutine carries on by itself after its first wait.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    m_name->setFocus();
}

void CategoryEditor::setWorkingColor(qint64 argb)
{
    m_color = argb;
    paintTile();
}

void CategoryEditor::paintTile()
{
    // The colour is kept in 64 bits so that an opaque ARGB value stays positive: 0xFFF44336 is
    // 4294198070, too large for a signed 32-bit int. The cast brings it back to the 32 bits QColor
    // takes.
    const QColor fill = QColor::fromRgba(quint32(m_color));
    m_colorTile->setStyleSheet(u"QPushButton{background:%1;color:%2;border:1px solid #888;}"_s.arg(
        fill.name(QColor::HexArgb), textOn(fill).name()));
}

void CategoryEditor::pickColor()
{
    // The palette lives on the stack, and the swatches may capture it by reference because exec()
    // returns only once it is closed. Closing it without a choice leaves the working colour alone.
    QDialog palette(this);
    palette.setObjectName(u"categoryPalette"_s);
    palette.setWindowTitle(colorText());
    auto *column = new QVBoxLayout(&palette);
    column->addWidget(new QLabel(colorText()));
    column->addWidget(new QLabel(u"Choose a color for your category"_s));
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const QList<QColor> colours = categoryPaletteColors();
    for (int i = 0; i < colours.size(); ++i) {
        auto *swatch = new QPushButton;
        swatch->setObjectName(u"swatch%1"_s.arg(i));
        swatch->setFixedSize(40, 40);
        swatch->setAutoDefault(false);
        swatch->setStyleSheet(u"QPushButton{background:%1;border:1px solid #666;}"_s.arg(
            colours.at(i).name()));
        const qint64 argb = qint64(colours.at(i).rgba());
        connect(swatch, &QPushButton::clicked, &palette, [this, argb, &palette] {
            setWorkingColor(argb);
            palette.accept();
        });
        // Seven swatches to a row: number 9 lands in row 1, column 2, and the 35 colours fill five
        // rows.
        grid->addWidget(swatch, i / 7, i % 7);
    }
    column->addLayout(grid);
    palette.exec();
}

QCoro::Task<void> CategoryEditor::save()
{
    // A second call while a save or a removal is under way ends here without doing anything.
    if (m_working)
        co_return;
    if (m_name->text().trimmed().isEmpty()) {
        m_nameError->show();
        m_name->setFocus();
        co_return;
    }
    if (!m_calls.save)
        co_return;
    // The dialog can be deleted while the call is awaited, so after the wait no member may be
    // touched until this pointer has been checked.
    QPointer<CategoryEditor> self(this);
    m_working = true;
    setEnabled(false);
    // The name as typed: blanks at its ends are the user's.
    const QString failure = co_await m_calls.save(m_name->text(), m_color);
    if (!self)
        co_return;
    // Released before the failure is looked at, so that after an error the user can correct the
    // entry and save again.
    m_working = false;
    setEnabled(true);
    if (!failure.isEmpty()) {
        openErrorMessageDialog(this, failure);
        co_return;
    }
    // The toast goes over the parent when there is one, since this dialog closes right after it.
    showResultToast(parentWidget() ? parentWidget() : this, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    // Emitted before accept(), so that listeners hear of the save while the editor is still open.
    Q_EMIT saved();
    accept();
}

QCoro::Task<void> CategoryEditor::remove()
{
    if (m_working || m_entry.id <= 0 || !m_calls.remove)
        co_return;
    QPointer<CategoryEditor> self(this);
    // Set before the question is asked, so that a save or a second removal cannot start while it
    // waits for its answer.
    m_working = true;
    const std::optional<int> yes = co_await showYesNoDialog(
        this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    if (!self)
        co_return;
    // A question closed without an answer gives an empty optional, which also differs from Yes, so
    // nothing is removed.
    if (yes != ChoiceDialog::Yes) {
        m_working = false;
        co_return;
    }
    setEnabled(false);
    const QString failure = co_await m_calls.remove();
    if (!self)
        co_return;
    m_working = false;
    setEnabled(true);
    // Chosen up front because the editor closes after a failure too, and the error message should
    // not hang on a closing dialog.
    QWidget *over = parentWidget() ? parentWidget() : this;
    if (failure.isEmpty()) {
        showResultToast(over, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        Q_EMIT removed();
    } else {
        openErrorMessageDialog(over, failure);
    }
    accept();
}

// Adds no behaviour of its own: the difference from the full list lies wholly in the options
// handed to the base. Designated initialisers must follow the order in which SelectorListOptions
// declares its fields, so keep that order when adding one.
SelectorListViewLite::SelectorListViewLite(PickerNotifierCore *notifier, bool showAll,
                                           bool showNone, bool showNewButton, bool showImages,
                                           MediaFieldname mediaKind, QWidget *parent)
    : SelectorListView(notifier,
                       SelectorListOptions {.showAll = showAll,
                                            .showNone = showNone,
                                            .showNewButton = showNewButton,
                                            .showCancelButton = true,
                                            .showImage = showImages,
                                            .imageKind = mediaKind,
                                            .selectOnDoubleTap = false,
                                            .showAddButton = false},
                       parent)
{
    setObjectName(u"selectorListViewLite"_s);
}

} // namespace kv
