/*
 * Lets the user choose one image and posts it as a multipart form to the server's media address.
 * browse() stores the path and enables the upload button; upload() is a coroutine that streams the
 * file, waits for the reply within the page's limits, logs the outcome and emits uploadFinished().
 * The picker is a replaceable function, so the choice can be made without a dialog.
 */
#include "widgets/image_upload_page.h"
#include "widgets/widget_style.h"

#include "api/api_environment.h"
#include "api/session_token.h"
#include "platform/graphql/reply_limits.h"
#include "platform/log/logger.h"
#include "widgets/icons.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHttpMultiPart>
#include <QLabel>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
}

ImageUploaderPage::ImageUploaderPage(QWidget *parent)
    : QWidget(parent)
{
    QString server = serverAddress();
    // Removes all trailing slashes, so the address has exactly one before "api".
    while (server.endsWith(u'/'))
        server.chop(1);
    m_uploadAddress = server + u"/api"_s + u"/medias"_s;
    // The upload carries the session's bearer token, so the manager is restricted before anything
    // is posted through it.
    restrictRedirectsToOrigin(&m_network);
    // Sending an image takes longer than a query: two minutes for the whole upload.
    m_limits.deadline = std::chrono::minutes(2);

    m_picker = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            u"Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"_s);
    };

    auto *card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    column->addWidget(plainLabel(u"Select an image"_s, card));
    m_browse = new QPushButton(materialIcon(IconCode::Image), u"Browse"_s, card);
    column->addWidget(m_browse);
    column->addSpacing(20);
    m_upload = new QPushButton(materialIcon(IconCode::Upload), u"Upload now"_s, card);
    // Nothing to send until a file is chosen.
    m_upload->setEnabled(false);
    column->addWidget(m_upload);

    auto *page = new QVBoxLayout(this);
    page->addWidget(card);
    page->addStretch();

    connect(m_browse, &QPushButton::clicked, this, &ImageUploaderPage::browse);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // Task object.
    connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
}

void ImageUploaderPage::browse()
{
    const QString path = m_picker ? m_picker() : QString();
    // A cancelled dialog leaves an earlier choice in place, and the upload button as it was.
    if (path.isEmpty()) {
        logError(u"No image selected."_s);
        return;
    }
    m_chosenFile = path;
    m_upload->setEnabled(true);
    update();
}

QCoro::Task<void> ImageUploaderPage::upload()
{
    if (m_chosenFile.isEmpty())
        co_return;
    // On the heap, because the file is read while the coroutine is suspended.
    auto *file = new QFile(m_chosenFile);
    if (!file->open(QIODevice::ReadOnly)) {
        logError(u"Image upload: cannot read "_s + QFileInfo(m_chosenFile).fileName() + u": "_s
                 + file->errorString());
        delete file;
        // An unreadable file is reported as 0, while having no file chosen at all returns without
        // a signal.
        Q_EMIT uploadFinished(0);
        co_return;
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   u"form-data; name=\"myFile\"; filename=\"%1\""_s.arg(
                       multipartFileName(QFileInfo(m_chosenFile).fileName())));
    part.setHeader(QNetworkRequest::ContentTypeHeader,
                   QMimeDatabase().mimeTypeForFile(m_chosenFile).name());
    part.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    part.setBodyDevice(file); // streamed from the file
    // Ownership forms a chain: the file belongs to the multipart, and the multipart, once posted,
    // to the reply. Both must last until the body has been sent, and they go when the reply is
    // deleted.
    file->setParent(multi);
    multi->append(part);

    QNetworkRequest request {QUrl(m_uploadAddress)};
    request.setRawHeader("Authorization", bearerFromSession().toUtf8());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.post(request, multi), [](QNetworkReply *r) { r->deleteLater(); });
    multi->setParent(reply.get());

    QPointer<ImageUploaderPage> self(this);
    QCoro::Task<ReplyEnd> finished = awaitReply(reply.get(), m_limits);
    const ReplyEnd end = co_await finished;
    // The page may have been closed during the wait, after which its members and signals must not
    // be touched.
    if (!self)
        co_return;
    // A redirect elsewhere is refused, and its status is not the upload's.
    const int status = reply->error() == QNetworkReply::InsecureRedirectError
        ? 0
        : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status and the size only: the body is the server's and is not logged.
    if (end == ReplyEnd::TimedOut)
        logError(u"Image upload timed out after %1 ms"_s.arg(m_limits.deadline.count()));
    else if (end == ReplyEnd::TooLarge)
        logError(u"Image upload: the answer is larger than %1 bytes"_s.arg(m_limits.maxBytes));
    // From here one signal is emitted per upload: 0 at once for a timeout or an oversized answer,
    // otherwise the status after logging. An HTTP error such as 404 is reported as 404; a reply
    // without any status gives 0.
    if (end != ReplyEnd::Finished)
        Q_EMIT uploadFinished(0);
    else if (status == 0)
        logError(u"Image upload failed: "_s + reply->errorString());
    else
        logError(u"Image upload: status %1, %2 bytes answered"_s.arg(status).arg(
            reply->readAll().size()));
    if (end == ReplyEnd::Finished)
        Q_EMIT uploadFinished(status);
}

} // namespace kv
