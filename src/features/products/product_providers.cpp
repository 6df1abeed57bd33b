/*
 * Loads and writes single products and tells the rest of the scope how it went. The providers and
 * the plain calls share the same coroutines, so both publish alike. A load or write takes the
 * repository from the scope, waits for its answer and then updates the notifiers, a write also the
 * paged list if there is one. The scope can be destroyed during a wait, so it is held by a
 * QPointer and tested before anything is published. The stock-ledger loader at the end is
 * separate: it works on the filter and rows its caller owns and touches no notifier.
 */
#include "features/products/product_providers.h"

#include "api/error_decoding.h"

#include <QCoroTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QCoro::Task<void> productsNextTurn()
{
    // Even a wait of zero goes through the event loop, so the caller's current event finishes
    // before the coroutine goes on.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// A saved or loaded product that the form can edit: fewer than two units gain an empty one.
Product withTwoUnits(Product product)
{
    if (product.units.size() < 2)
        product.units.append(createProductUnit({.product = product}));
    return product;
}

// A failure or a result without data passes unchanged. Otherwise a new result is built around the
// completed product, and the exception, error text, action, source and variant are carried over so
// that nothing but the units differs.
ApiResult<Product> completed(const ApiResult<Product> &result)
{
    if (!apiResultHasNoError(result) || !result.data())
        return result;
    return ApiResult<Product>(withTwoUnits(*result.data()), result.exception(), result.errorText(),
                              result.actionType, result.sourceType(), result.variant());
}

ProductPagedNotifier *pagedListOf(ProviderContainer &scope)
{
    // The scope is asked first, so a write reaches the paged list only where one already exists
    // and gets null otherwise.
    return scope.contains(productPagedProvider) ? scope.notifier(productPagedProvider) : nullptr;
}

enum class Write { Create, Update, Remove };

QCoro::Task<ApiResult<Product>> writeProduct(ProviderContainer *scope, Product product,
                                             Write kind)
{
    QPointer<ProviderContainer> alive(scope);
    // Taken out of the scope before the first wait; afterwards the scope may be used only through
    // the guarded pointer.
    const ProductRepository repository = scope->read(productRepositoryProvider);
    ApiResult<Product> result;
    // Update and removal set their action before success is tested, so a published failure also
    // says which write it was. A create keeps the action the repository gave.
    switch (kind) {
    case Write::Create:
        result = co_await repository.repoCreateProduct(product);
        break;
    case Write::Update:
        result = co_await repository.repoUpdateProduct(product);
        result.actionType = ActionType::UPDATE;
        break;
    case Write::Remove:
        result = co_await repository.repoRemoveProduct(product);
        result.actionType = ActionType::DEL;
        break;
    }
    // With the scope gone there is nobody to tell, but the caller still gets the repository's
    // answer.
    if (!alive)
        co_return result;
    ProductResultNotifier *published = alive->notifier(productResultProvider);
    if (!apiResultHasNoError(result)) {
        published->publish(result);
        co_return result;
    }
    ProductPagedNotifier *list = pagedListOf(*alive);
    if (kind == Write::Remove) {
        // A success may come without data; the product passed in then stands for the removed one,
        // and its id is what the list drops.
        const Product removed = result.data().value_or(product);
        // A removal leaves the product being edited as it is; only the result and the list change.
        published->publish(ApiResultData<Product>(removed, ActionType::DEL));
        if (list)
            list->removeProductFromList(removed);
        co_return result;
    }
    // The repository's product is preferred to the one passed in, which in a create through
    // saveProduct still has id 0.
    const Product saved = withTwoUnits(result.data().value_or(product));
    // The edited product is set before the result is published, so whoever reacts to the result
    // already finds the saved product there.
    alive->notifier(productEditProvider)->setState(saved);
    published->publish(
        ApiResultData<Product>(saved, kind == Write::Create ? ActionType::ADD : ActionType::UPDATE));
    if (list) {
        if (kind == Write::Create)
            list->addProductToList(saved);
        else
            list->replaceProductInList(saved);
    }
    // The caller's product gets the same completion of units. A success without data stays without
    // data here, although the notifiers were given the product passed in.
    co_return completed(result);
}

// The barcode and id loads: the outcome reaches the notifiers after the current event.
QCoro::Task<ApiResult<Product>> publishAfterTurn(QPointer<ProviderContainer> scope,
                                                 ApiResult<Product> result)
{
    // The wait applies even when the repository answered at once, so watchers are not changed in
    // the middle of the call that started the load. The notifiers get the result as it was loaded;
    // only the returned one is completed.
    co_await productsNextTurn();
    if (scope)
        publishLoadedProduct(result, *scope->notifier(productEditProvider),
                             *scope->notifier(productResultProvider));
    co_return completed(result);
}

} // namespace

Tr quantityUnitName()
{
    return {u"دانه"_s, u"عدد"_s, u"Quantity"_s};
}

const Provider<ProductRepository> productRepositoryProvider(u"productRepositoryProvider"_s,
                                                            [](Ref) { return ProductRepository(); });

const NotifierProvider<ProductPagedNotifier> productPagedProvider(
    u"productPagedProvider"_s, [](Ref ref) {
        // The filter is handed over as a pointer, so later changes to it take effect at the list's
        // next fetch without building the list again.
        return std::make_unique<ProductPagedNotifier>(ref.read(productFilterProvider),
                                                      ref.read(productRepositoryProvider));
    });

const NotifierProvider<ProductEditNotifier> productEditProvider(
    u"productEditProvider"_s,
    [](Ref) { return std::make_unique<ProductEditNotifier>(createEmptyProduct()); });

const NotifierProvider<ProductResultNotifier> productResultProvider(
    u"productResultProvider"_s, [](Ref) {
        return std::make_unique<ProductResultNotifier>(ApiResultData<Product>(createEmptyProduct()));
    });

const Provider<WastageRemoteSource> wastageRemoteSourceProvider(
    u"wastageRemoteSourceProvider"_s, [](Ref) { return WastageRemoteSource(); });

const Provider<WastageRepository> wastageRepositoryProvider(
    u"wastageRepositoryProvider"_s,
    [](Ref ref) { return WastageRepository(ref.read(wastageRemoteSourceProvider)); });

const Family<ProductFuture, QString> productByBarcodeProvider(
    u"productByBarcodeProvider"_s, [](Ref ref, QString text) -> QCoro::Task<ApiResult<Product>> {
        // Everything needed from ref is taken before the wait. The lambda captures nothing and
        // takes its text by value, so the coroutine owns all it uses once it resumes.
        QPointer<ProviderContainer> scope(ref.container());
        const ProductRepository repository = ref.read(productRepositoryProvider);
        ApiResult<Product> found = co_await repository.findByBarcode(text);
        co_return co_await publishAfterTurn(scope, std::move(found));
    });

QCoro::Task<ApiResult<Product>> loadProductById(ProviderContainer *scope, qint64 id)
{
    QPointer<ProviderContainer> alive(scope);
    const ProductRepository repository = scope->read(productRepositoryProvider);
    ApiResult<Product> loaded = co_await repository.repoGetProduct(id);
    co_return co_await publishAfterTurn(alive, std::move(loaded));
}

QCoro::Task<ApiResult<Product>> loadNewProduct(ProviderContainer *scope)
{
    QPointer<ProviderContainer> alive(scope);
    Product product = createEmptyProduct();
    co_await productsNextTurn();
    // Both units are built from the product before its own units are assigned, so neither holds a
    // copy that contains the new pair.
    product.units = {createProductUnit({.product = product, .name = quantityUnitName().str()}),
                     createProductUnit({.product = product})};
    // The product is complete by now, so the caller receives it even if the scope has gone and
    // nothing is published.
    if (alive) {
        alive->notifier(productEditProvider)->setState(product);
        alive->notifier(productResultProvider)->publish(ApiResultData<Product>(product, ActionType::NEW));
    }
    co_return ApiResultData<Product>(product);
}

QCoro::Task<ApiResult<Product>> saveProduct(ProviderContainer *scope, Product product)
{
    // Only id 0 means a create: 0 gives Create, while 42 or a negative id gives Update. The kind
    // is settled before the product is moved away in the next line.
    const Write kind = product.id != 0 ? Write::Update : Write::Create;
    return writeProduct(scope, std::move(product), kind);
}

QCoro::Task<ApiResult<Product>> removeProduct(ProviderContainer *scope, Product product)
{
    return writeProduct(scope, std::move(product), Write::Remove);
}

const Family<ProductFuture, qint64> productByIdProvider(
    u"productByIdProvider"_s,
    [](Ref ref, qint64 id) { return loadProductById(ref.container(), id); });

const ProductFuture newProductProvider(u"newProductProvider"_s,
                                       [](Ref ref) { return loadNewProduct(ref.container()); });

const Family<ProductFuture, std::optional<qint64>> productByIdOrNewProvider(
    u"productByIdOrNewProvider"_s, [](Ref ref, std::optional<qint64> id) {
        return id && *id != 0 ? loadProductById(ref.container(), *id)
                              : loadNewProduct(ref.container());
    });

const Family<ProductFuture, Product> createProductProvider(
    u"createProductProvider"_s,
    [](Ref ref, Product product) { return writeProduct(ref.container(), product, Write::Create); });

const Family<ProductFuture, Product> updateProductProvider(
    u"updateProductProvider"_s,
    [](Ref ref, Product product) { return writeProduct(ref.container(), product, Write::Update); });

const Family<ProductFuture, Product> deleteProductProvider(
    u"deleteProductProvider"_s,
    [](Ref ref, Product product) { return writeProduct(ref.container(), product, Write::Remove); });

const Family<ProductFuture, StockAdjustment> adjustProductStockProvider(
    u"adjustProductStockProvider"_s,
    [](Ref ref, StockAdjustment change) -> QCoro::Task<ApiResult<Product>> {
        // Nothing in this body waits, so ref and its container can be used to the end without a
        // guard. Only the result notifier is told, and only of a success; a failure goes to the
        // caller alone.
        const ProductRepository repository = ref.read(productRepositoryProvider);
        const ApiResult<Product> adjusted
            = repository.adjustLocalProductStock(change.product, change.reserve, change.amount);
        if (apiResultHasNoError(adjusted) && adjusted.data())
            ref.container()->notifier(productResultProvider)->publish(
                ApiResultData<Product>(*adjusted.data(), ActionType::UPDATE));
        co_return adjusted;
    });

GridRowData cardexGridRow(const CardexRow &row)
{
    // The keys are the names under which the grid's cells are found, so a renamed key must be
    // renamed for its column as well. A row without a customer gets an empty name, not a missing
    // cell.
    return {
        {u"id"_s, row.id},
        {u"date"_s, row.date.toIso()},
        {u"refTable"_s, row.refTable},
        {u"refId"_s, row.refId},
        {u"incDec"_s, row.incDec},
        {u"value"_s, row.value},
        {u"fee"_s, row.fee},
        {u"sum"_s, row.sum},
        {u"valueR"_s, row.valueR},
        {u"feeR"_s, row.feeR},
        {u"sumR"_s, row.sumR},
        {u"customer"_s, row.customer ? row.customer->name : QString()},
    };
}

// The filter and the loaded rows are references used after the wait, so the caller must keep both
// alive until the task has finished.
QCoro::Task<ApiResult<CardexGridPage>> fetchCardexGridPage(ProductRepository repository,
                                                           CardexFilter &filter,
                                                           QList<GridRowData> &loadedRows,
                                                           bool loadAll)
{
    if (loadAll)
        filter.take = 1000;
    // A page size of 0 or less would break the division below, so at least 1 is used for counting.
    const qint64 take = std::max<qint64>(filter.take, 1);
    // The page follows from the rows already held: none gives page 1, and 40 rows at 20 a page
    // give 40 / 20 + 1 = 3. Emptying the rows therefore starts again from the first page.
    filter.page = int(loadedRows.size() / take) + 1;
    const ApiResult<QList<CardexRow>> answer = co_await repository.repoListCardex(filter);
    // On failure the loaded rows stay untouched, so another call with the same page size asks for
    // the same page.
    if (!apiResultHasNoError(answer) || !answer.data())
        co_return ApiResultFailure<CardexGridPage>(
            apiResultHasNoError(answer) ? u"no list"_s : errorMessageOf(answer));
    CardexGridPage page;
    // A full page is never taken for the last: when the total is exactly 40 at 20 a page, a third,
    // empty page ends the list.
    page.lastPage = answer.data()->size() < take;
    for (const CardexRow &row : *answer.data())
        page.rows.append(cardexGridRow(row));
    // The next call counts these rows to find its page, so they must be appended before the page
    // is handed back.
    loadedRows.append(page.rows);
    co_return ApiResultData<CardexGridPage>(page);
}

} // namespace kv
