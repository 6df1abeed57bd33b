/*
 * Reads and updates the server's setting rows and downloads the server's backup.
 * SettingRemoteSource turns each call into one GraphQL operation, and SettingRepository combines
 * it with the local store by handing ruleRead or ruleWrite separate callables for the local side,
 * the server and the local mirror. The read of all rows goes through the page read, so its pages
 * take the same path. A backup takes two steps: resetBackupKey() gives a row whose value is the
 * key, and downloadServerBackup() fetches the file with that key and the session's bearer.
 */
#include "api/setting_repository.h"

#include "api/graphql_runner.h"
#include "core/list_query_args.h"

#include "api/session_token.h"
#include "platform/graphql/reply_limits.h"
#include "platform/log/logger.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

std::optional<Setting> readSetting(const QJsonObject &json)
{
    return settingFromJson(json);
}

const QString settingQuery
    = u"query Setting($name: String!) {\n  Setting(name: $name) {\n    name\n    value\n  }\n}\n"_s;

const QString settingUpdateMutation
    = u"mutation SettingUpdate($name: String!, $value: String!) {\n"
      u"  SettingUpdate(updateSettingData: {name: $name, value: $value}) {\n"
      u"    name\n    value\n  }\n}\n"_s;

// A request that leaves out $take asks for 10 rows; $page has no default.
const QString settingsQuery
    = u"query Settings($page: Int, $take: Int = 10, $orderbyType: OrderDirection = DESC, "
      u"$categoryId: Int = 0, $contain: String = \"\") {\n"
      u"  Settings(\n    pagination: {page: $page, take: $take}\n"
      u"    orderby: {sortType: $orderbyType}\n"
      u"    filter: {categoryId: $categoryId, contain: $contain}\n  ) {\n"
      u"    name\n    value\n  }\n}\n"_s;

const QString resetBackupKeyQuery
    = u"query resetbackupkey {\n  resetbackupkey {\n    name\n    value\n  }\n}\n"_s;

} // namespace

QCoro::Task<ApiResult<Setting>> SettingRemoteSource::get(QString name) const
{
    return runGraphQLOperation(u"Setting"_s, settingQuery, {{u"name"_s, name}}, readSetting);
}

QCoro::Task<ApiResult<Setting>> SettingRemoteSource::update(Setting setting) const
{
    // The row's JSON object serves as the variables, so its keys must be the names the mutation
    // declares, name and value.
    return runGraphQLOperation(u"SettingUpdate"_s, settingUpdateMutation,
                               settingToJson(setting).toObject(), readSetting);
}

QCoro::Task<ApiResult<QList<Setting>>> SettingRemoteSource::list(ListQueryArgs args) const
{
    return runGraphQLListOperation(u"Settings"_s, settingsQuery, listQueryArgsVariables(args),
                                   readSetting);
}

QCoro::Task<ApiResult<Setting>> SettingRemoteSource::resetBackupKey() const
{
    return runGraphQLOperation(u"resetbackupkey"_s, resetBackupKeyQuery, {}, readSetting);
}

QCoro::Task<ApiResult<Setting>> SettingRepository::repoGetSetting(QString name) const
{
    // Copied into locals because [=] on the members would capture `this`, and the task may outlive
    // the repository.
    const LocalSettingStore local = m_local;
    const SettingRemoteSource remote = m_remote;
    return ruleRead<Setting>(
        {}, [=] { return local.get(name); }, [=] { return remote.get(name); },
        [=](const Setting &row) { local.update(unmarked(row), false); });
}

QCoro::Task<ApiResult<Setting>> SettingRepository::repoUpdateSetting(Setting setting) const
{
    const LocalSettingStore local = m_local;
    const SettingRemoteSource remote = m_remote;
    return ruleWrite<Setting>(
        settingWriteRule, WriteKind::Update, 0, [=] { return local.update(setting); },
        [=] { return remote.update(setting); },
        [=](const Setting &row) { local.update(unmarked(row), false); });
}

QCoro::Task<ApiResult<QList<Setting>>> SettingRepository::repoGetSettings(ListQueryArgs args) const
{
    const LocalSettingStore local = m_local;
    const SettingRemoteSource remote = m_remote;
    return ruleRead<QList<Setting>>(
        {}, [=] { return local.gets(args); }, [=] { return remote.list(args); },
        [=](const QList<Setting> &rows) { local.save(rows); });
}

QCoro::Task<ApiResult<QList<Setting>>> SettingRepository::repoGetAllSettings(int pageSize) const
{
    const SettingRepository self = *this; // the task may outlive the repository
    QList<Setting> rows;
    // At least 1: with a take of 0 an empty page would never count as short, and the loop below
    // would not end.
    ListQueryArgs args(qMax(pageSize, 1));
    for (args.page = 1;; ++args.page) {
        QCoro::Task<ApiResult<QList<Setting>>> task = self.repoGetSettings(args);
        ApiResult<QList<Setting>> page = co_await task;
        // A page without data ends the read as an error does; the rows gathered so far are dropped
        // rather than returned as if complete.
        if (!apiResultHasNoError(page) || !page.data())
            co_return page;
        rows += *page.data();
        // With 45 rows and pages of 20 the sizes are 20, 20 and 5, and the third page ends the
        // loop. With 40 rows the third page is empty and ends it, at the cost of one more request.
        if (page.data()->size() < args.take)
            break;
    }
    co_return ApiResultData<QList<Setting>>(rows);
}

QString backupDownloadAddress(const QString &server, const QString &key)
{
    // Trailing slashes go, so the path is joined with exactly one. The key is percent-encoded to
    // stay a single path segment: "a/b" becomes "a%2Fb".
    QString base = server;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/api/files/backupDownload/"_s + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

QCoro::Task<ApiResult<QString>> downloadServerBackup(QString server, QString key, QString path)
{
    const QUrl url(backupDownloadAddress(server, key));
    // QHostAddress parses only numeric addresses, so the name localhost has to be compared by
    // itself.
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == u"localhost"_s;
    // The request carries the bearer, so plain http is accepted only where it does not leave this
    // machine. Checked before the file is opened or anything is sent.
    if (!url.isValid() || !(url.scheme() == u"https"_s || (url.scheme() == u"http"_s && loopback)))
        co_return ApiResultFailure<QString>(u"the backup is downloaded over https only"_s);
    // QSaveFile writes to a temporary file and replaces the target only at commit(), so a file
    // already at the path survives a failed download.
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        co_return ApiResultFailure<QString>(file->errorString());
    auto network = std::make_unique<QNetworkAccessManager>();
    restrictRedirectsToOrigin(network.get());
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", bearerFromSession().toUtf8());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    // Once a write falls short this stays false: later chunks are still read from the reply but no
    // longer written, and the commit below is skipped.
    bool written = true;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [r = reply.get(), file, &written] {
                         const QByteArray chunk = r->readAll();
                         written = written && file->write(chunk) == chunk.size();
                     });
    // A database backup is large and slow: an hour and 4 GB at most.
    QCoro::Task<ReplyEnd> finished
        = awaitReply(reply.get(), {std::chrono::minutes(60), qint64(4) * 1024 * 1024 * 1024});
    const ReplyEnd end = co_await finished;
    // Takes what is still buffered after the last readyRead; without it the end of the file could
    // be missing.
    const QByteArray rest = reply->readAll();
    written = written && file->write(rest) == rest.size();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The first cause found gives the text. The time-out and the size limit come before the
    // reply's own error so that they are named as such. commit() stands last in the chain, so it
    // runs only after a 200 answer whose every chunk was written.
    QString error;
    if (end == ReplyEnd::TimedOut)
        error = u"the download timed out"_s;
    else if (end == ReplyEnd::TooLarge)
        error = u"the backup is too large"_s;
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (status != 200)
        error = u"the server answered %1"_s.arg(status);
    else if (!written || !file->commit())
        error = file->errorString();
    if (!error.isEmpty()) {
        // Discards the temporary file and leaves the target path as it was.
        file->cancelWriting();
        logError(u"Server backup not downloaded: "_s + error);
        co_return ApiResultFailure<QString>(error);
    }
    co_return ApiResultData<QString>(path);
}

} // namespace kv
