#pragma once

#include <QJsonObject>
#include <QString>

namespace kv {

// Secrets never reach the log: every text, variables map or header list that is logged goes
// through these first.

// True for a key that names a secret: one holding "password", "token", "secret" or
// "authorization" in any letter case.
bool isSecretKey(const QString &key);

// The map with the value of every secret key (at any depth) replaced by "***".
QJsonObject redactVariables(const QJsonObject &variables);

// The text with bearer tokens and "key": "value" / key=value pairs of secret keys masked.
QString redactSecrets(const QString &text);

// The header line "Authorization: ..." masked, other headers unchanged.
QString redactHeader(const QString &name, const QString &value);

} // namespace kv
