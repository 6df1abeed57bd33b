#pragma once

// The list filters whose fields are model types (kinds, states, chosen records). The shared
// base ListQueryArgs and the date range are in core.

#include "core/date_range.h"
#include "core/list_query_args.h"
#include "models/account_doc.h"
#include "models/category.h"
#include "models/customer.h"
#include "models/enums.h"
#include "models/itemgroup.h"
#include "models/print_enums.h"
#include "models/trans_type.h"
#include "models/visit.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace kv {

class LanguageProfile;

struct ProductListFilter
{
    SortDirection sortDirection = SortDirection::ASC;
    qint64 groupId = 0;
    qint64 categoryId = 0;
    QString groupName;
    QString contain;
    QString containNum;
    std::optional<DateTime> updateDate;
    int type = 0;
    std::optional<qint64> visitorGroupRef;
    int typeFlag = 0;
    int saleinapp = 2; // 2 all, 1 sold in the app, 0 the others
    int counting = 0;
    int page = 1;
    qint64 take = 1000;
    bool refreshFromServer = false;
    bool activeOnly = false;
    // Two numbers that no list query reads.
    int spare0 = 0;
    int spare1 = 1;

    bool isEmpty() const { return categoryId == 0 && contain.isEmpty() && type == 0 && page == 1; }
    bool operator==(const ProductListFilter &) const = default;
};

void initProductListFilter(ProductListFilter &filter);
ProductListFilter createProductListFilter();
// Sends the search with both digit forms: containNum in the profile's digits, contain in Latin.
void normaliseProfileTextDigits(ProductListFilter &filter, const LanguageProfile &profile);

struct CustomerListFilter
{
    SortDirection sortDirection = SortDirection::ASC;
    bool lastVisit = false;
    std::optional<qint64> lastVisitVisitorRef;
    std::optional<DateTime> lastVisitDate;
    QList<CustomerStateType> states;
    std::optional<qint64> placeRef;
    DateRange dateRange;
    qint64 categoryId = 0;
    std::optional<qint64> visitorRef;
    std::optional<qint64> catRef;
    QString contain;
    std::optional<DateTime> updateDate;
    std::optional<double> deptorGreaterthan;
    std::optional<int> intervalDays;
    int type = 0;
    QList<int> types;
    int counting = 0;
    QMap<qint64, Customer> selected;
    bool selectionMode = false;
    // The shared customer list shows exactly `selected` instead of asking the repository.
    bool showChosenOnly = false;
    // The rows the shared customer list showed after its last page that came back.
    int loadedCount = 0;
    int page = 1;
    qint64 take = 1000;
    bool refreshFromServer = false;
    // Two numbers that no variable carries; the first takes part in the empty test.
    int spare0 = 0;
    int spare1 = 1;

    bool isEmpty() const
    {
        return categoryId == 0 && contain.isEmpty() && type == 0 && page == 1 && spare0 <= 1
            && states.isEmpty();
    }
};

void initCustomerListFilter(CustomerListFilter &filter);
// Clears the balance, visit and SMS criteria; the page size goes back to 100 after a
// last-visit list and to 1000 otherwise.
void resetCustomerListFilter(CustomerListFilter &filter);
// The customer screens' "clear last visit".
void clearLastVisit(CustomerListFilter &filter);

struct AccountListFilter : ListQueryArgs
{
    QList<TransType> refTable;
    std::optional<qint64> refID;
    int firstSupplyCustomer = 0;
    qint64 currencyRef = 0;
    QList<Account> chosen;

    AccountListFilter()
        : ListQueryArgs(20)
    {
    }
};

// Keeps refID.
void resetAccountListFilter(AccountListFilter &filter);
// The accounts of one customer.
void applyAccountFilterType(AccountListFilter &filter, qint64 ownerId);

struct TransListFilter : ListQueryArgs
{
    QList<TransType> typerefs;
    qint64 accountRef = 0;
    qint64 currencyRef = 0;
    qint64 idRef = 0;
    DateRange dateRange;
    std::optional<qint64> codingRef;
    std::optional<qint64> codingRefNot;
    QList<qint64> codingRefNots;
    qint64 ownerRef = 0;
    QString orderbyType = QStringLiteral("DESC");
    // Kept beside the references for the filter controls; not sent.
    QString accountName;
    std::optional<QString> ownerName;
    // Read the local copy even while the server is reachable; not sent.
    bool localOnly = false;
    // The history section the filter belongs to; not sent.
    std::optional<TabTransList> tab;
    // The database log instead of the journal lines; not sent.
    bool logs = false;
    // The database log's action letters, any of "I", "U", "D".
    std::optional<QString> action;

    TransListFilter()
        : ListQueryArgs(20)
    {
    }
};

void initTransListFilter(TransListFilter &filter);
void setTransListFilterKind(TransListFilter &filter, TransType kind, qint64 idRef);

// The order-line lists: the buy and sell report and the earlier prices of a product.
// The filter of the orders lists. The order status is the id of the chosen entry.
struct OrderListFilter : ListQueryArgs
{
    qint64 customerRef = 0;
    qint64 visitorRef = 0;
    QList<TransType> typeRefs;
    std::optional<qint64> statusId; // the selected status entry
    bool items = false;
    DateRange dateRange;

    explicit OrderListFilter(int take = 20)
        : ListQueryArgs(take)
    {
    }
};

struct OrderItemsReportFilter : ListQueryArgs
{
    QString orderbyType = QStringLiteral("DESC");
    qint64 customerRef = 0;
    qint64 visitorRef = 0;
    qint64 productRef = 0;
    int aggregation = 0;
    DateRange dateRange;
    QList<TransType> factorType;
    QList<qint64> factorIds;
    Itemgroup status = initItemgroup();

    explicit OrderItemsReportFilter(qint64 customerRef_ = 0, qint64 productRef_ = 0)
        : ListQueryArgs(20)
        , customerRef(customerRef_)
        , productRef(productRef_)
    {
    }
    bool operator==(const OrderItemsReportFilter &) const = default;
};

// A node of the area tree, made as a parent: no parent, no children, order 0, NON.
Place initPlace(qint64 id = 0, const QString &name = {});
// Every field of the source into the target; the copy starts unsynchronised (NON).
void copyPlaceFilter(Place &target, const Place &source);

// A new entry of the category-item picker: it goes into the group the picker's filter shows.
CategoryItem newCategoryItemInFilteredGroup(const ProductListFilter &pickerFilter);

// What the bulk message screen sends and how: the stored members are debtor, count,
// intervalDays, phone, intervalSend and the seven templates; sent and failed count the
// messages of the run in progress.
struct SmsSettings
{
    int sent = 0;
    int failed = 0;
    double debtor = 0;
    int count = 100;
    int intervalDays = 30;
    int phone = 0;
    int intervalSend = 3; // seconds between two messages
    MessageType messageType = MessageType::customerState;
    QString customerStateTemplate;
    QString invoiceSellTemplate;
    QString productTemplate;
    QString reciveTemplate;
    QString serviceTemplate;
    QString instalmentTemplate;
    QString smsTemplate;
    bool operator==(const SmsSettings &) const = default;
};

} // namespace kv
