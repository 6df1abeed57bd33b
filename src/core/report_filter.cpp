/*
 * Builds a report filter with its offered choices and empty selections, and clears a selection's
 * id and name fields together so that none outlives the others; the show flags stay untouched.
 */
#include "core/report_filter.h"

namespace kv {

// The flags are adjacent bools in an order unlike the members', so check each call's positions.
ReportFilter::ReportFilter(bool showDateRange_, bool showCustomer_, bool showProducts_,
                           bool showVisitor_, std::optional<int> section_, bool showProfile_,
                           DateRangeArgsType preset)
    : showDateRange(showDateRange_)
    , dateRange(std::nullopt, std::nullopt, preset)
    , section(section_)
    , showCustomer(showCustomer_)
    , showVisitor(showVisitor_)
    , showProfile(showProfile_)
    , showProducts(showProducts_)
{
}

void ReportFilter::clearCustomer()
{
    customerId.reset();
    customerAccountRef.reset();
    customerName.reset();
}

void ReportFilter::clearVisitor()
{
    visitorId.reset();
    visitorName.reset();
}

void ReportFilter::clearProfile()
{
    profileId.reset();
    profileName.reset();
}

void ReportFilter::clearProduct()
{
    productId.reset();
    productName.reset();
}

} // namespace kv
