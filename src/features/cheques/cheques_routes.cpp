/*
 * Declares the two cheque screens, received and paid, as routes that differ only in right, path
 * and page class. For either one the optional id drives both steps: its presence picks the right
 * to ask for, and the id itself then goes to the page.
 */
#include "features/cheques/cheques_routes.h"

#include "features/cheques/cheque_pay_page.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations chequeRoutes()
{
    using T = TransType;
    return {
        declareRoute<RecordId>({
            .route = routes::chequeRec,
            .path = u"/chequerec"_s,
            .access =
                [](const RecordId &id) {
                    // Only whether an id came matters here, not its value, so the right is settled
                    // without loading the cheque.
                    return rights({{T::ChequeRec, createOrRead(id.has_value())}});
                },
            .expected = u"id"_s,
            .screen = opensWithId(u"ChequeRecPage"_s, u"chequeId"_s),
            .page = [](const PageContext &context, const RecordId &id) -> QWidget * {
                // The page is created with context.parent as its parent argument.
                return new ChequeRecPage(context, id, context.parent);
            },
        }),
        declareRoute<RecordId>({
            .route = routes::chequePay,
            .path = u"/chequepay"_s,
            .access =
                [](const RecordId &id) {
                    return rights({{T::ChequePay, createOrRead(id.has_value())}});
                },
            .expected = u"id"_s,
            .screen = opensWithId(u"ChequePayPage"_s, u"chequeId"_s),
            .page = [](const PageContext &context, const RecordId &id) -> QWidget * {
                return new ChequePayPage(context, id, context.parent);
            },
        }),
    };
}

} // namespace kv
