#include "models/format_bridge.h"

#if __has_include("core/number_format.h")
#include "core/number_format.h"
#define KV_MODELS_HAVE_NUMBER_FORMAT 1
#else
#include <QLocale>
#endif

namespace kv::detail {

#ifdef KV_MODELS_HAVE_NUMBER_FORMAT
QString amountText(double value) { return formatAmount(value); }
QString numberText(double value) { return formatNumber(value); }
#else
// Until core's number formatting is in: the "#,##0.####" pattern with Latin digits.
static QString plain(double value)
{
    QLocale locale(QLocale::English);
    QString text = locale.toString(value, 'f', 4);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
QString amountText(double value) { return plain(value); }
QString numberText(double value) { return plain(value); }
#endif

} // namespace kv::detail
