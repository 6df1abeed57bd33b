#pragma once

// The customers of one list or picker field, from the customer repository, page by page.

#include "api/customer_repository.h"
#include "api/picker_notifier.h"

namespace kv {

// It owns its filter; the repository's page is the filter's take (1000 unless the caller
// changes it), whatever the view asks.
class CustomerListNotifier : public PickerNotifierBase<Customer, CustomerListFilter>
{
public:
    explicit CustomerListNotifier(CustomerListFilter filter = CustomerListFilter(),
                                  CustomerRepository repository = CustomerRepository(),
                                  QObject *parent = nullptr);
    // Over a filter that another owner keeps; it must outlive the notifier.
    CustomerListNotifier(CustomerListFilter *shared, CustomerRepository repository,
                         QObject *parent = nullptr);

protected:
    // Only in Online mode: in the other modes the repository searches the local copy itself.
    bool searchesLoaded() const override;
    // The search text in the name, the code, the mobile or the telephone number, as the
    // repository and the server search; "All" and "NONE" by their names.
    bool matches(const Customer &customer) const override;
    int pageSizeFor(int asked) const override;
};

} // namespace kv
