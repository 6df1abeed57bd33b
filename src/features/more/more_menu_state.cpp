/*
 * Decides which entries the menu offers and performs their actions without drawing anything.
 * Dialogs, file choosers, sharing and the backup key are reached through hooks, so a caller can
 * replace them; the constructor fills those left empty. Each action ends in a MoreActionOutcome
 * holding success, a text for the user and sometimes a file path. The caller wraps a task in
 * runAlone, which marks the state as running. Actions that clear local data all go through
 * clearAfterBackup, which refuses while documents wait to be sent.
 */
#include "features/more/more_menu_state.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "api/session.h"
#include "api/setting_repository.h"
#include "core/texts.h"
#include "localdb/backup.h"
#include "localdb/local_database.h"
#include "models/market.h"
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"
#include "widgets/choice_dialog.h"
#include "widgets/network_image.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kv {

// The two log entries and the two backup entries have one English text for every language; the
// others are chosen by Tr.
QString moreEntryLabel(MoreEntry entry)
{
    switch (entry) {
    case MoreEntry::settings:
        return Tr {u"ڕێکخستنەکان"_s, u"تنظیمات"_s, u"Settings"_s};
    case MoreEntry::account:
        return Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s};
    case MoreEntry::access:
        return Tr {u"دەستپێگەیشتن"_s, u"دسترسی"_s, u"Access"_s};
    case MoreEntry::market:
        return Tr {u"بازار"_s, u"بازار"_s, u"Market"_s};
    case MoreEntry::about:
        return Tr {u"دەربارە"_s, u"درباره"_s, u"About"_s};
    case MoreEntry::update:
        return Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s};
    case MoreEntry::cleanImage:
        return Tr {u"نوێکردنەوەی وێنەکان"_s, u"تازه کردن عکسها"_s, u"Clean Image"_s};
    case MoreEntry::cleanData:
        return Tr {u"نوێکردنەوە نرخەکان"_s, u"تازه کردن اطلاعات"_s, u"Clean Data"_s};
    case MoreEntry::cleanListState:
        return Tr {u"گەڕاندنەوە بۆ دۆخی سەرەکی"_s, u"برگرداندن به تنظیمات اولیه"_s,
                   u"Clean List State"_s};
    case MoreEntry::clearLocalDatabase:
        // The Kurdish edition shows the English words.
        return Tr {u"Clear local database"_s, u"پاکسازی پایگاه داده محلی"_s,
                   u"Clear local database"_s, u"مسح قاعدة البيانات المحلية"_s};
    case MoreEntry::databaseLog:
        return u"Database Log"_s;
    case MoreEntry::log:
        return u"Log"_s;
    case MoreEntry::backupMini:
        return u"Backup Mini"_s;
    case MoreEntry::backupFull:
        return u"Backup Full"_s;
    case MoreEntry::exit:
        return Tr {u"چونەدەر"_s, u"خروج"_s, u"Exit"_s};
    }
    return {};
}

bool dividerAfter(MoreEntry entry)
{
    // The about entry is in every menu, but clearLocalDatabase is listed only while the server is
    // reachable, so offline the second divider is absent.
    return entry == MoreEntry::about || entry == MoreEntry::clearLocalDatabase;
}

QString successText()
{
    return Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s};
}

// The error is joined without a separator, so callers start it with a colon and a space, as in ":
// no backup key".
QString failedText(const QString &error)
{
    return Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s}.str() + error;
}

// The language is chosen first by str(), then the count replaces %1: 3 gives "3 documents still
// wait to be sent; synchronise first".
QString documentsWaitingText(qint64 count)
{
    return Tr {u"%1 بەڵگە هێشتا نەنێردراون؛ سەرەتا هاوکاتی بکە"_s,
               u"%1 سند هنوز ارسال نشده است؛ ابتدا همگام سازی کنید"_s,
               u"%1 documents still wait to be sent; synchronise first"_s}
        .str()
        .arg(count);
}

namespace {

MoreActionOutcome success(QString path = {})
{
    return {true, successText(), std::move(path)};
}

MoreActionOutcome failure(const QString &error)
{
    return {false, failedText(error), {}};
}

} // namespace

MoreMenuState::MoreMenuState(std::shared_ptr<AppSettings> settings, UserAccess access,
                             bool reachable, FeatureServices services, MoreMenuHooks hooks)
    : m_settings(std::move(settings))
    , m_access(std::move(access))
    , m_reachable(reachable)
    , m_services(std::move(services))
    , m_hooks(std::move(hooks))
{
    // A hook given by the caller is kept, and each empty one gets a desktop default, since calling
    // an empty std::function throws. The methods below can then call hooks without testing them.
    // An empty defaultBackupFolder is left as it is and means that none was set.
    if (!m_hooks.confirm)
        m_hooks.confirm = [](QString question) -> QCoro::Task<bool> {
            const auto answer
                = co_await showYesNoDialog(QApplication::activeWindow(), QString(), question);
            co_return answer == 1;
        };
    if (!m_hooks.chooseFolder)
        m_hooks.chooseFolder = []() -> std::optional<QString> {
            const QString folder = QFileDialog::getExistingDirectory(
                QApplication::activeWindow(), u"Backup Database Folder ?"_s);
            // Qt returns an empty string when the chooser is cancelled; it becomes nullopt so that
            // it cannot pass for a path.
            if (folder.isEmpty())
                return std::nullopt;
            return folder;
        };
    if (!m_hooks.chooseSaveFile)
        m_hooks.chooseSaveFile = [](QString suggested) -> std::optional<QString> {
            const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                              u"Backup Full"_s, suggested);
            if (path.isEmpty())
                return std::nullopt;
            return path;
        };
    if (!m_hooks.share)
        // The desktop has no share sheet: the folder of the file opens in the file manager.
        m_hooks.share = [](QString path) {
            // absolutePath() gives the directory that holds the file: for /home/u/a.bak it opens
            // /home/u.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        };
    if (!m_hooks.backupKey)
        m_hooks.backupKey = [] { return SettingRemoteSource().resetBackupKey(); };
}

bool MoreMenuState::isManager() const
{
    return isManagerRole(m_access.role);
}

// The order here is the order on screen. Offline, a user who is neither ADMIN nor a manager gets
// eight entries: settings, account, about, update, cleanListState, log, backupMini and exit.
QList<MoreEntry> MoreMenuState::entries() const
{
    QList<MoreEntry> shown {MoreEntry::settings, MoreEntry::account};
    if (m_access.role == AppRoles::ADMIN)
        shown << MoreEntry::access;
    const bool currencyEdition
        = m_access.editionCode == u"en"_s || m_access.editionCode == u"ku"_s;
    // A manager sees the market in the "en" and "ku" editions whatever the currencies are, and in
    // other editions only when the table holds more than one.
    if (isManager() && (currencyEdition || currencyTable().size() > 1))
        shown << MoreEntry::market;
    shown << MoreEntry::about << MoreEntry::update;
    if (m_reachable)
        shown << MoreEntry::cleanImage << MoreEntry::cleanData;
    shown << MoreEntry::cleanListState;
    if (m_reachable)
        shown << MoreEntry::clearLocalDatabase;
    if (isManager())
        shown << MoreEntry::databaseLog;
    shown << MoreEntry::log << MoreEntry::backupMini;
    if (isManager())
        shown << MoreEntry::backupFull;
    shown << MoreEntry::exit;
    return shown;
}

// These values steer more than the list: backupFull checks the role again, and cleanData resets
// the customer and product dates only when the server is reachable.
void MoreMenuState::setAccess(UserAccess access, bool reachable)
{
    m_access = std::move(access);
    m_reachable = reachable;
}

// The flag is written again after the wait, so this object must live until the task ends; the
// menu's run sees to that with its keeper. This method does not test the flag itself, so callers
// look at running() first.
QCoro::Task<MoreActionOutcome> MoreMenuState::runAlone(QCoro::Task<MoreActionOutcome> task)
{
    m_running = true;
    const MoreActionOutcome outcome = co_await task;
    m_running = false;
    co_return outcome;
}

qint64 MoreMenuState::documentsWaiting() const
{
    // A count supplied by the services takes precedence over the local database. With neither at
    // hand nothing can be waiting, hence 0.
    if (m_services.documentsWaiting)
        return m_services.documentsWaiting();
    if (!hasLocalDatabase())
        return 0;
    try {
        return localDatabase().rowsWaitingToBeSent();
    } catch (...) {
        logError(u"The rows waiting to be sent could not be counted"_s);
        // Unknown counts as waiting: nothing is cleared on a guess.
        return 1;
    }
}

// A folder picked by the user wins over the default from the hooks. With neither, nullopt is
// passed on and the choice of place is left to the backup function.
std::optional<QString> MoreMenuState::backupFolder(std::optional<QString> chosen) const
{
    if (chosen)
        return chosen;
    if (!m_hooks.defaultBackupFolder.isEmpty())
        return m_hooks.defaultBackupFolder;
    return std::nullopt;
}

QCoro::Task<MoreActionOutcome> MoreMenuState::cleanImage()
{
    if (!clearNetworkImageCache())
        co_return failure(u": the image cache"_s);
    co_return success();
}

QCoro::Task<MoreActionOutcome> MoreMenuState::cleanData()
{
    // A copy of the database first, under the server's name; then the caches start again from
    // the beginning at their next run. No collection is emptied.
    if (m_services.backupAndClearLocalData) {
        QCoro::Task<QString> refreshed = m_services.backupAndClearLocalData();
        // An empty string from the service means success; other text is the reason shown to the
        // user.
        const QString error = co_await refreshed;
        co_return error.isEmpty() ? success() : failure(u": "_s + error);
    }
    if (!hasLocalDatabase())
        co_return failure(u": the local database is not open"_s);
    const BackupOutcome backup = backupLocalDatabase(localDatabase(), readServerUrl(*m_settings),
                                                     backupFolder({}), QDateTime::currentDateTime());
    // Returns before a cache mark has changed, so a failed backup leaves the caches as they were.
    if (!backup.written)
        co_return failure(u": "_s + backup.error);
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    // The dates are reset only while the server is reachable. If the customer date cannot be
    // stored, the product date is not tried, and the method ends before the transaction mark.
    if (m_reachable
        && !(m_settings->setCustomerLastCacheDate(epoch) && m_settings->setProductLastCacheDate(epoch)))
        co_return failure(u": the cache marks"_s);
    if (!m_settings->resetTransLastCacheId())
        co_return failure(u": the cache marks"_s);
    co_return success(backup.path);
}

// Runs the steps shared by both clearing entries: count, ask, clear, and on request empty the
// preferences too. The question is taken by value because a coroutine keeps such parameters in its
// own frame, where they survive the wait after the caller's temporary is gone.
QCoro::Task<MoreActionOutcome> MoreMenuState::clearAfterBackup(QString question, bool preferences)
{
    // Counted before asking, so the user is not asked to confirm something that would then be
    // refused.
    const qint64 waiting = documentsWaiting();
    if (waiting > 0)
        co_return MoreActionOutcome {false, documentsWaitingText(waiting), {}};
    QCoro::Task<bool> asked = m_hooks.confirm(question);
    // A refusal by the user is not an error: the outcome carries no text.
    if (!co_await asked)
        co_return MoreActionOutcome {};
    if (!hasLocalDatabase())
        co_return failure(u": the local database is not open"_s);
    // The kv:: prefix is needed because the member function of the same name hides the free
    // function inside this class.
    const ClearResult cleared = kv::clearLocalDatabase(
        localDatabase(), u"1234"_s, m_settings.get(),
        // Rows that came to wait since the count above are never cleared.
        [](qint64) { return false; }, backupFolder({}), QDateTime::currentDateTime());
    switch (cleared.outcome) {
    case ClearOutcome::Cleared:
        break;
    case ClearOutcome::NotConfirmed:
        // The first count was zero, so it is taken again for the message. If two documents were
        // saved while the question was open, the text says 2.
        co_return MoreActionOutcome {false, documentsWaitingText(documentsWaiting()), {}};
    case ClearOutcome::BackupFailed:
    case ClearOutcome::Failed:
        co_return failure(u": "_s + cleared.error);
    }
    // Reached only after the database was cleared, so a failed or refused clearing leaves the
    // preference store unemptied by this step.
    if (preferences && !m_settings->store().clear())
        co_return failure(u": the preferences"_s);
    co_return success(cleared.backup.path);
}

// Passes true, so the preference store is emptied along with the local data, which is why its
// question also names the settings.
QCoro::Task<MoreActionOutcome> MoreMenuState::cleanListState()
{
    return clearAfterBackup(
        Tr {u"هەموو ڕێکخستنەکانی ئەم ئامێرە و داتای ناوخۆیی دەسڕدرێنەوە (پاشەکەوتێک دەکرێت). بەردەوام دەبیت؟"_s,
            u"همه تنظیمات این دستگاه و داده‌های محلی پاک می‌شود (پشتیبان گرفته می‌شود). ادامه می‌دهید؟"_s,
            u"Every setting of this device and the local data will be removed (a backup is made "
            u"first). Continue?"_s},
        true);
}

// Passes false: the question speaks of local data alone, and the step that empties the whole
// preference store is skipped.
QCoro::Task<MoreActionOutcome> MoreMenuState::clearLocalDatabase()
{
    return clearAfterBackup(
        Tr {u"داتای ناوخۆیی دەسڕدرێتەوە (پاشەکەوتێک دەکرێت). بەردەوام دەبیت؟"_s,
            u"داده‌های محلی پاک می‌شود (پشتیبان گرفته می‌شود). ادامه می‌دهید؟"_s,
            u"The local data will be removed (a backup is made first). Continue?"_s},
        false);
}

QCoro::Task<MoreActionOutcome> MoreMenuState::backupMini(bool narrow)
{
    // Cancelling the chooser does not cancel the backup; backupFolder then falls back to the
    // default place.
    const std::optional<QString> chosen = m_hooks.chooseFolder();
    if (!hasLocalDatabase())
        co_return failure(u": the local database is not open"_s);
    const BackupOutcome backup = backupLocalDatabase(localDatabase(), readServerUrl(*m_settings),
                                                     backupFolder(chosen),
                                                     QDateTime::currentDateTime());
    if (!backup.written)
        co_return failure(u": "_s + backup.error);
    // Shared only from the narrow menu and only when a folder was picked, so a backup that went to
    // the default place opens nothing.
    if (narrow && chosen)
        m_hooks.share(backup.path);
    co_return success(backup.path);
}

QCoro::Task<MoreActionOutcome> MoreMenuState::backupFull()
{
    // The role is checked here as well as in entries(), since this method can be called without
    // the menu entry being shown.
    if (!isManager())
        co_return failure(u": "_s + Tr {u"دەستپێگەیشتنت نییە"_s, u"دسترسی ندارید"_s,
                                        u"Access denied"_s}.str());
    // The key is fetched before the file chooser opens, so nobody picks a file for a download that
    // cannot start.
    QCoro::Task<ApiResult<Setting>> keyTask = m_hooks.backupKey();
    const ApiResult<Setting> key = co_await keyTask;
    if (!apiResultHasNoError(key))
        co_return failure(u": "_s + errorMessageOf(key));
    // An answer without an error may still carry no setting or an empty value, and the download
    // needs a key.
    if (!key.data() || key.data()->value.isEmpty())
        co_return failure(u": no backup key"_s);
    // The suggested name holds the time to the second, which keeps successive backups apart, with
    // hyphens because Windows does not allow colons in file names.
    const std::optional<QString> path = m_hooks.chooseSaveFile(
        u"backup-%1.bak"_s.arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd-HH-mm-ss"_s)));
    // Cancelling here ends the action without a text, before anything is downloaded.
    if (!path)
        co_return MoreActionOutcome {};
    QCoro::Task<ApiResult<QString>> download
        = downloadServerBackup(serverAddress(), key.data()->value, *path);
    const ApiResult<QString> written = co_await download;
    if (!apiResultHasNoError(written))
        co_return failure(u": "_s + errorMessageOf(written));
    co_return success(*path);
}

MoreActionOutcome MoreMenuState::update()
{
    // The first test guards against calling an empty function. A missing starter and one that
    // returns false give the same message, and success means only that the updater was started.
    if (!m_services.startUpdater || !m_services.startUpdater())
        return failure(Tr {u": بەرنامەی نوێکردنەوە نەدۆزرایەوە"_s, u": برنامه بروزرسانی پیدا نشد"_s,
                           u": the updater was not found"_s}.str());
    return success();
}

// Replaces the user with the guest profile, so later calls of currentUser() no longer see the
// former one. Local data and preferences are not cleared here.
void MoreMenuState::signOut()
{
    setSignedOut();
    setCurrentUser(guestProfile());
}

} // namespace kv
