/*
 * Lays a column of ready-made tiles in a frameless dialog and fits it to the bottom edge of the
 * host window each time it is shown. The constructor takes over the tiles and records the sheet as
 * the current one; closing deletes it, which clears that record.
 */
#include "widgets/item_list_sheet.h"

#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// A QPointer turns null by itself when the sheet is destroyed, so current() cannot return a
// deleted one.
QPointer<ItemListSheet> g_current;
} // namespace

ItemListSheet::ItemListSheet(const QList<QWidget *> &tiles, QWidget *context, Closing closing)
    : QDialog(context ? context->window() : nullptr,
              (closing == Closing::Popup ? Qt::Popup : Qt::Dialog) | Qt::FramelessWindowHint)
    , m_tiles(tiles)
{
    setObjectName(u"itemListSheet"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    if (context)
        setLayoutDirection(context->layoutDirection());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    // A long list scrolls rather than running off the window.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *tile : tiles)
        column->addWidget(tile);
    column->addSpacing(kSpaceBelow);
    column->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll);
    g_current = this;
}

ItemListSheet *ItemListSheet::current()
{
    return g_current.data();
}

void ItemListSheet::showEvent(QShowEvent *event)
{
    // Full width of the window, as high as its tiles need but no more than the window.
    const QWidget *host = parentWidget();
    const QRect area = host ? host->geometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    // The 8 is the layout's top margin. Three tiles of 48 ask for 8 + 100 + 3 × 54 = 270, so in a
    // window 600 high the sheet starts 330 down; in one 200 high it takes 200 and scrolls.
    int wanted = 8 + kSpaceBelow;
    for (const QWidget *tile : std::as_const(m_tiles))
        wanted += tile->sizeHint().height() + 6;
    const int height = qMin(area.height(), wanted);
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
    QDialog::showEvent(event);
    if (!m_tiles.isEmpty())
        m_tiles.constFirst()->setFocus();
}

// The returned pointer is valid only until the sheet closes.
ItemListSheet *showItemListSheet(QWidget *context, const QList<QWidget *> &tiles,
                                 ItemListSheet::Closing closing)
{
    auto *sheet = new ItemListSheet(tiles, context, closing);
    sheet->open();
    return sheet;
}

} // namespace kv
