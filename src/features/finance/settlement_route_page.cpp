/*
 * Loads the settlement that the page's key selects and shows the settlement screen once the load
 * succeeds. Construction starts the first load and refresh() repeats it with the same key. Each
 * run drops the old outcome, awaits the load, then sets an error or a new body before it emits
 * loaded().
 */
#include "features/finance/settlement_route_page.h"

#include "api/error_decoding.h"
#include "core/texts.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/settlement_state.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

SettlementRoutePage::SettlementRoutePage(const PageContext &context, Settle key, QWidget *parent)
    : FeaturePage(context, u"SettlementRoutePage"_s,
                  Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s}, parent)
    , m_key(std::move(key))
{
    refresh();
}

void SettlementRoutePage::refresh()
{
    setBusy(true);
    showError(QString());
    m_outcome.reset();
    [](QPointer<SettlementRoutePage> page) -> QCoro::Task<void> {
        ProviderContainer &scope = page->scope();
        const Settle key = page->m_key;
        // A non-zero refID wins over the id: id 5 with refID 9 loads by reference, id 5 with refID
        // 0 loads by id, and two zeros start a new settlement.
        QCoro::Task<ApiResult<Settle>> load = key.id == 0 && key.refID == 0
            ? newSettlementAction(scope)
            : key.refID != 0 ? loadSettlementByRefAction(scope, key)
                             : loadSettlementAction(scope, key.id);
        const ApiResult<Settle> result = co_await load;
        // The page may be destroyed during the wait, so no member is touched before this test.
        if (!page)
            co_return;
        page->setBusy(false);
        page->m_outcome = result;
        if (!apiResultHasNoError(result)) {
            page->showError(errorMessageOf(result));
        } else {
            PageContext inner = page->context();
            inner.parent = page;
            page->setBody(new SettlementPage(inner, page));
        }
        Q_EMIT page->loaded();
    }(QPointer<SettlementRoutePage>(this));
}

} // namespace kv
