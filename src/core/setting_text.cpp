#include "core/setting_text.h"

namespace kv {

namespace {
bool isSettingDecimalSign(QChar c)
{
    return c == u'.' || c == u',' || c == u'\u066B';
}

// Latin digit of a Latin, Persian or Arabic-Indic digit; -1 for anything else.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'\u06F0' && u <= u'\u06F9')
        return u - u'\u06F0';
    if (u >= u'\u0660' && u <= u'\u0669')
        return u - u'\u0660';
    return -1;
}

// The digits, a leading minus and (when allowed) one decimal point; nothing when a second
// sign appears, a sign appears where none is allowed, or no digit is left.
std::optional<QString> cleanNumber(const QString &text, bool decimal)
{
    QString out;
    bool signSeen = false;
    bool digitSeen = false;
    const QString trimmed = text.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (const int d = digitValue(c); d >= 0) {
            out += QChar(u'0' + d);
            digitSeen = true;
        } else if (isSettingDecimalSign(c)) {
            if (!decimal || signSeen)
                return std::nullopt;
            signSeen = true;
            out += u'.';
        } else if ((c == u'-' || c == u'\u2212') && i == 0) {
            out += u'-';
        }
    }
    if (!digitSeen)
        return std::nullopt;
    return out;
}
} // namespace

std::optional<qint64> parseSettingInteger(const QString &text)
{
    const auto clean = cleanNumber(text, false);
    if (!clean)
        return std::nullopt;
    bool ok = false;
    const qint64 value = clean->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseSettingDecimal(const QString &text)
{
    const auto clean = cleanNumber(text, true);
    if (!clean)
        return std::nullopt;
    bool ok = false;
    const double value = clean->toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace kv
