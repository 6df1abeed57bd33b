#pragma once

// The local zone at an instant, as QDateTime tells it, remembered: asking the C library reads
// the zone file's status every time.

#include <QString>

namespace kv {

// The offset from UTC at an instant (milliseconds since the epoch), in seconds, and the zone's
// abbreviation there.
int localZoneOffsetAt(qint64 msecs);
QString localZoneAbbreviationAt(qint64 msecs);

} // namespace kv
