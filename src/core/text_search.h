#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>

namespace kv {

// The system's letter order: "a" to "z", then the Persian alphabet; "ي", "ك" and "ة" fold
// into "ی", "ک" and "ه"; every other character ranks 999.
int letterRank(QChar letter);

// Trimmed, lower-cased, letter by letter; a shorter text first when one is a prefix.
int compareByLetterOrder(const QString &a, const QString &b);

// Stable: texts that compare equal keep their previous order.
template<class T, class Key>
void sortByLetterOrder(QList<T> &items, Key key, bool descending = false)
{
    std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) {
        const int c = compareByLetterOrder(key(a), key(b));
        return descending ? c > 0 : c < 0;
    });
}
void sortByLetterOrder(QStringList &texts, bool descending = false);

bool containsIgnoreCase(const QString &text, const QString &part);

// The other cells of a grid row by name; an invalid QVariant for a missing or empty cell.
using GridRowCells = std::function<QVariant(const QString &name)>;

// The search words of a grid column filter, split once and reused over many rows.
class MultiWordMatcher
{
public:
    explicit MultiWordMatcher(const QString &search);
    const QStringList &words() const { return m_words; }
    // One word also finds a row by its "code" or "barcode" cell; two to six words must all
    // be in the cell, in any order; past six only the first six count.
    bool matches(const std::optional<QString> &cell, const GridRowCells *row = nullptr) const;

private:
    QStringList m_words;
};

bool matchGridMultiWordFilter(const QString &search, const std::optional<QString> &cell,
                              const GridRowCells *row = nullptr);

} // namespace kv
