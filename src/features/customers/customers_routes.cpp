/*
 * Declares the two routes that lead to a customer, both ending in the same page. Each takes an
 * optional customer, and an empty one stands for a new customer. Beyond their route they differ in
 * the rights they ask for, while the screen description and the widget come from two shared
 * helpers that must stay in step.
 */
#include "features/customers/customers_routes.h"

#include "features/customers/customer_form.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The detail and the form are one page.
RouteScreen customerPage(const std::optional<Customer> &customer)
{
    // Carries the id alone, not the record; without a customer the key is left out instead of
    // being set to 0.
    QVariantMap arguments {{u"flag"_s, false}};
    if (customer)
        arguments.insert(u"customerId"_s, customer->id);
    return opens(u"CustomerPage"_s, arguments);
}

QWidget *customerPageOf(const PageContext &context, const std::optional<Customer> &customer)
{
    return new CustomerPage(context, customer ? std::optional(customer->id) : std::nullopt, false,
                            context.parent);
}

} // namespace

RouteDeclarations customerRoutes()
{
    using T = TransType;
    return {
        // The invoice screens open the customer of an invoice, or a new one, from here too.
        declareRoute<std::optional<Customer>>({
            .route = routes::customerDetail,
            .access =
                [](const std::optional<Customer> &customer) {
                    QList<RouteRight> list {{T::Customer, createOrRead(customer.has_value())}};
                    list += invoiceRights(false);
                    return RouteAccess {{}, list};
                },
            .expected = u"Customer"_s,
            .screen
            = [](const std::optional<Customer> &customer, bool) { return customerPage(customer); },
            .page = &customerPageOf,
        }),
        declareRoute<std::optional<Customer>>({
            .route = routes::customerForm,
            .access =
                [](const std::optional<Customer> &customer) {
                    // An existing customer asks for the update right and an empty one for the
                    // create right.
                    return rights({{T::Customer, customer ? Act::Update : Act::Create}});
                },
            .expected = u"Customer"_s,
            .screen
            = [](const std::optional<Customer> &customer, bool) { return customerPage(customer); },
            .page = &customerPageOf,
        }),
    };
}

} // namespace kv
