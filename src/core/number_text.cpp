#include "core/number_text.h"

namespace kv {

QString sanitizeNumberText(const QString &text)
{
    QString out;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            out.append(c);
        else if (c == u'.' && !point) {
            point = true;
            out.append(c);
        } else if (c == u'-' && i == 0)
            out.append(c);
    }
    return out;
}

std::optional<qint64> parseNumberText(const QString &text)
{
    bool ok = false;
    const qint64 value = sanitizeNumberText(text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 extractIdSerialPart(qint64 id)
{
    const QString digits = QString::number(id);
    // A shorter id carries no person's serial.
    if (digits.size() < 9)
        return 0;
    return parseNumberText(digits.mid(4, 5)).value_or(0);
}

} // namespace kv
