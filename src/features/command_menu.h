#pragma once

// The top bar of list screens: the search field, a row of commands and, when asked, the cart
// that counts the lines of the open invoice and leads to the invoice pane.

#include "widgets/search_app_bar.h"

#include <QFrame>

class QToolButton;

namespace kv {

class ProviderContainer;
class Router;

class CommandMenu : public QFrame
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<void(const QString &)> onSearch;
        std::function<void(const QString &)> onChanged;
        std::function<void()> onBack;
        QList<MenuEntry> commands;
        bool expanded = true; // the search field and the commands show
        bool backButton = false;
        bool wideLabels = false; // the commands' labels show above 700 logical pixels
        bool invoiceBadge = false; // the cart shows
        // Collapsed with backButton: the toolkit's back arrow, shown while this router can go
        // back, pops its top page.
        Router *router = nullptr;
    };

    CommandMenu(ProviderContainer *scope, Options options, QWidget *parent = nullptr);

    SearchAppBar *searchBar() const { return m_search; }
    ButtonRow *commands() const { return m_commands; }
    QToolButton *cart() const { return m_cart; }
    QToolButton *backArrow() const { return m_backArrow; }
    int invoiceLineCount() const { return m_lines; }

public Q_SLOTS:
    // The lines of the open invoice; the badge shows the count. The bar follows the open
    // invoice itself; this sets the count shown until its next change.
    void setInvoiceLineCount(int lines);

private:
    ProviderContainer *m_scope;
    SearchAppBar *m_search = nullptr;
    ButtonRow *m_commands = nullptr;
    QToolButton *m_cart = nullptr;
    QToolButton *m_backArrow = nullptr;
    int m_lines = 0;
};

} // namespace kv
