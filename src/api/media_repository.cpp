/*
 * Lists, changes, removes and uploads the server's media files over GraphQL. Listing goes through
 * the shared list runner, while the three mutations send their own request and turn the response
 * into an ApiResult. Update and upload ask for the same fields back and read the record through
 * recordOutcome; a removal needs no record. An exception thrown while a mutation is built or sent
 * becomes a failure result instead of reaching the awaiting caller.
 */
#include "api/media_repository.h"

#include "api/graphql_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Spliced into the update and upload mutations, so a field added here is asked for by both;
// filesQuery spells out its own list and has to be changed separately.
const QString fileSelection
    = u"    id\n    filename\n    fieldname\n    path\n    type\n    size\n    mimetype\n    entityRef\n    idRef\n    index\n"_s;

const QString filesQuery = u"query files($entityRef: Int = 0, $fieldname: String = \"\") {\n"
                           u"  files(\n    pagination: {page: 1, take: 50}\n    filter: "
                           u"{entityRef: $entityRef, fieldname: $fieldname}\n"
                           u"    orderby: {sortType: ASC, field: id}\n  ) {\n"
                           u"    id\n    fieldname\n    filename\n    type\n    path\n    size\n   "
                           u" mimetype\n    entityRef\n    idRef\n    index\n"
                           u"  }\n}\n"_s;

QString fileUpdateMutation()
{
    return u"mutation fileUpdate($updateMediaData: UpdateMediaDto!) {\n"
           u"  fileUpdate(updateMediaData: $updateMediaData) {\n"_s
        + fileSelection + u"  }\n}\n"_s;
}

const QString fileRemoveMutation
    = u"mutation fileRemove($id: Int!) {\n  fileRemove(id: $id) {\n    id\n  }\n}\n"_s;

QString uploadMutation(const UploadRoute &route)
{
    // The arg call fills only the literal before it, and fileSelection is appended afterwards. For
    // a banner the text begins with mutation UploadPhoto and calls uploadPhoto inside.
    return u"mutation %1($file: FileUpload!, $mediaData: CreateMediaDto!) {\n"
           u"  %2(file: $file, mediaData: $mediaData) {\n"_s.arg(route.operationName,
                                                                 route.rootField)
        + fileSelection + u"  }\n}\n"_s;
}

// The outcome of a mutation sent without the runner.
ApiResult<MediaFile> recordOutcome(const GraphQLResponse &response, const QString &rootField)
{
    // An exception wins over any data that came with it, so a partial answer is reported as an
    // error.
    if (response.exception)
        return ApiResultError<MediaFile>(*response.exception);
    const QJsonValue value = response.data ? response.data->value(rootField) : QJsonValue();
    // Missing data, a missing root field and a null one all end here, as none of them is an
    // object.
    if (!value.isObject())
        return ApiResultFailure<MediaFile>(u"No data returned from "_s + rootField);
    QString error;
    std::optional<MediaFile> file = mediaFileFromJson(value.toObject(), &error);
    if (!file)
        return ApiResultFailure<MediaFile>(error);
    return ApiResultData<MediaFile>(std::move(*file));
}

} // namespace

// The rootField is used twice by upload: it is written into the mutation, and the answer is then
// looked up under it.
UploadRoute uploadRouteFor(MediaFieldname fieldname)
{
    switch (fieldname) {
    case MediaFieldname::photo:
    case MediaFieldname::banner:
    case MediaFieldname::social:
    case MediaFieldname::brand:
    case MediaFieldname::media:
        return {u"UploadPhoto"_s, u"uploadPhoto"_s};
    case MediaFieldname::productgallery:
        return {u"UploadGallery"_s, u"uploadGallery"_s};
    // A value newly added to MediaFieldname lands here and uploads as an avatar until it gets a
    // case above.
    default:
        return {u"UploadAvatar"_s, u"uploadAvatar"_s};
    }
}

QCoro::Task<ApiResult<QList<MediaFile>>> MediaRepository::list(MediaQueryKey key) const
{
    auto task = runGraphQLListOperation(
        u"files"_s, filesQuery, mediaQueryKeyToJson(key).toObject(),
        [](const QJsonObject &o, QString *e) { return mediaFileFromJson(o, e); });
    ApiResult<QList<MediaFile>> result = co_await task;
    co_return result;
}

QCoro::Task<ApiResult<MediaFile>> MediaRepository::update(MediaFile file) const
{
    try {
        const QJsonObject variables {{u"updateMediaData"_s, mediaFileToJson(file).toObject()}};
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLMutationRequest(fileUpdateMutation(), variables);
        const GraphQLResponse response = co_await task;
        // The name must match the field called in fileUpdateMutation, or a successful answer is
        // reported as having no data.
        co_return recordOutcome(response, u"fileUpdate"_s);
    } catch (...) {
        co_return ApiResultFailure<MediaFile>(detail::describeCurrentException());
    }
}

QCoro::Task<ApiResult<MediaFile>> MediaRepository::remove(MediaFile file) const
{
    try {
        const QJsonObject variables {{u"id"_s, file.id}};
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLMutationRequest(fileRemoveMutation, variables);
        const GraphQLResponse response = co_await task;
        // Only an exception counts as a failure here; the returned id is not read.
        if (response.exception)
            co_return ApiResultError<MediaFile>(*response.exception);
        co_return ApiResultData<MediaFile>(std::nullopt);
    } catch (...) {
        co_return ApiResultFailure<MediaFile>(detail::describeCurrentException());
    }
}

QCoro::Task<ApiResult<MediaFile>> MediaRepository::upload(MediaFile file, QString localPath) const
{
    try {
        QFile local(localPath);
        // A file that cannot be opened ends the upload before any request is sent, and the message
        // gives its base name instead of the full path.
        if (!local.open(QIODevice::ReadOnly))
            co_return ApiResultFailure<MediaFile>(u"Cannot read "_s
                                                  + QFileInfo(localPath).fileName() + u": "_s
                                                  + local.errorString());
        UploadFile part;
        // Names the GraphQL variable this part fills. It has to agree with $file in the mutation
        // and with the file key in the variables below, which is sent as null because the content
        // travels in the part.
        part.variablePath = u"variables.file"_s;
        part.formField = u"upload"_s;
        part.fileName = QFileInfo(localPath).fileName();
        part.contentType = QMimeDatabase().mimeTypeForFile(localPath).name();
        // The whole file is held in memory while it is sent.
        part.content = local.readAll();
        local.close();

        const UploadRoute route = uploadRouteFor(file.fieldname);
        const QJsonObject variables {{u"file"_s, QJsonValue::Null},
                                     {u"mediaData"_s, mediaFileToJson(file).toObject()}};
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLMutationRequest(uploadMutation(route), variables, {part});
        const GraphQLResponse response = co_await task;
        co_return recordOutcome(response, route.rootField);
    } catch (...) {
        co_return ApiResultFailure<MediaFile>(detail::describeCurrentException());
    }
}

} // namespace kv
