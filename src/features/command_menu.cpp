/*
 * Lays out the whole bar once, in the constructor: the top row takes either the search field or a
 * back arrow, then the cart, and the command row goes below only when expanded. Parts that were
 * not asked for stay null, so users of the accessors have to check them. Typing and searching
 * leave through the callbacks in the options, while the arrow and the cart navigate by themselves.
 * The cart's number comes from the shared count of open invoice lines, which the bar watches.
 */
#include "features/command_menu.h"

#include "core/language_profile.h"
#include "features/navigation.h"
#include "features/shared_providers.h"
#include "features/tile_button.h"
#include "widgets/icons.h"
#include "platform/router/router.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

CommandMenu::CommandMenu(ProviderContainer *scope, Options options, QWidget *parent)
    : QFrame(parent)
    , m_scope(scope)
{
    setObjectName(u"commandMenu"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    if (options.expanded) {
        m_search = new SearchAppBar(this);
        SearchAppBar::Options bar;
        bar.showBack = options.backButton;
        m_search->setOptions(bar);
        // An unset callback is left unconnected, since calling an empty std::function throws.
        if (options.onSearch)
            connect(m_search, &SearchAppBar::searchRequested, this, options.onSearch);
        if (options.onChanged)
            connect(m_search, &SearchAppBar::textEdited, this, options.onChanged);
        if (options.onBack)
            connect(m_search, &SearchAppBar::backRequested, this, options.onBack);
        top->addWidget(m_search, 1);
    } else {
        // Collapsed: no search and no commands; the back arrow where the route can go back.
        if (options.backButton && options.router && options.router->stack().size() > 1) {
            // The stack depth is read just once, here: with 1 page there is no arrow, with 2 there
            // is, and later navigation does not change that.
            m_backArrow = new QToolButton(this);
            m_backArrow->setObjectName(u"back"_s);
            m_backArrow->setIcon(namedIcon(u"go-previous"_s));
            m_backArrow->setAutoRaise(true);
            // The router may be gone before this bar is; the guarded pointer then turns the click
            // into nothing.
            connect(m_backArrow, &QToolButton::clicked, this,
                    [router = QPointer<Router>(options.router)] {
                        if (router)
                            router->pop();
                    });
            top->addWidget(m_backArrow);
        }
        top->addStretch();
    }
    if (options.invoiceBadge) {
        m_cart = new QToolButton(this);
        m_cart->setObjectName(u"cart"_s);
        m_cart->setIcon(namedIcon(u"view-financial-list"_s));
        m_cart->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_cart->setAutoRaise(true);
        m_cart->setStyleSheet(
            u"QToolButton#cart { color: palette(highlighted-text); background: palette(highlight);"
            u" border-radius: 10px; padding: 2px 8px; }"_s);
        connect(m_cart, &QToolButton::clicked, this,
                [this] { setCurrentPage(*m_scope, u"entry"_s); });
        top->addWidget(m_cart);
        // The count follows every change of the open invoice.
        setInvoiceLineCount(m_scope->watch(openInvoiceLinesProvider, this,
                                           [this](int lines) { setInvoiceLineCount(lines); }));
    }
    column->addLayout(top);
    if (options.expanded) {
        m_commands = new ButtonRow(this);
        m_commands->setOptions({.labelsOnWide = options.wideLabels, .padded = true});
        m_commands->setEntries(options.commands);
        column->addWidget(m_commands);
    }
}

// The count is kept even without a cart, so invoiceLineCount() gives the last one set; with no
// badge nothing watches the invoice and it stays 0 until someone calls this.
void CommandMenu::setInvoiceLineCount(int lines)
{
    m_lines = lines;
    if (m_cart)
        m_cart->setText(toLocalDigits(currentProfile(), QString::number(lines)));
}

} // namespace kv
