/*
 * Builds the table of money-document routes and the single home pane that goes with it. An entry
 * ties a route and its target type to an access rule, a `screen` function that returns a screen
 * name with a map of arguments, and a `page` function that creates the widget. The two functions
 * describe the same target in two forms, so a flag or id changed in one has to be changed in the
 * other. Targets that can arrive as an id or as a whole record are told apart here with
 * std::get_if, before a screen or page is opened.
 */
#include "features/finance/finance_routes.h"

#include "features/finance/accounts/account_rows.h"
#include "features/finance/bank/bank_account_form.h"
#include "features/finance/cash/cash_box_form.h"
#include "features/finance/cash/cash_doc_page.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/settlement_route_page.h"
#include "features/cheques/instalments/instalment_plan_page.h"
#include "features/routes.h"
#include "models/settle.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The header the settlement page loads: the one handed over, or one with the id.
Settle settleOfTarget(const SettleTarget &target)
{
    // A header handed over whole is copied with its fields as they are, so values not yet stored
    // survive the navigation.
    if (const Settle *settle = std::get_if<Settle>(&target))
        return *settle;
    // With an id alone the other fields keep their defaults: a target of 42 gives a header whose
    // id is 42 and nothing else set. A target holding neither alternative returns the default
    // header.
    Settle settle;
    if (const qint64 *id = std::get_if<qint64>(&target))
        settle.id = *id;
    return settle;
}

} // namespace

// The functions in the entries capture nothing, so the returned declarations may outlive this
// call. What a page needs has to come through its context and its target.
RouteDeclarations financeRoutes()
{
    using T = TransType;
    return {
        declareRoute<SettleTarget>({
            .route = routes::settlement,
            .access = asking<SettleTarget>(rights({{T::CashRecDoc, Act::FULL}})),
            .expected = u"id"_s,
            .screen =
                [](const SettleTarget &target, bool) {
                    // The header is packed whole even when only an id came in, so the screen reads
                    // one `settle` argument in both cases.
                    return opens(u"SettlementRoutePage"_s,
                                 {{u"settle"_s, QVariant::fromValue(settleOfTarget(target))}});
                },
            .page = [](const PageContext &context, const SettleTarget &target) -> QWidget * {
                // Runs the same conversion as the screen function, so both forms start from an
                // equal header.
                return new SettlementRoutePage(context, settleOfTarget(target), context.parent);
            },
        }),
        declareRoute<RecordId>({
            .route = routes::cash,
            .access
            = asking<RecordId>(rights({{T::CashRecDoc, Act::Read}, {T::CashPayDoc, Act::Read}})),
            .expected = u"id"_s,
            .screen = opensWithId(u"CashDocPage"_s, u"documentId"_s),
            .page = [](const PageContext &context, const RecordId &id) -> QWidget * {
                // The id does not tell a receipt from a payment, which is why the access rule
                // names both kinds. The `true` is a fixed value here, not something read from the
                // document.
                return new CashDocPage(context, id, true, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::cashpay,
            .access = asking<NoValue>(rights({{T::CashPayDoc, Act::Create}})),
            .screen =
                [](NoValue, bool) {
                    // `receipt` false stands for a payment. It must agree with the kind in the
                    // access rule and with the flag the page function passes.
                    return opens(u"CashDocPage"_s, {{u"receipt"_s, false}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                // No id means a new document; the false is the same receipt flag as in the screen
                // arguments.
                return new CashDocPage(context, std::nullopt, false, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::cashrec,
            .access = asking<NoValue>(rights({{T::CashRecDoc, Act::Create}})),
            .screen =
                [](NoValue, bool) {
                    // The counterpart of the payment route: only the flag and the kind whose
                    // Create right is asked differ.
                    return opens(u"CashDocPage"_s, {{u"receipt"_s, true}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                return new CashDocPage(context, std::nullopt, true, context.parent);
            },
        }),
        declareRoute<RecordId>({
            .route = routes::inout,
            .access = asking<RecordId>(rights({{T::Income, Act::Read}, {T::Outgo, Act::Read}})),
            .expected = u"id"_s,
            .screen = opensWithId(u"InOutPage"_s, u"documentId"_s),
            .page = [](const PageContext &context, const RecordId &id) -> QWidget * {
                // As with the cash route, the id leaves the kind open, so the rule names income
                // and outgo and the flag is a constant.
                return new InOutPage(context, id, false, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::income,
            .access = asking<NoValue>(rights({{T::Income, Act::Create}})),
            .screen =
                [](NoValue, bool) {
                    // `income` true here and `true` in the page function belong together; the
                    // outgo route passes false in both places.
                    return opens(u"InOutPage"_s, {{u"income"_s, true}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                return new InOutPage(context, std::nullopt, true, context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::outgo,
            .access = asking<NoValue>(rights({{T::Outgo, Act::Create}})),
            .screen =
                [](NoValue, bool) {
                    return opens(u"InOutPage"_s, {{u"income"_s, false}});
                },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                // An empty id with the flag false opens a new outgo document.
                return new InOutPage(context, std::nullopt, false, context.parent);
            },
        }),
        // A document of a kind asks for that kind; a new one of no kind for any kind of the form.
        declareRoute<DocTarget>({
            .route = routes::doc,
            .access =
                [](const DocTarget &target) {
                    // A whole document is judged by its own id: with id 0 it counts as new, with
                    // id 7 as stored, and createOrRead picks the act from that.
                    if (const Doc *doc = std::get_if<Doc>(&target)) {
                        // NON names no kind to ask a right for, so such a document goes on to the
                        // wider rule below.
                        if (doc->type != T::NON)
                            return rights({{doc->type, createOrRead(doc->id > 0)}});
                        // The first member stays empty and the journal kinds go into the second,
                        // the one where a right on any of them is enough.
                        return RouteAccess {{}, journalDocumentRights(createOrRead(doc->id > 0))};
                    }
                    // Reached with a bare id or with no value. Holding an id is enough to count as
                    // stored, whatever its number; no value counts as new.
                    return RouteAccess {{},
                                        journalDocumentRights(
                                            createOrRead(std::holds_alternative<qint64>(target)))};
                },
            .screen =
                [](const DocTarget &target, bool) {
                    // At most one key is set, as a variant holds one alternative. A target with
                    // neither opens the screen with an empty map.
                    QVariantMap arguments;
                    if (const qint64 *id = std::get_if<qint64>(&target))
                        arguments.insert(u"documentId"_s, *id);
                    else if (const Doc *doc = std::get_if<Doc>(&target))
                        arguments.insert(u"document"_s, QVariant::fromValue(*doc));
                    return opens(u"DocPage"_s, arguments);
                },
            .page = [](const PageContext &context, const DocTarget &target) -> QWidget * {
                // At most one of these pointers is non-null.
                const qint64 *id = std::get_if<qint64>(&target);
                const Doc *doc = std::get_if<Doc>(&target);
                // Id 0 together with an empty optional tells the page that nothing was handed
                // over. The document is copied, so the page does not depend on the lifetime of the
                // target.
                return new DocPage(context, id ? *id : 0,
                                   doc ? std::optional<Doc>(*doc) : std::nullopt, context.parent);
            },
        }),
        declareRoute<RecordId>({
            .route = routes::bankAccounts,
            .access = asking<RecordId>(rights({{T::BankAccounts, Act::Read}})),
            .expected = u"id"_s,
            .screen = opensWithId(u"BankAccountsRoutePage"_s, u"bankAccountId"_s),
            .page = [](const PageContext &context, const RecordId &id) -> QWidget * {
                return new BankAccountFormPage(context, id, context.parent);
            },
        }),
        declareRoute<RecordId>({
            .route = routes::cashbox,
            .access = asking<RecordId>(rights({{T::CashBox, Act::Read}})),
            .expected = u"id"_s,
            .screen = opensWithId(u"CashboxPage"_s, u"cashBoxId"_s),
            .page = [](const PageContext &context, const RecordId &id) -> QWidget * {
                return new CashboxPage(context, id, context.parent);
            },
        }),
        // The document history hands over the plan's number: it is the same id as text.
        declareRoute<PlanId>({
            .route = routes::instalment,
            .access =
                [](const PlanId &) {
                    // The plan's key plays no part in the right: Read is asked with or without
                    // one.
                    return rights({{T::Instalment, Act::Read}});
                },
            .expected = u"id"_s,
            .screen =
                [](const PlanId &id, bool) {
                    // The screen gets the key as text in either form: the number 12 becomes "12",
                    // and a text key passes unchanged. Without a key, `id` is left out of the map
                    // instead of being sent empty.
                    QVariantMap arguments;
                    if (id)
                        arguments.insert(u"id"_s,
                                         std::holds_alternative<qint64>(*id)
                                             ? QString::number(std::get<qint64>(*id))
                                             : std::get<QString>(*id));
                    return opens(u"InstalmentPage"_s, arguments);
                },
            .page = [](const PageContext &context, const PlanId &key) -> QWidget * {
                // The page takes the key in its typed form, so the conversion to text is not
                // repeated here.
                return new InstalmentPlanPage(context, key, context.parent);
            },
        }),
    };
}

// The pane is declared by key and factory; a new view is made on each call of the factory, under
// the parent its context names.
HomePaneDeclarations financePanes()
{
    return {{QString::fromUtf16(accountRowsPaneKey), [](const PageContext &context) -> QWidget * {
                 return new AccountRowsView(context, context.parent);
             }}};
}

} // namespace kv
