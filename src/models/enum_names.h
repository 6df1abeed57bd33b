#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <span>

namespace kv {

// Stored names of an enumeration, in declared order. Each enumeration specialises this with
// KV_ENUM_NAMES beside its declaration.
template<typename E> struct EnumNames;

#define KV_ENUM_NAMES(Type, ...)                                                                   \
    template<> struct EnumNames<Type>                                                              \
    {                                                                                              \
        static constexpr std::u16string_view typeName = u## #Type;                                 \
        static constexpr auto names = std::to_array<std::u16string_view>({__VA_ARGS__});           \
    }

template<typename E> constexpr int enumCount()
{
    return int(EnumNames<E>::names.size());
}

template<typename E> constexpr int enumIndex(E value)
{
    return int(value);
}

// The value name exactly as stored ("Added", "roll8cm").
template<typename E> QString enumName(E value)
{
    const int i = int(value);
    if (i < 0 || i >= enumCount<E>())
        return {};
    const auto name = EnumNames<E>::names[size_t(i)];
    return QString::fromUtf16(name.data(), qsizetype(name.size()));
}

// The text form that logs and messages print: "TransType.Sell".
template<typename E> QString enumText(E value)
{
    const auto type = EnumNames<E>::typeName;
    return QString::fromUtf16(type.data(), qsizetype(type.size())) + u'.' + enumName(value);
}

// The value at an index, or the fallback for an index out of range.
template<typename E> E enumFromIndex(qint64 index, E fallback = E(0))
{
    if (index < 0 || index >= enumCount<E>())
        return fallback;
    return E(int(index));
}

// The first value whose name equals the text; an unknown text gives the fallback (the first
// value unless the caller names another).
template<typename E> E enumFromName(QStringView name, E fallback = E(0))
{
    for (int i = 0; i < enumCount<E>(); ++i) {
        const auto n = EnumNames<E>::names[size_t(i)];
        if (name == QStringView(n.data(), qsizetype(n.size())))
            return E(i);
    }
    return fallback;
}

} // namespace kv
