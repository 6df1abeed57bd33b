#pragma once

#include <QString>

namespace kv {

// The digest the offline sign-in compares a typed password with: libsodium's crypto_pwhash_str
// (Argon2id, a random salt, interactive limits), so a stolen database gives neither the
// password nor a cheap way to guess it. Empty when the hash cannot be made (out of memory).
QString passwordDigest(const QString &password);

// True when the password matches the digest, compared in constant time; false for an empty
// or damaged digest (an old bare SHA-256 text included).
bool verifyPasswordDigest(const QString &digest, const QString &password);

} // namespace kv
