#include "api/setting_repository.h"

#include "api/graphql_runner.h"
#include "core/list_query_args.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

std::optional<Setting> readSetting(const QJsonObject &json)
{
    return settingFromJson(json);
}

Setting unmarked(Setting s)
{
    s.syncFlag = SyncFlag::NON;
    return s;
}

const QString settingQuery
    = u"query Setting($name: String!) {\n  Setting(name: $name) {\n    name\n    value\n  }\n}\n"_s;

const QString settingUpdateMutation
    = u"mutation SettingUpdate($name: String!, $value: String!) {\n"
      u"  SettingUpdate(updateSettingData: {name: $name, value: $value}) {\n"
      u"    name\n    value\n  }\n}\n"_s;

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
    ListQueryArgs args(qMax(pageSize, 1));
    for (args.page = 1;; ++args.page) {
        QCoro::Task<ApiResult<QList<Setting>>> task = self.repoGetSettings(args);
        ApiResult<QList<Setting>> page = co_await task;
        if (!apiResultHasNoError(page) || !page.data())
            co_return page;
        rows += *page.data();
        if (page.data()->size() < args.take)
            break;
    }
    co_return ApiResultData<QList<Setting>>(rows);
}

QString backupDownloadAddress(const QString &server, const QString &key)
{
    QString base = server;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/api/files/backupDownload/"_s + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

} // namespace kv
