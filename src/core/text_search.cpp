/*
 * Orders texts by one fixed alphabet and decides whether grid cells match typed search words.
 * Ranking and comparison read the same letter table, built on first use, and the sort for plain
 * strings runs through the same comparison. A matcher splits its search text once, in the
 * constructor, and matching then leaves it unchanged.
 */
#include "core/text_search.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int unranked = 999;

const QHash<char16_t, int> &letterTable()
{
    static const QHash<char16_t, int> table = [] {
        QHash<char16_t, int> t;
        int rank = 0;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            t.insert(c, rank++);
        const QString persian = u"آابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی"_s;
        for (QChar c : persian)
            t.insert(c.unicode(), rank++);
        // Must follow the loops: a letter not yet in the table would read as 0, the rank of "a".
        t.insert(u'ي', t.value(u'ی'));
        t.insert(u'ك', t.value(u'ک'));
        t.insert(u'ة', t.value(u'ه'));
        return t;
    }();
    return table;
}

} // namespace

int letterRank(QChar letter)
{
    return letterTable().value(letter.unicode(), unranked);
}

int compareByLetterOrder(const QString &a, const QString &b)
{
    const QString x = a.trimmed().toLower();
    const QString y = b.trimmed().toLower();
    const qsizetype n = std::min(x.size(), y.size());
    const auto &table = letterTable();
    for (qsizetype i = 0; i < n; ++i) {
        // Characters outside the table tie at 999, so "a1" and "a2" compare equal although the
        // texts differ.
        const int rx = table.value(x[i].unicode(), unranked);
        const int ry = table.value(y[i].unicode(), unranked);
        if (rx != ry)
            return rx < ry ? -1 : 1;
    }
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}

void sortByLetterOrder(QStringList &texts, bool descending)
{
    sortByLetterOrder(
        texts, [](const QString &s) -> const QString & { return s; }, descending);
}

bool containsIgnoreCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

MultiWordMatcher::MultiWordMatcher(const QString &search)
{
    // Repeated spaces give empty parts, dropped below. A tab inside a part does not split it.
    const QStringList parts = search.split(u' ');
    for (const QString &part : parts) {
        const QString word = part.trimmed();
        if (!word.isEmpty())
            m_words.append(word);
    }
}

bool MultiWordMatcher::matches(const std::optional<QString> &cell, const GridRowCells *row) const
{
    // An empty search matches no cell, and so does a missing cell, even when the row's code would
    // fit.
    if (m_words.isEmpty() || !cell)
        return false;
    if (m_words.size() == 1) {
        const QString &word = m_words.front();
        if (containsIgnoreCase(*cell, word))
            return true;
        // Both the pointer and the function it points to may be empty.
        if (!row || !*row)
            return false;
        for (const QString &name : {u"code"_s, u"barcode"_s}) {
            const QVariant value = (*row)(name);
            if (value.isValid() && !value.isNull() && containsIgnoreCase(value.toString(), word))
                return true;
        }
        return false;
    }
    const qsizetype count = std::min<qsizetype>(m_words.size(), 6);
    for (qsizetype i = 0; i < count; ++i) {
        if (!containsIgnoreCase(*cell, m_words[i]))
            return false;
    }
    return true;
}

bool matchGridMultiWordFilter(const QString &search, const std::optional<QString> &cell,
                              const GridRowCells *row)
{
    return MultiWordMatcher(search).matches(cell, row);
}

} // namespace kv
