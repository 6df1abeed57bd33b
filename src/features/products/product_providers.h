#pragma once

// The providers through which the product screens reach products: the repository, the paged
// list, the product being edited and the last one-product outcome, the loads of one product
// (by barcode, by id, a new one) and its writes (create, update, delete, stock adjustment),
// each of which tells the edit and result notifiers and the paged list; and the row loader of
// the stock-ledger grid.

#include "api/wastage_repository.h"
#include "features/products/product_paged_notifier.h"
#include "platform/state/future_provider.h"
#include "widgets/data_grid.h"

namespace kv {

// The name of the base unit of a new product: "Quantity".
Tr quantityUnitName();

extern const Provider<ProductRepository> productRepositoryProvider;
// Over the shared product list filter (productFilterProvider) and the repository.
extern const NotifierProvider<ProductPagedNotifier> productPagedProvider;
// The product being edited; an empty product at start.
extern const NotifierProvider<ProductEditNotifier> productEditProvider;
// The last product loaded or saved; a data result of an empty product at start.
extern const NotifierProvider<ProductResultNotifier> productResultProvider;
extern const Provider<WastageRemoteSource> wastageRemoteSourceProvider;
extern const Provider<WastageRepository> wastageRepositoryProvider;

using ProductFuture = FutureProvider<ApiResult<Product>>;

// The product of a scanned text through the repository's barcode lookup, published to the
// edit and result notifiers after the current event.
extern const Family<ProductFuture, QString> productByBarcodeProvider;
// The product of an id through the repository, published the same way.
extern const Family<ProductFuture, qint64> productByIdProvider;
// A new, unsaved product with exactly two units, "Quantity" and an unnamed one; it becomes the
// edited product and the result notifier gets it as NEW.
extern const ProductFuture newProductProvider;
// By id when one is given and not 0; a new product otherwise.
extern const Family<ProductFuture, std::optional<qint64>> productByIdOrNewProvider;

// The writes. On success the saved product (with at least two units) becomes the edited one,
// the result notifier gets it as ADD, UPDATE or DEL and the paged list, when the scope has
// one, adds, replaces or drops it; on failure only the result notifier hears, of the failure.
extern const Family<ProductFuture, Product> createProductProvider;
extern const Family<ProductFuture, Product> updateProductProvider;
extern const Family<ProductFuture, Product> deleteProductProvider;

// A change of stock in base units: `amount` added to the product's stock; with `reserve`, the
// reserved stock changes by the opposite amount. Only the product's id is read.
struct StockAdjustment
{
    Product product;
    double amount = 0;
    bool reserve = false;
    bool operator==(const StockAdjustment &) const = default;
};
// On the local copies; on success the result notifier gets the adjusted product as UPDATE.
extern const Family<ProductFuture, StockAdjustment> adjustProductStockProvider;

// The same loads and writes as plain calls, for callers that await them: each tells the
// scope's notifiers exactly as its provider does.
QCoro::Task<ApiResult<Product>> loadProductById(ProviderContainer *scope, qint64 id);
QCoro::Task<ApiResult<Product>> loadNewProduct(ProviderContainer *scope);
// A create (id 0) or an update, and a removal, as the write families do them.
QCoro::Task<ApiResult<Product>> saveProduct(ProviderContainer *scope, Product product);
QCoro::Task<ApiResult<Product>> removeProduct(ProviderContainer *scope, Product product);

// The stock-ledger grid's row loader: the next page after the rows the grid holds (with
// loadAll the page size becomes 1000), its rows appended to the grid's, and whether it was
// the last. The filter keeps the page and size it asked.
struct CardexGridPage
{
    bool lastPage = true;
    QList<GridRowData> rows;
};
GridRowData cardexGridRow(const CardexRow &row);
QCoro::Task<ApiResult<CardexGridPage>> fetchCardexGridPage(ProductRepository repository,
                                                           CardexFilter &filter,
                                                           QList<GridRowData> &loadedRows,
                                                           bool loadAll);

} // namespace kv
