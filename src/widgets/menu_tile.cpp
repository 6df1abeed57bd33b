/*
 * Lays out and paints a fixed-height tile whose children are built once, in the constructor, from
 * a copy of the caller's options. The event handlers and the painting read the same m_options, so
 * a new title or value needs a new tile. The painted box follows the inner row, which is found
 * through the parent of m_line. Clicks and activation keys end in tapped(), the clear button in
 * cleared(); both only report, and the tile itself stays as it was.
 */
#include "widgets/menu_tile.h"

#include "widgets/icons.h"
#include "widgets/tile_support.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

using namespace tiles;

QString MenuTile::lineText(const QString &title, const std::optional<QString> &value)
{
    if (!value)
        return title + u"  "_s;
    return title + u" : "_s + *value;
}

MenuTile::MenuTile(Options options, QWidget *parent)
    : QFrame(parent)
    , m_options(std::move(options))
{
    setObjectName(u"menuTile"_s);
    setLayoutDirection(m_options.direction);
    setFocusPolicy(m_options.disabled ? Qt::NoFocus : Qt::StrongFocus);
    const bool tall = m_options.description.has_value();
    // The heights add up: 5 + 50 + 5 gives 60, and 10 + 46 + 10 + 50 + 10 gives 126, which leaves
    // 46 pixels for the description. A change to a margin, the spacing or the row's 50 has to be
    // carried over here.
    setFixedHeight(tall ? 126 : 60);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tall ? 12 : 0, tall ? 10 : 5, tall ? 12 : 0, tall ? 10 : 5);
    column->setSpacing(10);
    if (tall) {
        auto *description = new FitLabel(this);
        description->setPixelSizeRange(17, 12);
        description->setText(*m_options.description);
        description->setObjectName(u"description"_s);
        // AlignAbsolute keeps the text at the right edge; without it Qt swaps left and right in a
        // right-to-left tile.
        description->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        column->addWidget(description);
    }

    auto *tile = new QWidget(this);
    tile->setFixedHeight(50);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    const QColor onVariant = palette().color(QPalette::PlaceholderText);
    auto *icon = plainLabel(tile);
    icon->setPixmap(m_options.icon.pixmap(24, 24));
    row->addWidget(icon);

    m_line = new FitLabel(tile);
    m_line->setPixelSizeRange(16, 14);
    m_line->setText(lineText(m_options.title, m_options.value));
    m_line->setObjectName(u"line"_s);
    // The line is always laid out right to left, whatever the tile's own direction.
    m_line->setLayoutDirection(Qt::RightToLeft);
    QPalette linePalette = m_line->palette();
    linePalette.setColor(QPalette::WindowText, onVariant);
    m_line->setPalette(linePalette);

    if (m_options.clearable) {
        row->addWidget(m_line, 3);
        auto *clear = new QToolButton(tile);
        clear->setObjectName(u"clearButton"_s);
        clear->setIcon(materialIcon(IconCode::Clear, onVariant));
        clear->setAutoRaise(true);
        // An empty value counts as nothing to clear: the line reads "title : " but the button
        // stays hidden.
        clear->setVisible(m_options.value && !m_options.value->isEmpty());
        clear->setEnabled(!m_options.disabled);
        connect(clear, &QToolButton::clicked, this, [this] {
            if (!m_options.disabled)
                Q_EMIT cleared();
        });
        m_clear = clear;
        row->addStretch(1);
        row->addWidget(clear);
    } else {
        row->addWidget(m_line, 1);
        // The trailing text appears only on tiles without a clear button; with clearable set it is
        // ignored.
        if (m_options.trailingText) {
            auto *trailing = new FitLabel(tile);
            trailing->setPixelSizeRange(16, 14);
            trailing->setText(*m_options.trailingText);
            trailing->setObjectName(u"trailing"_s);
            trailing->setLayoutDirection(Qt::RightToLeft);
            trailing->setPalette(linePalette);
            trailing->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            row->addWidget(trailing);
        }
    }
    column->addWidget(tile);
}

QString MenuTile::text() const
{
    return m_line->text();
}

QRect MenuTile::tileRect() const
{
    // The row is a direct child of the tile, so its geometry is already in the coordinates that
    // paintEvent() draws in.
    return m_line->parentWidget()->geometry();
}

void MenuTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the pressed widget even when the pointer has left it, so the
    // position check lets a user drag away to cancel.
    if (!m_options.disabled && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void MenuTile::keyPressEvent(QKeyEvent *event)
{
    if (!m_options.disabled && isActivationKey(event))
        Q_EMIT tapped();
    else
        QFrame::keyPressEvent(event);
}

void MenuTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outlineVariant = palette().color(QPalette::Midlight);
    // Half a pixel inwards puts a 1-pixel pen on whole pixels: an edge at 0 moves to 0.5 and its
    // line covers 0 to 1.
    const QRectF box = QRectF(tileRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor background;
    // Without a description the fill is backgroundColour alone, or none if that is invalid;
    // highlighted then adds just the outline.
    if (!m_options.description) {
        background = m_options.backgroundColour;
    } else if (m_options.highlighted) {
        background = withAlpha(m_options.highlightColour.isValid()
                                   ? m_options.highlightColour
                                   : palette().color(QPalette::PlaceholderText),
                               0.3);
    } else {
        background = palette().color(QPalette::Base);
    }
    p.setPen(m_options.highlighted ? QPen(outlineVariant, 1) : QPen(Qt::NoPen));
    p.setBrush(background.isValid() ? QBrush(background) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, 5, 5);
    if (m_options.description) {
        p.setPen(QPen(outlineVariant, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 5, 5);
    }
}

} // namespace kv
