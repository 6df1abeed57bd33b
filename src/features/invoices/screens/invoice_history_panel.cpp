/*
 * Fills a side pane with two stacked pages, the list of open invoices and the info tab of the
 * current one. Changes of the open tabs or of the invoice arrive through two notifiers and rebuild
 * the list at once if the pane can be seen; otherwise they only set m_behind. Show and resize
 * events then call catchUp(), which does the postponed rebuild. A tap on a list entry hands its
 * key to the invoice controller and asks the owner, through m_onClose, to close the pane.
 */
#include "features/invoices/screens/invoice_history_panel.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/open_tabs.h"
#include "features/invoices/screens/info_page.h"
#include "platform/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
const QColor kPink(0xE9, 0x1E, 0x63);
} // namespace

InvoiceHistoryPanel::InvoiceHistoryPanel(ProviderContainer *scope, std::function<void()> onClose,
                                         QWidget *parent)
    : QFrame(parent)
    , m_scope(scope)
    , m_onClose(std::move(onClose))
{
    setObjectName(u"invoiceHistoryPanel"_s);
    // Child widgets inherit this direction, so the close button, added first, stands at the right
    // edge whatever the language.
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto *head = new QHBoxLayout;
    m_close = new QToolButton;
    m_close->setObjectName(u"historyClose"_s);
    m_close->setText(u"✕"_s);
    auto *title = new QLabel(Tr {u"مێژو"_s, u"تاریخچه"_s, u"History"_s});
    title->setObjectName(u"historyTitle"_s);
    head->addWidget(m_close);
    head->addWidget(title, 1);
    column->addLayout(head);

    m_pages = new QStackedWidget;
    m_list = new QListWidget;
    m_list->setObjectName(u"openInvoices"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(u"QListWidget::item:selected { background: #DCEDC8; color: black; }"_s);
    m_info = new OrderInfoTab(scope);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_info);
    column->addWidget(m_pages, 1);

    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // A tap reopens the invoice (not awaited) and closes the pane.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Copied out before the load: a change notice may run showTabs(), whose clear() deletes
        // the item.
        const qint64 key = item->data(Qt::UserRole).toLongLong();
        invoiceController(*m_scope).loadOrderForEdit(key);
        if (m_onClose)
            m_onClose();
    });
    // Every change of the invoice reaches here: while the pane is closed the list waits until
    // it opens.
    const auto follow = [this] {
        if (seenWithRoom(this))
            showTabs();
        else
            m_behind = true;
    };
    connect(scope->notifier(openTabsProvider), &NotifierBase::changed, this, follow);
    connect(scope->notifier(invoiceControllerProvider), &NotifierBase::changed, this, follow);
    // The first fill runs without the visibility check, so the list has content before the pane is
    // first shown.
    showTabs();
}

void InvoiceHistoryPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    catchUp();
}

// A resize counts as well as a show, because the pane may be shown before it has any room.
void InvoiceHistoryPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    catchUp();
}

void InvoiceHistoryPanel::catchUp()
{
    if (!seenWithRoom(this))
        return;
    // Reads and clears the flag in one step, so several changes made while closed cost one
    // rebuild. The info tab is told to catch up either way.
    if (std::exchange(m_behind, false))
        showTabs();
    m_info->catchUp();
}

void InvoiceHistoryPanel::setTab(int tab)
{
    m_tab = tab;
    m_pages->setCurrentWidget(tab == 0 ? static_cast<QWidget *>(m_list) : m_info);
}

void InvoiceHistoryPanel::showTabs()
{
    const QList<OpenTab> &tabs = m_scope->notifier(openTabsProvider)->getOpenTabs();
    const qint64 open = invoiceKey(invoiceController(*m_scope).order());
    // Keeps the clearing and selecting below from sending the list's signals as if the user had
    // done it.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const OpenTab &t : tabs) {
        // An unset flag counts as not changed, so such a tab gets a check mark.
        const bool changed = t.changed.value_or(false);
        // Changed: a pink edit mark; kept: a green check; kept and fully received: two.
        const QString mark = changed ? u"✎"_s : (t.closed ? u"✔✔"_s : u"✔"_s);
        auto *item = new QListWidgetItem(
            mark + u"  "_s + t.title + u"  "_s
            + toLocalDigits(currentProfile(), QString::number(t.id)));
        item->setData(Qt::UserRole, t.id);
        item->setData(Qt::UserRole + 1, changed ? u"changed"_s : (t.closed ? u"closed"_s : u"kept"_s));
        item->setForeground(changed ? kPink : QColor(Qt::black));
        if (!changed) {
            QFont f = item->font();
            f.setPixelSize(14);
            item->setFont(f);
        }
        m_list->addItem(item);
        // Selection is kept by the list, so the item has to be added before it can be selected.
        if (t.id == open)
            item->setSelected(true);
    }
}

} // namespace kv
