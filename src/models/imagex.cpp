/*
 * Builds image references and converts images and media files to and from JSON. makeImageRef is
 * the entry point for references: it uses an installed builder if there is one, otherwise
 * defaultImageRef, which joins the server address, a folder for the image kind and the file name.
 * Server address and product list view come from modelContext(), so the same arguments can give
 * different addresses over time. Media files keep their original MIME text beside the group it was
 * sorted into, so that writing can return it unchanged.
 */
#include "models/imagex.h"

#include "models/model_context.h"

using namespace Qt::StringLiterals;

namespace kv {

Imagex placeholderImage()
{
    Imagex image;
    image.address = u"assets/placeholder.png"_s;
    image.localAddress = image.address;
    image.altText = u"no image"_s;
    image.isLocal = true;
    return image;
}

// Folder and file name are joined as they are, so the folder must end with a slash.
Imagex initImagex(qint64 id, const QString &folder, const QString &filename)
{
    Imagex image;
    image.id = id;
    image.address = folder + filename;
    image.filename = filename;
    return image;
}

// The address is stored under "path". These three keys are the ones imagexFromJson requires;
// localAddress, altText and isLocal are not written.
JsonMap imagexToJson(const Imagex &image)
{
    JsonMap m;
    m.insert(u"id"_s, image.id);
    m.insert(u"filename"_s, image.filename);
    m.insert(u"path"_s, image.address);
    return m;
}

std::optional<Imagex> imagexFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Imagex");
    Imagex image;
    image.id = in.reqInt(u"id"_s);
    image.address = in.reqStr(u"path"_s);
    image.filename = in.reqStr(u"filename"_s);
    image.altText = in.strOr(u"altText"_s);
    image.isLocal = in.boolOr(u"isLocal"_s, false);
    if (!in.finish(error))
        return std::nullopt;
    return image;
}

// An unset argument keeps the old value, while an empty string replaces it.
Imagex imagexCopyWith(const Imagex &image, std::optional<QString> address,
                      std::optional<QString> localAddress)
{
    Imagex copy = image;
    if (address)
        copy.address = *address;
    if (localAddress)
        copy.localAddress = *localAddress;
    return copy;
}

// Each path begins and ends with a slash, because the server address is put directly before it and
// the file name directly after.
QString imageKindPath(MediaFieldname kind)
{
    switch (kind) {
    case MediaFieldname::profile:
        return u"/public/avatar/profile/"_s;
    case MediaFieldname::customer:
        return u"/public/avatar/customer/"_s;
    case MediaFieldname::brand:
        return u"/public/media/brand/"_s;
    case MediaFieldname::productcategory:
        return u"/public/avatar/productcategory/"_s;
    case MediaFieldname::productgroup:
        return u"/public/avatar/productgroup/"_s;
    case MediaFieldname::product:
        // The list view is looked up on every call, so switching to or from TILE1 changes the
        // product addresses built afterwards, not those already made.
        if (modelContext().productListView == ListViewMode::TILE1)
            return u"/public/gallery/"_s;
        return u"/public/avatar/product/"_s;
    default:
        return {};
    }
}

QString imageKindFolder(MediaFieldname kind)
{
    const QString path = imageKindPath(kind);
    // A kind without a path stays empty instead of becoming the bare server address;
    // defaultImageRef relies on this to choose its fallback.
    return path.isEmpty() ? QString() : modelContext().serverAddress + path;
}

Imagex defaultImageRef(qint64 id, const std::optional<QString> &filename, MediaFieldname kind)
{
    Imagex image;
    image.id = id;
    image.filename = filename.value_or(QString());
    // Only an absent file name gives the placeholder; an empty one counts as given.
    if (!filename) {
        image.address = u"assets/placeholder.png"_s;
    } else {
        const QString folder = imageKindFolder(kind);
        // For id 42 and file "a.png", kind customer gives the server address plus
        // "/public/avatar/customer/a.png". Kind banner has no folder in imageKindPath, so the
        // address ends in "/public/avatar/product/42.webp" and the file name does not appear in
        // it.
        image.address = !folder.isEmpty() ? folder + *filename
                                          : modelContext().serverAddress
                + u"/public/avatar/product/"_s + QString::number(id) + u".webp"_s;
    }
    image.altText = u"no image"_s;
    image.isLocal = false;
    return image;
}

namespace {
ImageRefBuilder &imageRefBuilderStore()
{
    // A function-local static is created on first use, so a builder can be installed even during
    // the start-up of other static objects.
    static ImageRefBuilder builder;
    return builder;
}
} // namespace

// Replaces the earlier builder for all later calls of makeImageRef; an empty one brings back
// defaultImageRef.
void setImageRefBuilder(ImageRefBuilder builder)
{
    imageRefBuilderStore() = std::move(builder);
}

Imagex makeImageRef(qint64 id, const std::optional<QString> &filename, MediaFieldname kind)
{
    if (const ImageRefBuilder &builder = imageRefBuilderStore())
        return builder(id, filename, kind);
    return defaultImageRef(id, filename, kind);
}

// ---- MediaFile ----

std::optional<MimeType> mimeTypeFromText(const QString &text)
{
    // Exact value names are tried first, since mimeTypeText may have written one and such a name
    // need not contain a slash.
    for (int i = 0; i < enumCount<MimeType>(); ++i) {
        if (enumName(MimeType(i)) == text)
            return MimeType(i);
    }
    const QString t = text.trimmed().toLower();
    const qsizetype slash = t.indexOf(u'/');
    // Covers both a text with no slash (-1) and one with nothing before it (0), such as "/png".
    if (slash <= 0)
        return std::nullopt;
    // Both views point into t, which therefore has to stay alive and unchanged until the last
    // comparison.
    const QStringView type = QStringView(t).left(slash);
    const QStringView sub = QStringView(t).mid(slash + 1);
    // The subtype is ignored here, so "image/png" also gives image_jpeg; the exact text survives
    // only in MediaFile::mimeText.
    if (type == u"image")
        return MimeType::image_jpeg;
    if (type == u"audio")
        return MimeType::AudioMimeType;
    if (type == u"video")
        return MimeType::VideoMimeType;
    static const QStringList archives = {
        u"zip"_s,     u"x-zip-compressed"_s, u"x-rar-compressed"_s,
        u"vnd.rar"_s, u"x-7z-compressed"_s,  u"x-tar"_s,
        u"gzip"_s,    u"x-gzip"_s,           u"x-bzip2"_s,
        u"x-xz"_s,
    };
    // The subtype must match a list entry in full, whereas the office formats below are matched by
    // prefix, so "application/vnd.ms-excel" counts as a document.
    if (type == u"application" && archives.contains(sub.toString()))
        return MimeType::ArchiveMimeType;
    if (type == u"text")
        return MimeType::DocumentMimeType;
    if (type == u"application"
        && (sub == u"pdf" || sub == u"msword" || sub == u"rtf" || sub == u"json"
            || sub.startsWith(u"vnd.openxmlformats") || sub.startsWith(u"vnd.ms-")
            || sub.startsWith(u"vnd.oasis.opendocument")))
        return MimeType::DocumentMimeType;
    return std::nullopt;
}

// The fallback has to be the same value as in mediaFileFromJson. An unknown "foo/bar" is read as
// AudioMimeType, and the same fallback here makes the comparison succeed, so "foo/bar" is written
// back. With a different fallback the original text would be lost.
QString mimeTypeText(const MediaFile &file)
{
    // "image/png" goes back as "image/png", not as the name of its group; only a type changed
    // since reading is written by its name.
    if (!file.mimeText.isEmpty()
        && mimeTypeFromText(file.mimeText).value_or(MimeType::AudioMimeType) == file.mimetype)
        return file.mimeText;
    return enumName(file.mimetype);
}

std::optional<MediaFile> mediaFileFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"MediaFile");
    MediaFile f;
    f.id = in.reqInt(u"id"_s);
    f.size = in.reqInt(u"size"_s);
    f.filename = in.reqStr(u"filename"_s);
    // An unknown field name or type does not fail the reader; enumFromName returns the first value
    // of the enumeration.
    f.fieldname = enumFromName<MediaFieldname>(in.reqStr(u"fieldname"_s));
    f.type = enumFromName<MediaFileType>(in.reqStr(u"type"_s));
    f.mimeText = in.reqStr(u"mimetype"_s);
    f.mimetype = mimeTypeFromText(f.mimeText).value_or(MimeType::AudioMimeType);
    f.path = in.strOr(u"path"_s);
    f.entityRef = in.intOr(u"entityRef"_s, 1);
    f.idRef = in.intOr(u"idRef"_s, 0);
    f.index = in.intOr(u"index"_s, 0);
    // The owner is only checked, not stored. A missing key takes "0" and passes, while a text such
    // as "abc" rejects the whole file.
    const QString owner = in.strOr(u"owner"_s, u"0"_s);
    bool ok = false;
    owner.toLongLong(&ok);
    if (!ok)
        in.fail(u"MediaFile: key \"owner\" is not the text of an integer: "_s + owner);
    if (!in.finish(error))
        return std::nullopt;
    return f;
}

JsonMap mediaFileToJson(const MediaFile &f)
{
    JsonMap m;
    m.insert(u"id"_s, f.id);
    m.insert(u"fieldname"_s, enumName(f.fieldname));
    m.insert(u"filename"_s, f.filename);
    m.insert(u"type"_s, enumName(f.type));
    m.insert(u"path"_s, f.path);
    m.insert(u"mimetype"_s, mimeTypeText(f));
    m.insert(u"size"_s, f.size);
    m.insert(u"entityRef"_s, f.entityRef);
    m.insert(u"idRef"_s, f.idRef);
    m.insert(u"index"_s, f.index);
    return m;
}

Imagex imagexFromMediaFile(const MediaFile &f)
{
    Imagex image;
    image.id = f.id;
    image.filename = f.filename;
    image.address = f.path;
    // The alternative text is the enumeration's type name, a dot and the value name, not a text
    // meant for the user.
    image.altText = enumText(f.fieldname);
    image.isLocal = false;
    return image;
}

JsonMap mediaQueryKeyToJson(const MediaQueryKey &key)
{
    JsonMap m;
    m.insert(u"entityRef"_s, key.entityRef);
    m.insert(u"fieldname"_s, key.fieldname);
    return m;
}

// This table differs from imageKindPath: banner and social have a folder only here, while profile,
// customer and product are empty here and have a path only there.
QHash<MediaFieldname, QString> buildMediaFolders(const QString &server)
{
    return {
        {MediaFieldname::productcategory, server + u"/public/avatar/productcategory/"_s},
        {MediaFieldname::productgroup, server + u"/public/avatar/productgroup/"_s},
        {MediaFieldname::banner, server + u"/public/media/banner/"_s},
        {MediaFieldname::social, server + u"/public/media/social/"_s},
        {MediaFieldname::brand, server + u"/public/media/brand/"_s},
        {MediaFieldname::photo, QString()},
        {MediaFieldname::profile, QString()},
        {MediaFieldname::customer, QString()},
        {MediaFieldname::productgallery, QString()},
        {MediaFieldname::product, QString()},
        {MediaFieldname::inout, QString()},
    };
}

const QHash<MediaFieldname, QString> &mediaFolders()
{
    // Built once, on the first call, so the server address must be set before then; a later change
    // does not reach this table, though imageKindFolder does pick it up.
    static const QHash<MediaFieldname, QString> folders
        = buildMediaFolders(modelContext().serverAddress);
    return folders;
}

} // namespace kv
