#pragma once

// The images of one gallery page: picked from the disk, sent when asked, and removed one by
// one, each by its own record.

#include "features/route_extras.h"
#include "models/imagex.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// What an upload or a removal came to: one message per success and one per failure, in the
// order of the images.
struct GalleryOutcome
{
    QStringList successes;
    QStringList errors;
};

// Only a web address is opened, and only after the user confirmed it.
bool galleryAddressOpens(const QString &address);

class GalleryMakerState
{
public:
    explicit GalleryMakerState(UploadRequest request);

    const UploadRequest &request() const { return m_request; }
    // In gallery order; a copy of the request's images at first.
    const QList<Imagex> &images() const { return m_images; }
    // The error of the last failed file dialog, empty when none.
    QString pickError() const { return m_pickError; }
    void setPickError(const QString &error) { m_pickError = error; }
    // Several images may be picked at once only when the request allows many.
    bool offersSeveral() const { return m_request.flag; }
    bool busy() const { return m_busy; }

    // Back to the request's images, picked ones dropped (a new product was begun).
    void resetImages();

    // A picked image: id 0, no file name, the placeholder address, the disk path.
    static Imagex pickedImage(const QString &path);
    // One file: it replaces every image when the request allows one image only.
    void pickOne(const QString &path);
    // Several files, appended.
    void pickSeveral(const QStringList &paths);

    // Sends the picked images one after the other in list order, each awaited; one that the
    // server takes becomes a server image at its position, a refused one stays picked and its
    // error is told, and the next is sent all the same.
    QCoro::Task<GalleryOutcome> upload();
    // Removes the image at a position: a picked one here alone; a server one by its own file
    // record (looked up among the owner's files when the image carries no id: none found is
    // told and nothing is removed), and only that image leaves the list.
    QCoro::Task<GalleryOutcome> remove(int position);

    // Moves the image at a position onto another: past the end it goes last, else the two
    // swap. Every server image's record is then sent with its new position, one after the
    // other; on a failure the server's order is read back and shown, and the failure told.
    QCoro::Task<GalleryOutcome> move(int from, int to);
    // The link address of a server image, sent with its record; a picked image's address is
    // kept here until it is uploaded.
    QCoro::Task<GalleryOutcome> setAddress(int position, QString address);

private:
    QCoro::Task<void> readServerOrder();

    UploadRequest m_request;
    QList<Imagex> m_images;
    QString m_pickError;
    bool m_busy = false;
};

} // namespace kv
