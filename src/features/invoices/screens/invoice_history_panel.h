#pragma once

// The left pane of the wide desk: the invoices opened in this run, the open one marked, each
// reopened by a tap; or the open invoice's info tab.

#include <QFrame>
#include <functional>

class QListWidget;
class QStackedWidget;
class QToolButton;

namespace kv {

class OrderInfoTab;
class ProviderContainer;

class InvoiceHistoryPanel : public QFrame
{
    Q_OBJECT

public:
    // `onClose`: the pane is to close (its close button, or an invoice reopened).
    InvoiceHistoryPanel(ProviderContainer *scope, std::function<void()> onClose,
                        QWidget *parent = nullptr);

    // 0: the open invoices; any other: the info tab.
    void setTab(int tab);
    int tab() const { return m_tab; }
    QListWidget *list() const { return m_list; }
    OrderInfoTab *infoTab() const { return m_info; }
    QToolButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTabs();
    // Shows the tabs again when they changed while the pane was closed.
    void catchUp();

    bool m_behind = false; // the tabs changed while the pane was closed

    ProviderContainer *m_scope;
    std::function<void()> m_onClose;
    int m_tab = 0;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_pages = nullptr;
    QListWidget *m_list = nullptr;
    OrderInfoTab *m_info = nullptr;
};

} // namespace kv
