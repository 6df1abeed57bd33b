/*
 * Builds a fixed-size menu button from an icon and a wrapping label laid over a push button, and
 * lets the Enter keys press it.
 */
#include "features/tile_button.h"

#include "widgets/icons.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

TileButton::TileButton(const QIcon &icon, const QString &label, QSize size, QWidget *parent)
    : EnterButton(parent)
{
    setFixedSize(size);
    setProperty("kvRole", u"tile"_s);
    // The words are in a child label and the button's own text stays empty, so assistive tools
    // need the name set here.
    setAccessibleName(label);
    setToolTip(label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 10, 6, 8);
    column->setSpacing(6);
    auto *mark = new QLabel(this);
    mark->setObjectName(u"icon"_s);
    const int iconSide = size.height() >= 140 ? 48 : 40;
    mark->setPixmap(icon.pixmap(iconSide, iconSide));
    mark->setAlignment(Qt::AlignCenter);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setObjectName(u"label"_s);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = m_label->font();
    bold.setBold(true);
    // A word wider than the tile cannot wrap ("ضایعات،مصرفی،مغایرت" has no space): the
    // label takes a smaller type rather than losing both ends.
    const int room = size.width() - column->contentsMargins().left()
        - column->contentsMargins().right();
    const auto widestWord = [&label](const QFont &font) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString &word : label.split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return widest;
    };
    // A tile 120 wide leaves 120 - 6 - 6 = 108 for the widest word. The type shrinks by half a
    // point until that word fits or the size is down to 6 points, where a very long word may still
    // be cut.
    while (widestWord(bold) > room && bold.pointSizeF() > 6)
        bold.setPointSizeF(bold.pointSizeF() - 0.5);
    m_label->setFont(bold);
    column->addStretch();
    column->addWidget(mark);
    column->addWidget(m_label);
    column->addStretch();
}

QString TileButton::label() const
{
    return m_label->text();
}

void EnterButton::keyPressEvent(QKeyEvent *event)
{
    // Key_Return is the main key, Key_Enter the keypad's. The event ends here, so the base class
    // does not handle the same press again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace kv
