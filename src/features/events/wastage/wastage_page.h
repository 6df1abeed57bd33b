#pragma once

// The wastage screen ("wastage"): one stock correction, wastage, production or use of one
// product, made new or opened from a stored entry; the product is picked by typing in the
// entity picker field, or through the products' own picker.

#include "api/picker_notifier.h"
#include "features/events/wastage/wastage_state.h"
#include "features/feature_page.h"
#include "models/list_filters.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class EntityPickerField;
class MaskedDateField;
class SearchField;

// The products offered by the product field: a page of the catalogue by the typed text.
class WastageProductList : public PickerNotifierBase<Product, ProductListFilter>
{
public:
    WastageProductList();

protected:
    PickerEntry entryOf(const Product &p) const override;
};

class WastagePage : public FeaturePage
{
    Q_OBJECT

public:
    WastagePage(const PageContext &context, std::optional<WastageRecord> entry,
                QWidget *parent = nullptr);

    WastageFormState *state() const { return m_state; }
    EntityPickerField *productField() const { return m_product; }
    QComboBox *kindChoice() const { return m_kind; }
    QComboBox *unitChoice() const { return m_unit; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLabel *quantityError() const { return m_quantityError; }
    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLabel *stockLine() const { return m_stockNow; }
    QLabel *stockAfterLine() const { return m_stockAfter; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    SearchField *numberField() const { return m_number; }
    MaskedDateField *dateField() const { return m_date; }

private:
    void showState();
    void applyProduct(const Product &p);
    QCoro::Task<void> pickFromProducts();
    QCoro::Task<void> pressSave();
    QCoro::Task<void> pressDelete();
    void setCalling(bool calling);

    WastageFormState *m_state = nullptr;
    std::unique_ptr<WastageProductList> m_products;
    SearchField *m_number = nullptr;
    MaskedDateField *m_date = nullptr;
    EntityPickerField *m_product = nullptr;
    QLabel *m_stockNow = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_quantityError = nullptr;
    QComboBox *m_unit = nullptr;
    QLabel *m_stockAfter = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    bool m_showing = false;
};

} // namespace kv
