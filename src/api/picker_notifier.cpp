/*
 * Names the two added picker entries in Kurdish, Persian and English.
 */
#include "api/picker_notifier.h"

using namespace Qt::StringLiterals;

namespace kv {

Tr pickerAllName()
{
    return Tr {u"هەمو"_s, u"همه"_s, u"All"_s};
}

Tr pickerNoneName()
{
    return Tr {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s};
}

} // namespace kv
