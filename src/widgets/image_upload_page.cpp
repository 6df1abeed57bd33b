#include "widgets/image_upload_page.h"
#include "widgets/widget_style.h"

#include "api/api_environment.h"
#include "api/session_token.h"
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
    while (server.endsWith(u'/'))
        server.chop(1);
    m_uploadAddress = server + u"/api"_s + u"/medias"_s;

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
    connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
}

void ImageUploaderPage::browse()
{
    const QString path = m_picker ? m_picker() : QString();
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
    auto *file = new QFile(m_chosenFile);
    if (!file->open(QIODevice::ReadOnly)) {
        logError(u"Image upload: cannot read "_s + QFileInfo(m_chosenFile).fileName() + u": "_s
                 + file->errorString());
        delete file;
        Q_EMIT uploadFinished(0);
        co_return;
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    QString name = QFileInfo(m_chosenFile).fileName();
    name.replace(u'"', u'_');
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   u"form-data; name=\"myFile\"; filename=\"%1\""_s.arg(name));
    part.setHeader(QNetworkRequest::ContentTypeHeader,
                   QMimeDatabase().mimeTypeForFile(m_chosenFile).name());
    part.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    part.setBodyDevice(file); // streamed from the file
    file->setParent(multi);
    multi->append(part);

    QNetworkRequest request {QUrl(m_uploadAddress)};
    request.setRawHeader("Authorization", bearerFromSession().toUtf8());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.post(request, multi), [](QNetworkReply *r) { r->deleteLater(); });
    multi->setParent(reply.get());

    QPointer<ImageUploaderPage> self(this);
    auto awaitable = qCoro(reply.get());
    QCoro::Task<bool> finished = awaitable.waitForFinished();
    co_await finished;
    if (!self)
        co_return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status and the size only: the body is the server's and is not logged.
    if (status == 0)
        logError(u"Image upload failed: "_s + reply->errorString());
    else
        logError(u"Image upload: status %1, %2 bytes answered"_s.arg(status).arg(
            reply->readAll().size()));
    Q_EMIT uploadFinished(status);
}

} // namespace kv
