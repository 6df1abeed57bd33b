#pragma once

// The label sheet page ("barcode"): the layout form with a sample label, and the products to
// choose from with a number of labels each; Print hands the sheet to the print preview.

#include "features/feature_page.h"
#include "features/products/barcode_labels.h"
#include "platform/state/async_value.h"
#include "widgets/data_grid.h"

#include <QCoroTask>
#include <QPointer>

#include <QTimer>

class QCheckBox;
class QLineEdit;

namespace kv {

class DataGrid;

// What the page works on, kept in the page's scope while it lives.
class BarcodeLabelsState
{
public:
    explicit BarcodeLabelsState(BarcodeLabelSettings settings)
        : settings(std::move(settings))
    {
    }
    BarcodeLabelSettings settings;
    QList<Product> labels; // starts empty: the sheet's own, never the caller's list
    QList<Product> offered; // the products handed to the page, to choose from
    AsyncValue<QList<Product>> picker = AsyncValue<QList<Product>>::loading();
    int emptyRetries = 0;
};

// The picker's row of a product; its "count" starts at 1.
GridRowData barcodeLabelPickerRow(const Product &product);
// The product a label is made from: id, name, price, code and barcode of the row.
Product rowToLabelProduct(const GridRowData &row);

class BarcodeLabelsPage : public FeaturePage
{
    Q_OBJECT

public:
    BarcodeLabelsPage(const PageContext &context, const QList<Product> &products,
                      QWidget *parent = nullptr);

    BarcodeLabelsState &state() const { return *m_state; }
    QLineEdit *field(const QString &name) const;
    QCheckBox *priceSwitch() const { return m_price; }
    QCheckBox *pageSwitch() const { return m_page; }
    DataGrid *picker() const { return m_grid; }
    QWidget *sample() const { return m_sample; }
    // Opens the print preview with the sheet.
    void openLabelSheetPreview();
    // Without products handed in: the catalogue's, by pages of 1 000.
    void refresh() override;
    // The pages asked for by the last load, for the screen's tests.
    const QList<int> &requestedPages() const { return m_requestedPages; }

private:
    QWidget *buildForm();
    void applyField(const QString &name);
    void showSettings();
    void onChecked(int displayRow, bool checked);
    void savePreferences();
    QCoro::Task<void> loadPicker();

    BarcodeLabelsState *m_state = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QCheckBox *m_price = nullptr;
    QCheckBox *m_page = nullptr;
    QPointer<DataGrid> m_grid;
    QWidget *m_sample = nullptr;
    QTimer m_retry;
    bool m_loading = false;
    QList<int> m_requestedPages;
};

} // namespace kv
