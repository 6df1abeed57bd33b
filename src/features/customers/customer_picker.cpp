#include "features/customers/customer_picker.h"

#include "api/api_environment.h"
#include "core/texts.h"
#include "features/session_data.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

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
