#include "features/cheques/cheques_routes.h"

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
                    return rights({{T::ChequeRec, createOrRead(id.has_value())}});
                },
            .expected = u"id"_s,
            .screen =
                [](const RecordId &id, bool) {
                    QVariantMap arguments;
                    if (id)
                        arguments.insert(u"chequeId"_s, *id);
                    return opens(u"ChequeRecPage"_s, arguments);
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
            .screen =
                [](const RecordId &id, bool) {
                    QVariantMap arguments;
                    if (id)
                        arguments.insert(u"chequeId"_s, *id);
                    return opens(u"ChequePayPage"_s, arguments);
                },
        }),
    };
}

} // namespace kv
