#pragma once

// The sample catalogue of the benchmarks.

#include "models/product.h"

#include <QRandomGenerator>
#include <QStringList>

#include <malloc.h>

namespace kv::bench {

// The barcode of the sample product of the id: "62" and the id in ten digits.
inline QString sampleBarcode(qint64 id)
{
    return QStringLiteral("62%1").arg(id, 10, 10, QChar(u'0'));
}

// A product of the sample catalogue: a name of two to five words, code "C" + id, its sample
// barcode, one unit.
inline Product sampleProduct(qint64 id)
{
    using namespace Qt::StringLiterals;
    static const QStringList words = {u"سیب"_s,   u"قرمز"_s,   u"درشت"_s,  u"زرد"_s,     u"پرتقال"_s,
                                      u"شیرین"_s, u"ایرانی"_s, u"بسته"_s,  u"کیلویی"_s,  u"تازه"_s,
                                      u"خرما"_s,  u"انار"_s,   u"ممتاز"_s, u"صادراتی"_s, u"Apple"_s};
    QRandomGenerator random {quint32(id)};
    QStringList name;
    for (int w = 0, n = 2 + int(random.bounded(4)); w < n; ++w)
        name << words[int(random.bounded(qsizetype(words.size())))];
    Product p = createProductWith(id, name.join(u' '));
    p.code = u"C"_s + QString::number(id);
    p.barcode = sampleBarcode(id);
    p.price = 1000 + double(id);
    p.value = double(id % 40) + 1;
    p.units = {createProductUnit({.id = id * 2, .name = u"عدد"_s, .ratio = 1, .salePrice = 1000})};
    return p;
}

// What the allocator handed out and still counts as used, in bytes.
inline qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

} // namespace kv::bench
