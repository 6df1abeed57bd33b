#include "core/shared_ops.h"

using namespace Qt::StringLiterals;

namespace kv {

std::optional<bool> parseYesNo(QStringView text)
{
    const QString lower = text.toString().toLower();
    if (lower == u"yes"_s || lower == u"true"_s)
        return true;
    if (lower == u"no"_s || lower == u"false"_s)
        return false;
    return std::nullopt;
}

QString enumValueName(QStringView textForm)
{
    const qsizetype dot = textForm.lastIndexOf(u'.');
    return textForm.mid(dot + 1).toString();
}

} // namespace kv
