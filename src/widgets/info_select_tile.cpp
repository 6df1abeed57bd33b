/*
 * Shows an attribute's options as chips in a scrolling column and reports taps, leaving the
 * selection to its owner. The constructor builds the fixed parts; setting the attribute replaces
 * the chips, and setting the selection only restyles them. Both end in the same marking step, so
 * the two setters may be called in either order.
 */
#include "widgets/info_select_tile.h"

#include "core/texts.h"
#include "widgets/info_text_tile.h"
#include "widgets/widget_style.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

double infoSelectHeightFraction(int optionCount)
{
    return optionCount / 3.0 * 0.1 + 0.12;
}

InfoSelectTile::InfoSelectTile(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    auto *handle = new QFrame(content);
    handle->setFixedSize(60, 6);
    handle->setStyleSheet(u"background:palette(mid);border-radius:3px;"_s);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    m_heading = plainLabel(content);
    m_heading->setFont(fontOfSize(20, 700));
    column->addWidget(m_heading);
    m_grid = new QGridLayout;
    column->addLayout(m_grid);
    m_info = new InfoTextTile(content);
    column->addWidget(m_info);
    column->addSpacing(100);
    scroll->setWidget(content);
}

// The old chips are deleted, which also takes them out of the grid, so pointers got earlier from
// chips() become invalid. The selection is kept and marks a new chip if its text matches.
void InfoSelectTile::setProductAttribute(const Attribute &attribute)
{
    m_attribute = attribute;
    m_heading->setText(u"Select "_s + attribute.name);
    m_info->setTitle(attribute.name + u" "_s + Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s}.str());
    qDeleteAll(m_chips);
    m_chips.clear();
    for (int i = 0; i < attribute.options.size(); ++i) {
        const QString option = attribute.options.at(i);
        // The heading's parent is the scrolled content widget, so the chips scroll with it.
        auto *chip = new QPushButton(option, m_heading->parentWidget());
        chip->setFont(fontOfSize(15));
        chip->setMinimumSize(100, 60); // 5:3
        // A tap only emits the signal; the outline moves once setSelected() is called.
        connect(chip, &QPushButton::clicked, this, [this, option] { Q_EMIT optionSelected(option); });
        m_grid->addWidget(chip, i / 3, i % 3);
        m_chips.append(chip);
    }
    markChips();
}

void InfoSelectTile::setSelected(const std::optional<QString> &option)
{
    m_selected = option;
    markChips();
}

// Colours are looked up on each call, so a changed palette shows at the next marking.
void InfoSelectTile::markChips()
{
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setStyleSheet(u"QPushButton{border:1px solid %1;border-radius:15px;}"_s.arg(
            isMarked(i) ? colourRoles().negative.name()
                        : palette().color(QPalette::PlaceholderText).name()));
}

bool InfoSelectTile::isMarked(int chip) const
{
    return m_selected && m_chips.at(chip)->text() == *m_selected;
}

} // namespace kv
