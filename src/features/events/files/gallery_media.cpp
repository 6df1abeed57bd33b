/*
 * Turns a gallery image and its request into the media record that uploads and updates send, and
 * offers the listing and updating of such records as auto-disposed providers. The file name is
 * worked out first, then placed in the record with the kind, owner and position.
 */
#include "features/events/files/gallery_media.h"

#include "api/media_repository.h"

using namespace Qt::StringLiterals;

namespace kv {

// The enum's number itself is the reference, so renumbering the kinds would change both queries
// and records.
qint64 mediaEntityRef(MediaFieldname kind)
{
    return qint64(kind);
}

QString galleryFileName(const UploadRequest &request, int index, const Imagex &image,
                        bool withExtension)
{
    const QString owner = QString::number(request.ownerId);
    // The company logo and a user's avatar are read back at the owner's bare id.
    if (request.kind == MediaFieldname::profile && index == 0)
        return owner;
    // A name the image already has is returned as it is, whatever withExtension says.
    if (!image.filename.isEmpty())
        return image.filename;
    const bool numbered = request.kind == MediaFieldname::productgallery
        || request.kind == MediaFieldname::banner || request.kind == MediaFieldname::social;
    // Owner 12 at index 3 gives 12-3, or 12-3.webp with the extension; a kind that is not numbered
    // gives 12 or 12.webp.
    const QString base = numbered ? owner + u'-' + QString::number(index) : owner;
    return withExtension ? base + u".webp"_s : base;
}

MediaFile buildGalleryMediaFile(const UploadRequest &request, int index, const Imagex &image,
                                qint64 size, bool withExtension)
{
    MediaFile f;
    f.id = image.id;
    f.fieldname = request.kind;
    f.filename = galleryFileName(request, index, image, withExtension);
    f.type = MediaFileType::image;
    f.path = image.address;
    f.mimetype = MimeType::image_jpeg;
    f.size = size;
    f.entityRef = mediaEntityRef(request.kind);
    f.idRef = request.ownerId;
    f.index = index;
    return f;
}

const Family<EntityFilesProvider, MediaQueryKey> entityFilesProvider(
    u"entityFilesProvider"_s,
    [](Ref, const MediaQueryKey &key) { return MediaRepository().list(key); },
    Lifetime::AutoDispose);

// Compares field by field, so a field added to MediaFile does not count until it is listed here.
bool MediaUpdateKey::operator==(const MediaUpdateKey &o) const
{
    const MediaFile &a = file;
    const MediaFile &b = o.file;
    return a.id == b.id && a.fieldname == b.fieldname && a.filename == b.filename
        && a.type == b.type && a.path == b.path && a.mimetype == b.mimetype
        && a.mimeText == b.mimeText && a.size == b.size && a.entityRef == b.entityRef
        && a.idRef == b.idRef && a.index == b.index;
}

namespace {
// Takes the record by value, so the coroutine owns it across the await and does not depend on the
// caller's key.
QCoro::Task<ApiResult<MediaFile>> sendUpdate(MediaFile file)
{
    QCoro::Task<ApiResult<MediaFile>> sent = MediaRepository().update(std::move(file));
    const ApiResult<MediaFile> outcome = co_await sent;
    co_return copyApiResultWithActionType(outcome, ActionType::UPDATE);
}
} // namespace

const Family<MediaUpdateProvider, MediaUpdateKey> mediaUpdateProvider(
    u"mediaUpdateProvider"_s, [](Ref, const MediaUpdateKey &key) { return sendUpdate(key.file); },
    Lifetime::AutoDispose);

} // namespace kv
