#include "features/accounts/accounts_routes.h"

#include "features/accounts/sign_up_pages.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations accountRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::signUp,
            .screen = [](NoValue, bool) { return opens(u"SignUpPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new SignUpPage(c); },
        }),
        // The signed-in user's own account, or the customer record's; none: a new one.
        declareRoute<std::optional<Customer>>({
            .route = routes::signUpInfo,
            .expected = u"Customer"_s,
            .screen =
                [](const std::optional<Customer> &customer, bool) {
                    return opens(u"SignUpInfoPage"_s,
                                 {{u"customerId"_s, customer ? customer->id : qint64(0)}});
                },
            .page =
                [](const PageContext &c, const std::optional<Customer> &customer) {
                    return new SignUpInfoPage(c, customer ? customer->id : qint64(0));
                },
        }),
    };
}

} // namespace kv
