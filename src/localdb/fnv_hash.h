#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace kv {

// FNV-1a 64 over the UTF-16 code units of a text, high byte first, read as a signed number:
// the key of text-keyed rows and of the open database instance. "abc" gives
// -1983763625871892739; the empty text gives the offset basis.
inline qint64 fnv1a64(QStringView text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    constexpr quint64 prime = 0x100000001b3ULL;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint16 unit = text.utf16()[i];
        hash ^= quint64(unit >> 8);
        hash *= prime;
        hash ^= quint64(unit & 0xff);
        hash *= prime;
    }
    return qint64(hash);
}

// FNV-1a 64 over bytes.
inline quint64 fnv1a64Bytes(QByteArrayView bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= quint64(quint8(c));
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace kv
