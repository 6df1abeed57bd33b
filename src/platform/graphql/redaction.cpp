#include "platform/graphql/redaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString mask()
{
    return u"***"_s;
}

// "Bearer" and its token68 (RFC 7235), nothing around it.
QString maskBearer(const QString &text)
{
    static const QRegularExpression bearer(u"\\b(Bearer)\\s+[A-Za-z0-9\\-._~+/]+=*"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(bearer, u"\\1 "_s + mask());
    return out;
}

QJsonValue redactValue(const QJsonValue &value)
{
    if (value.isObject())
        return redactVariables(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        const auto array = value.toArray();
        for (const QJsonValue &v : array)
            out.append(redactValue(v));
        return out;
    }
    if (value.isString())
        return maskBearer(value.toString());
    return value;
}

// The end (one past the closing bracket) of the JSON object or array opening at `start`,
// following strings and their escapes; -1 when the brackets do not close.
qsizetype jsonEnd(const QString &text, qsizetype start)
{
    QList<QChar> open;
    bool inString = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            open.append(c);
        } else if (c == u'}' || c == u']') {
            if (open.isEmpty() || open.takeLast() != (c == u'}' ? u'{' : u'['))
                return -1;
            if (open.isEmpty())
                return i + 1;
        }
    }
    return -1;
}

// Text that is not JSON: key = value and key: value pairs of secret keys, the value a word or
// a quoted text with its escapes (as in an inline GraphQL argument), and bearer tokens.
QString redactPlain(const QString &text)
{
    static const QRegularExpression pair(
        u"([\"']?[A-Za-z_]*(?:password|token|secret|authorization)[A-Za-z_]*[\"']?\\s*[:=]\\s*)"
        u"(?:Bearer\\s+)?(\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'|[^\\s,;&})\\]]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString out = maskBearer(text);
    out.replace(pair, u"\\1"_s + mask());
    return out;
}

QString jsonEscaped(const QString &value)
{
    const QByteArray json = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(2, json.size() - 4)); // inside ["…"]
}

} // namespace

bool isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    return k.contains(u"password"_s) || k.contains(u"token"_s) || k.contains(u"secret"_s)
        || k.contains(u"authorization"_s);
}

QJsonObject redactVariables(const QJsonObject &variables)
{
    QJsonObject out;
    for (auto it = variables.begin(); it != variables.end(); ++it)
        out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(mask()) : redactValue(it.value()));
    return out;
}

QStringList secretValuesOf(const QJsonObject &variables)
{
    QStringList out;
    std::function<void(const QJsonValue &, bool)> collect
        = [&](const QJsonValue &value, bool secret) {
              if (value.isObject()) {
                  const QJsonObject object = value.toObject();
                  for (auto it = object.begin(); it != object.end(); ++it)
                      collect(it.value(), secret || isSecretKey(it.key()));
              } else if (value.isArray()) {
                  const auto array = value.toArray();
                  for (const QJsonValue &v : array)
                      collect(v, secret);
              } else if (secret && value.isString() && !value.toString().isEmpty()) {
                  out << value.toString();
              } else if (secret && value.isDouble()) {
                  out << QString::number(value.toDouble(), 'g', 17);
              }
          };
    collect(variables, false);
    return out;
}

QString redactSecrets(const QString &text, const QStringList &secretValues)
{
    QString work = text;
    // The request's own secrets first, wherever a server echoes them, longest first so that a
    // secret holding another is masked whole; inside JSON they stand escaped.
    QStringList values = secretValues;
    std::sort(values.begin(), values.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &value : std::as_const(values)) {
        if (value.isEmpty())
            continue;
        work.replace(jsonEscaped(value), mask());
        work.replace(value, mask());
    }

    // Every JSON object or array in the text is masked by its keys; the text between them by
    // pattern.
    QString out;
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < work.size(); ++i) {
        const QChar c = work.at(i);
        if (c != u'{' && c != u'[')
            continue;
        const qsizetype end = jsonEnd(work, i);
        if (end < 0)
            continue;
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(work.mid(i, end - i).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            continue;
        out += redactPlain(work.mid(plainFrom, i - plainFrom));
        const QJsonDocument masked = document.isObject()
            ? QJsonDocument(redactVariables(document.object()))
            : QJsonDocument(redactValue(document.array()).toArray());
        out += QString::fromUtf8(masked.toJson(QJsonDocument::Compact));
        plainFrom = end;
        i = end - 1;
    }
    out += redactPlain(work.mid(plainFrom));
    return out;
}

QString redactHeader(const QString &name, const QString &value)
{
    return name + u": "_s + (isSecretKey(name) ? mask() : value);
}

} // namespace kv
