/*
 * Makes and checks password digests with libsodium; both functions first make sure the library is
 * initialised, and a failure yields an empty digest or false.
 */
#include "core/password_digest.h"

#include <sodium.h>

namespace kv {

namespace {
bool sodiumReady()
{
    // sodium_init returns 1 when already initialised, so only a negative result is a failure; it
    // is remembered for the whole run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString passwordDigest(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPasswordDigest(const QString &digest, const QString &password)
{
    if (!sodiumReady() || digest.isEmpty())
        return false;
    const QByteArray stored = digest.toLatin1();
    // STRBYTES counts the terminating zero, so a digest text must be shorter.
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    quint64(bytes.size()))
        == 0;
}

} // namespace kv
