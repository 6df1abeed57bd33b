#pragma once

// Image references and file records.

#include "models/json_io.h"
#include "models/media_enums.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace kv {

// The reference to one picture or file on the server, or to a local asset.
struct Imagex
{
    qint64 id = 0;
    QString address; // the address or asset path to load the image from
    QString localAddress; // a path on this device
    QString filename;
    QString altText;
    bool isLocal = false;

    bool operator==(const Imagex &) const = default;
};

// The placeholder of a record without an image: id 0, address and local address
// "assets/placeholder.png", no file name, alternative text "no image", local.
Imagex placeholderImage();

// address = folder followed by the file name; empty local address and alternative text.
Imagex initImagex(qint64 id, const QString &folder, const QString &filename);

// {"id", "filename", "path"}.
JsonMap imagexToJson(const Imagex &image);
// "id", "path", "filename" required; "altText" "", "isLocal" false; the local address is lost.
std::optional<Imagex> imagexFromJson(const QJsonObject &json, QString *error = nullptr);
// A copy with a new address and/or local address; everything else kept.
Imagex imagexCopyWith(const Imagex &image, std::optional<QString> address = std::nullopt,
                      std::optional<QString> localAddress = std::nullopt);

// The avatar or media folder of an image kind under the current server address: profile, customer,
// brand, productcategory, productgroup and product (the gallery folder in the TILE1 product list
// view). Other kinds have no folder (empty text).
QString imageKindFolder(MediaFieldname kind);
// The same folder without the server address ("/public/avatar/profile/"); empty for none.
QString imageKindPath(MediaFieldname kind);
// The image reference of a record, as the record readers make it.
// When the server client has installed its builder (setImageRefBuilder), that builder makes
// it; otherwise models' own form: the folder of the kind followed by the file
// name, for a kind without a folder the product avatar folder followed by the id and ".webp",
// without a file name the placeholder address "assets/placeholder.png"; alternative text
// "no image", not local.
Imagex makeImageRef(qint64 id, const std::optional<QString> &filename, MediaFieldname kind);
// Models' own form, whatever builder is installed.
Imagex defaultImageRef(qint64 id, const std::optional<QString> &filename, MediaFieldname kind);
using ImageRefBuilder
    = std::function<Imagex(qint64 id, const std::optional<QString> &filename, MediaFieldname kind)>;
// Installed by the server client (its builder must not call makeImageRef back).
void setImageRefBuilder(ImageRefBuilder builder);

// ---- File records ----

struct MediaFile
{
    qint64 id = 0;
    MediaFieldname fieldname = MediaFieldname::photo;
    QString filename;
    MediaFileType type = MediaFileType::archive;
    QString path;
    MimeType mimetype = MimeType::AudioMimeType;
    // The MIME text as read ("image/png"); written back as it is unless `mimetype` was changed.
    QString mimeText;
    qint64 size = 0;
    qint64 entityRef = 1;
    qint64 idRef = 0;
    qint64 index = 0;

    // Equality fields: id, filename.
    bool operator==(const MediaFile &o) const { return id == o.id && filename == o.filename; }
};

// Maps a MIME text by its type ("image/jpeg" is an image, not audio):
// "image/…" image_jpeg, "audio/…" AudioMimeType, "video/…" VideoMimeType, archives
// (zip, rar, 7z, tar, gzip, …) ArchiveMimeType, documents (pdf, text, office, …)
// DocumentMimeType; an enumeration name reads as itself; nullopt for anything else.
std::optional<MimeType> mimeTypeFromText(const QString &text);
// The text written for a file's MIME type: the text that was read while `mimetype` is still
// what it was read as, else the value's name.
QString mimeTypeText(const MediaFile &file);

std::optional<MediaFile> mediaFileFromJson(const QJsonObject &json, QString *error = nullptr);
JsonMap mediaFileToJson(const MediaFile &file);
// id and filename of the file, address its path, altText the use's text form
// ("MediaFieldname.product"), not local.
Imagex imagexFromMediaFile(const MediaFile &file);

// The key that lists the stored files of one owner and use.
struct MediaQueryKey
{
    qint64 entityRef = 0;
    QString fieldname;
    bool operator==(const MediaQueryKey &) const = default;
};
JsonMap mediaQueryKeyToJson(const MediaQueryKey &key);

// The server folders by use, built once on first use with the server address of that moment.
const QHash<MediaFieldname, QString> &mediaFolders();
QHash<MediaFieldname, QString> buildMediaFolders(const QString &serverAddress);

} // namespace kv
