/*
 * Lays out a row of icon buttons with labels from a list of entries. New entries or options
 * rebuild all child widgets, whereas a tap, a show or a resize only refreshes the labels'
 * visibility, weight and colour. Buttons and labels are tied to their entry by its index, so
 * m_labels must keep the order of m_entries.
 */
#include "widgets/button_row.h"

#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

ButtonRow::ButtonRow(QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    rebuild();
}

void ButtonRow::setEntries(const QList<MenuEntry> &entries)
{
    m_entries = entries;
    rebuild();
}

void ButtonRow::setOptions(const Options &options)
{
    m_options = options;
    rebuild();
}

void ButtonRow::rebuild()
{
    // Later: a row may be rebuilt from the slot of one of its own buttons.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        // Spacers and stretches have no widget. The old widgets are hidden at once because they
        // stay children of the row until their deferred deletion, and would otherwise show beside
        // the new ones.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it does not delete its
        // widget.
        delete item;
    }
    m_buttons.clear();
    m_labels.clear();
    if (m_options.padded)
        m_row->setContentsMargins(10, 15, m_options.endSpace ? 50 : 10, 10);
    else
        m_row->setContentsMargins(0, 0, 0, 0);
    // The extra 25 matches the padded margins, 15 above and 10 below, so the buttons keep 30 in
    // either case.
    setFixedHeight(30 + (m_options.padded ? 25 : 0));
    for (int i = 0; i < m_entries.size(); ++i) {
        // Stretches go between entries only, which puts the first and last at the row's edges.
        if (i > 0)
            m_row->addStretch();
        const MenuEntry &entry = m_entries.at(i);
        auto *icon = new QToolButton(this);
        icon->setIcon(entry.icon);
        icon->setAutoRaise(true);
        m_row->addWidget(icon);
        connect(icon, &QToolButton::clicked, this, [this, i] {
            // The entry is marked before the signal, so a slot that reads entries() sees it
            // selected.
            select(i);
            Q_EMIT tapped(i);
        });
        m_buttons.append(icon);
        if (entry.secondButton) {
            auto *second = new QToolButton(this);
            second->setIcon(entry.icon);
            second->setIconSize(QSize(16, 16));
            second->setAutoRaise(true);
            m_row->addWidget(second);
            connect(second, &QToolButton::clicked, this, [this, i] {
                select(i);
                Q_EMIT secondTapped(i);
            });
        }
        m_row->addSpacing(4);
        auto *label = plainLabel(entry.label, this);
        m_labels.append(label);
        m_row->addWidget(label);
    }
    refresh();
}

void ButtonRow::select(int entry)
{
    m_entries[entry].selected = true;
    // A refresh is enough here and keeps the clicked button, which a rebuild would replace.
    refresh();
}

bool ButtonRow::labelShown(int entry, int windowWidth) const
{
    // With labelsOnWide, a width of 701 shows every label, while at 700 each entry's own showLabel
    // decides.
    return (windowWidth > 700 && m_options.labelsOnWide) || m_entries.at(entry).showLabel;
}

bool ButtonRow::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        refresh();
    return QWidget::event(event);
}

void ButtonRow::refresh()
{
    const QWidget *screen = mediaWindow(this);
    // Without a window the width counts as 0, so only entries with showLabel show their label.
    const int width = screen ? screen->width() : 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        QLabel *label = m_labels.at(i);
        label->setVisible(labelShown(i, width));
        const bool selected = m_entries.at(i).selected;
        label->setFont(fontOfSize(15, selected ? 700 : 400));
        // The muted "dark" role reads at 2.5:1 on the window; the text role keeps 4.5:1.
        label->setStyleSheet(selected ? u"color:palette(highlight);"_s
                                      : u"color:palette(window-text);"_s);
    }
}

} // namespace kv
