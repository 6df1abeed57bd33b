/*
 * Puts list filters into known states before a query and builds the area nodes and category items
 * that go with them. The init functions replace the whole filter with a default one, while the
 * reset functions clear chosen fields and leave the rest, such as the customer search text. Preset
 * functions start from an init or a reset and then set their own criteria, so anything a caller
 * wants to add must be set afterwards.
 */
#include "models/list_filters.h"

#include "core/language_profile.h"

namespace kv {

void initProductListFilter(ProductListFilter &filter)
{
    filter = ProductListFilter();
}

ProductListFilter createProductListFilter()
{
    return ProductListFilter();
}

void normaliseProfileTextDigits(ProductListFilter &filter, const LanguageProfile &profile)
{
    // Must run first: it needs the text as typed, which the next line overwrites.
    filter.containNum = toLocalDigits(profile, filter.contain);
    filter.contain = toLatinDigits(profile, filter.contain);
}

void initCustomerListFilter(CustomerListFilter &filter)
{
    filter = CustomerListFilter();
}

void resetCustomerListFilter(CustomerListFilter &filter)
{
    // Zero here is a present value, unlike the references below, which become absent.
    filter.deptorGreaterthan = 0.0;
    filter.intervalDays = 0;
    filter.states.clear();
    filter.visitorRef.reset();
    filter.catRef.reset();
    // Reads lastVisit before it is cleared below, so a second reset in a row gives 1000.
    filter.take = filter.lastVisit ? 100 : 1000;
    filter.lastVisit = false;
}

void clearLastVisit(CustomerListFilter &filter)
{
    // Cleared before the reset, so the page size becomes 1000, not 100.
    filter.lastVisit = false;
    resetCustomerListFilter(filter);
}

void resetAccountListFilter(AccountListFilter &filter)
{
    filter.firstSupplyCustomer = 0;
    filter.currencyRef = 0;
    filter.refTable.clear();
    filter.chosen.clear();
    initListQueryArgs(filter, 20);
}

void applyAccountFilterType(AccountListFilter &filter, qint64 ownerId)
{
    resetAccountListFilter(filter);
    filter.refTable = {TransType::Customer};
    filter.refID = ownerId;
    filter.firstSupplyCustomer = 1;
}

void initTransListFilter(TransListFilter &filter)
{
    filter = TransListFilter();
}

void setTransListFilterKind(TransListFilter &filter, TransType kind, qint64 idRef)
{
    initTransListFilter(filter);
    filter.typerefs = {kind};
    filter.idRef = idRef;
    filter.codingRef.reset();
    filter.codingRefNot.reset();
    filter.codingRefNots.clear();
}


Place initPlace(qint64 id, const QString &name)
{
    Place place;
    place.id = id;
    place.name = name;
    place.isParent = true;
    place.parentID = 0;
    place.orderNumber = 0;
    place.childCount = 0;
    place.syncFlag = SyncFlag::NON;
    return place;
}

void copyPlaceFilter(Place &target, const Place &source)
{
    target = source;
    target.syncFlag = SyncFlag::NON;
}

CategoryItem newCategoryItemInFilteredGroup(const ProductListFilter &pickerFilter)
{
    CategoryItem item;
    // Assigns only the base part; members declared in CategoryItem itself keep their initial
    // values.
    static_cast<CategoryItemFields &>(item) = initCategoryItemFields();
    item.parentId = pickerFilter.groupId;
    return item;
}

} // namespace kv
