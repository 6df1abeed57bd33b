/*
 * Registers one home pane under the key "settlement", whose factory makes a new SettlementPage
 * parented to the context's own parent widget.
 */
#include "features/cheques/settlements/settlement_panes.h"

#include "features/cheques/settlements/settlement_page.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QWidget *settlementPane(const PageContext &context)
{
    return new SettlementPage(context, context.parent);
}

} // namespace

HomePaneDeclarations settlementPanes()
{
    return {{u"settlement"_s, &settlementPane}};
}

} // namespace kv
