#pragma once

// What the print preview shows and does, without its widgets: the paper offered for the kind
// of printout, the document built for the paper shown, and the actions on it (save, share,
// picture), each answering where it wrote or why it could not.

#include "features/route_extras.h"
#include "models/invoice_print_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace kv {

// One paper the preview offers: the name shown and its format.
struct PreviewFormat
{
    QString name;
    PageFormat format;
    bool operator==(const PreviewFormat &) const = default;
};
// `cash` offers "A5"; the other kinds "8CM", "A4" and "A5".
QList<PreviewFormat> previewFormats(TransTypePrint kind);
// The 80 mm and 57 mm rolls, A4, and A5 for every other size.
PageFormat pageFormatOfSize(PrintPageSize size);

// The outcome of an action: the file written, or the reason it failed.
struct PreviewActionResult
{
    bool ok = false;
    QString path;
    QString error;
};

class PrintPreviewPageState
{
public:
    explicit PrintPreviewPageState(PrintRequest request);

    const PrintRequest &request() const { return m_request; }
    const QList<PreviewFormat> &formats() const { return m_formats; }
    const PageFormat &format() const { return m_format; }
    // Another paper: the next document is built for it.
    void setFormat(const PageFormat &format);
    // The document for a format, built anew each time (the printout follows the data and the
    // template of the moment).
    QByteArray build(const PageFormat &format) const;
    QByteArray build() const { return build(m_format); }
    // Whether the print settings action is offered: only for a printout on the template's
    // paper, and never for a cash request.
    bool offersSettings() const;

    // Writes the document of the paper shown to "document.pdf" in the documents folder,
    // replacing an earlier one, then opens it with the system.
    PreviewActionResult saveAndOpen() const;
    // Writes the same file and hands it to the system's share facility (its own path form).
    PreviewActionResult share() const;
    // Page 1 of the document on the current template's paper, as a PNG at 72 dpi, stored as
    // "image.png" in the pictures folder.
    PreviewActionResult savePicture() const;

    // Where the actions write and what they hand the file to; the user's folders and the
    // system's handler unless a test sets others.
    QString documentsFolder;
    QString picturesFolder;
    std::function<bool(const QString &path)> openFile;
    std::function<bool(const QString &path)> shareFile;

private:
    PreviewActionResult writeDocument() const;

    PrintRequest m_request;
    QList<PreviewFormat> m_formats;
    PageFormat m_format;
};

} // namespace kv
