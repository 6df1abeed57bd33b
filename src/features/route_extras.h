#pragma once

// The objects that screens hand to a route beside its name, for the routes whose screens come
// with later parts of the application: the print job of the print preview and the upload of
// the gallery maker.

#include "models/imagex.h"
#include "models/invoice_print_settings.h"
#include "models/media_enums.h"
#include "models/print_enums.h"
#include "models/trans_type.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace kv {

// One print job: the paper, the kind of document and what draws it.
struct PrintRequest
{
    PrintPageSize pageSize = defaultPrintPageSize;
    TransTypePrint kind = TransTypePrint::order; // the printable kind the preview offers
    std::function<void(QPagedPaintDevice *device)> paint;
    // The PDF for the page format the preview asks for; when set, it is what the preview
    // shows, saves and prints (else what `paint` draws).
    std::function<QByteArray(const PageFormat &format)> build;
    // Whether the paper is the current invoice template's, so that the print settings may
    // change it (invoices); other printouts keep their own paper.
    bool templatePaper = false;
};

// One media upload: what the images belong to and where they go.
struct UploadRequest
{
    QString name;
    qint64 ownerId = 0;
    bool flag = false;
    MediaFieldname kind = MediaFieldname::photo;
    QList<Imagex> images; // the item's images at the moment it was opened
    QString folder; // the server address followed by the folder path
    int quality = 0;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::PrintRequest)
Q_DECLARE_METATYPE(kv::UploadRequest)
