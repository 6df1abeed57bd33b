#include "widgets/button_row.h"

#include "widgets/icons.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

// ---- ButtonRow ----

ButtonRow::ButtonRow(QList<MenuEntry> entries, bool labelsOnWide, bool padded, bool endSpace,
                     QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
    , m_labelsOnWide(labelsOnWide)
{
    auto *row = new QHBoxLayout(this);
    if (padded)
        row->setContentsMargins(10, 15, endSpace ? 50 : 10, 10);
    else
        row->setContentsMargins(0, 0, 0, 0);
    setFixedHeight(30 + (padded ? 25 : 0));
    for (int i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            row->addStretch();
        const MenuEntry &entry = m_entries.at(i);
        auto *icon = new QToolButton(this);
        icon->setIcon(entry.icon);
        icon->setAutoRaise(true);
        row->addWidget(icon);
        connect(icon, &QToolButton::clicked, this, [this, i] {
            m_entries[i].selected = true;
            refresh();
            if (m_entries.at(i).onTap)
                m_entries.at(i).onTap();
        });
        m_buttons.append(icon);
        if (entry.onSecond) {
            auto *second = new QToolButton(this);
            second->setIcon(entry.icon);
            second->setIconSize(QSize(16, 16));
            second->setAutoRaise(true);
            row->addWidget(second);
            connect(second, &QToolButton::clicked, this, [this, i] {
                m_entries[i].selected = true;
                refresh();
                m_entries.at(i).onSecond();
            });
        }
        row->addSpacing(4);
        auto *label = plainLabel(entry.label, this);
        m_labels.append(label);
        row->addWidget(label);
    }
    refresh();
}

bool ButtonRow::labelShown(int entry, int windowWidth) const
{
    return (windowWidth > 700 && m_labelsOnWide) || m_entries.at(entry).showLabel;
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
    const int width = screen ? screen->width() : 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        QLabel *label = m_labels.at(i);
        label->setVisible(labelShown(i, width));
        const bool selected = m_entries.at(i).selected;
        label->setFont(fontOfSize(15, selected ? 700 : 400));
        label->setStyleSheet(selected ? u"color:palette(highlight);"_s : u"color:palette(dark);"_s);
    }
}

} // namespace kv
