#pragma once

// The lines of the open invoice as an editable grid: quantities typed or stepped, prices,
// discounts, sale prices, expiry dates and descriptions typed into cells, lines removed and
// dragged into another order. The grid computes nothing: each edit goes through the line
// arithmetic and the controller, and a line event redraws the row it names.

#include "features/feature_pages.h"
#include "models/order.h"
#include "widgets/data_grid.h"
#include "widgets/grid_columns.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kv {

class InvoiceController;

// The grid's columns: 22, or 21 without "profit" for a user who may not see it. Prices and
// discounts are typed only with the price-change right.
QList<GridColumn> invoiceGridColumns(bool showProfit, bool mayChangePrices);
// The cells of a line's row; "_key" carries the line's key.
GridRowData invoiceGridRow(const OrderItem &line,
                           const QHash<QString, std::optional<double>> &lastPrices,
                           const Order &order, bool lastPriceShown, double priceTax);

class InvoiceItemGrid : public QWidget
{
    Q_OBJECT

public:
    // A column layout is stored this long after the last change that started its timer.
    static constexpr int layoutSaveMs = 3000;

    InvoiceItemGrid(const PageContext &context, QWidget *parent = nullptr);
    ~InvoiceItemGrid() override;

    DataGrid *grid() const { return m_grid; }
    // The display row of a line; -1 when it has none.
    int rowOfLine(const OrderItem &line) const;
    // Builds every row again from the open invoice, after the stored layout is applied.
    void reload();
    int layoutSaves() const { return m_saves; }
    const QTimer &layoutTimer() const { return m_saveTimer; }

    // Enter twice on the last shown column: the keyboard goes back to the product search.
    std::function<void()> onProductSearch;

    // The shown columns share the grid's width in proportion to their widths.
    void fitColumns();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The line in the unit of that name, priced for it; none when the unit is unknown or its
    // quantity is not in stock.
    std::optional<OrderItem> lineInUnit(const OrderItem &line, const QString &unitName);
    InvoiceController &controller() const;
    std::optional<OrderItem> lineOfRow(int displayRow) const;
    void onLineEvent();
    void onCellChanged(const GridCellChange &change);
    void onClicked(const QModelIndex &index);
    void step(int displayRow, double by);
    void refreshRow(int displayRow, const OrderItem &line);
    void scheduleLayoutSave();
    GridStateStore store() const;

    PageContext m_context;
    DataGrid *m_grid = nullptr;
    QTimer m_saveTimer;
    int m_saves = 0;
    std::optional<int> m_lastEnterColumn;
    bool m_loading = false;
    double m_priceTax = 0;
};

} // namespace kv
