/*
 * Declares the routes of the product pages: the category list, the catalog, the barcode labels,
 * the product's details and its form. Each declaration ties a route to the rights it asks for, a
 * description of the screen by name and arguments, and a function that builds the widget. The
 * description and the widget are chosen by separate code, so a change to one needs the same change
 * in the other. This matters most for the form, where both branch on the right to edit and on the
 * build.
 */
#include "features/products/products_routes.h"

#include "api/access_rights.h"
#include "features/products/category_picker.h"
#include "features/products/product_compact_form.h"
#include "features/products/product_form.h"
#include "features/products/barcode_labels_page.h"
#include "features/products/product_detail_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Shared by the details route and by the form route's fallback, so both describe the same screen.
// Only the id goes into the arguments, while the page itself is built from the whole product.
RouteScreen productDetail(const Product &product)
{
    return opens(u"ProductDetailPage"_s, {{u"productId"_s, product.id}});
}

} // namespace

RouteDeclarations productRoutes()
{
    using T = TransType;
    // The template argument is the type of value the route's functions receive. The designated
    // fields have to stay in the order in which the struct declares them, though a field may be
    // left out, as the category list does with the expected text.
    return {
        declareRoute<NoValue>({
            .route = routes::CategoryList,
            .access = asking<NoValue>(rights({{T::Product, Act::Read}})),
            .screen =
                [](NoValue, bool) {
                    return opens(
                        u"SelectorListView"_s,
                        {{u"picker"_s, u"CategoryItemPickerNotifier"_s}, {u"newButton"_s, true}});
                },
            .page = [](const PageContext &c, NoValue) { return new CategoryListPage(c); },
        }),
        declareRoute<QList<Product>>({
            .route = routes::catalog,
            .access =
                [](const QList<Product> &) {
                    // The value is not looked at, so an empty list asks for the same right as a
                    // full one.
                    return rights({{T::Product, Act::Read}});
                },
            .expected = u"a list of Product"_s,
            .screen =
                [](const QList<Product> &products, bool) {
                    // The arguments are a map of QVariant, so the list has to be wrapped with
                    // fromValue to travel in it.
                    return opens(u"CatalogPage"_s,
                                 {{u"products"_s, QVariant::fromValue(products)}});
                },
            .page = [](const PageContext &c, const QList<Product> &products) -> QWidget * {
                return new CatalogPage(c, products);
            },
        }),
        declareRoute<QList<Product>>({
            .route = routes::barcode,
            .access =
                [](const QList<Product> &) {
                    return rights({{T::Product, Act::Read}});
                },
            .expected = u"a list of Product"_s,
            .screen =
                [](const QList<Product> &products, bool) {
                    return opens(u"BarcodeLabelsPage"_s,
                                 {{u"products"_s, QVariant::fromValue(products)}});
                },
            // The page keeps its own copy of the list.
            .page = [](const PageContext &c, const QList<Product> &products) -> QWidget * {
                return new BarcodeLabelsPage(c, products);
            },
        }),
        declareRoute<Product>({
            .route = routes::productDetail,
            .access =
                [](const Product &) {
                    return rights({{T::Product, Act::Read}});
                },
            .expected = u"Product"_s,
            .screen = [](const Product &product, bool) { return productDetail(product); },
            .page = [](const PageContext &c, const Product &product) -> QWidget * {
                return new ProductDetailPage(c, product);
            },
        }),
        // Without the right to edit products the route shows the product's details, and then it
        // needs the product.
        declareRoute<std::optional<Product>>({
            .route = routes::productForm,
            .access =
                [](const std::optional<Product> &) {
                    // The route has a use for each right: FULL leads to the form, and Read without
                    // FULL leads to the product's details.
                    return rights({{T::Product, Act::FULL}, {T::Product, Act::Read}});
                },
            .expected = u"Product"_s,
            .screen =
                [](const std::optional<Product> &product, bool) {
                    // The page function below makes the same choice. Without the right and without
                    // a product there is nothing to show: here that gives needs, there a null
                    // widget.
                    if (!hasAccess(TransType::Product, Act::FULL))
                        return product ? productDetail(*product) : needs(u"Product"_s);
                    QVariantMap arguments;
                    // Without a product the key is left out altogether, rather than set to 0, so
                    // the form can be opened for no particular product.
                    if (product)
                        arguments.insert(u"productId"_s, product->id);
                    // The desktop's form; the compact one is the phone's.
                    return opens(compactProductFormBuild ? u"ProductEditPage"_s
                                                         : u"ProductEditPageAlt"_s,
                                 arguments);
                },
            .page = [](const PageContext &c, const std::optional<Product> &product) -> QWidget * {
                // Without the right to edit, the product's details.
                if (!currentUserAccess(*c.scope).holds(TransType::Product, Act::FULL))
                    return product ? new ProductDetailPage(c, *product) : nullptr;
                // The form is handed the id alone, not the record the caller passed; none is the
                // counterpart of the missing productId argument above.
                const std::optional<qint64> id
                    = product ? std::optional<qint64>(product->id) : std::nullopt;
                // This lambda is not a template, so the compiler checks both branches in either
                // build, and both form classes must stay declared. The constant must agree with
                // the screen name chosen above.
                if constexpr (compactProductFormBuild)
                    return new ProductEditPage(c, id);
                return new ProductEditPageAlt(c, id);
            },
        }),
    };
}

} // namespace kv
