/*
 * Shows journal lines as cards and turns what the user does with a card into request signals;
 * nothing is edited or deleted here. Enter or a double click goes through the list's activated
 * signal, while Delete and the context menu are caught by the event filter. Edit and delete pass
 * the matching rights check before a signal carries the line out.
 */
#include "features/history/history_list.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/user.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

bool documentCardMayEdit(const Trans &line, const UserAccess &access, qint64 userId)
{
    // The right on the kind settles it for anyone's line; the owner is looked at only when it is
    // missing.
    if (access.holds(line.type, Act::Update))
        return true;
    // A user id of 0 owns nothing, so a line with ownerRef 0 does not count as his.
    const bool own = userId != 0 && line.ownerRef == userId;
    return own && access.holds(line.type, Act::UpdateOwner);
}

bool documentCardMayDelete(const Trans &line, const UserAccess &access, qint64 userId)
{
    return access.mayDelete(line.type, line.ownerRef, userId);
}

bool documentCardMayEdit(const Trans &line, const UserAccess &access)
{
    return documentCardMayEdit(line, access, currentUser().id);
}

bool documentCardMayDelete(const Trans &line, const UserAccess &access)
{
    return documentCardMayDelete(line, access, currentUser().id);
}

bool documentCardMayView(const Trans &line)
{
    return isTradeKind(line.type);
}

// ---- View ----

DocumentLinesView::DocumentLinesView(UserAccess access, QWidget *parent)
    : QWidget(parent)
    , m_access(std::move(access))
    , m_model(new DocumentLinesModel(this))
{
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_list = new QListView;
    m_list->setObjectName(u"documentLines"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DocumentListCard(m_list));
    // Lets the view measure one card and use that size for the rest, so the delegate must give
    // each card the same height.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    // Both need the filter: key presses arrive at the list itself, context menu events at its
    // viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    stack->addWidget(m_list, 0, 0);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        if (const Trans *line = lineAt(index); line && documentCardMayEdit(*line, m_access))
            Q_EMIT editRequested(*line);
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_list->verticalScrollBar()->maximum())
            Q_EMIT endReached();
    });
}

// Null for an invalid index or a row past the loaded lines. The pointer must not be kept once the
// model's rows may change.
const Trans *DocumentLinesView::lineAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->lines().size())
        return nullptr;
    return &m_model->lines().at(index.row());
}

void DocumentLinesView::offerActions(const QModelIndex &index, const QPoint &at)
{
    const Trans *found = lineAt(index);
    if (!found)
        return;
    // A copy, because the menu runs its own event loop and the rows may change while it is open;
    // the actions capture copies for the same reason.
    const Trans line = *found;
    QMenu menu(this);
    if (documentCardMayEdit(line, m_access))
        connect(menu.addAction(namedIcon(u"document-edit"_s),
                               Tr {u"دەستکاری"_s, u"ویرایش"_s, u"Edit"_s}),
                &QAction::triggered, this, [this, line] { Q_EMIT editRequested(line); });
    if (documentCardMayView(line))
        connect(menu.addAction(namedIcon(u"document-preview"_s),
                               Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}),
                &QAction::triggered, this, [this, line] { Q_EMIT viewRequested(line); });
    connect(menu.addAction(namedIcon(u"document-print"_s), Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}),
            &QAction::triggered, this, [this, line] { Q_EMIT printRequested(line); });
    if (documentCardMayDelete(line, m_access))
        connect(menu.addAction(namedIcon(u"edit-delete"_s),
                               Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}),
                &QAction::triggered, this, [this, line] { Q_EMIT deleteRequested(line); });
    if (!menu.isEmpty())
        menu.exec(at);
}

bool DocumentLinesView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            if (const Trans *line = lineAt(m_list->currentIndex());
                line && documentCardMayDelete(*line, m_access))
                Q_EMIT deleteRequested(*line);
            // Consumed even when there is no current line or no right to delete it, so the list
            // never handles this key.
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // The event's position is in viewport coordinates, as indexAt expects. Empty space gives
        // an invalid index, and offerActions then opens no menu.
        offerActions(m_list->indexAt(menu->pos()), menu->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
