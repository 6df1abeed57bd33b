#pragma once

// The server's setting rows: one row by name, a page of rows, every row, the update of one
// row, and the key of a backup download.

#include "api/repository_rule.h"
#include "localdb/stores/reference_stores.h"

namespace kv {

class SettingRemoteSource
{
public:
    QCoro::Task<ApiResult<Setting>> get(QString name) const;
    QCoro::Task<ApiResult<Setting>> update(Setting setting) const;
    QCoro::Task<ApiResult<QList<Setting>>> list(ListQueryArgs args) const;
    // A setting whose value is a fresh key for one backup download.
    QCoro::Task<ApiResult<Setting>> resetBackupKey() const;
};

// Setting rows are the company's settings; the synchronisation does not send them, so a change
// without the server is refused (settingWriteRule) rather than kept and overwritten at the
// next sign-in.
class SettingRepository
{
public:
    explicit SettingRepository(LocalSettingStore local = LocalSettingStore())
        : m_local(std::move(local))
    {
    }

    QCoro::Task<ApiResult<Setting>> repoGetSetting(QString name) const;
    QCoro::Task<ApiResult<Setting>> repoUpdateSetting(Setting setting) const;
    // One page (take rows from page); mirrored by a local save.
    QCoro::Task<ApiResult<QList<Setting>>> repoGetSettings(ListQueryArgs args) const;
    // Every row, page after page of `pageSize`, until a page comes back short; one failed page
    // fails the whole read.
    QCoro::Task<ApiResult<QList<Setting>>> repoGetAllSettings(int pageSize = 20) const;

    const LocalSettingStore &local() const { return m_local; }

private:
    LocalSettingStore m_local;
    SettingRemoteSource m_remote;
};

// The address that downloads the server's backup with a key from resetBackupKey.
QString backupDownloadAddress(const QString &server, const QString &key);

// Downloads the server's backup of that key into the file, with the session's authorisation,
// over https or to a loopback server only; the file is whole or absent. The file's path, or
// the failure.
QCoro::Task<ApiResult<QString>> downloadServerBackup(QString server, QString key, QString path);

} // namespace kv
