#include "features/customers/customer_picker.h"

#include "api/api_environment.h"
#include "core/texts.h"
#include "features/session_data.h"

#include <QPointer>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

CustomerListNotifier::Calls customerCalls(CustomerRepository repository)
{
    return {
        .list = [repository](CustomerListFilter f) { return repository.repoListCustomers(f); },
        .create = [repository](Customer c) { return repository.repoCreateCustomer(c); },
        .update = [repository](Customer c) { return repository.repoUpdateCustomer(c); },
        .remove = [repository](Customer c) { return repository.repoRemoveCustomer(c); },
    };
}

SelectorListOptions customerPickerOptions(CustomerPickerOptions options)
{
    SelectorListOptions list;
    list.showAll = options.showAllEntry;
    list.showNone = options.showNoneEntry;
    // Customers are edited on their own form, not from the picker's tiles.
    list.showEditButton = false;
    return list;
}

} // namespace

CustomerListNotifier::CustomerListNotifier(CustomerListFilter filter, CustomerRepository repository,
                                           QObject *parent)
    : PickerNotifierBase(customerCalls(std::move(repository)))
{
    setParent(parent);
    this->filter() = std::move(filter);
}

CustomerListNotifier::CustomerListNotifier(CustomerListFilter *shared,
                                           CustomerRepository repository, QObject *parent)
    : PickerNotifierBase(customerCalls(std::move(repository)), shared)
{
    setParent(parent);
}

bool CustomerListNotifier::searchesLoaded() const
{
    return currentWorkMode() == WorkMode::Online;
}

bool CustomerListNotifier::matches(const Customer &customer) const
{
    const QString &text = filter().contain;
    for (const QString *field : {&customer.name, &customer.code, &customer.mobile, &customer.tel}) {
        if (field->contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int CustomerListNotifier::pageSizeFor(int asked) const
{
    return filter().take > 0 ? int(qMin<qint64>(filter().take, std::numeric_limits<int>::max()))
                             : asked;
}

CustomerPicker::CustomerPicker(CustomerListFilter filter, CustomerPickerOptions options,
                               CustomerRepository repository, QWidget *parent)
    : CustomerPicker(Own {new CustomerListNotifier(std::move(filter), std::move(repository))},
                     options, parent)
{
}

CustomerPicker::CustomerPicker(Own own, CustomerPickerOptions options, QWidget *parent)
    : SelectorPickerDialog(own.notifier, customerPickerOptions(options), parent)
    , m_notifier(own.notifier)
{
    setObjectName(u"customerPicker"_s);
    setWindowTitle(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s});
    m_notifier->setParent(this);
    setChoiceHandler([this](int row) {
        if (row < 0 || row >= m_notifier->state().items.size())
            return;
        m_chosen = m_notifier->state().items.at(row);
        Q_EMIT picked(*m_chosen);
    });
    // Both mode lists from the device's copy, which the session's cache may still be filling
    // when the picker opens (just after sign-in): a page read before the rows arrived would
    // stay empty, so the list is read again, with the text as typed, once they are stored.
    connect(&customerCacheStored(), &NotifierBase::changed, this, [this] { view()->reload(); });
}

QCoro::Task<std::optional<Customer>> showCustomerPicker(QWidget *context, CustomerListFilter filter,
                                                        CustomerPickerOptions options)
{
    // Every opening starts without a search.
    filter.contain.clear();
    QPointer<CustomerPicker> picker = new CustomerPicker(
        std::move(filter), options, CustomerRepository(), context ? context->window() : nullptr);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto chosen = std::make_shared<std::optional<Customer>>();
    QObject::connect(picker.data(), &CustomerPicker::picked,
                     [chosen](const Customer &c) { *chosen = c; });
    co_await runSelectorDialog(picker.data());
    co_return *chosen;
}

} // namespace kv
