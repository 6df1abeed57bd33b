/*
 * Builds the GraphQL text and variables of the catalogue calls and hands them, with a parser for
 * the answer, to runGraphQLOperation or runGraphQLListOperation. The functions that return a task
 * are not coroutines themselves: text, variables and settings are worked out during the call, and
 * the runner's task is passed straight back. The name given first to the runner is also the
 * operation name and the root field in the text, so a rename has to touch all three. Selections
 * are shared constants, which lets one parser per kind read the answers of both queries and
 * mutations.
 */
#include "api/catalogue_operations.h"

#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "core/app_settings.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The fields asked of a product wherever one is answered: list, single read, barcode search and
// the three mutations. It brings its own indent and ends with a line break, so callers append the
// closing braces directly. A field added here is asked for by all of these at once.
const QString productSelection
    = u"    id\n    name\n    subTitle\n    categoryId\n    category { id name }\n    price\n"
      u"    priceBack\n    priceWholesale\n    discount\n    value\n    firstValue\n    unitRatio\n"
      u"    reservedValue\n    description\n    specs\n    Brand { id name }\n    brandRef\n"
      u"    saleInApp\n    active\n    code\n    firstPurchasePrice\n    lastPurchasePrice\n"
      u"    avgPurchasePrice\n    curPriceRatioM\n    curPriceRatioD\n    curPrice\n    curValue\n"
      u"    taxPercent\n    changedPrice\n    visitorPercent\n    orderPoint\n    property2\n"
      u"    property3\n    type\n    rank\n    priceType\n    check\n    changedPriceMode\n"
      u"    orderPointFlag\n    changedPriceDate\n    expireDate\n    curExpireDate\n    barcode\n"
      u"    date\n    updateDate\n    discountEndDate\n    buyCurrencyRef\n    sellCurrencyRef\n"
      u"    lastIDCardexInc\n    curIDCardex\n    unitName\n    VisitorGroup { id name }\n"
      u"    visitorGroupRef\n"
      u"    images { id fieldname filename type path mimetype size entityRef idRef index }\n"
      u"    showFlag\n    typeFlag\n"
      u"    units { id ProductRef name ratio salePrice salePrice2 salePrice3 }\n"_s;

// Every variable the product list builder sends, declared.
const QString productListDeclarations
    = u"$page: Int, $take: Int, $orderbyType: OrderDirection, $orderbyField: ProductField!, "
      u"$priceFrom: Float, $priceTo: Float, $categoryId: Int, $contain: String, $groupId: Int, "
      u"$containNum: String, $showNegative: Int, $brandRef: Int, $showFlag: Int, $ver: Int, "
      u"$counting: Int, $typeFlag: Int, $saleinapp: Int, $visitorGroupRef: Int, "
      u"$updateDate: DateTime2"_s;

// The variable is named $Product, so the variables object sent with this text has to carry its
// data under the key "Product". With ("ProductCreate", "CreateProductDto", "newProductData") the
// text opens as mutation ProductCreate($Product: CreateProductDto!) and then calls
// ProductCreate(newProductData: $Product).
QString productMutation(const QString &name, const QString &type, const QString &argument)
{
    // The three-argument form of arg fills the markers in one pass, and the selection is joined on
    // afterwards, so neither is searched again for markers.
    return u"mutation %1($Product: %2!) {\n  %1(%3: $Product) {\n"_s.arg(name, type, argument)
        + productSelection + u"  }\n}\n"_s;
}

// Text for an operation whose one input is an id; kind is "query" or "mutation". For example
// ("query", "Currency", "id name golobalName") gives query Currency($id: Int!) with the root field
// Currency(id: $id) and those three fields inside.
QString oneById(const QString &kind, const QString &field, const QString &selection)
{
    return u"%1 %2($id: Int!) {\n  %2(id: $id) {\n    %3\n  }\n}\n"_s.arg(kind, field, selection);
}

// The key has to stay "id": the texts from oneById, and the product texts that take an id, declare
// $id as a required Int, and a request without it is turned down by GraphQL itself.
QJsonObject catalogueIdVariables(qint64 id)
{
    return {{u"id"_s, id}};
}

// Unlike productSelection, these short selections have no indent and no line end; the text around
// them supplies both. An unknown field name makes GraphQL reject the whole request, not just that
// field.
const QString groupSelection = u"id name itemsCount info image { id filename }"_s;
// The group fields plus parentId, which ties a sub-group to its parent.
const QString subSelection = u"id parentId name itemsCount info image { id filename }"_s;
const QString itemgroupSelection = u"id name part value image { id fieldname filename }"_s;
// golobalName is a name on the wire: the selection, the declared variable and the input field all
// use this spelling, so it can't be changed in one place alone.
const QString currencySelection = u"id name golobalName"_s;
const QString marketSelection = u"id currencyFromRef currencyToRef currencyRatioM currencyRatioD "
                                u"datetime visable CurrencyFrom { id name } CurrencyTo { id name }"_s;

// The group and sub-group lists page as the filter asks, not at a fixed first page.
QString groupListQuery(const QString &field, const QString &declarations, const QString &filter,
                       const QString &order, const QString &selection)
{
    // declarations and filter go together: a variable used in the filter has to be declared, and
    // GraphQL also rejects a declared one that is not used. An empty order leaves "orderby: {}",
    // which names no sort field.
    return u"query %1($page: Int, $take: Int, %2) {\n  %1(pagination: {page: $page, take: "
           u"$take}, filter: {%3}, orderby: {%4}) {\n    %5\n  }\n}\n"_s.arg(
               field, declarations, filter, order, selection);
}

} // namespace

QJsonObject productListVariablesNow(const ProductListFilter &filter)
{
    // The setting holds the sort as an index; defaultProductListSort is handed along as the
    // fallback. The local product list does the same conversion, so both roads sort by the same
    // field.
    const SortFieldName sort = enumFromIndex<SortFieldName>(settingValues().productListSort,
                                                            defaultProductListSort);
    // Settings are read on each call and not remembered, so a changed sort or flag takes effect
    // with the next request. The sort matters to the query as well: $orderbyField is declared as
    // required, without a default.
    return productListVariables(filter, sort, settingValues().showNegativeProduct).toObject();
}

// Joins the declarations, the call with its arguments, and the product selection. The 19 variables
// declared in productListDeclarations are the 19 used here; adding or dropping one means changing
// both places, since GraphQL refuses an undeclared variable as well as an unused one. priceFrom
// and priceTo are sent as two variables but meet in one priceRange object.
QString productsQueryText()
{
    return u"query Products("_s + productListDeclarations
        + u") {\n  Products(\n    pagination: {page: $page, take: $take}\n"
          u"    orderby: {field: $orderbyField, sortType: $orderbyType}\n"
          u"    filter: {contain: $contain, categoryId: $categoryId, typeFlag: $typeFlag, groupId: "
          u"$groupId, saleinapp: $saleinapp, visitorGroupRef: $visitorGroupRef, brandRef: "
          u"$brandRef, containNum: $containNum, showFlag: $showFlag, updateDate: $updateDate, "
          u"showNegative: $showNegative, priceRange: {from: $priceFrom, to: $priceTo}, ver: "
          u"$ver, counting: $counting}\n  ) {\n"_s
        + productSelection + u"  }\n}\n"_s;
}

QCoro::Task<ApiResult<QList<Product>>> ProductRemoteSource::list(ProductListFilter filter) const
{
    // The filter is turned into variables before the task is returned, so a change of settings
    // while the request is under way does not alter it.
    return runGraphQLListOperation(u"Products"_s, productsQueryText(),
                                   productListVariablesNow(filter), productFromJson);
}

QCoro::Task<ApiResult<Product>> ProductRemoteSource::get(qint64 id) const
{
    // Written out instead of using oneById, as productSelection already has its own indent and
    // line end.
    return runGraphQLOperation(u"Product"_s,
                               u"query Product($id: Int!) {\n  Product(id: $id) {\n"_s
                                   + productSelection + u"  }\n}\n"_s,
                               catalogueIdVariables(id), productFromJson);
}

QCoro::Task<ApiResult<Product>> ProductRemoteSource::getByBarcode(QString barcode) const
{
    // Just the outer spaces are cut here and the letters go out as given: " ab12 " is sent as
    // "ab12". A text of spaces is still sent, since String! forbids null but not an empty text.
    return runGraphQLOperation(
        u"ProductByBarcode"_s,
        u"query ProductByBarcode($barcode: String!) {\n  ProductByBarcode(barcode: $barcode) {\n"_s
            + productSelection + u"  }\n}\n"_s,
        {{u"barcode"_s, barcode.trimmed()}}, productFromJson);
}

// The product comes by value, so clearing its id touches this copy and not the caller's record.
// Whatever id the caller held is therefore never sent as the new one.
QCoro::Task<ApiResult<Product>> ProductRemoteSource::create(Product product) const
{
    product.id = 0; // the server gives the id
    return runGraphQLOperation(
        u"ProductCreate"_s,
        productMutation(u"ProductCreate"_s, u"CreateProductDto"_s, u"newProductData"_s),
        wrapProductJson(product).toObject(), productFromJson);
}

// Differs from create in keeping the id, which tells the server which product to change. The input
// type and argument name differ as well, while the $Product variable stays the same.
QCoro::Task<ApiResult<Product>> ProductRemoteSource::update(Product product) const
{
    return runGraphQLOperation(
        u"ProductUpdate"_s,
        productMutation(u"ProductUpdate"_s, u"UpdateProductDto"_s, u"updateProductData"_s),
        wrapProductJson(product).toObject(), productFromJson);
}

QCoro::Task<ApiResult<Product>> ProductRemoteSource::remove(qint64 id) const
{
    // The mutation answers the removed product with the full selection, so the result is parsed
    // like that of a read.
    return runGraphQLOperation(u"ProductRemove"_s,
                               u"mutation ProductRemove($id: Int!) {\n  ProductRemove(id: $id) {\n"_s
                                   + productSelection + u"  }\n}\n"_s,
                               catalogueIdVariables(id), productFromJson);
}

// The buy and sell matchings are read with one shared field list, so both sides arrive in the same
// shape.
QCoro::Task<ApiResult<QList<CardexRow>>> ProductRemoteSource::cardexs(CardexFilter filter) const
{
    const QString matching = u"id fee buyRef sellRef matched buyRemain sellRemain"_s;
    // The defaults in the declarations apply just to variables that cardexListVariables leaves
    // out; a value that is sent wins. The page and take variables have no default, so leaving them
    // out leaves the paging to the server.
    const QString text
        = u"query Cardexs($productRef: Int = 75, $page: Int, $take: Int, "_s
          u"$orderbyType: OrderDirection = ASC, $from: DateTime2 = \"2020-01-01\", "_s
          u"$to: DateTime2 = \"2027-01-01\") {\n  Cardexs(pagination: {page: $page, take: $take}, "_s
          u"orderby: {sortType: $orderbyType}, filter: {productRef: $productRef, "_s
          u"range: {from: $from, to: $to}}) { id date refTable value fee productRef refId incDec "_s
          u"sum valueR feeR sumR productItemRef currencyRef currencyRatioM currencyRatioD "_s
          u"ProductItem { id unitName unitRatio } customer { id name } MatchingsBuy { "_s
        + matching + u" } MatchingsSell { "_s + matching + u" } }\n}\n"_s;
    return runGraphQLListOperation(u"Cardexs"_s, text, cardexListVariables(filter).toObject(),
                                   &cardexRowFromJson);
}

// ---- Groups and sub-groups ----

QCoro::Task<ApiResult<QList<ProductGroup>>>
ProductGroupRemoteSource::list(ProductListFilter filter) const
{
    // Takes the product list variables, but the text reads just page, take, showFlag and contain;
    // the filter's other fields have no effect on this list. The empty order asks for no
    // particular sort.
    return runGraphQLListOperation(
        u"ProductGroups"_s,
        groupListQuery(u"ProductGroups"_s, u"$showFlag: Int, $contain: String"_s,
                       u"showFlag: $showFlag, contain: $contain"_s, {}, groupSelection),
        productListVariablesNow(filter), productGroupFromJson);
}

QCoro::Task<ApiResult<ProductGroup>> ProductGroupRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"ProductGroup"_s,
                               oneById(u"query"_s, u"ProductGroup"_s, groupSelection),
                               catalogueIdVariables(id), productGroupFromJson);
}

// The id is not cleared here as it is for a product: the default 0 applies only when the JSON
// holds no id. Note the two spellings, itemCount for the input and itemsCount in the answer.
QCoro::Task<ApiResult<ProductGroup>> ProductGroupRemoteSource::create(ProductGroup group) const
{
    return runGraphQLOperation(
        u"ProductGroupCreate"_s,
        u"mutation ProductGroupCreate($id: Int! = 0, $name: String!, $info: JSONObject, "
        u"$itemCount: Int) {\n  ProductGroupCreate(newProductGroupData: {id: $id, name: $name, "
        u"info: $info, itemCount: $itemCount}) {\n    "_s
            + groupSelection + u"\n  }\n}\n"_s,
        productGroupToJson(group).toObject(), productGroupFromJson);
}

QCoro::Task<ApiResult<ProductGroup>> ProductGroupRemoteSource::update(ProductGroup group) const
{
    // Here $id has no default, so the request fails unless the JSON carries one. The name is
    // required too: an update sends the group as a whole, not just the changed field.
    return runGraphQLOperation(
        u"ProductGroupUpdate"_s,
        u"mutation ProductGroupUpdate($id: Int!, $name: String!, $info: JSONObject, "
        u"$itemCount: Int) {\n  ProductGroupUpdate(updateProductGroupData: {id: $id, name: "
        u"$name, info: $info, itemCount: $itemCount}) {\n    "_s
            + groupSelection + u"\n  }\n}\n"_s,
        productGroupToJson(group).toObject(), productGroupFromJson);
}

QCoro::Task<ApiResult<ProductGroup>> ProductGroupRemoteSource::remove(qint64 id) const
{
    // Asks for fewer fields than groupSelection: the image is left out, so the group parsed from
    // this answer comes without one.
    return runGraphQLOperation(u"ProductGroupRemove"_s,
                               oneById(u"mutation"_s, u"ProductGroupRemove"_s,
                                       u"id name itemsCount info"_s),
                               catalogueIdVariables(id), productGroupFromJson);
}

QCoro::Task<ApiResult<QList<CategoryItem>>>
CategoryItemRemoteSource::list(ProductListFilter filter) const
{
    // Sub-groups can be narrowed by category and group on top of the flag and the text, and are
    // sorted by name, where the group list names no sort field.
    return runGraphQLListOperation(
        u"ProductSubs"_s,
        groupListQuery(u"ProductSubs"_s,
                       u"$categoryId: Int, $groupId: Int, $showFlag: Int, $contain: String"_s,
                       u"categoryId: $categoryId, groupId: $groupId, showFlag: $showFlag, "
                       u"contain: $contain"_s,
                       u"field: name"_s, subSelection),
        productListVariablesNow(filter), categoryItemFromJson);
}

QCoro::Task<ApiResult<CategoryItem>> CategoryItemRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"ProductSub"_s, oneById(u"query"_s, u"ProductSub"_s, subSelection),
                               catalogueIdVariables(id), categoryItemFromJson);
}

QCoro::Task<ApiResult<CategoryItem>> CategoryItemRemoteSource::create(CategoryItem item) const
{
    // parentId is required, so a sub-group can't be made without naming its parent. As with
    // groups, an id in the JSON is sent along and 0 stands in when there is none.
    return runGraphQLOperation(
        u"ProductSubCreate"_s,
        u"mutation ProductSubCreate($id: Int! = 0, $parentId: Int!, $name: String!, $info: "
        u"JSONObject) {\n  ProductSubCreate(newProductSubData: {id: $id, name: $name, parentId: "
        u"$parentId, info: $info}) {\n    "_s
            + subSelection + u"\n  }\n}\n"_s,
        categoryItemToJson(item).toObject(), categoryItemFromJson);
}

QCoro::Task<ApiResult<CategoryItem>> CategoryItemRemoteSource::update(CategoryItem item) const
{
    // parentId is required here too and is sent with each update, so the record must hold the
    // right parent even when just the name changes.
    return runGraphQLOperation(
        u"ProductSubUpdate"_s,
        u"mutation ProductSubUpdate($id: Int!, $parentId: Int!, $name: String!, $info: "
        u"JSONObject) {\n  ProductSubUpdate(updateProductSubData: {id: $id, name: $name, "
        u"parentId: $parentId, info: $info}) {\n    "_s
            + subSelection + u"\n  }\n}\n"_s,
        categoryItemToJson(item).toObject(), categoryItemFromJson);
}

QCoro::Task<ApiResult<CategoryItem>> CategoryItemRemoteSource::remove(qint64 id) const
{
    // Leaves out the image, as the group removal does, but keeps parentId.
    return runGraphQLOperation(u"ProductSubRemove"_s,
                               oneById(u"mutation"_s, u"ProductSubRemove"_s,
                                       u"id parentId name itemsCount info"_s),
                               catalogueIdVariables(id), categoryItemFromJson);
}

// ---- Lookup lists ----

QCoro::Task<ApiResult<QList<Itemgroup>>> ItemGroupRemoteSource::list(ListQueryArgs args) const
{
    // The kind of entry is the required variable $type, which the server's filter takes under the
    // name categoryId. Without a sort in the arguments the declared defaults hold: by id,
    // ascending.
    return runGraphQLListOperation(
        u"Itemgroups"_s,
        u"query Itemgroups($page: Int, $take: Int, $orderbyField: ItemgroupField! = id, "
        u"$orderbyType: OrderDirection = ASC, $type: Int!, $contain: String) {\n  Itemgroups("
        u"pagination: {page: $page, take: $take}, orderby: {field: $orderbyField, sortType: "
        u"$orderbyType}, filter: {categoryId: $type, contain: $contain}) {\n    "_s
            + itemgroupSelection + u"\n  }\n}\n"_s,
        listQueryArgsVariables(args), itemgroupFromJson);
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Itemgroup"_s,
                               oneById(u"query"_s, u"Itemgroup"_s, itemgroupSelection),
                               catalogueIdVariables(id), itemgroupFromJson);
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRemoteSource::create(Itemgroup entry) const
{
    // A separate object, so taking the id out leaves the entry itself alone. The create text
    // declares no $id, unlike the update text, which requires one.
    QJsonObject variables = itemgroupToJson(entry).toObject();
    variables.remove(u"id"_s); // the server gives the id
    return runGraphQLOperation(
        u"ItemgroupCreate"_s,
        u"mutation ItemgroupCreate($part: Int!, $name: String!, $value: Int = 0) {\n"
        u"  ItemgroupCreate(newItemgroupData: {part: $part, name: $name, value: $value}) {\n    "_s
            + itemgroupSelection + u"\n  }\n}\n"_s,
        variables, itemgroupFromJson);
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRemoteSource::update(Itemgroup entry) const
{
    // part and name are required, so both have to be filled even if just the value changes. A
    // value missing from the JSON goes out as 0, the declared default, and not as "unchanged".
    return runGraphQLOperation(
        u"ItemgroupUpdate"_s,
        u"mutation ItemgroupUpdate($id: Int!, $part: Int!, $name: String!, $value: Int = 0) {\n"
        u"  ItemgroupUpdate(updateItemgroupData: {id: $id, part: $part, name: $name, value: "
        u"$value}) {\n    "_s
            + itemgroupSelection + u"\n  }\n}\n"_s,
        itemgroupToJson(entry).toObject(), itemgroupFromJson);
}

QCoro::Task<ApiResult<Itemgroup>> ItemGroupRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"ItemgroupRemove"_s,
                               oneById(u"mutation"_s, u"ItemgroupRemove"_s, itemgroupSelection),
                               catalogueIdVariables(id), itemgroupFromJson);
}

// ---- Currencies and rates ----

QCoro::Task<ApiResult<QList<Currency>>> CurrencyRemoteSource::list() const
{
    // Takes no arguments: pagination, order and filter are sent as empty objects and there are no
    // variables, so the extent and order of the list are the server's defaults.
    return runGraphQLListOperation(
        u"Currencys"_s,
        u"query Currencys {\n  Currencys(pagination: {}, orderby: {}, filter: {}) {\n    "_s
            + currencySelection + u"\n  }\n}\n"_s,
        {}, currencyFromJson);
}

QCoro::Task<ApiResult<Currency>> CurrencyRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Currency"_s, oneById(u"query"_s, u"Currency"_s, currencySelection),
                               catalogueIdVariables(id), currencyFromJson);
}

QCoro::Task<ApiResult<Currency>> CurrencyRemoteSource::create(Currency currency) const
{
    QJsonObject variables = currencyToJson(currency).toObject();
    // The create text declares no $id, so the id is taken out to keep the variables in line with
    // the declarations.
    variables.remove(u"id"_s);
    return runGraphQLOperation(
        u"CurrencyCreate"_s,
        u"mutation CurrencyCreate($name: String = \"\", $golobalName: String = \"\") {\n"
        u"  CurrencyCreate(newCurrencyData: {name: $name, golobalName: $golobalName}) {\n    "_s
            + currencySelection + u"\n  }\n}\n"_s,
        variables, currencyFromJson);
}

QCoro::Task<ApiResult<Currency>> CurrencyRemoteSource::update(Currency currency) const
{
    // Both names have a default, so one missing from the JSON goes out as that default and not as
    // absent. The currency should therefore be complete before it is sent.
    return runGraphQLOperation(
        u"CurrencyUpdate"_s,
        u"mutation CurrencyUpdate($id: Int!, $name: String = \"\", $golobalName: String = \"\") "
        u"{\n  CurrencyUpdate(updateCurrencyData: {id: $id, name: $name, golobalName: "
        u"$golobalName}) {\n    "_s
            + currencySelection + u"\n  }\n}\n"_s,
        currencyToJson(currency).toObject(), currencyFromJson);
}

QCoro::Task<ApiResult<Currency>> CurrencyRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"CurrencyRemove"_s,
                               oneById(u"mutation"_s, u"CurrencyRemove"_s, currencySelection),
                               catalogueIdVariables(id), currencyFromJson);
}

QCoro::Task<ApiResult<QList<Market>>> MarketRemoteSource::list() const
{
    return runGraphQLListOperation(
        u"Markets"_s,
        u"query Markets {\n  Markets(pagination: {}, orderby: {}, filter: {}) {\n    "_s
            + marketSelection + u"\n  }\n}\n"_s,
        {}, marketFromJson);
}

QCoro::Task<ApiResult<Market>> MarketRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Market"_s, oneById(u"query"_s, u"Market"_s, marketSelection),
                               catalogueIdVariables(id), marketFromJson);
}

QCoro::Task<ApiResult<Market>> MarketRemoteSource::create(Market market) const
{
    // Only what the operation declares: the server stamps the time and the visibility.
    const QJsonObject all = marketToJson(market).toObject();
    // The keys are copied one by one from the full JSON. If one is missing, value() gives
    // Undefined and insert() then adds nothing, so a ratio falls back to the declared default 1,
    // while a missing currency reference makes the request fail because it is required.
    QJsonObject variables;
    for (const auto &key : {u"currencyFromRef"_s, u"currencyToRef"_s, u"currencyRatioM"_s,
                           u"currencyRatioD"_s})
        variables.insert(key, all.value(key));
    return runGraphQLOperation(
        u"MarketCreate"_s,
        u"mutation MarketCreate($currencyFromRef: Int!, $currencyToRef: Int!, $currencyRatioM: "
        u"Float = 1, $currencyRatioD: Float = 1) {\n  MarketCreate(newMarketData: "
        u"{currencyFromRef: $currencyFromRef, currencyToRef: $currencyToRef, currencyRatioM: "
        u"$currencyRatioM, currencyRatioD: $currencyRatioD}) {\n    "_s
            + marketSelection + u"\n  }\n}\n"_s,
        variables, marketFromJson);
}

QCoro::Task<ApiResult<Market>> MarketRemoteSource::update(Market market) const
{
    // A rate's currencies are fixed when it is made; an update sends the two ratios.
    const QJsonObject variables {{u"id"_s, market.id},
                                 {u"currencyRatioM"_s, market.currencyRatioM},
                                 {u"currencyRatioD"_s, market.currencyRatioD}};
    // The ratios are taken from the fields directly, so both are sent each time and the default 1
    // in the text does not come into play. The answer still brings the whole rate with both
    // currencies, ready to replace the stored one.
    return runGraphQLOperation(
        u"MarketUpdate"_s,
        u"mutation MarketUpdate($id: Int!, $currencyRatioM: Float = 1, $currencyRatioD: Float = "
        u"1) {\n  MarketUpdate(updateMarketData: {id: $id, currencyRatioM: $currencyRatioM, "
        u"currencyRatioD: $currencyRatioD}) {\n    "_s
            + marketSelection + u"\n  }\n}\n"_s,
        variables, marketFromJson);
}

QCoro::Task<ApiResult<Market>> MarketRemoteSource::remove(qint64 id) const
{
    // Answers the removed rate in the same shape as a read, through the same parser.
    return runGraphQLOperation(u"MarketRemove"_s,
                               oneById(u"mutation"_s, u"MarketRemove"_s, marketSelection),
                               catalogueIdVariables(id), marketFromJson);
}

} // namespace kv
