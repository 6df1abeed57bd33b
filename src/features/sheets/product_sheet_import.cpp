/*
 * Runs the three sheet commands on products: add or edit rows, fill in stored data, and change
 * prices. Each command first asks sheetCommandRefusal, then downloads the server's products
 * completely, and only then walks the rows, so a refusal or a failed listing ends it before a row
 * is touched. Inside the walk, matchOf ties a row to an entry of the downloaded list, and the
 * result goes into the row's status cell and the outcome's counters. The two writing commands put
 * each saved product back into that list, so later rows are matched against what earlier rows did.
 * The table comes as a shared pointer held by value, which keeps it alive while a command is
 * suspended at a co_await.
 */
#include "features/sheets/product_sheet_import.h"

#include "api/access_rights.h"
#include "api/error_decoding.h"
#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// An answer without data counts as failed even when it carries no exception, so callers may
// dereference data() once this returns false.
template<typename T> bool importFailed(const ApiResult<T> &result)
{
    return result.exception().has_value() || !result.data().has_value();
}

// Every record of a server list that pages by a product filter, a thousand at a time; the
// importFailed result of the first page that fails.
template<typename R, typename Source> QCoro::Task<ApiResult<QList<R>>> serverRecords(Source source)
{
    QList<R> all;
    // A page shorter than 1000 ends the listing: 2500 records come as 1000, 1000 and 500. With
    // exactly 2000 records the third page is empty and ends it.
    for (int page = 1;; ++page) {
        ProductListFilter filter;
        filter.page = page;
        filter.take = 1000;
        ApiResult<QList<R>> result = co_await source.list(filter);
        // A page that did not come fails the whole listing: matching against part of it
        // would make the records of the later pages a second time.
        if (importFailed(result))
            co_return result;
        const QList<R> rows = *result.data();
        all.append(rows);
        if (rows.size() < 1000)
            break;
    }
    co_return ApiResult<QList<R>>(all, std::nullopt, std::nullopt);
}

// The comparison is exact, letter case included, and the first of several namesakes wins.
template<typename R> std::optional<R> byName(const QList<R> &records, const QString &name)
{
    for (const R &r : records) {
        if (r.name == name)
            return r;
    }
    return std::nullopt;
}

// The id of the product group of the name, made (once: it joins the list) when missing.
QCoro::Task<qint64> groupFoundOrMade(ProductGroupRepository repository, QList<ProductGroup> *groups,
                                     QString name)
{
    // The list belongs to the caller and is reached through a pointer across the co_await, so the
    // caller has to await this directly and keep the list alive until it returns.
    if (const auto found = byName(*groups, name))
        co_return found->id;
    ProductGroup group;
    group.name = name.trimmed();
    group.parentId = 1;
    const ApiResult<ProductGroup> made = co_await repository.createProductGroup(group);
    if (importFailed(made))
        co_return 0;
    // The server's record is stored, not the local one, because only it carries the new id. A
    // failed creation returns 0 above and leaves the list alone, so the next row with that name
    // tries again.
    groups->append(*made.data());
    co_return made.data()->id;
}

// Works like groupFoundOrMade. The parent matters only when the category has to be made: one found
// by name is returned whatever its parent is. A parent below 1, as when the row has no group or
// its group could not be made, becomes 1.
QCoro::Task<qint64> categoryFoundOrMade(CategoryItemRepository repository,
                                        QList<CategoryItem> *categories, QString name,
                                        qint64 parent)
{
    if (const auto found = byName(*categories, name))
        co_return found->id;
    CategoryItem category = initCategoryItem(0, name.trimmed(), parent >= 1 ? parent : 1);
    const ApiResult<CategoryItem> made = co_await repository.createCategory(category);
    if (importFailed(made))
        co_return 0;
    categories->append(*made.data());
    co_return made.data()->id;
}

// Returns an index instead of a pointer or reference, because the add/edit run appends to the list
// while it works; -1 means no match. With duplicates the first entry wins.
qsizetype matchOf(const QList<Product> &known, std::optional<qint64> id, const QString &code,
                  const QString &name)
{
    // An id that is missing, below 1 or absent from the list does not end the search; the row then
    // falls through to its code or name.
    if (id && *id >= 1) {
        for (qsizetype i = 0; i < known.size(); ++i) {
            if (known.at(i).id == *id)
                return i;
        }
    }
    // With a code only the code decides, so a new code never overwrites a namesake.
    for (qsizetype i = 0; i < known.size(); ++i) {
        if (code.isEmpty() ? known.at(i).name == name : known.at(i).code == code)
            return i;
    }
    return -1;
}

// Returns the index of the status column, adding the column when the sheet lacks it. The index is
// looked up again after the adding, since the first search gave none.
int productStatusColumnOf(SheetTable &table)
{
    if (findExactColumn(table, u"status"_s) < 0)
        ensureExtraColumns(table, {u"status"_s}, Qt::CaseSensitive);
    return findExactColumn(table, u"status"_s);
}

QString productNotFoundText()
{
    return Tr {u"بەرهەم نەدۆزرایەوە"_s, u"کالا یافت نشد"_s, u"Product not found"_s,
               u"المنتج غير موجود"_s};
}

// One row's cells as read, before any default is applied. An empty string or an empty optional
// means the row says nothing on that field, which newProduct turns into a default and
// applyToProduct into keeping the stored value. A written 0 is a value and stays distinct from a
// blank cell.
struct RowValues
{
    QString code, name, barcode, description, subTitle, property2, property3, unitName;
    std::optional<double> price, priceBack, priceWholesale, discount, value, firstValue,
        firstPurchasePrice, unitRatio;
};

// The columns add/edit reads as numbers.
QStringList productNumberKeys()
{
    // Has to name the same keys that rowValues passes through number(). A key missing here would
    // let an unreadable cell pass as an empty one, since sheetNumberRefusal checks just the keys
    // it is given.
    return {u"price"_s,      u"priceback"_s,  u"pricewholesale"_s,     u"discount"_s,
            u"value"_s,      u"firstvalue"_s, u"firstpurchaseprice"_s, u"unitratio"_s};
}

RowValues rowValues(const SheetTable &table, int r)
{
    const auto text = [&](const QString &key) { return sheetText(table, r, key); };
    // Text that does not read as a number gives an empty optional, the same as a blank cell; the
    // add/edit run tells the two apart with sheetNumberRefusal.
    const auto number = [&](const QString &key) { return sheetNumber(text(key)); };
    RowValues v;
    v.code = text(u"code"_s);
    v.name = text(u"name"_s);
    v.barcode = text(u"barcode"_s);
    v.description = text(u"description"_s);
    v.subTitle = text(u"subtitle"_s);
    v.property2 = text(u"property2"_s);
    v.property3 = text(u"property3"_s);
    v.unitName = text(u"unitname"_s);
    v.price = number(u"price"_s);
    v.priceBack = number(u"priceback"_s);
    v.priceWholesale = number(u"pricewholesale"_s);
    v.discount = number(u"discount"_s);
    v.value = number(u"value"_s);
    v.firstValue = number(u"firstvalue"_s);
    v.firstPurchasePrice = number(u"firstpurchaseprice"_s);
    v.unitRatio = number(u"unitratio"_s);
    return v;
}

// Stands for a category by id alone, with an empty name, to go beside the product's categoryId. An
// id below 1 becomes 0.
CategoryItem categoryRef(qint64 id)
{
    return initCategoryItem(id >= 1 ? id : 0, QString(), 1);
}

Product newProduct(const RowValues &v, qint64 categoryId)
{
    Product p = createEmptyProduct();
    // A missing, zero or negative number becomes 0. This guards price, value and firstValue; the
    // other numbers are taken as written, negative ones included.
    const auto positive = [](const std::optional<double> &n) { return n && *n > 0 ? *n : 0.0; };
    p.name = v.name;
    p.subTitle = v.subTitle;
    p.code = v.code;
    p.price = positive(v.price);
    p.priceBack = v.priceBack.value_or(0);
    p.priceWholesale = v.priceWholesale.value_or(0);
    p.discount = v.discount.value_or(0);
    p.barcode = v.barcode;
    p.description = v.description;
    p.value = positive(v.value);
    p.firstValue = positive(v.firstValue);
    p.firstPurchasePrice = v.firstPurchasePrice.value_or(0);
    p.property2 = v.property2;
    p.property3 = v.property3;
    p.categoryId = categoryId >= 1 ? categoryId : 0;
    p.category = categoryRef(categoryId);
    // A ratio above 1 makes two units. With price 5, unitname "Box" and unitratio 12, the base
    // unit gets baseUnitText(), ratio 1 and price 5, and "Box" becomes the second unit with ratio
    // 12 and price 60. With a missing ratio, or one of 1 or less, "Box" names the single base
    // unit.
    const double ratio = v.unitRatio.value_or(1);
    p.unitName = ratio > 1 || v.unitName.isEmpty() ? baseUnitText() : v.unitName;
    p.unitRatio = 1;
    p.units = {initProductUnit({.name = p.unitName, .ratio = 1.0, .salePrice = p.price})};
    if (ratio > 1) {
        // A row that gives no unit name, or gives the base unit's own name, gets the standard name
        // for its second unit.
        const QString second
            = v.unitName.isEmpty() || v.unitName == baseUnitText() ? secondUnitText() : v.unitName;
        p.units.append(
            initProductUnit({.name = second, .ratio = ratio, .salePrice = p.price * ratio}));
    }
    return p;
}

// The row over a stored product.
bool applyToProduct(Product &p, const RowValues &v, qint64 categoryId)
{
    // A blank cell keeps the stored text, so a sheet cannot clear a text field.
    const auto text = [](const QString &value, QString &field) {
        if (!value.isEmpty())
            field = value;
    };
    // Written without a blank check, because the add/edit run skips rows without a name before it
    // comes here.
    p.name = v.name;
    text(v.subTitle, p.subTitle);
    text(v.code, p.code);
    text(v.barcode, p.barcode);
    text(v.description, p.description);
    text(v.property2, p.property2);
    text(v.property3, p.property3);
    text(v.unitName, p.unitName);
    // A price of 0 or less keeps the stored price, and the same holds for value and firstValue
    // below.
    if (v.price && *v.price > 0)
        p.price = *v.price;
    if (v.value && *v.value > 0)
        p.value = *v.value;
    if (v.firstValue && *v.firstValue > 0)
        p.firstValue = *v.firstValue;
    // From here on a number that is present is written even when it is 0, so a 0 in the discount
    // column removes a stored discount while a blank cell keeps it.
    if (v.priceBack)
        p.priceBack = *v.priceBack;
    if (v.priceWholesale)
        p.priceWholesale = *v.priceWholesale;
    if (v.discount)
        p.discount = *v.discount;
    if (v.firstPurchasePrice)
        p.firstPurchasePrice = *v.firstPurchasePrice;
    if (v.unitRatio)
        p.unitRatio = *v.unitRatio;
    // A category id below 1 means the row named none, or that its category could not be made; the
    // stored category then stays. The id and the reference are set together so that they agree.
    if (categoryId >= 1) {
        p.categoryId = categoryId;
        p.category = categoryRef(categoryId);
    }
    // A stored product without a unit gets its base unit, rather than failing the row.
    if (p.units.isEmpty())
        p.units.append(
            initProductUnit({.name = p.unitName.isEmpty() ? baseUnitText() : p.unitName}));
    // A missing ratio counts as 1, which leaves a stored second unit untouched.
    const double ratio = v.unitRatio.value_or(1);
    // This reference into the list must not be used after the append further down, which can move
    // the elements.
    ProductUnit &base = p.units[0];
    base.ratio = 1;
    // Uses the price as it stands after the row was applied, so the base unit follows the
    // product's price even when the row gave none.
    base.salePrice = p.price;
    if (ratio > 1)
        base.name = baseUnitText();
    else if (!v.unitName.isEmpty())
        base.name = v.unitName;
    if (ratio > 1) {
        if (p.units.size() < 2)
            p.units.append(initProductUnit({}));
        // Taken only after the append, so that it points to an existing element and into the
        // list's final storage.
        ProductUnit &second = p.units[1];
        second.ratio = ratio;
        // With a stored price of 10, a blank price cell and a ratio of 6, the second unit sells at
        // 60.
        second.salePrice = p.price * ratio;
        // Without a unit name in the row, a stored second name is kept, and only an empty one is
        // replaced.
        if (!v.unitName.isEmpty())
            second.name = v.unitName == baseUnitText() ? secondUnitText() : v.unitName;
        else if (second.name.isEmpty())
            second.name = secondUnitText();
    }
    return true;
}

} // namespace

// The commands find these columns with findExactColumn, so the spelling here has to agree with the
// keys they use.
SheetColumns productSheetColumns()
{
    return {{u"status"_s, u"priceold"_s, u"idproduct"_s, u"firstvalue"_s, u"firstpurchaseprice"_s},
            Qt::CaseSensitive};
}

// Besides naming units, this text is compared with the row's unitname in newProduct and
// applyToProduct, so a change of wording changes which cells count as the base unit.
QString baseUnitText()
{
    return Tr {u"دانه"_s, u"عدد"_s, u"Quantity"_s};
}

QString secondUnitText()
{
    return Tr {u"کارتن"_s, u"کارتن"_s, u"Quantity"_s};
}

// The key is compared as it stands, so it has to come in lower case. Several spellings share a
// title, as with category and categoryid; property2 and property3 are their own titles, and an
// unknown key gives an empty string.
QString productColumnTitle(const QString &key)
{
    const Tr price {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s};
    const Tr category {u"ئایدی هاوپۆل"_s, u"دسته"_s, u"Category ID"_s};
    const Tr group {u"گروپ"_s, u"گروه"_s, u"Group"_s};
    if (key == u"code")
        return Tr {u"کۆد"_s, u"کد"_s, u"Code"_s};
    if (key == u"name")
        return Tr {u"ناو"_s, u"نام"_s, u"Name"_s};
    if (key == u"priceback")
        return Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s};
    if (key == u"pricewholesale")
        return Tr {u"نرخی فرۆشی سێیەم"_s, u"قیمت عمده"_s, u"Wholesale Price "_s};
    if (key == u"discount")
        return Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s};
    if (key == u"unitname")
        return Tr {u"یەکە"_s, u"نام واحد"_s, u"Unit Name"_s};
    if (key == u"unitratio")
        return Tr {u"هاوکۆلکە"_s, u"ضریب واحد"_s, u"Unit Ratio"_s};
    if (key == u"category" || key == u"categoryid")
        return category;
    if (key == u"groupname" || key == u"groupid" || key == u"group")
        return group;
    if (key == u"price")
        return price;
    // Built from the sale price title and a word for old, so the two columns stay worded alike; in
    // English it gives "Price Old".
    if (key == u"priceold")
        return price.str() + u' ' + Tr {u"کۆن"_s, u"قدیم"_s, u"Old"_s, u"قديم"_s}.str();
    if (key == u"idproduct")
        return Tr {u"ئایدی بەرهەم"_s, u"شناسه محصول"_s, u"Product ID"_s};
    if (key == u"status")
        return Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s};
    if (key == u"firstvalue")
        return Tr {u"مانگەکانی سەرەتا"_s, u"مانده اول"_s, u"Opening"_s, u"الافتتاح"_s}.str() + u' '
            + Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}.str();
    if (key == u"description")
        return Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s};
    if (key == u"barcode")
        return Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s};
    if (key == u"firstpurchaseprice")
        return Tr {u"نرخی کڕینی سهرهتا"_s, u"قیمت خرید اولیه"_s, u"firstPurchasePrice"_s};
    if (key == u"property2" || key == u"property3")
        return key;
    return {};
}

QString productAddEditLabel()
{
    return Tr {u"زیادکردن/دەستکاری بەرهەمەکان لە ئێکسڵ"_s, u"افزودن/ویرایش کالاها از اکسل"_s,
               u"Add/Edit products from Excel"_s, u"إضافة/تعديل المنتجات من Excel"_s};
}

QString productAddEditQuestion()
{
    return Tr {u"دڵنیایت لە زیادکردن/دەستکاری بەرهەمەکان لە ئێکسڵ؟"_s,
               u"آیا از افزودن/ویرایش کالاها از اکسل اطمینان دارید؟"_s,
               u"Are you sure you want to add/edit products from Excel?"_s,
               u"هل أنت متأكد من إضافة/تعديل المنتجات من Excel؟"_s};
}

// Downloads products, groups and categories before the first row, since each row decides between
// finding and making by looking in those lists. Rows are then handled strictly in turn, because a
// row may rely on a product, group or category that an earlier row made. An error in one row is
// written to its status cell and the run goes on.
QCoro::Task<SheetRunOutcome> addOrUpdateProductsFromSheet(std::shared_ptr<SheetTable> table,
                                                          ProductSheetServices services,
                                                          SheetProgress progress)
{
    SheetRunOutcome outcome;
    outcome.message = sheetCommandRefusal(
        *table, {.kind = TransType::Product, .acts = {Act::Create, Act::Update}});
    if (!outcome.message.isEmpty())
        co_return outcome;
    ApiResult<QList<Product>> listed = co_await serverRecords<Product>(services.remote);
    if (importFailed(listed)) {
        outcome.message = serverNeededText(errorMessageOf(listed));
        co_return outcome;
    }
    QList<Product> known = *listed.data();
    // Groups and categories are found by name in these lists, or made: a partial list would
    // make some of them twice.
    const ApiResult<QList<ProductGroup>> listedGroups
        = co_await serverRecords<ProductGroup>(services.remoteGroups);
    if (importFailed(listedGroups)) {
        outcome.message = serverNeededText(errorMessageOf(listedGroups));
        co_return outcome;
    }
    QList<ProductGroup> groups = *listedGroups.data();
    const ApiResult<QList<CategoryItem>> listedCategories
        = co_await serverRecords<CategoryItem>(services.remoteCategories);
    if (importFailed(listedCategories)) {
        outcome.message = serverNeededText(errorMessageOf(listedCategories));
        co_return outcome;
    }
    QList<CategoryItem> categories = *listedCategories.data();
    // Comes after the last listing, so a run that fails to reach the server adds no column to the
    // sheet.
    const int status = productStatusColumnOf(*table);
    // Set only once the rows are about to be handled, which lets the caller tell a run that was
    // refused from one whose rows had errors.
    outcome.ran = true;
    // One row after another the server answers; their local copies share commits.
    const MirrorBatch mirrored;
    const int total = int(table->rows.size());
    for (int r = 0; r < total; ++r) {
        // The callback may be empty, so it is tested before each call. It is called before the row
        // is handled, so the first report is 0 of total.
        if (progress)
            progress(r, total);
        const RowValues v = rowValues(*table, r);
        if (v.code.isEmpty() && v.name.isEmpty()) {
            setCell(*table, r, status, codeIsEmptyText());
            ++outcome.errors;
            continue;
        }
        // A row with a code but no name is passed over: its status cell is not written and no
        // counter moves.
        if (v.name.isEmpty())
            continue;
        // A number cell that is no number refuses the row rather than being taken as empty.
        if (const QString bad = sheetNumberRefusal(*table, r, productNumberKeys());
            !bad.isEmpty()) {
            setCell(*table, r, status, bad);
            ++outcome.errors;
            continue;
        }
        // An idproduct cell, such as one filled by loadProductInfoFromSheet, ties the row to its
        // product even when the code or name in the sheet was edited since.
        const qsizetype match
            = matchOf(known, sheetInteger(sheetText(*table, r, u"idproduct"_s)), v.code, v.name);

        // The group reaches the product only as the parent of a category made below; no field of
        // the product is set from it. An id of 1 or more wins over the group name.
        qint64 groupId = sheetInteger(sheetText(*table, r, u"groupid"_s)).value_or(0);
        const QString groupName = sheetText(*table, r, u"group"_s);
        if (groupId < 1 && !groupName.isEmpty())
            groupId = co_await groupFoundOrMade(services.groups, &groups, groupName);
        qint64 categoryId = sheetInteger(sheetText(*table, r, u"categoryid"_s)).value_or(0);
        // The presence of the categoryname column decides, not its cell: where the column exists,
        // a blank cell does not fall back to the category column.
        const QString categoryName = findColumnIndex(*table, u"categoryname"_s) >= 0
            ? sheetText(*table, r, u"categoryname"_s)
            : sheetText(*table, r, u"category"_s);
        // The group has to be settled first, as its id is the parent of a new category. A failed
        // creation gives 0 and the row still goes on, without a category from the sheet.
        if (categoryId < 1 && !categoryName.isEmpty())
            categoryId = co_await categoryFoundOrMade(services.categories, &categories,
                                                      categoryName, groupId);

        if (match < 0) {
            const ApiResult<Product> made
                = co_await services.products.repoCreateProduct(newProduct(v, categoryId));
            if (importFailed(made)) {
                setCell(*table, r, status, errorStatusText(errorMessageOf(made)));
                ++outcome.errors;
                continue;
            }
            // Two new rows with code A1 therefore give one product: the first row adds it, the
            // second finds it here and updates it.
            known.append(*made.data());
            setCell(*table, r, status, addSuccessText());
            ++outcome.added;
            continue;
        }
        // A copy is changed, so when the save fails the list still holds what the server has.
        Product product = known.at(match);
        if (!applyToProduct(product, v, categoryId)) {
            setCell(*table, r, status, errorStatusText(u"the product has no unit"_s));
            ++outcome.errors;
            continue;
        }
        const ApiResult<Product> saved = co_await services.products.repoUpdateProduct(product);
        if (importFailed(saved)) {
            setCell(*table, r, status, errorStatusText(errorMessageOf(saved)));
            ++outcome.errors;
            continue;
        }
        known[match] = *saved.data();
        setCell(*table, r, status, updateSuccessText());
        ++outcome.updated;
    }
    // The loop reports a row before its work, so its last report is one short of the total; this
    // one marks the end.
    if (progress)
        progress(total, total);
    ++table->gridKeyCounter;
    outcome.message = addUpdateSummaryText(outcome.added, outcome.updated, outcome.errors);
    co_return outcome;
}

// Writes only to the sheet and saves nothing to the server. It may be run again: old price, id and
// status are overwritten in each row that has a code or a name.
QCoro::Task<SheetRunOutcome> loadProductInfoFromSheet(std::shared_ptr<SheetTable> table,
                                                      ProductSheetServices services)
{
    SheetRunOutcome outcome;
    outcome.message = sheetCommandRefusal(*table, SheetCommandNeeds {});
    if (!outcome.message.isEmpty())
        co_return outcome;
    ApiResult<QList<Product>> listed = co_await serverRecords<Product>(services.remote);
    if (importFailed(listed)) {
        outcome.message = serverNeededText(errorMessageOf(listed));
        co_return outcome;
    }
    // The columns have to exist before the indexes below are taken, since setCell is later given
    // those indexes.
    ensureExtraColumns(*table, {u"priceold"_s, u"idproduct"_s, u"status"_s}, Qt::CaseSensitive);
    const int status = productStatusColumnOf(*table);
    const int old = findExactColumn(*table, u"priceold"_s);
    const int id = findExactColumn(*table, u"idproduct"_s);
    // This column is filled only when the sheet already has it, so the index may be negative and
    // is tested before use.
    const int purchase = findExactColumn(*table, u"firstpurchaseprice"_s);
    outcome.ran = true;
    for (int r = 0; r < table->rows.size(); ++r) {
        const QString code = sheetText(*table, r, u"code"_s);
        const QString name = sheetText(*table, r, u"name"_s);
        if (code.isEmpty() && name.isEmpty()) {
            setCell(*table, r, status, codeIsEmptyText());
            ++outcome.errors;
            continue;
        }
        // No id is passed, so an idproduct left by an earlier run has no say: the row is looked up
        // afresh by code, or by name when the code is empty.
        const qsizetype match = matchOf(*listed.data(), std::nullopt, code, name);
        if (match < 0) {
            // Clears what an earlier run may have left, so that a later add/edit does not match
            // this row by an outdated id.
            setCell(*table, r, old, QString());
            setCell(*table, r, id, QString());
            setCell(*table, r, status, productNotFoundText());
            ++outcome.errors;
            continue;
        }
        const Product &p = listed.data()->at(match);
        setCell(*table, r, old, QString::number(p.price));
        setCell(*table, r, id, QString::number(p.id));
        if (purchase >= 0)
            setCell(*table, r, purchase, QString::number(p.firstPurchasePrice));
        setCell(*table, r, status, sheetSuccessText());
        ++outcome.succeeded;
    }
    ++table->gridKeyCounter;
    outcome.message = completedText(outcome.succeeded, outcome.errors);
    co_return outcome;
}

// Changes the price of existing products and creates none. Every row ends in one status text and
// one count, as succeeded or as error.
QCoro::Task<SheetRunOutcome> applyPriceFromSheet(std::shared_ptr<SheetTable> table,
                                                 ProductSheetServices services,
                                                 SheetProgress progress)
{
    SheetRunOutcome outcome;
    outcome.message = sheetCommandRefusal(*table,
                                          {TransType::Product,
                                           {Act::Update},
                                           u"price"_s,
                                           Tr {u"فایل دەبێت ستوونی code و price لەخۆبگرێت"_s,
                                               u"فایل باید شامل ستونهای code و price باشد"_s,
                                               u"File must contain code and price columns"_s,
                                               u"يجب أن يحتوي الملف على أعمدة code و price"_s}});
    if (!outcome.message.isEmpty())
        co_return outcome;
    ApiResult<QList<Product>> listed = co_await serverRecords<Product>(services.remote);
    if (importFailed(listed)) {
        outcome.message = serverNeededText(errorMessageOf(listed));
        co_return outcome;
    }
    QList<Product> known = *listed.data();
    const int status = productStatusColumnOf(*table);
    outcome.ran = true;
    // One row after another the server answers; their local copies share commits.
    const MirrorBatch mirrored;
    const int total = int(table->rows.size());
    for (int r = 0; r < total; ++r) {
        if (progress)
            progress(r, total);
        const QString code = sheetText(*table, r, u"code"_s);
        const QString name = sheetText(*table, r, u"name"_s);
        const QString text = sheetText(*table, r, u"price"_s).trimmed();
        const std::optional<double> price = sheetNumber(text);
        // Looked up before the row is checked, so it may be meaningless for a row without code and
        // name; the chain below tests that case before it uses the index.
        const qsizetype match = matchOf(known, std::nullopt, code, name);
        QString result;
        bool success = false;
        // The order of the tests decides which message a row with several problems gets, and the
        // later branches rely on the earlier ones: price is dereferenced only after it is known to
        // be present, and the index is used only after it is known not to be negative.
        if (code.isEmpty() && name.isEmpty()) {
            result = codeIsEmptyText();
        } else if (text.isEmpty()) {
            result = codeOrPriceEmptyText();
        } else if (!price || *price < 0) {
            // A price of 0 is accepted here, unlike in add/edit, where it keeps the stored price.
            result = invalidPriceText();
        } else if (match < 0) {
            result = productNotFoundText();
        } else if (*price == known.at(match).price) {
            // Counts as a success without a request to the server. With a stored price of 100 and
            // two rows for the same code at 120, the first saves and the second ends here, because
            // the list already holds the saved product.
            result = Tr {u"نرخ بەبێ گۆڕان"_s, u"قیمت بدون تغییر"_s, u"Price unchanged"_s,
                         u"السعر دون تغيير"_s};
            success = true;
        } else {
            Product changed = known.at(match);
            changed.price = *price;
            const ApiResult<Product> saved = co_await services.products.repoUpdateProduct(changed);
            success = !importFailed(saved);
            if (success)
                known[match] = *saved.data();
            result = success
                ? Tr {u"نرخ بە سەرکەوتوویی نوێکرایەوە"_s, u"تغییر قیمت با موفقیت انجام شد"_s,
                      u"Price updated successfully"_s, u"تم تحديث السعر بنجاح"_s}
                      .str()
                : errorStatusText(errorMessageOf(saved));
        }
        setCell(*table, r, status, result);
        ++(success ? outcome.succeeded : outcome.errors);
    }
    ++table->gridKeyCounter;
    outcome.message = completedText(outcome.succeeded, outcome.errors);
    co_return outcome;
}

} // namespace kv
