#pragma once

#include "core/date_range.h"

#include <QList>
#include <QString>
#include <optional>

namespace kv {

// The filter of a list or report screen: which choices its panel offers (the show flags and
// the section) and what the user chose. The transaction section and kinds are kept as the
// indexes of TabTransList and TransType, which live in the models above this layer.
struct ReportFilter
{
    bool showDateRange = false;
    DateRange dateRange;
    std::optional<int> section; // TabTransList index; none offers no kind choice
    QList<int> kinds; // TransType indexes
    bool showCustomer = false;
    std::optional<qint64> customerId;
    std::optional<qint64> customerAccountRef;
    std::optional<QString> customerName;
    bool showVisitor = false;
    std::optional<qint64> visitorId;
    std::optional<QString> visitorName;
    std::optional<QString> profileName;
    bool showProfile = false;
    std::optional<qint64> profileId;
    bool showProducts = false;
    std::optional<qint64> productId;
    std::optional<QString> productName;
    int counter = 0;
    // A report's own choice, read and written by name by its page; 0 at creation.
    std::optional<int> type = 0;

    ReportFilter(bool showDateRange, bool showCustomer, bool showProducts, bool showVisitor,
                 std::optional<int> section, bool showProfile,
                 DateRangeArgsType preset = DateRangeArgsType::non);

    // The panel offers the transaction-kind choice only with a section.
    bool offersKindChoice() const { return section.has_value(); }

    // The panel clears a choice with all of its fields together.
    void clearCustomer();
    void clearVisitor();
    void clearProfile();
    void clearProduct();

    bool operator==(const ReportFilter &) const = default;
};

} // namespace kv
