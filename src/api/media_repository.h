#pragma once

#include "models/api_result.h"
#include "models/imagex.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace kv {

// The upload mutation of a file's use: UploadPhoto for photo, banner, social, brand and media;
// UploadGallery for productgallery; UploadAvatar for every other use.
struct UploadRoute
{
    QString operationName; // "UploadAvatar", "UploadGallery", "UploadPhoto"
    QString rootField; // "uploadAvatar", "uploadGallery", "uploadPhoto"
};
UploadRoute uploadRouteFor(MediaFieldname fieldname);

// The server's stored files. There is no local store: every call goes to the server.
class MediaRepository
{
public:
    // At most the first 50 files of one owner and use, lowest id first.
    QCoro::Task<ApiResult<QList<MediaFile>>> list(MediaQueryKey key) const;
    QCoro::Task<ApiResult<MediaFile>> update(MediaFile file) const;
    // Succeeds with no data.
    QCoro::Task<ApiResult<MediaFile>> remove(MediaFile file) const;
    // Sends the local file as a GraphQL multipart request (form field "upload", the file's
    // base name and its real content type) with the mutation of its use; answers the server's
    // record of the stored file.
    QCoro::Task<ApiResult<MediaFile>> upload(MediaFile file, QString localPath) const;
};

} // namespace kv
