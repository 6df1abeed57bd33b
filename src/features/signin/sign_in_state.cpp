/*
 * Holds the credential behind the sign-in screen and carries a sign-in through: it loads the saved
 * values, applies the server address, asks before a password travels over plain http, calls the
 * sign-in service and stores user and server after a success. start() comes first; until then a
 * changed offline flag is ignored. The credential keeps two addresses, dns for the text being
 * edited and server for the one in use, which meet when an edit is committed, settings are pasted
 * or a sign-in begins. After a wait the object is checked, since it may be gone.
 */
#include "features/signin/sign_in_state.h"

#include "api/api_environment.h"
#include "api/connection_health.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/update_check.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/screen_states.h"
#include "models/connection_state.h"
#include "models/model_context.h"
#include "platform/log/logger.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kv {

const ChangeNotifierProvider<SignInState> signInStateProvider(
    u"signInStateProvider"_s,
    [](Ref ref) { return std::make_unique<SignInState>(ref.container()); }, Lifetime::AutoDispose);

// An address without a scheme has no host for QUrl and gives false. Apart from localhost, only a
// literal IP address can count as loopback: other names are not looked up and give false.
bool isLoopbackServer(const QString &address)
{
    const QString host = QUrl(address).host();
    if (host.isEmpty())
        return false;
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

namespace {

// The servers reached over plain http that the user agreed to sign in to in this run.
QSet<QString> &confirmedInsecureServers()
{
    static QSet<QString> servers;
    return servers;
}

// Paths that end in /api/ and /api give the same key, and QUrl lowers the case of scheme and host,
// so such spellings are not asked about twice.
QString serverKey(const QString &address)
{
    return QUrl(address).adjusted(QUrl::StripTrailingSlash).toString();
}

// Fills only the callbacks the caller left empty. Afterwards all three can be called without a
// check, where an empty std::function would throw; without server contact the filled ones do
// nothing.
SignInEnvironment withDefaults(SignInEnvironment env, bool contactServer)
{
    const auto nothing = [] {};
    if (!env.checkHealth)
        env.checkHealth
            = contactServer ? std::function<void()>([] { refreshConnectionState(); }) : nothing;
    if (!env.checkAppVersion)
        env.checkAppVersion
            = contactServer ? std::function<void()>([] { checkAppVersion(); }) : nothing;
    if (!env.rebuildClient)
        env.rebuildClient
            = contactServer ? std::function<void()>([] { buildGraphQLClient(); }) : nothing;
    return env;
}

} // namespace

SignInState::SignInState(ProviderContainer *scope, SignInEnvironment environment)
    : m_scope(scope)
    , m_environment(
          withDefaults(std::move(environment), scope->read(featureServicesProvider).contactServer))
{
    // The login page's state in the page's scope, from its recipe: the password starts masked,
    // and the offline flag is heard from its start until it is disposed with the page.
    if (ScreenState *login = watchScreenState(*scope, u"LoginPageState"_s, this)) {
        m_obscure = login->flags.value(0, true);
        connect(login, &ScreenState::offlineFlagChanged, this, [this] { autoSignInCheck(); });
    }
}

std::optional<QString> SignInState::validateServer(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return requiredFieldText();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"ftp"_s)
        return Tr {u"ftp وەک ناونیشانی سێرڤەر وەرناگیرێت"_s, u"آدرس ftp برای سرور پذیرفته نیست"_s,
                   u"An ftp address cannot be a server"_s}
            .str();
    if (trimmed.size() > 2083 || !url.isValid() || url.host().isEmpty()
        || (scheme != u"http"_s && scheme != u"https"_s))
        return Tr {u"ناونیشانی سێرڤەر دروست نییە (http:// یان https://)"_s,
                   u"آدرس سرور معتبر نیست (http:// یا https://)"_s,
                   u"Not a valid server address (http:// or https://)"_s}
            .str();
    return std::nullopt;
}

std::optional<QString> SignInState::validateUserName(const QString &text)
{
    return userNameError(text);
}

// Nothing is trimmed, so spaces count. An empty text gets the required-field message, abcde with 5
// characters the length message, and abcdef passes.
std::optional<QString> SignInState::validatePassword(const QString &text)
{
    if (text.isEmpty())
        return requiredFieldText();
    if (text.size() < 6)
        return Tr {u"لانیکەم ٦ پیت"_s, u"دست‌کم ۶ نویسه"_s, u"At least 6 characters"_s}
            .str();
    return std::nullopt;
}

// Joins the parts with & after escaping that sign inside them. The percent sign must go first: A&B
// 5% becomes A%26B 5%25, while the other order would turn the new %26 into %2526.
QString SignInState::encodeSettings(const QStringList &parts)
{
    QStringList escaped;
    for (QString part : parts)
        escaped.append(part.replace(u'%', u"%25"_s).replace(u'&', u"%26"_s));
    return escaped.join(u'&');
}

// Reverses encodeSettings() for exactly four parts. split() keeps empty ones, so a copy that ends
// in & for its empty password still has four. An unknown or cut-off escape refuses the whole text.
std::optional<QStringList> SignInState::decodeSettings(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'&');
    if (text.trimmed().isEmpty() || parts.size() != 4)
        return std::nullopt;
    QStringList out;
    for (const QString &part : parts) {
        QString plain;
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part[i] == u'%') {
                const QStringView code = QStringView(part).mid(i, 3);
                if (code == u"%25")
                    plain.append(u'%');
                else if (code == u"%26")
                    plain.append(u'&');
                else
                    return std::nullopt; // not a text this screen copied
                // Together with the loop's own step this passes the three characters of the code:
                // in A%26B, i goes from 1 to 3 and then to 4, the B.
                i += 2;
            } else {
                plain.append(part[i]);
            }
        }
        out.append(plain);
    }
    return out;
}

QCoro::Task<void> SignInState::start()
{
    std::shared_ptr<AppSettings> settings = m_scope->read(appSettingsProvider);
    Credential c;
    if (settings) {
        const QString user = settings->readString(u"userName"_s);
        // No built-in user name: the field shows only what the user saved.
        c.username = user;
        c.server = readServerUrl(*settings);
        c.dns = settings->readString(u"dns"_s, serverAddress());
        m_savePassword = settings->readBool(u"savePassword"_s, true);
    } else {
        c.server = serverAddress();
        c.dns = c.server;
    }
    // No built-in password: the field is empty unless the user saved one.
    m_credential = c;
    useServer(c.server);
    switchLanguage(*m_scope, localeOf(currentProfile().localeCode, currentProfile().countryCode));
    m_environment.checkHealth();
    m_environment.checkAppVersion();
    // Set before the signals go out, since the page reads versionText() while handling them and
    // would otherwise show only the prefix.
    m_started = true;
    Q_EMIT credentialReset();
    notifyListeners();

    const FeatureServices services = m_scope->read(featureServicesProvider);
    if (m_savePassword && services.savedPassword) {
        QPointer<SignInState> self(this);
        auto read = services.savedPassword(c.server, c.username);
        const QString saved = co_await read;
        // A password typed during the wait is not replaced by the saved one. Other edits survive
        // the refill too, because the setters have already put them into m_credential.
        if (!self || saved.isEmpty() || !self->m_credential.password.isEmpty())
            co_return;
        self->m_credential.password = saved;
        Q_EMIT self->credentialReset();
        self->notifyListeners();
    }
}

void SignInState::toggleObscure()
{
    m_obscure = !m_obscure;
    notifyListeners();
}

void SignInState::setSavePassword(bool on)
{
    m_savePassword = on;
    if (auto settings = m_scope->read(appSettingsProvider))
        settings->writeBool(u"savePassword"_s, on);
    notifyListeners();
}

QString SignInState::versionText() const
{
    return m_started ? appVersionLine() : u"Ver: "_s;
}

void SignInState::setServerText(const QString &text)
{
    m_credential.dns = text.trimmed();
}

void SignInState::setUserName(const QString &text)
{
    m_credential.username = text;
}

void SignInState::setPassword(const QString &text)
{
    m_credential.password = text;
}

// Both places must change together, or parts of the program would work with different servers. The
// stored settings are written by onSignInResult(), after a success.
void SignInState::useServer(const QString &address)
{
    settingValues().serverUrl = address;
    modelContext().serverAddress = address;
}

// validateServer() returns a value for a bad address, so an invalid or unchanged edit leaves the
// working server alone. The new address is put in place before the client is rebuilt and the
// connection checked.
void SignInState::commitServer()
{
    if (m_credential.server == m_credential.dns || validateServer(m_credential.dns))
        return;
    m_credential.server = m_credential.dns;
    useServer(m_credential.server);
    m_environment.rebuildClient();
    m_environment.checkHealth();
}

void SignInState::pastePassword(const QString &clipboardText)
{
    m_credential.password = clipboardText;
    Q_EMIT credentialReset();
    notifyListeners();
}

// The order of the parts must match pasteSettings(), which reads server, user name and password
// from positions 1, 2 and 3 and leaves the company name at 0 unused.
QString SignInState::copySettingsText() const
{
    // The password stays off the clipboard: its part is copied empty.
    return encodeSettings(
        {settingValues().companyName, m_credential.server, m_credential.username, QString()});
}

// The credential stays as it is until the text is decoded, the address passes and the user, if he
// can be asked, answers 1. A refused paste thus leaves the old settings whole.
QCoro::Task<bool> SignInState::pasteSettings(QString clipboardText)
{
    const std::optional<QStringList> parts = decodeSettings(clipboardText);
    const auto refuse = [this](const QString &message) {
        if (m_prompts.notify)
            m_prompts.notify(message);
    };
    if (!parts) {
        refuse(Tr {u"ئەم دەقە ڕێکخستنی پەیوەندی نییە"_s, u"این متن تنظیمات اتصال نیست"_s,
                   u"The pasted text is not a copy of the connection settings"_s});
        co_return false;
    }
    const QString server = parts->at(1).trimmed();
    if (const std::optional<QString> bad = validateServer(server)) {
        refuse(*bad);
        co_return false;
    }
    // A pasted address is shown before it is used.
    if (m_prompts.ask) {
        QPointer<SignInState> self(this);
        // U+2066 and U+2069 isolate the address as left-to-right text, so its parts keep their
        // order inside a right-to-left question.
        auto question = m_prompts.ask(Tr {u"سێرڤەر"_s, u"سرور"_s, u"Server"_s},
                                      Tr {u"پەیوەندی بەم سێرڤەرە بکرێت؟"_s,
                                          u"به این سرور وصل شود؟"_s, u"Connect to this server?"_s}
                                              .str()
                                          + u"\n\u2066"_s + server + u"\u2069"_s);
        const std::optional<int> answer = co_await question;
        if (!self || answer != 1)
            co_return false;
    }
    m_credential.dns = server;
    m_credential.server = server;
    useServer(server);
    m_credential.username = parts->at(2);
    // An empty password part leaves the password to be typed.
    m_credential.password = parts->at(3);
    m_passwordWanted = m_credential.password.isEmpty();
    Q_EMIT credentialReset();
    notifyListeners();
    m_environment.rebuildClient();
    m_environment.checkHealth();
    co_return true;
}

QCoro::Task<void> SignInState::signInFromScreen(QString server, QString userName, QString password)
{
    if (m_signingIn)
        co_return;
    QPointer<SignInState> self(this);
    Credential c;
    c.username = userName;
    c.password = password;
    c.server = server.trimmed();
    c.dns = c.server;
    // The texts replace the credential before any question is asked, so they are kept when the
    // user declines and tries again.
    m_credential = c;
    if (server != settingValues().serverUrl) {
        useServer(c.server);
        m_environment.rebuildClient();
    }

    if (!connectionState().serverReachable.value() && currentWorkMode() != WorkMode::Offline
        && m_prompts.ask) {
        auto question
            = m_prompts.ask(Tr {u"هێڵی ئینتەرنێت بپشکنە!"_s, u"ارتباط اینترنت را چک کنید!"_s,
                                u"check Internet connection !"_s},
                            Tr {u"چونەژور"_s, u"ورود"_s, u"Login"_s}.str() + u' '
                                + Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s}.str());
        const std::optional<int> answer = co_await question;
        // Only an answer of 0 stops the sign-in here; the question about plain http below goes on
        // only with a 1.
        if (!self || answer == 0)
            co_return;
    }
    // Over plain http to another machine the password would travel in clear: ask first.
    if (isInsecureServer(c.server) && !confirmedInsecureServers().contains(serverKey(c.server))) {
        // With no way to ask, the sign-in stops before the password is sent. A yes is remembered
        // for the rest of the run; a no is not, so the next try asks again.
        if (!m_prompts.ask)
            co_return;
        auto question = m_prompts.ask(
            Tr {u"پەیوەندیی نەپارێزراو"_s, u"اتصال ناامن"_s, u"Unencrypted connection"_s},
            Tr {u"ئەم سێرڤەرە http بەکاردێنێت: وشەی نهێنی بە ئاشکرا دەنێردرێت. بەردەوام دەبیت؟"_s,
                u"این سرور از http استفاده می‌کند: رمز عبور بدون رمزنگاری فرستاده می‌شود. ادامه می‌دهید؟"_s,
                u"This server uses http: the password travels unencrypted. Go on?"_s}
                    .str()
                + u"\n\u2066"_s + c.server + u"\u2069"_s);
        const std::optional<int> answer = co_await question;
        if (!self || answer != 1)
            co_return;
        confirmedInsecureServers().insert(serverKey(c.server));
    }

    const FeatureServices services = m_scope->read(featureServicesProvider);
    if (!services.signIn) {
        onSignInResult(ApiResultFailure<Token>(
            Tr {u"چوونەژوورەوە لەم وەشانەدا بەردەست نییە"_s, u"ورود در این نسخه در دسترس نیست"_s,
                u"Signing in is not available in this build"_s}));
        co_return;
    }
    // Set before the call and then announced: the page disables its login button, and a second
    // sign-in returns at the top of this method.
    m_signingIn = true;
    notifyListeners();
    if (m_prompts.showWait)
        m_prompts.showWait();
    auto call = services.signIn(c);
    const ApiResult<Token> result = co_await call;
    if (!self)
        co_return;
    // The wait dialog is closed before the result is shown, since it is modal to the window and
    // would block the error dialog.
    m_signingIn = false;
    if (m_prompts.closeWait)
        m_prompts.closeWait();
    onSignInResult(result);
    notifyListeners();
}

void SignInState::onSignInResult(const ApiResult<Token> &result)
{
    if (apiResultHasNoError(result)) {
        // Only a success is stored, so a mistyped server does not come back at the next start.
        if (auto settings = m_scope->read(appSettingsProvider)) {
            settings->writeString(u"userName"_s, m_credential.username);
            settings->writeString(u"server"_s, m_credential.server);
            settings->writeString(u"dns"_s, m_credential.dns);
        }
        return;
    }
    // Every failure is shown, an offline one too: the user must know the sign-in did not
    // happen.
    if (m_prompts.showError)
        m_prompts.showError(errorMessageOf(result));
}

void SignInState::autoSignInCheck()
{
    if (!m_started || m_signingIn)
        return;
    // After a sign-out, only the user signs in again.
    const FeatureServices services = m_scope->read(featureServicesProvider);
    if (services.authStatus
        && services.authStatus() == AuthenticateStatus::unauthenticatedFromSignout)
        return;
    if (m_credential.server.isEmpty() || isLoopbackServer(m_credential.server))
        return;
    // The same checks as on the screen, but silent: with an empty or short password nothing is
    // sent and no message appears.
    if (validateUserName(m_credential.username) || validatePassword(m_credential.password))
        return;
    // signInFromScreen() takes its texts by value, which matters here because it overwrites the
    // m_credential they come from.
    signInFromScreen(m_credential.server, m_credential.username, m_credential.password);
}

} // namespace kv
