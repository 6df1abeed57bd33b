#pragma once

// The records the gallery sends for its images, named by one rule, and the providers
// through which screens list an entity's files and send a changed record.

#include "features/route_extras.h"
#include "models/api_result.h"
#include "models/imagex.h"
#include "platform/state/future_provider.h"
#include "platform/state/providers.h"

namespace kv {

// The entity kind number of the files: the kind's position among the media kinds.
qint64 mediaEntityRef(MediaFieldname kind);

// The file name of an image of the request at a position: the bare owner id for the first
// profile image; else the image's own name; else the owner id, with "-" and the position
// for gallery, banner and social images, and ".webp" when withExtension (updates) is set.
QString galleryFileName(const UploadRequest &request, int index, const Imagex &image,
                        bool withExtension);
// The record of one image: its id, the request's kind, owner and entity kind, the name by
// the rule above, its address as path, an image of type image/jpeg, the size and position.
MediaFile buildGalleryMediaFile(const UploadRequest &request, int index, const Imagex &image,
                                qint64 size, bool withExtension);

// The files of one entity kind and use (at most 50, lowest id first).
using EntityFilesProvider = FutureProvider<ApiResult<QList<MediaFile>>>;
extern const Family<EntityFilesProvider, MediaQueryKey> entityFilesProvider;

// A record to send as it is: every field tells two records apart (the record's own equality
// looks at the id and the name only, and a moved image differs by its position).
struct MediaUpdateKey
{
    MediaFile file;
    bool operator==(const MediaUpdateKey &o) const;
};
// Reading it sends the record (fileUpdate); its value is the outcome, marked UPDATE.
using MediaUpdateProvider = FutureProvider<ApiResult<MediaFile>>;
extern const Family<MediaUpdateProvider, MediaUpdateKey> mediaUpdateProvider;

} // namespace kv
