/*
 * Gathers the descriptions of the local database's collections into one list, which
 * openLocalDatabase hands to the LocalDatabase constructor. Each describe() call turns a typed
 * schema into a CollectionInfo, from which the tables, indexes and statements are built and which
 * Collection looks up by name.
 */
#include "localdb/local_database.h"
#include "localdb/schemas/accounting_schemas.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/field_schemas.h"
#include "localdb/schemas/sales_schemas.h"
#include "localdb/schemas/settle_doc_schemas.h"
#include "localdb/schemas/user_schemas.h"
#include "localdb/stores/orders_local_service.h"
#include "localdb/stores/push_keys.h"
#include "localdb/stores/sync_marks.h"

namespace kv {

// Every collection of the local database, in the order the opening hands them over. Adding a
// collection is one line here.
QList<CollectionInfo> localCollectionSchemas()
{
    // Two names that differ only in letter case make the constructor throw. The order goes into
    // the schema fingerprint, so moving an entry makes the next start run the table statements
    // again, which leaves tables already there as they are.
    return {
        describe(categoryItemsSchema()), describe(productsSchema()),
        describe(productGroupsSchema()), describe(customersSchema()),
        describe(currencySchema()),      describe(marketSchema()),
        describe(orderSchema()),         describe(settingSchema()),
        describe(itemgroupsSchema()),    describe(placesSchema()),
        describe(profileSchema()),       describe(accessSchema()),
        describe(credentialSchema()),    describe(pushKeySchema()),
        describe(transsSchema()),        describe(accountsSchema()),
        describe(codingSchema()),        describe(cashBoxSchema()),
        describe(bankSchema()),          describe(bankAccountSchema()),
        describe(docSchema()),           describe(settleSchema()),
        describe(orderRelinkSchema()),   describe(serverIdLinkSchema()),
        describe(settleSendSchema()),
        describe(chequePaySchema()),     describe(chequeRecSchema()),
        describe(inOutSchema()),         describe(instalmentSchema()),
        describe(visitSchema()),         describe(trackingSchema()),
    };
}

} // namespace kv
