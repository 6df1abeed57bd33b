#pragma once

// The product grid's rows and columns: a product as a row, a row back to the product it
// shows (with what the user typed into the cells it lets them edit), and the columns of the
// compact (browsing) and full (maintenance) modes.

#include "models/enums.h"
#include "models/product.h"
#include "widgets/data_grid.h"

#include <QFontMetrics>

#include <optional>

namespace kv {

class ProductCatalog;

// The row of a product. "price" is the product's own sale price, in its own currency, which
// is what an edit of the cell changes; "defaultPrice" is that price in the default currency,
// from which "taxPrice" and "stock" are reckoned.
GridRowData productToGridRow(const Product &product, double priceTax);

// What a row gives back: the product, or the message that says why none.
struct GridRowProduct
{
    std::optional<Product> product;
    QString message; // shown to the user when there is no product
};

// The product a row shows: among the loaded products, else the catalogue's; none (with "No
// items Found!") when neither has it, so that nothing is opened or saved under a wrong id.
// A row of id 0 is a new product. With storedOnly the product as it is; otherwise a copy with
// the cells the grid edits (name, the three sale prices, purchase prices, stock, opening
// stock, code, barcode, description) and the first unit's prices from the row's. A row
// whose name is empty, or a number cell holding what is not a number, gives no product.
// With loadedAt (id -> the first position of that id in loaded) the loaded product is looked up
// there rather than sought among all of them: a whole catalogue took 20 to 30 ms a look.
GridRowProduct gridRowToProduct(const GridRowData &row, const QList<Product> &loaded,
                                const ProductCatalog *catalog, bool storedOnly,
                                const QHash<qint64, qsizetype> *loadedAt = nullptr);

// The columns of the product grid; purchase prices only for the roles that see them.
QList<GridColumn> productGridColumns(bool compactMode, AppRoles role);

// The products pane's widths for its columns, drawn in `metrics`: the row column as wide as its
// check box, its buttons and a five-digit row number; a number column as wide as a large amount
// or as its title, yet no wider than a few letters more than the amount (a longer title is cut
// with "…"). So the sums of stock stand in sight on a 1 280 window under every profile.
void fitProductColumnWidths(QList<GridColumn> &columns, const QFontMetrics &metrics);
// Whether a role sees purchase prices and the cost of stock.
bool seesPurchasePrices(AppRoles role);

// The message texts of the grid.
QString enterNameText();
QString noItemsFoundText();
QString notANumberText(const QString &title);

} // namespace kv
