#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kv {

// Secrets never reach the log: every text, variables map or header list that is logged goes
// through these first.

// True for a key that names a secret: one holding "password", "token", "secret" or
// "authorization" in any letter case.
bool isSecretKey(const QString &key);

// The map with the value of every secret key (at any depth) replaced by "***".
QJsonObject redactVariables(const QJsonObject &variables);

// The values of every secret key of the map (at any depth): texts, and numbers as text.
QStringList secretValuesOf(const QJsonObject &variables);

// The text with every occurrence of the given secret values masked (as they stand and as JSON
// escapes them), every JSON object or array in it masked by its keys as redactVariables does,
// and, in the rest, bearer tokens and key: value / key=value pairs of secret keys masked. The
// text around a mask stays as it was.
QString redactSecrets(const QString &text, const QStringList &secretValues = {});

// The header line "Authorization: ..." masked, other headers unchanged.
QString redactHeader(const QString &name, const QString &value);

} // namespace kv
