#pragma once

// The customer picker: a search field over the paged customer list, for every screen that
// needs one customer (or one visitor, with the filter's type 3). Typing narrows the list,
// the arrows move through it, Enter or a click picks, Escape or "Cancel" closes without a
// pick.

#include "api/customer_list_notifier.h"
#include "widgets/selector_list_view.h"

namespace kv {

struct CustomerPickerOptions
{
    bool showAllEntry = false; // an "All" entry (id 0) on top
    bool showNoneEntry = false; // a "NONE" entry (id -1) on top
};

class CustomerPicker : public SelectorPickerDialog
{
    Q_OBJECT

public:
    explicit CustomerPicker(CustomerListFilter filter = CustomerListFilter(),
                            CustomerPickerOptions options = {},
                            CustomerRepository repository = CustomerRepository(),
                            QWidget *parent = nullptr);

    CustomerListNotifier *notifier() const { return m_notifier; }
    QLineEdit *searchField() const { return view()->searchField(); }
    QListView *list() const { return view()->list(); }
    std::optional<Customer> chosen() const { return m_chosen; }

Q_SIGNALS:
    void picked(const Customer &customer);

private:
    struct Own
    {
        CustomerListNotifier *notifier;
    };
    CustomerPicker(Own own, CustomerPickerOptions options, QWidget *parent);

    CustomerListNotifier *m_notifier;
    std::optional<Customer> m_chosen;
};

// Opens the picker over the calling screen, starting without a search text, and answers
// the chosen customer, or nothing when it was closed without a choice. With the options'
// entries the answer may be "All" (id 0) or "NONE" (id -1); the caller reads the id.
QCoro::Task<std::optional<Customer>>
showCustomerPicker(QWidget *context, CustomerListFilter filter = CustomerListFilter(),
                   CustomerPickerOptions options = {});

} // namespace kv
