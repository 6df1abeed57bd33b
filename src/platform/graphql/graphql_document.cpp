/*
 * Finds the kind of a document's first operation with a small scanner instead of a full parser. It
 * steps over ignored text and whole fragment definitions until it meets an operation keyword or a
 * bare "{", and throws when it finds neither.
 */
#include "platform/graphql/graphql_document.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Skips blanks, commas, the byte-order mark and comments.
qsizetype skipIgnored(const QString &text, qsizetype i)
{
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == u',' || c == QChar(0xFEFF)) {
            ++i;
        } else if (c == u'#') {
            // Stops on the line end itself, which the outer loop then skips as a blank.
            while (i < text.size() && text.at(i) != u'\n' && text.at(i) != u'\r')
                ++i;
        } else {
            break;
        }
    }
    return i;
}

bool isNameStart(QChar c)
{
    // isLetter accepts letters of every script; the bound keeps names to ASCII.
    return c == u'_' || (c.isLetter() && c.unicode() < 128);
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || (c.isDigit() && c.unicode() < 128);
}

// Skips one balanced {...} block starting at text[i] == '{', minding strings.
qsizetype skipBlock(const QString &text, qsizetype i)
{
    int depth = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'"') {
            ++i;
            while (i < text.size() && text.at(i) != u'"') {
                // Steps over the escaped character too, so that \" does not end the string.
                if (text.at(i) == u'\\')
                    ++i;
                ++i;
            }
        } else if (c == u'#') {
            i = skipIgnored(text, i);
            // The index already stands on the next token; the increment below would jump over it,
            // and a brace lost there would upset the depth.
            continue;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            // For "{ a { b } }" the depth runs 1, 2, 1, 0, and the index just past the last brace
            // is returned.
            if (--depth == 0)
                return i + 1;
        }
        ++i;
    }
    throw GraphQLDocumentError("unbalanced braces in GraphQL document");
}

} // namespace

OperationKind operationKind(const QString &document)
{
    qsizetype i = skipIgnored(document, 0);
    while (i < document.size()) {
        if (document.at(i) == u'{')
            return OperationKind::Query; // the query shorthand
        if (!isNameStart(document.at(i)))
            throw GraphQLDocumentError("unexpected character in GraphQL document");
        const qsizetype start = i;
        // Takes the whole name before comparing, so "queryAll" is not mistaken for "query".
        while (i < document.size() && isNameChar(document.at(i)))
            ++i;
        const QStringView word = QStringView(document).mid(start, i - start);
        if (word == u"query")
            return OperationKind::Query;
        if (word == u"mutation")
            return OperationKind::Mutation;
        if (word == u"subscription")
            return OperationKind::Subscription;
        if (word != u"fragment")
            throw GraphQLDocumentError("GraphQL document holds no operation");
        // fragment Name on Type [directives] { ... }: skip to its selection and past it.
        while (i < document.size() && document.at(i) != u'{')
            ++i;
        // A fragment without a "{" leaves the index at the end, where skipBlock throws.
        i = skipIgnored(document, skipBlock(document, i));
    }
    throw GraphQLDocumentError("GraphQL document holds no operation");
}

} // namespace kv
