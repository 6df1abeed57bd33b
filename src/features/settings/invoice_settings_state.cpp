/*
 * Edits the current print template in memory, stores it on request, and keeps the invoice header
 * picture in step with the server's media file. The setters write straight into the object
 * current() refers to, so nothing is stored until save() passes that object to savePrintSettings.
 * The header goes another way: uploadHeader and removeHeader talk to MediaRepository and change
 * the shown picture only after the server agrees. They share one file id held outside the class,
 * so it outlives any single state object.
 */
#include "features/settings/invoice_settings_state.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "api/server_settings.h"
#include "core/texts.h"
#include "platform/log/logger.h"
#include "platform/printing.h"

#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// The server's record of the header uploaded this run; the firm's header (0) otherwise.
qint64 &invoiceHeaderFileId()
{
    // Starts at 0 and is lost when the program ends, which is why removeHeader can also find the
    // record by name.
    static qint64 id = 0;
    return id;
}

// The filename set here is the one removeHeader searches for, so the two must change together.
MediaFile invoiceHeaderFile()
{
    MediaFile file;
    file.id = 0;
    file.filename = u"invoiceheader"_s;
    file.type = MediaFileType::image;
    file.mimetype = MimeType::image_jpeg;
    file.entityRef = 0;
    return file;
}
} // namespace

// The path is taken by value because the coroutine still needs it after it suspends, when a
// caller's string may be gone.
QCoro::Task<QString> InvoiceSettingsState::uploadHeader(QString path)
{
    // Decoding comes first, so a missing or undecodable file ends here with a message and no
    // request is sent.
    const QImage picked(path);
    if (picked.isNull())
        co_return Tr {u"وێنەکە ناخوێندرێتەوە"_s, u"تصویر خوانده نشد"_s, u"The image cannot be read"_s}
            .str();
    MediaFile file = invoiceHeaderFile();
    file.fieldname = MediaFieldname::media;
    file.size = QFileInfo(path).size();
    QCoro::Task<ApiResult<MediaFile>> upload = MediaRepository().upload(file, path);
    const ApiResult<MediaFile> result = co_await upload;
    if (!apiResultHasNoError(result))
        co_return errorMessageOf(result); // the header shown and printed stays as it was
    // The header changes once the server holds it.
    if (result.data())
        invoiceHeaderFileId() = result.data()->id;
    // The picture decoded above is shown directly, without fetching it back from the server.
    setInvoiceHeader(picked);
    invoiceHeaderLookedUp() = true;
    co_return QString();
}

// Takes the id from this run's upload if there is one, else from the firm's list. Each failure
// returns before the header is cleared.
QCoro::Task<QString> InvoiceSettingsState::removeHeader()
{
    qint64 id = invoiceHeaderFileId();
    if (id <= 0) {
        // Uploaded in an earlier run: its own record, found by its name among the firm's
        // media files; no other record is touched.
        QCoro::Task<ApiResult<QList<MediaFile>>> list
            = MediaRepository().list(MediaQueryKey {0, u"media"_s});
        const ApiResult<QList<MediaFile>> files = co_await list;
        if (!apiResultHasNoError(files))
            co_return errorMessageOf(files);
        const auto stored = files.data().value_or(QList<MediaFile>());
        // The first record with the exact name wins; if none matches, id stays 0 and the message
        // below is returned.
        for (const MediaFile &f : stored) {
            if (f.filename == u"invoiceheader"_s) {
                id = f.id;
                break;
            }
        }
        if (id <= 0)
            co_return Tr {u"هیچ سەردێڕێکی پسوڵە لە ڕاژەکار نییە"_s,
                          u"سربرگ فاکتوری روی سرور نیست"_s,
                          u"There is no invoice header on the server"_s}
                .str();
    }
    MediaFile file = invoiceHeaderFile();
    file.fieldname = MediaFieldname::media;
    file.id = id;
    QCoro::Task<ApiResult<MediaFile>> remove = MediaRepository().remove(file);
    const ApiResult<MediaFile> result = co_await remove;
    if (!apiResultHasNoError(result))
        co_return errorMessageOf(result); // the header stays in the preview and in prints
    // Back to 0, so that a later removal searches the list instead of reusing a deleted id.
    invoiceHeaderFileId() = 0;
    setInvoiceHeader(QImage());
    // With a null picture, this flag means the header is known to be absent, not still to be
    // looked for.
    invoiceHeaderLookedUp() = true;
    co_return QString();
}

// m_rows receives a copy of the writer before m_writer takes it by move; the members are
// initialised in declaration order, so swapping them in the class would hand m_rows an emptied
// writer.
InvoiceSettingsState::InvoiceSettingsState(std::shared_ptr<AppSettings> settings, AppRoles role,
                                           SettingsState::RowWriter writer)
    : m_settings(settings)
    , m_rows(settings, role, writer)
    , m_writer(std::move(writer))
{
    // Without a given writer, rows go through SettingRepository; a caller can pass its own to
    // replace that.
    if (!m_writer)
        m_writer = [](Setting setting) { return SettingRepository().repoUpdateSetting(setting); };
}

// The position in this list is the template's index: "Template 3" selects index 2. Reordering the
// names would make them point at other templates.
QStringList InvoiceSettingsState::templateNames()
{
    return {u"Template 1"_s, u"Template 2"_s, u"Template 3"_s, u"Template 4"_s};
}

// An index outside the list gives an empty string.
QString InvoiceSettingsState::editedTemplateName() const
{
    return templateNames().value(currentPrintTemplateIndex());
}

// An unknown name leaves the current template as it is.
void InvoiceSettingsState::chooseTemplate(const QString &name)
{
    const qsizetype index = templateNames().indexOf(name);
    if (index >= 0)
        setCurrentPrintTemplate(int(index));
}

QStringList InvoiceSettingsState::pageSizeNames()
{
    return {u"a4"_s, u"a5"_s, u"roll8cm"_s, u"roll57"_s};
}

void InvoiceSettingsState::choosePageSize(const QString &name)
{
    const PrintPageSize size = name == u"a5"   ? PrintPageSize::a5
        : name == u"a4"                        ? PrintPageSize::a4
        : name == u"roll57"                    ? PrintPageSize::roll57
                                               : PrintPageSize::roll8cm;
    setPrintPageSize(current(), size);
}

// The kv:: qualifier reaches the free function; without it the method would call itself.
QStringList InvoiceSettingsState::printerNames()
{
    return kv::printerNames();
}

// False means the user is not a manager and the template is untouched. True means changed in
// memory only, until save() runs.
bool InvoiceSettingsState::setPrinter(const QString &name)
{
    if (!isManager())
        return false;
    current().printername = name;
    return true;
}

bool InvoiceSettingsState::setPrinterLabel(const QString &label)
{
    if (!isManager())
        return false;
    current().printerlable = label;
    return true;
}

bool InvoiceSettingsState::remoteOn() const
{
    return settingValues().invoiceRemoteSettingOnOff;
}

QString InvoiceSettingsState::setRemoteOn(bool on)
{
    return m_rows.saveBool(u"invoiceRemoteSettingOnOff"_s, on);
}

// A failed local write returns a message, while a server refusal still returns the empty text and
// is told through serverNote().
QCoro::Task<QString> InvoiceSettingsState::save()
{
    // The server's row is the firm's template, which only a manager changes.
    PrintSettingsSave options;
    options.serverCopy = isManager();
    options.writer = m_writer;
    QCoro::Task<PrintSettingsSaved> save = savePrintSettings(*m_settings, current(), options);
    const PrintSettingsSaved saved = co_await save;
    // Cleared only after the answer arrives, so the previous note stays readable while a save is
    // under way.
    m_serverNote.clear();
    if (!saved.local)
        co_return preferenceNotSavedText();
    if (!saved.serverError.isEmpty())
        m_serverNote = Tr {u"ڕێکخستنەکان لەم ئامێرە هەڵگیران، ڕاژەکار وەریانەگرت: %1"_s,
                      u"تنظیمات روی این دستگاه ذخیره شد، سرور آن را نپذیرفت: %1"_s,
                      u"The settings were kept on this device; the server did not take them: %1"_s}
            .str()
            .arg(saved.serverError);
    co_return QString();
}

} // namespace kv
