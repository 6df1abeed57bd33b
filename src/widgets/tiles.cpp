/*
 * Draws the tiles, the round button and the panel that menus, forms and dialogs are built from,
 * with colours taken mostly from the widget palette. Much of their text sits in FitLabel, which
 * measures again at each paint and shrinks or cuts the text to its present width. The tappable
 * widgets turn a left release inside their bounds, or Space, Return or Enter, into tapped() and
 * leave the reaction to the receiver. Constructors build the children once; the paint events draw
 * frame and focus ring beneath them.
 */
#include "widgets/tiles.h"

#include "widgets/icons.h"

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

namespace {

bool isActivationKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont fontOfPixels(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// ---- FitLabel

FitLabel::FitLabel(const QString &text, int maxPixelSize, int minPixelSize, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_max(maxPixelSize)
    , m_min(minPixelSize)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FitLabel::setText(const QString &text)
{
    m_text = text;
    // The size hint depends on the text, so the layout must ask again; update() is still needed,
    // as an unchanged size brings no repaint.
    updateGeometry();
    update();
}

int FitLabel::shownPixelSize() const
{
    // Takes the first size, from the largest down, whose advance fits. The smallest is returned
    // unmeasured: with 17 and 12, the loop tests 17 to 13 and then falls back to 12, whether or
    // not the text fits.
    for (int size = m_max; size > m_min; --size) {
        if (QFontMetrics(fontOfPixels(font(), size)).horizontalAdvance(m_text) <= width())
            return size;
    }
    return m_min;
}

QString FitLabel::shownText() const
{
    const QFontMetrics metrics(fontOfPixels(font(), shownPixelSize()));
    if (metrics.horizontalAdvance(m_text) <= width())
        return m_text;
    return metrics.elidedText(m_text, Qt::ElideRight, width());
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics metrics(fontOfPixels(font(), m_max));
    // A little room beyond the advance: shaping may round a pixel wider when drawn.
    return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
}

QSize FitLabel::minimumSizeHint() const
{
    // The zero width lets a narrow layout squeeze the label, so that the text shrinks. The height
    // stays that of the largest font, so a row keeps its height meanwhile.
    return {0, QFontMetrics(fontOfPixels(font(), m_max)).height()};
}

void FitLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(fontOfPixels(font(), shownPixelSize()));
    p.setPen(palette().color(foregroundRole()));
    // For a right-to-left label visualAlignment swaps left and right, unless AlignAbsolute is set.
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), m_alignment)), shownText());
}

// ---- ReportMenuTile

ReportMenuTile::ReportMenuTile(const QIcon &icon, const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"reportMenuTile"_s);
    setFixedHeight(64 + 8);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(14);

    const QColor primary = palette().color(QPalette::Highlight);
    auto *badge = new QLabel(this);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icon.pixmap(24, 24));
    badge->setAutoFillBackground(false);
    badge->setStyleSheet(
        u"background-color: rgba(%1, %2, %3, 51); border-radius: 10px;"_s.arg(primary.red())
            .arg(primary.green())
            .arg(primary.blue()));
    row->addWidget(badge);

    m_title = new QLabel(title, this);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    row->addWidget(m_title, 1);

    // The forward arrow points along the text: left in a right-to-left row.
    auto *arrow = new QLabel(this);
    arrow->setObjectName(u"arrow"_s);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    arrow->setPixmap(
        QIcon::fromTheme(rtl ? u"go-previous"_s : u"go-next"_s,
                         style()->standardIcon(rtl ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight))
            .pixmap(16, 16));
    row->addWidget(arrow);
}

QString ReportMenuTile::title() const
{
    return m_title->text();
}

void ReportMenuTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The pressed widget keeps receiving the mouse until the release, which may fall outside; the
    // rectangle test lets the user drag off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void ReportMenuTile::keyPressEvent(QKeyEvent *event)
{
    // Other keys go to the base class, which ignores them so that a parent, such as a dialog
    // waiting for Escape, can handle them.
    if (isActivationKey(event))
        Q_EMIT tapped();
    else
        QFrame::keyPressEvent(event);
}

void ReportMenuTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The insets make room for the shadow: in the 72 high tile the card runs from 3 to 67, so it
    // is 64 high, and the shadow, moved down 2, ends at 69.
    const QRectF card = QRectF(rect()).adjusted(2, 3, -2, -5);
    // A light shadow under the card, then the card with its thin outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawRoundedRect(card.translated(0, 2), 16, 16);
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(QPen(withAlpha(palette().color(QPalette::Mid), 0.2), 1));
    p.drawRoundedRect(card, 16, 16);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card, 16, 16);
    }
}

// ---- MenuTile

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
    // The heights add up from the parts: 5 + 50 + 5 makes 60. With a description, 126 less two
    // margins of 10, the spacing of 10 and the row of 50 leaves it 46.
    setFixedHeight(tall ? 126 : 60);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tall ? 12 : 0, tall ? 10 : 5, tall ? 12 : 0, tall ? 10 : 5);
    column->setSpacing(10);
    if (tall) {
        auto *description = new FitLabel(*m_options.description, 17, 12, this);
        description->setObjectName(u"description"_s);
        // AlignAbsolute keeps the description on the right in both directions; without it the
        // default right-to-left layout would mirror AlignRight to the left.
        description->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        column->addWidget(description);
    }

    auto *tile = new QWidget(this);
    tile->setFixedHeight(50);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    const QColor onVariant = palette().color(QPalette::PlaceholderText);
    auto *icon = new QLabel(tile);
    icon->setPixmap(m_options.icon.pixmap(24, 24));
    row->addWidget(icon);

    m_line = new FitLabel(lineText(m_options.title, m_options.value), 16, 14, tile);
    m_line->setObjectName(u"line"_s);
    // The line is always laid out right to left, whatever the tile's own direction.
    m_line->setLayoutDirection(Qt::RightToLeft);
    QPalette linePalette = m_line->palette();
    linePalette.setColor(QPalette::WindowText, onVariant);
    m_line->setPalette(linePalette);

    // A clearable tile shows no trailing text, even when one is given, and m_clear stays null on
    // the other tiles.
    if (m_options.clearable) {
        row->addWidget(m_line, 3);
        auto *clear = new QToolButton(tile);
        clear->setObjectName(u"clearButton"_s);
        clear->setIcon(materialIcon(IconCode::Clear, onVariant));
        clear->setAutoRaise(true);
        clear->setVisible(m_options.value && !m_options.value->isEmpty());
        clear->setEnabled(!m_options.disabled);
        // The tile reports the click and keeps its own text and value, since the options do not
        // change after construction.
        connect(clear, &QToolButton::clicked, this, [this] {
            if (!m_options.disabled)
                Q_EMIT cleared();
        });
        m_clear = clear;
        row->addStretch(1);
        row->addWidget(clear);
    } else {
        row->addWidget(m_line, 1);
        if (m_options.trailingText) {
            auto *trailing = new FitLabel(*m_options.trailingText, 16, 14, tile);
            trailing->setObjectName(u"trailing"_s);
            trailing->setLayoutDirection(Qt::RightToLeft);
            trailing->setPalette(linePalette);
            // Preferred, in place of FitLabel's Expanding, holds the trailing text near its own
            // width and leaves the rest to the line.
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
    // The line's parent is the inner row, a direct child of the tile, so its geometry is already
    // in the tile's coordinates. Moving the line to another container would move the painted box.
    return m_line->parentWidget()->geometry();
}

void MenuTile::mouseReleaseEvent(QMouseEvent *event)
{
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
    // The half-pixel inset centres a 1 pixel pen on the edge pixels, so the outline stays sharp
    // and whole.
    const QRectF box = QRectF(tileRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor background;
    // Without a description the caller's background is used, and an invalid colour, the default,
    // means no fill; highlighted then affects just the outline. With one, a highlighted tile gets
    // highlightColour at 30 percent, or the placeholder colour when that is invalid.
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

// ---- IconTextTile

IconTextTile::IconTextTile(const QIcon &icon, const QString &label, std::optional<double> width,
                           std::optional<double> height, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"iconTextTile"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (width)
        setFixedWidth(qRound(*width));
    if (height)
        setFixedHeight(qRound(*height));
    auto *row = new QHBoxLayout(this);
    // A fixed width drops the extra 5 pixels of padding: the side margins are 10 instead of 15,
    // top and bottom 0 instead of 5.
    const int spacing = width ? 0 : 5;
    row->setContentsMargins(spacing + 10, spacing, spacing + 10, spacing);
    row->addStretch();
    auto *mark = new QLabel(this);
    mark->setPixmap(icon.pixmap(20, 20));
    row->addWidget(mark);
    m_label = new FitLabel(label, 17, 12, this);
    m_label->setObjectName(u"label"_s);
    // Preferred leaves spare width to the two stretches, which keeps icon and label together in
    // the middle; Expanding would claim a share.
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    m_label->setPalette(labelPalette);
    row->addWidget(m_label);
    row->addStretch();
}

QString IconTextTile::label() const
{
    return m_label->text();
}

void IconTextTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void IconTextTile::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event))
        Q_EMIT tapped();
    else
        QFrame::keyPressEvent(event);
}

void IconTextTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
}

// ---- ProductDetailActionButton

ProductDetailActionButton::ProductDetailActionButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"productDetailActionButton"_s);
    // Room around the 50 by 50 circle for its soft shadow.
    setFixedSize(50 + 2 * 8, 50 + 2 * 8);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ProductDetailActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The whole 66 by 66 square reacts, shadow and corners included, not just the circle.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void ProductDetailActionButton::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event))
        Q_EMIT tapped();
    else
        QWidget::keyPressEvent(event);
}

void ProductDetailActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor shared = palette().color(QPalette::Highlight);
    const QRectF circle(8, 8, 50, 50);
    // A soft shadow in the icon's colour: a few widening rings of falling strength.
    for (int i = 8; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(shared, 0.03));
        p.drawEllipse(circle.adjusted(-i, -i + 2, i, i + 2));
    }
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(hasFocus() ? QPen(shared, 1.5) : QPen(Qt::NoPen));
    p.drawEllipse(circle);
    const QPixmap icon = tintedIcon(char32_t(0xE25C), shared, 20).pixmap(20, 20);
    p.drawPixmap(QPointF(circle.center().x() - 10, circle.center().y() - 10), icon);
}

// ---- CommonPanel

CommonPanel::CommonPanel(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(u"commonPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    // The layout makes the panel the child's parent, and so its owner. With a null child the panel
    // stays empty.
    if (child)
        layout->addWidget(child);
}

void CommonPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Filling a path rather than the rectangle leaves the corners unpainted, so whatever lies
    // behind shows there.
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, palette().color(QPalette::Window));
}

} // namespace kv
