#pragma once

#include <memory>
#include <utility>

namespace kv {

// An optional nested record held through a shared, immutable pointer: what a record needs
// where its field is of a type that (directly or through others) holds the record itself
// (an account's opening line holds an account; a unit holds its owning product; a line holds
// its order). Copies share the nested record, as the Parts' copy operations do; changing it
// means assigning a new value. Compares by the nested record's own equality.
template<typename T> class Nested
{
public:
    Nested() = default;
    Nested(std::nullopt_t) { }
    Nested(const T &value)
        : m_ptr(std::make_shared<const T>(value))
    {
    }
    Nested(T &&value)
        : m_ptr(std::make_shared<const T>(std::move(value)))
    {
    }
    // A record made where the pointer holds it (a large record is then not made twice).
    explicit Nested(std::shared_ptr<const T> made)
        : m_ptr(std::move(made))
    {
    }

    bool has_value() const { return bool(m_ptr); }
    explicit operator bool() const { return bool(m_ptr); }
    const T &operator*() const { return *m_ptr; }
    const T *operator->() const { return m_ptr.get(); }
    const T *get() const { return m_ptr.get(); }
    void reset() { m_ptr.reset(); }

    bool operator==(const Nested &other) const
    {
        if (m_ptr == other.m_ptr)
            return true;
        if (!m_ptr || !other.m_ptr)
            return false;
        return *m_ptr == *other.m_ptr;
    }

private:
    std::shared_ptr<const T> m_ptr;
};

} // namespace kv
