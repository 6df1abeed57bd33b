/*
 * Builds a filter for one document's journal lines, clearing any coding bounds a default filter
 * might carry.
 */
#include "features/finance/accounts/trans_lines.h"

namespace kv {

TransListFilter transFilterForReference(TransType kind, qint64 referenceId)
{
    TransListFilter filter;
    filter.typerefs = {kind};
    filter.idRef = referenceId;
    filter.codingRef.reset();
    filter.codingRefNot.reset();
    filter.codingRefNots.clear();
    return filter;
}

} // namespace kv
