/*
 * Keeps profiles, access rows and the last sign-in, and makes and checks the password digests for
 * signing in offline. saveCredential digests the password on a dedicated thread and then replaces
 * the single stored row; offlineSignIn reads the rows for a user name and checks the typed
 * password on that same thread. Both are coroutines that suspend while the digest runs. libsodium
 * is resolved at run time, and without it no digest is made and no password matches.
 */
#include "localdb/stores/user_stores.h"

#include "localdb/stores/reference_stores.h"
#include "localdb/stores/store_paging.h"

#include <QCoroFuture>
#include <QLibrary>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// libsodium is loaded with the first digest: only the offline sign-in needs it, and every
// start of the application would otherwise map it.
struct Sodium
{
    decltype(&crypto_pwhash_str) hash = nullptr;
    decltype(&crypto_pwhash_str_verify) verify = nullptr;
};

const Sodium *sodium()
{
    // The static runs its initialiser once, even when threads arrive together, and remembers a
    // failure too: a library that could not be loaded is not tried again in this run.
    static const std::optional<Sodium> loaded = []() -> std::optional<Sodium> {
        // Never unloaded: the functions stay in use for the run.
        QLibrary library(QStringLiteral(KV_SODIUM_SONAME));
        if (!library.load())
            return std::nullopt;
        const auto init = reinterpret_cast<decltype(&sodium_init)>(library.resolve("sodium_init"));
        Sodium s;
        s.hash = reinterpret_cast<decltype(s.hash)>(library.resolve("crypto_pwhash_str"));
        s.verify
            = reinterpret_cast<decltype(s.verify)>(library.resolve("crypto_pwhash_str_verify"));
        // sodium_init must succeed before the other functions are used. It answers 0 the first
        // time and 1 when already initialised, so only a negative value is a failure.
        if (!init || !s.hash || !s.verify || init() < 0)
            return std::nullopt;
        return s;
    }();
    return loaded ? &*loaded : nullptr;
}

// The digests' own thread, apart from the global pool: the painter fills large areas on the
// global pool's threads and waits for them, and on one core (one thread in that pool) the
// first paints of a sign-in waited there behind the digest, 60 to 90 ms.
QThreadPool &digestThreads()
{
    struct DigestThreads : QThreadPool
    {
        // With one thread, digests run one after another, so their large working memory is not
        // claimed several times at once.
        DigestThreads() { setMaxThreadCount(1); }
    };
    static DigestThreads pool;
    return pool;
}

} // namespace

QString passwordDigest(const QString &password)
{
    const Sodium *library = sodium();
    if (!library)
        return {};
    // passwordMatches must encode the password the same way, since the digest covers these bytes.
    const QByteArray utf8 = password.toUtf8();
    char digest[crypto_pwhash_STRBYTES];
    // The limits and the salt are written into the digest text itself, so raising the limits later
    // leaves digests already stored verifiable.
    if (library->hash(digest, utf8.constData(), quint64(utf8.size()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(digest);
}

bool passwordMatches(const QString &digest, const QString &password)
{
    // An empty digest is turned down before the library is touched, so it neither matches nor
    // causes a load.
    const Sodium *library = digest.isEmpty() ? nullptr : sodium();
    if (!library)
        return false;
    const QByteArray stored = digest.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return library->verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

ProfilesLocalService::ProfilesLocalService(LocalDatabase *db)
    : LocalStore<Profile>(u"Profile"_s, db)
{
}

ApiResult<Profile> ProfilesLocalService::update(Profile profile, bool) const
{
    return LocalStore<Profile>::update(std::move(profile), true);
}

ApiResult<Profile> ProfilesLocalService::findLocalProfile(const QString &username) const
{
    return guard<Profile>([&] {
        // An unknown name ends in a failure with an empty text, which leaves the wording to the
        // caller.
        auto found = collection().findFirst(Query().where(Condition::equal(u"username"_s, username)));
        if (!found)
            return ApiResultFailure<Profile>(QString());
        return ApiResultData<Profile>(std::move(*found));
    });
}

ApiResult<QString> ProfilesLocalService::putLocalProfiles(const QList<Profile> &profiles) const
{
    return detail::putAll<Profile>(*this, profiles);
}

AccessesLocalService::AccessesLocalService(LocalDatabase *db)
    : LocalStore<Access>(u"Access"_s, db)
{
}

ApiResult<QList<Access>> AccessesLocalService::gets(const ListQueryArgs &args) const
{
    return guard<QList<Access>>([&] {
        return ApiResultData<QList<Access>>(collection().find(pageOf({}, args.page, args.take)));
    });
}

ApiResult<QString> AccessesLocalService::save(const QList<Access> &rows) const
{
    return detail::putAll<Access>(*this, rows);
}

CredentialsLocalService::CredentialsLocalService(LocalDatabase *db)
    : LocalStore<Credential>(u"Credential"_s, db)
{
}

QCoro::Task<ApiResult<Token>> CredentialsLocalService::offlineSignIn(Credential typed) const
{
    const auto failure = [] { return ApiResultFailure<Token>(u"offline connect faild"_s); };
    QList<Credential> rows;
    // The read has its own try block because the awaits below cannot sit inside a plain guard
    // lambda. A read error is logged and then answered with the same text as a wrong name or
    // password.
    try {
        rows = collection().find(Query().where(Condition::equal(u"username"_s, typed.username)));
    } catch (const std::exception &e) {
        logStoreError(e);
        co_return failure();
    }
    for (const Credential &row : rows) {
        // The worker gets its own copies of both strings, so it refers to nothing in the
        // coroutine's frame.
        const QString digest = row.password;
        const QString password = typed.password;
        QFuture<bool> check = QtConcurrent::run(&digestThreads(), [digest, password] {
            return passwordMatches(digest, password);
        });
        // Rows are checked in turn and the first match ends the loop, so each further row costs
        // another slow digest.
        const bool matches = co_await check;
        if (matches)
            co_return ApiResultData<Token>(row.token);
    }
    co_return failure();
}

QCoro::Task<ApiResult<Credential>> CredentialsLocalService::saveCredential(Credential credential) const
{
    // The digest is made before the transaction opens, so the slow work does not hold up other
    // writers, and a failed digest leaves the previous sign-in in place.
    const QString password = credential.password;
    QFuture<QString> made
        = QtConcurrent::run(&digestThreads(), [password] { return passwordDigest(password); });
    const QString digest = co_await made;
    if (digest.isEmpty())
        co_return ApiResultFailure<Credential>(u"the password digest could not be made"_s);
    Credential stored = credentialCopyWith(credential, digest);
    co_return guard<Credential>([&] {
        const Collection<Credential> c = collection();
        // Clearing and putting share one transaction, so the old sign-in is not given up unless
        // the new one is stored.
        c.database().write([&] {
            c.clear(); // one row: the last sign-in
            c.put(stored);
        });
        // The answer holds the password as typed, not the digest that was stored, so it should not
        // be written back to the collection.
        return ApiResultData<Credential>(credential);
    });
}

} // namespace kv
