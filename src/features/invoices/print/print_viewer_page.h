#pragma once

// The print preview of route "printViewer": the pages of one printout, its paper, and the
// actions on it: print, save and open, share, save the first page as a picture, and the
// invoice print settings for a printout on the template's paper.

#include "features/feature_page.h"
#include "features/invoices/print/print_preview_state.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

class QBuffer;
class QComboBox;
class QPdfDocument;
class QToolButton;

namespace kv {

struct PrintViewerOptions
{
    // What the back control and Escape do instead of leaving the route (a dialog closes).
    std::function<void()> onBack;
};

class PrintViewerPage : public FeaturePage
{
    Q_OBJECT

public:
    PrintViewerPage(const PageContext &context, const PrintRequest &request,
                    PrintViewerOptions options = {}, QWidget *parent = nullptr);
    ~PrintViewerPage() override;

    PrintPreviewPageState &state() const { return *m_state; }
    QComboBox *paperChoice() const { return m_paper; }
    QToolButton *action(const QString &name) const;
    QPdfDocument *document() const { return m_document; }
    // The document shown, as the preview last built it.
    const QByteArray &shownBytes() const { return m_bytes; }

    // Builds the document again for the paper shown.
    void refresh() override;
    void handleBack() override;
    // The settings action: the print settings page, then the preview again, or closed when
    // the template's paper no longer is the request's.
    QCoro::Task<void> openSettings();

Q_SIGNALS:
    void rebuilt();

private:
    QToolButton *addAction(const QString &name, const QString &icon, const QString &tip);
    void choosePaper(int index);
    void show(const PreviewActionResult &result, const QString &success);
    void print();

    PrintPreviewPageState *m_state = nullptr;
    PrintViewerOptions m_options;
    QComboBox *m_paper = nullptr;
    QWidget *m_view = nullptr;
    QPdfDocument *m_document = nullptr;
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
};

// Pushes the preview of the request and completes when it closes.
QCoro::Task<void> openPrintViewer(const PageContext &context, PrintRequest request);
// Completes when the page of the key has left the router's stack.
QCoro::Task<void> routeClosed(Router *router, QString pageKey);

} // namespace kv
