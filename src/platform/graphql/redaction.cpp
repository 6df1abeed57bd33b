#include "platform/graphql/redaction.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

static const QString kMask = u"***"_s;

bool isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    return k.contains(u"password"_s) || k.contains(u"token"_s) || k.contains(u"secret"_s)
        || k.contains(u"authorization"_s);
}

static QJsonValue redactValue(const QJsonValue &value);

QJsonObject redactVariables(const QJsonObject &variables)
{
    QJsonObject out;
    for (auto it = variables.begin(); it != variables.end(); ++it)
        out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(kMask) : redactValue(it.value()));
    return out;
}

static QJsonValue redactValue(const QJsonValue &value)
{
    if (value.isObject())
        return redactVariables(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(redactValue(v));
        return out;
    }
    return value;
}

QString redactSecrets(const QString &text)
{
    static const QRegularExpression bearer(u"(Bearer)\\s+[^\\s\"',;}]+"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    // "password": "x"  /  'token':'x'  /  password=x  /  accessToken: x
    static const QRegularExpression pair(
        u"([\"']?[A-Za-z_]*(?:password|token|secret|authorization)[A-Za-z_]*[\"']?\\s*[:=]\\s*)"
        u"(\"[^\"]*\"|'[^']*'|[^\\s,;&}]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(bearer, u"\\1 "_s + kMask);
    out.replace(pair, u"\\1"_s + kMask);
    return out;
}

QString redactHeader(const QString &name, const QString &value)
{
    return name + u": "_s + (isSecretKey(name) ? kMask : value);
}

} // namespace kv
