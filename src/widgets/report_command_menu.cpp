/*
 * Builds the button bar above a report and the two clickable cards that show one figure. The bar
 * wraps a ButtonRow: the row signals an index, and the bar looks up the entry at that index and
 * passes its value on. The cards keep their data, format it into labels once in the constructor,
 * and run the data's callback on a mouse release or an activation key. Captions and figures go
 * through the current profile's digits at that moment.
 */
#include "widgets/report_command_menu.h"

#include "core/language_profile.h"
#include "widgets/icons.h"
#include "widgets/search_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

ReportCommandMenu::ReportCommandMenu(ReportCommandMenuOptions options, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"reportCommandMenu"_s);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(4, 2, 4, 2);
    // addWidget makes this frame the parent of the leading widget, so it is destroyed together
    // with the bar.
    if (options.leading)
        line->addWidget(options.leading);
    if (options.onSearch) {
        m_search = new SearchField(SearchFieldOptions {.textMode = true}, this);
        m_search->setObjectName(u"reportSearch"_s);
        // The callback is copied into the lambda because options is a parameter and ends with the
        // constructor.
        connect(m_search, &SearchField::searched, this,
                [search = options.onSearch](const QString &text) { search(text); });
        line->addWidget(m_search);
    }
    m_row = new ButtonRow(this);
    m_row->setOptions({.labelsOnWide = true});
    m_row->setEntries(options.entries);
    line->addWidget(m_row, 1);
    // Entries may share a value, and then their taps look the same here; a listener that must tell
    // them apart connects to the row's own index signals, as PagedGridView does.
    connect(m_row, &ButtonRow::tapped, this,
            [this](int i) { Q_EMIT entryTapped(m_row->entries().at(i).value); });
    connect(m_row, &ButtonRow::secondTapped, this,
            [this](int i) { Q_EMIT entrySecondTapped(m_row->entries().at(i).value); });
}

QStringList ReportCommandMenu::labels() const
{
    QStringList out;
    for (const MenuEntry &e : m_row->entries())
        out.append(e.label);
    return out;
}

bool ReportCommandMenu::press(const QString &label, bool second)
{
    // With two entries of the same label the first one is pressed.
    const int i = int(labels().indexOf(label));
    if (i < 0)
        return false;
    // The second action is emitted on the row directly, while the plain tap goes through the
    // button's click(), which has no effect on a disabled button. Both ways return true once the
    // label is found.
    if (second)
        Q_EMIT m_row->secondTapped(i);
    else
        m_row->buttons().at(i)->click();
    return true;
}

QString summaryTileCaption(const QString &caption, qint64 count)
{
    return caption + u" ("_s + toLocalDigits(currentProfile(), QString::number(count)) + u')';
}

namespace {

QLabel *badge(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(8, 2, 8, 2);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // A default QColor, which ReportSummaryTile passes as {}, is invalid and gives the highlight
    // colour of the parent's palette.
    const QColor c = colour.isValid() ? colour : parent->palette().color(QPalette::Highlight);
    // name() writes #rrggbb without alpha, so a half-transparent colour is painted opaque.
    label->setStyleSheet(u"QLabel { background: %1; color: white; border-radius: 8px; }"_s
                             .arg(c.name()));
    return label;
}

void setUpCard(QFrame *card)
{
    card->setFrameShape(QFrame::StyledPanel);
    // The card must be able to take the focus, by Tab or by click, or its keyPressEvent would get
    // no keys.
    card->setFocusPolicy(Qt::StrongFocus);
    card->setCursor(Qt::PointingHandCursor);
    card->setAutoFillBackground(true);
}

bool tapKey(QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
           || event->key() == Qt::Key_Space;
}

} // namespace

SummaryTile::SummaryTile(SummaryTileData data, QWidget *parent)
    : QFrame(parent)
    , m_data(std::move(data))
{
    setUpCard(this);
    auto *row = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(m_data.icon.pixmap(20, 20));
    icon->setContentsMargins(6, 6, 6, 6);
    row->addWidget(icon);
    m_caption = new QLabel(this);
    // The caption with its count is measured in the card's font and cut at 220 pixels, so a long
    // caption can lose its count here; the tooltip carries both whole.
    m_caption->setText(fontMetrics().elidedText(summaryTileCaption(m_data.caption, m_data.count),
                                                Qt::ElideRight, 220));
    m_caption->setToolTip(summaryTileCaption(m_data.caption, m_data.count));
    row->addWidget(m_caption, 1);
    m_value = badge(toLocalDigits(currentProfile(), m_data.value), m_data.colour, this);
    row->addWidget(m_value);
}

void SummaryTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_data.onTap)
        m_data.onTap();
}

void SummaryTile::keyPressEvent(QKeyEvent *event)
{
    // Without a callback even Return or Space goes to the base class, which leaves the event to
    // the parent widget.
    if (tapKey(event) && m_data.onTap)
        m_data.onTap();
    else
        QFrame::keyPressEvent(event);
}

ReportSummaryTile::ReportSummaryTile(SummaryTileData data, QWidget *parent)
    : QFrame(parent)
    , m_data(std::move(data))
{
    setUpCard(this);
    auto *column = new QVBoxLayout(this);
    auto *first = new QHBoxLayout;
    m_caption = new QLabel(this);
    m_caption->setText(fontMetrics().elidedText(m_data.caption, Qt::ElideRight, 200));
    m_caption->setToolTip(m_data.caption);
    first->addWidget(m_caption, 4);
    m_count = new QLabel(u"("_s + toLocalDigits(currentProfile(), QString::number(m_data.count)) + u')',
                         this);
    // AlignTrailing follows the layout direction: the right edge in left-to-right text, the left
    // edge in right-to-left.
    m_count->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    first->addWidget(m_count, 1);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->addStretch(1);
    auto *fixed = new QLabel(this);
    fixed->setPixmap(materialIcon(0xe8e5).pixmap(18, 18)); // trending up
    second->addWidget(fixed);
    m_value = badge(toLocalDigits(currentProfile(), m_data.value), {}, this);
    second->addWidget(m_value);
    column->addLayout(second);
}

void ReportSummaryTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_data.onTap)
        m_data.onTap();
}

void ReportSummaryTile::keyPressEvent(QKeyEvent *event)
{
    if (tapKey(event) && m_data.onTap)
        m_data.onTap();
    else
        QFrame::keyPressEvent(event);
}

} // namespace kv
