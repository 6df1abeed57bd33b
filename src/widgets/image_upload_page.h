#pragma once

#include "platform/graphql/reply_limits.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QWidget>
#include <functional>

class QPushButton;

namespace kv {

// The page of the route "imageUploader": choose one image and send it to the server's media
// upload address. The outcome goes to the log; the page shows nothing of it.
class ImageUploaderPage : public QWidget
{
    Q_OBJECT

public:
    // Asks for one image file; an empty text when the user cancelled.
    using ImagePicker = std::function<QString()>;

    explicit ImageUploaderPage(QWidget *parent = nullptr);

    // The platform's picker by default (a file dialog on images); tests give their own.
    void setImagePicker(ImagePicker picker) { m_picker = std::move(picker); }
    QString uploadAddress() const { return m_uploadAddress; }
    void setReplyLimits(ReplyLimits limits) { m_limits = limits; }
    QString chosenFile() const { return m_chosenFile; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *uploadButton() const { return m_upload; }

Q_SIGNALS:
    // After each upload: the HTTP status, 0 when the request could not be sent.
    void uploadFinished(int status);

private:
    void browse();
    QCoro::Task<void> upload();

    ImagePicker m_picker;
    QString m_uploadAddress;
    QString m_chosenFile;
    QNetworkAccessManager m_network;
    ReplyLimits m_limits;
    QPushButton *m_browse = nullptr;
    QPushButton *m_upload = nullptr;
};

} // namespace kv
