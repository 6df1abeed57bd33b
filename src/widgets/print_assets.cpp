/*
 * Loads and stores what printing draws on: fonts, logo, header picture and the print settings
 * sets. loadPrintFontsAndLogo is the entry after sign-in: it fills fonts and sets before its first
 * wait, then lets logo, header and unsent sets run side by side. savePrintSettings writes the
 * local preference first, raises a pending mark and drops it once the server has taken the row.
 * While the mark stands, loading prefers the local copy and sendPendingPrintSettings sends it
 * again.
 */
#include "widgets/print_assets.h"

#include "api/error_decoding.h"
#include "api/server_settings.h"
#include "api/setting_repository.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "models/enum_names.h"
#include "models/model_context.h"
#include "platform/log/logger.h"
#include "platform/worker_threads.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace kv {

PrintAssets &printAssets()
{
    // Built on the first call, not during static initialisation, so its QFont members need not
    // exist before the application object does.
    static PrintAssets assets;
    return assets;
}

namespace {

const QString remoteKey = u"invoiceRemoteSettingOnOff"_s;

// The installed Noto file of that base name, empty when there is none.
QString installedNotoFont(const QString &baseName)
{
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  u"fonts/truetype/noto/"_s + baseName + u".ttf"_s);
}

// The interface family stays in place when the path is empty or the file yields no family. The map
// has no lock, so calls must come from one thread.
QFont fontFrom(const QString &path, bool bold)
{
    // Each sign-in asks again; the file is added to the font database once.
    static QHash<QString, QString> loaded;
    QString family = interfaceFontFamily();
    if (!path.isEmpty()) {
        auto found = loaded.constFind(path);
        if (found == loaded.constEnd()) {
            const int id = QFontDatabase::addApplicationFont(path);
            // A file that fails to load has the id -1, for which the family list is empty, so one
            // check covers both cases.
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                logError(u"The print font %1 cannot be loaded"_s.arg(path));
            // A failed file is stored too, with an empty family: it is neither tried nor logged
            // again in this run.
            found = loaded.insert(path, families.value(0));
        }
        if (!found->isEmpty())
            family = *found;
    }
    QFont font(family);
    font.setBold(bold);
    return font;
}

// One picture of the server, null when it cannot be had. Not through the image disk cache:
// a logo or header changed on the server shows at the next sign-in.
QCoro::Task<QImage> fetchServerImage(QString address)
{
    static QNetworkAccessManager *network = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request {QUrl(address)};
    // A transfer that stands still for 20 seconds is aborted and ends as an error, so the wait
    // below finishes even when the server goes silent.
    request.setTransferTimeout(20000);
    QNetworkReply *reply = network->get(request);
    co_await reply;
    // Deletion waits for the event loop, so error() and readAll() below still work; both have to
    // come before the next co_await.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        co_return QImage();
    // Decoded on a worker: the first picture of a run also loads the image format plugins,
    // which held the interface thread for tens of milliseconds.
    QFuture<QImage> decoding = QtConcurrent::run(&workerThreads(), [data = reply->readAll()] {
        // The worker holds only the bytes, not the reply, which belongs to the interface thread.
        // Bytes that do not decode leave the image null, the same answer as a failed request.
        QImage image;
        image.loadFromData(data);
        return image;
    });
    const QImage image = co_await decoding;
    co_return image;
}

// The address is taken by value: the copy lives in the coroutine frame and stays valid across the
// wait, where a reference could dangle.
QCoro::Task<void> loadLogo(QString serverAddress)
{
    QImage logo;
    if (!serverAddress.isEmpty()) {
        QCoro::Task<QImage> fetch = fetchServerImage(serverAddress + u"/public/avatar/profile/0.webp"_s);
        logo = co_await fetch;
    }
    if (!logo.isNull())
        printAssets().logo = printImageOf(logo);
    else if (printAssets().logo.isNull())
        printAssets().logo = printImageOf(QImage(u":/"_s + QString::fromUtf16(fallbackLogoAsset)));
}

QCoro::Task<void> loadHeader(QString serverAddress)
{
    QImage header;
    if (!serverAddress.isEmpty()) {
        QCoro::Task<QImage> fetch
            = fetchServerImage(serverAddress + u"/public/media/invoiceheader.webp"_s);
        header = co_await fetch;
    }
    setInvoiceHeader(header);
    // Set whatever the outcome, also for an empty address: it says the look-up is over, not that a
    // header exists.
    printAssets().headerLookedUp = true;
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The server's copy of a set, for the next look at it this run.
void keepServerText(ServerSettingKeys key, const QString &text)
{
    const std::vector<InvoicePrintSettings> &sets = invoicePrintTemplates();
    // Sets and server texts are paired by index; the second bound covers a list of texts shorter
    // than the sets.
    for (size_t i = 0; i < sets.size() && i < serverSettings().invoicePrintTemplates.size(); ++i)
        if (sets[i].templateKey == key)
            serverSettings().invoicePrintTemplates[i] = text;
}

// Answers an empty string for success and a reason otherwise. options is the coroutine's own copy,
// so the writer and what it captured stay alive until the answer is in.
QCoro::Task<QString> sendServerRow(PrintSettingsSave options, Setting row, ServerSettingKeys key)
{
    if (!options.writer)
        options.writer = [](Setting r) { return SettingRepository().repoUpdateSetting(r); };
    QCoro::Task<ApiResult<Setting>> task = options.writer(row);
    const ApiResult<Setting> result = co_await task;
    if (!apiResultHasNoError(result)) {
        const QString reason = errorMessageOf(result);
        logError(u"Print template %1 was not saved on the server: %2"_s.arg(row.name, reason));
        // An error without a message still needs some text, because both callers read an empty
        // answer as success.
        co_return reason.isEmpty() ? u"not saved on the server"_s : reason;
    }
    // Once the pending mark is gone, loadPrintSettings prefers this list again; the older text
    // there would undo the save.
    keepServerText(key, row.value);
    co_return QString();
}

} // namespace

QString printFontFile(const LanguageProfile &profile)
{
    const QString bundled = u":/assets/fonts/"_s + profile.fontFile + u".ttf"_s;
    if (QFile::exists(bundled))
        return bundled;
    const QString installed = installedNotoFont(profile.fontFile);
    if (!installed.isEmpty())
        return installed;
    // A font not ours to ship: the face of the interface stands in.
    return installedNotoFont(interfaceFontFamily().remove(u' ') + u"-Regular"_s);
}

QImage printImageOf(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage paper(image.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so without the fill the transparent parts would show
    // random content.
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    return paper;
}

void setInvoiceHeader(const QImage &image)
{
    printAssets().header = image;
    printAssets().headerPrint = printImageOf(image);
}

void loadPrintSettings(InvoicePrintSettings &set, bool remoteOn, const QString &serverText,
                       AppSettings &settings)
{
    const QString key = enumName(set.templateKey);
    QJsonObject json;
    // A local copy the server has not taken yet is newer than the server's text.
    const bool pending = settings.readBool(printSettingsPendingKey(set.templateKey), false);
    // All three must hold. With remote on and a text present but the mark set, the local copy is
    // read, and the server's text stays unused until the mark is cleared.
    if (remoteOn && !serverText.isEmpty() && !pending) {
        const QJsonDocument doc = QJsonDocument::fromJson(serverText.toUtf8());
        if (!doc.isObject()) {
            // A damaged row leaves this set as it is; the others load.
            logError(u"Print template %1 from the server is not a JSON object"_s.arg(key));
            return;
        }
        json = doc.object();
    } else {
        QString error;
        const std::optional<QJsonObject> local = settings.readJsonSetting(key, &error);
        if (!local) {
            logError(u"Print template %1 unreadable: %2"_s.arg(key, error));
            // Leaving before the write at the end keeps the stored preference as it was.
            return;
        }
        json = *local;
    }
    readPrintSettings(set, json);
    settings.writeJsonSetting(key, json);
}

void loadPrintSettings(AppSettings &settings)
{
    const bool remoteOn = settings.readBool(remoteKey, true);
    std::vector<InvoicePrintSettings> &sets = invoicePrintTemplates();
    const auto &texts = serverSettings().invoicePrintTemplates;
    // A set with no entry in texts is skipped altogether, its local preference included.
    for (size_t i = 0; i < sets.size() && i < texts.size(); ++i)
        loadPrintSettings(sets[i], remoteOn, texts[i], settings);
    setCurrentPrintTemplate(0);
}

// settings must outlive this task: sendPendingPrintSettings still clears marks in it after its
// waits.
QCoro::Task<void> loadPrintFontsAndLogo(AppSettings &settings)
{
    PrintAssets &assets = printAssets();
    assets.fontPath = printFontFile(currentProfile());
    assets.regularFont = fontFrom(assets.fontPath, false);
    assets.boldFont = fontFrom(assets.fontPath, true);
    // The sets first: they need no server, and a print started meanwhile uses them.
    loadPrintSettings(settings);
    const QString server = modelContext().serverAddress;
    // A QCoro task starts running when it is called, so all three are under way before the first
    // co_await, which then only collects the results.
    QCoro::Task<void> logo = loadLogo(server);
    QCoro::Task<void> header = loadHeader(server);
    // Has to follow the loading of the sets: a marked set was filled from its local copy there,
    // and that content is what is sent.
    QCoro::Task<void> pending = sendPendingPrintSettings(settings);
    co_await logo;
    co_await header;
    co_await pending;
}

QString printSettingsPendingKey(ServerSettingKeys templateKey)
{
    return enumName(templateKey) + u"NotOnServer"_s;
}

QCoro::Task<PrintSettingsSaved> savePrintSettings(AppSettings &settings,
                                                  InvoicePrintSettings set,
                                                  PrintSettingsSave options)
{
    PrintSettingsSaved saved;
    const QString key = enumName(set.templateKey);
    const QJsonObject json = writePrintSettings(set);
    saved.local = settings.writeJsonSetting(key, json);
    if (!saved.local)
        logError(u"Print template %1 was not saved on this device"_s.arg(key));
    // Leaves the mark untouched: a save kept on this device is not queued for the server, and a
    // mark from an earlier save stays.
    if (!options.serverCopy || !settings.readBool(remoteKey, true))
        co_return saved;
    Setting row;
    row.name = key;
    row.value = jsonText(json);
    row.syncFlag = SyncFlag::NON;
    const QString pendingKey = printSettingsPendingKey(set.templateKey);
    // Raised before the request goes out, so the mark already stands if the program ends during
    // the wait. Without a local copy there is nothing newer to protect.
    if (saved.local)
        settings.writeBool(pendingKey, true);
    QCoro::Task<QString> send = sendServerRow(options, row, set.templateKey);
    saved.serverError = co_await send;
    // After a failed local write a mark left by an earlier save stays, even though the server took
    // this row.
    if (saved.serverError.isEmpty() && saved.local)
        settings.writeBool(pendingKey, false);
    co_return saved;
}

QCoro::Task<void> sendPendingPrintSettings(AppSettings &settings, PrintSettingsSave options)
{
    if (!settings.readBool(remoteKey, true))
        co_return;
    // Copied: the sets may be loaded again while a row is on its way.
    const std::vector<InvoicePrintSettings> sets = invoicePrintTemplates();
    for (const InvoicePrintSettings &set : sets) {
        const QString pendingKey = printSettingsPendingKey(set.templateKey);
        // Read right before each send, after the waits for earlier rows, so a set that
        // savePrintSettings has delivered meanwhile is skipped.
        if (!settings.readBool(pendingKey, false))
            continue;
        Setting row;
        row.name = enumName(set.templateKey);
        row.value = jsonText(writePrintSettings(set));
        row.syncFlag = SyncFlag::NON;
        QCoro::Task<QString> send = sendServerRow(options, row, set.templateKey);
        // A refused row keeps its mark for the next attempt, and the loop goes on to the other
        // sets.
        if ((co_await send).isEmpty())
            settings.writeBool(pendingKey, false);
    }
}

} // namespace kv
