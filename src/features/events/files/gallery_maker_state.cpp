/*
 * Keeps one gallery's images as a list in memory and brings it into line with the server's media
 * records. Picked files enter the list as local entries without a request; uploading turns them
 * into server images in place, while removing, moving and re-addressing send records for images
 * already stored. These calls are coroutines that share the list and one busy flag: each returns
 * an empty outcome when another is running, and the flag stays set across the awaits. Messages for
 * the user are gathered in the returned outcome.
 */
#include "features/events/files/gallery_maker_state.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "core/texts.h"
#include "features/events/files/gallery_media.h"
#include "models/enum_names.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString successText()
{
    return Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s}.str();
}

// Clears the busy mark however the call ends.
struct BusyMark
{
    bool &busy;
    explicit BusyMark(bool &b)
        : busy(b)
    {
        // The mark does not test the flag, so the caller must do that first: a second mark on the
        // same flag would clear it while the first call still runs.
        busy = true;
    }
    ~BusyMark() { busy = false; }
};
} // namespace

GalleryMakerState::GalleryMakerState(UploadRequest request)
    : m_request(std::move(request))
    , m_images(m_request.images)
{
}

void GalleryMakerState::resetImages()
{
    // A running call writes back by position after its await, so the list is not replaced under
    // it.
    if (m_busy)
        return;
    m_images = m_request.images;
    m_pickError.clear();
}

Imagex GalleryMakerState::pickedImage(const QString &path)
{
    Imagex image;
    image.address = u"assets/placeholder.png"_s;
    image.localAddress = path;
    image.altText = u"no image"_s;
    image.isLocal = true;
    return image;
}

void GalleryMakerState::pickOne(const QString &path)
{
    // Without the flag the whole list is emptied, server images included, but only here: no
    // removal is sent.
    if (!m_request.flag)
        m_images.clear();
    m_images.append(pickedImage(path));
    m_pickError.clear();
}

// Does not look at the request's flag, so the caller checks offersSeveral() first. An empty list
// adds nothing but still clears the pick error.
void GalleryMakerState::pickSeveral(const QStringList &paths)
{
    for (const QString &path : paths)
        m_images.append(pickedImage(path));
    m_pickError.clear();
}

QCoro::Task<GalleryOutcome> GalleryMakerState::upload()
{
    GalleryOutcome outcome;
    if (m_busy)
        co_return outcome;
    BusyMark mark(m_busy);
    const QString uploadText = Tr {u"ئاپلۆد"_s, u"آپلود"_s, u"Upload"_s}.str();
    // The position counts server images too: with one server image ahead of one picked, the picked
    // one is sent with index 1.
    for (int i = 0; i < m_images.size(); ++i) {
        const Imagex image = m_images.at(i);
        if (!image.isLocal)
            continue;
        const qint64 size = QFileInfo(image.localAddress).size();
        const MediaFile record = buildGalleryMediaFile(m_request, i, image, size, false);
        QCoro::Task<ApiResult<MediaFile>> sent = MediaRepository().upload(record, image.localAddress);
        const ApiResult<MediaFile> result = co_await sent;
        // A reply without an error but also without a record counts as a failure, as the code
        // below reads the record.
        if (!apiResultHasNoError(result) || !result.data()) {
            outcome.errors << errorMessageOf(result);
            continue;
        }
        // The list may not have changed under the call: the busy mark keeps other edits out.
        Imagex taken = imagexFromMediaFile(*result.data());
        taken.address = result.data()->path;
        taken.altText = enumName(result.data()->fieldname);
        // Marks the entry as stored, so a later upload skips it.
        taken.isLocal = false;
        m_images[i] = taken;
        outcome.successes << uploadText + u' ' + taken.filename + u' ' + successText();
    }
    co_return outcome;
}

QCoro::Task<GalleryOutcome> GalleryMakerState::remove(int position)
{
    GalleryOutcome outcome;
    if (m_busy || position < 0 || position >= m_images.size())
        co_return outcome;
    const Imagex image = m_images.at(position);
    if (image.isLocal) {
        m_images.removeAt(position);
        co_return outcome;
    }
    BusyMark mark(m_busy);
    qint64 id = image.id;
    if (id <= 0) {
        // An image without its record's id: the owner's record of this kind.
        const MediaQueryKey key {mediaEntityRef(m_request.kind), enumName(m_request.kind)};
        QCoro::Task<ApiResult<QList<MediaFile>>> listed = MediaRepository().list(key);
        const ApiResult<QList<MediaFile>> files = co_await listed;
        if (!apiResultHasNoError(files)) {
            outcome.errors << errorMessageOf(files);
            co_return outcome;
        }
        // A reply without data counts as an empty list, which leaves the id unset and ends in the
        // error below.
        const auto stored = files.data().value_or(QList<MediaFile>());
        for (const MediaFile &f : stored) {
            // The query names the kind but no owner, so the owner is matched here.
            if (f.idRef == m_request.ownerId) {
                id = f.id;
                break;
            }
        }
        if (id <= 0) {
            outcome.errors << Tr {u"ئەم وێنەیە لە ڕاژەکار نییە"_s, u"این عکس روی سرور نیست"_s,
                                  u"This image is not on the server"_s}
                                  .str();
            co_return outcome;
        }
    }
    MediaFile record;
    record.id = id;
    record.fieldname = m_request.kind;
    record.filename = u"assets/placeholder.png"_s;
    record.type = MediaFileType::image;
    record.mimetype = MimeType::image_jpeg;
    record.entityRef = 1;
    QCoro::Task<ApiResult<MediaFile>> removal = MediaRepository().remove(record);
    const ApiResult<MediaFile> result = co_await removal;
    if (!apiResultHasNoError(result)) {
        outcome.errors << errorMessageOf(result);
        co_return outcome;
    }
    // Only the removed image leaves; its position is where it was, as nothing moved meanwhile.
    m_images.removeAt(position);
    outcome.successes << Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}.str() + u' ' + image.filename
            + u' ' + successText();
    co_return outcome;
}

// Accepts http and https in any letter case, with a host. A bare host name is refused, since its
// scheme is empty.
bool galleryAddressOpens(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

QCoro::Task<GalleryOutcome> GalleryMakerState::move(int from, int to)
{
    GalleryOutcome outcome;
    if (m_busy || from < 0 || from >= m_images.size() || to < 0 || from == to)
        co_return outcome;
    BusyMark mark(m_busy);
    // With images A, B, C, moving 0 to 3 gives B, C, A, while moving 0 to 2 swaps the two and
    // gives C, B, A.
    if (to >= m_images.size())
        m_images.move(from, m_images.size() - 1);
    else
        m_images.swapItemsAt(from, to);
    // Sent one after the other, so the server's positions end as the list shows them.
    for (int i = 0; i < m_images.size(); ++i) {
        const Imagex image = m_images.at(i);
        if (image.isLocal)
            continue;
        QCoro::Task<ApiResult<MediaFile>> sent
            = MediaRepository().update(buildGalleryMediaFile(m_request, i, image, 0, true));
        const ApiResult<MediaFile> result = co_await sent;
        if (!apiResultHasNoError(result)) {
            outcome.errors << errorMessageOf(result);
            // Records sent before the failure already carry their new positions, so going back to
            // the earlier local order could differ from what the server holds.
            QCoro::Task<void> back = readServerOrder();
            co_await back;
            co_return outcome;
        }
    }
    co_return outcome;
}

// Runs under the busy mark of move(), so it does not test the flag itself. If the listing fails,
// the list keeps the order it has.
QCoro::Task<void> GalleryMakerState::readServerOrder()
{
    const MediaQueryKey key {mediaEntityRef(m_request.kind), enumName(m_request.kind)};
    QCoro::Task<ApiResult<QList<MediaFile>>> listed = MediaRepository().list(key);
    const ApiResult<QList<MediaFile>> files = co_await listed;
    if (!apiResultHasNoError(files))
        co_return;
    QHash<qint64, int> positions;
    const auto media = files.data().value_or(QList<MediaFile>());
    for (const MediaFile &f : media)
        positions.insert(f.id, f.index);
    // The server images take their stored order among the places they hold; picked ones stay.
    QList<int> places;
    QList<Imagex> stored;
    for (int i = 0; i < m_images.size(); ++i) {
        if (!m_images.at(i).isLocal) {
            places << i;
            stored << m_images.at(i);
        }
    }
    // Images whose id is not in the reply sort last, and the stable sort keeps their order among
    // themselves.
    const int last = std::numeric_limits<int>::max();
    std::stable_sort(stored.begin(), stored.end(), [&](const Imagex &a, const Imagex &b) {
        return positions.value(a.id, last) < positions.value(b.id, last);
    });
    // With server image 5, a picked one and server image 9 in the list, and stored positions 2 for
    // 5 and 0 for 9, the places are 0 and 2 and the result is 9, the picked one, 5.
    for (int k = 0; k < places.size(); ++k)
        m_images[places.at(k)] = stored.at(k);
}

QCoro::Task<GalleryOutcome> GalleryMakerState::setAddress(int position, QString address)
{
    GalleryOutcome outcome;
    if (m_busy || position < 0 || position >= m_images.size())
        co_return outcome;
    Imagex image = m_images.at(position);
    // No request is needed here: upload() later sends this address as the path of the record.
    if (image.isLocal) {
        image.address = address;
        m_images[position] = image;
        co_return outcome;
    }
    BusyMark mark(m_busy);
    Imagex changed = image;
    changed.address = address;
    QCoro::Task<ApiResult<MediaFile>> sent = MediaRepository().update(
        buildGalleryMediaFile(m_request, position, changed, 0, true));
    const ApiResult<MediaFile> result = co_await sent;
    if (!apiResultHasNoError(result)) {
        outcome.errors << errorMessageOf(result); // the address stays as it was
        co_return outcome;
    }
    m_images[position] = changed;
    co_return outcome;
}

} // namespace kv
