#pragma once

// What the "more" menu offers and does, without a widget: its entries by role and connection,
// the backups, the clean-ups and the sign-out. Each action is awaited to its end and answers
// what happened.

#include "core/app_settings.h"
#include "features/feature_pages.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

enum class MoreEntry {
    settings,
    account,
    access,
    market,
    about,
    update,
    cleanImage,
    cleanData,
    cleanListState,
    clearLocalDatabase,
    databaseLog,
    log,
    backupMini,
    backupFull,
    exit
};

// The label of an entry in the current language.
QString moreEntryLabel(MoreEntry entry);
// The entries after which a divider follows.
bool dividerAfter(MoreEntry entry);

// What an action came to. `message` is what the user is told ("Success", or "Faild" and the
// error, or why nothing ran); empty when the user cancelled and nothing is said.
struct MoreActionOutcome
{
    bool succeeded = false;
    QString message;
    QString path; // the file written, for the backups
};

// The questions and pickers the actions need; the platform's dialogs unless tests give theirs.
struct MoreMenuHooks
{
    std::function<QCoro::Task<bool>(QString question)> confirm;
    // A folder for the small backup; nullopt when cancelled.
    std::function<std::optional<QString>()> chooseFolder;
    // Where to save the server's backup; nullopt when cancelled.
    std::function<std::optional<QString>(QString suggestedName)> chooseSaveFile;
    // Hands a written file to the system's share facility.
    std::function<void(QString path)> share;
    // A fresh one-time key for the server's backup; the setting repository's by default.
    std::function<QCoro::Task<ApiResult<Setting>>()> backupKey;
    // The folder backups go to when none is chosen; "backup" beside the executable when empty.
    QString defaultBackupFolder;
};

QString successText();
QString failedText(const QString &error);
// Why a clean-up did not run: documents of this device still wait to be sent.
QString documentsWaitingText(qint64 count);

class MoreMenuState
{
public:
    MoreMenuState(std::shared_ptr<AppSettings> settings, UserAccess access, bool reachable,
                  FeatureServices services, MoreMenuHooks hooks = {});

    // The entries shown, in order, for the role and connection given at construction.
    QList<MoreEntry> entries() const;
    bool isManager() const;

    QCoro::Task<MoreActionOutcome> cleanImage();
    QCoro::Task<MoreActionOutcome> cleanData();
    QCoro::Task<MoreActionOutcome> cleanListState();
    QCoro::Task<MoreActionOutcome> clearLocalDatabase();
    QCoro::Task<MoreActionOutcome> backupMini(bool narrow);
    QCoro::Task<MoreActionOutcome> backupFull();
    MoreActionOutcome update();
    // Clears the token, the saved password and the session; the page then goes to "login".
    void signOut();

    qint64 documentsWaiting() const;

    // The role, edition and connection of the moment, which the entries follow: a menu built
    // again (a drawer opened again, a language switch) gives them.
    void setAccess(UserAccess access, bool reachable);
    // One action at a time, across every menu built while it runs (a drawer opened again, a
    // language switch): running() from the start of the task given to runAlone to its end.
    bool running() const { return m_running; }
    QCoro::Task<MoreActionOutcome> runAlone(QCoro::Task<MoreActionOutcome> task);

private:
    // Asks, refuses while documents wait, backs up, clears the database; with `preferences`
    // also every preference once the database is cleared.
    QCoro::Task<MoreActionOutcome> clearAfterBackup(QString question, bool preferences);
    std::optional<QString> backupFolder(std::optional<QString> chosen) const;

    std::shared_ptr<AppSettings> m_settings;
    UserAccess m_access;
    bool m_reachable;
    FeatureServices m_services;
    MoreMenuHooks m_hooks;
    bool m_running = false;
};

} // namespace kv
