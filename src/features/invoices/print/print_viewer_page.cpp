/*
 * Shows a print request as PDF pages and runs the actions on it. The page state holds the paper
 * formats and does the building and saving. The page keeps the built bytes in m_bytes, which the
 * PDF document reads through m_buffer, so the document is closed before either is replaced or
 * destroyed. A paper choice sets the format in the state and then calls refresh(). The settings
 * action waits for its route to leave the router's stack before it looks at the template again.
 */
#include "features/invoices/print/print_viewer_page.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "platform/pdf_pages.h"
#include "platform/printing.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QCoroSignal>
#include <QPointer>
#include <QCoroTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

PrintViewerPage::PrintViewerPage(const PageContext &context, const PrintRequest &request,
                                 PrintViewerOptions options, QWidget *parent)
    : FeaturePage(context, u"printViewer"_s,
                  Tr {u"چاپی وەسڵ"_s, u"چاپ فاکتور"_s, u"Print Invoice"_s}, parent)
    , m_options(std::move(options))
{
    m_state = &pageState<PrintPreviewPageState>(u"PrintPreviewPageState"_s, context, this, [&] {
        return std::make_unique<PrintPreviewPageState>(request);
    });
    setLayoutDirection(currentProfile().textDirection);

    m_paper = new QComboBox;
    m_paper->setObjectName(u"printPaper"_s);
    m_paper->setToolTip(Tr {u"قەبارەی کاغەز"_s, u"اندازه کاغذ"_s, u"Paper"_s});
    // Index 0 stays selected when no format equals the state's own.
    int shown = 0;
    for (int i = 0; i < m_state->formats().size(); ++i) {
        m_paper->addItem(m_state->formats()[i].name);
        if (m_state->formats()[i].format == m_state->format())
            shown = i;
    }
    m_paper->setCurrentIndex(shown);
    // activated fires for a user's choice only, so a setCurrentIndex from code never rebuilds the
    // document.
    connect(m_paper, &QComboBox::activated, this, &PrintViewerPage::choosePaper);
    addTitleAction(m_paper);

    connect(addAction(u"printPrint"_s, u"document-print"_s, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}),
            &QToolButton::clicked, this, &PrintViewerPage::print);
    connect(addAction(u"printSave"_s, u"document-save"_s, Tr {u"پاشەکەوت"_s, u"ذخیره"_s, u"Save"_s}),
            &QToolButton::clicked, this, [this] { show(m_state->saveAndOpen(), {}); });
    connect(addAction(u"printShare"_s, u"mail-send"_s, Tr {u"ناردن"_s, u"اشتراک"_s, u"Share"_s}),
            &QToolButton::clicked, this, [this] {
                const PreviewActionResult shared = m_state->share();
                show(shared, shared.ok ? u"Shared to: "_s + QDir::toNativeSeparators(shared.path)
                                       : QString());
            });
    connect(addAction(u"printPicture"_s, u"image-x-generic"_s, Tr {u"وێنە"_s, u"تصویر"_s, u"Picture"_s}),
            &QToolButton::clicked, this,
            [this] { show(m_state->savePicture(), Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}); });
    if (m_state->offersSettings())
        connect(addAction(u"printSettings"_s, u"configure"_s,
                          Tr {u"ڕێکخستنەکان"_s, u"تنظیمات"_s, u"Settings"_s}),
                &QToolButton::clicked, this,
                [this] { QCoro::connect(openSettings(), this, [] {}); });

    const PdfPagesView pages = createPdfPagesView(this);
    m_document = pages.document;
    // Without a view a plain empty widget stands in, so m_view is never null.
    m_view = pages.view ? pages.view : new QWidget;
    m_view->setObjectName(u"printPages"_s);
    setBody(m_view);
    refresh();
}

PrintViewerPage::~PrintViewerPage()
{
    // m_buffer and m_bytes are destroyed before ~QObject deletes the page's children, so the
    // document must let go of them here.
    closePdfDocument(m_document);
}

QToolButton *PrintViewerPage::addAction(const QString &name, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(namedIcon(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    addTitleAction(button);
    return button;
}

QToolButton *PrintViewerPage::action(const QString &name) const
{
    // Finds the button by the object name addAction gave it; null for an action not added, such as
    // printSettings when the state offers no settings.
    return findChild<QToolButton *>(name);
}

void PrintViewerPage::refresh()
{
    // The buffer reads m_bytes in place, without a copy, so the order matters: the document lets
    // go, the bytes are replaced, and a new buffer is opened on them before loading.
    closePdfDocument(m_document);
    m_bytes = m_state->build();
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    if (!loadPdfDocument(m_document, m_buffer.get()))
        showError(Tr {u"بەڵگەکە دروست نەکرا"_s, u"سند ساخته نشد"_s, u"The document could not be made"_s});
    else
        showError({});
    Q_EMIT rebuilt();
}

void PrintViewerPage::handleBack()
{
    if (m_options.onBack)
        m_options.onBack();
    else
        FeaturePage::handleBack();
}

void PrintViewerPage::choosePaper(int index)
{
    if (index < 0 || index >= m_state->formats().size())
        return;
    m_state->setFormat(m_state->formats()[index].format);
    refresh();
}

void PrintViewerPage::show(const PreviewActionResult &result, const QString &success)
{
    // A failure wins over the success text. An empty text means silence: save passes one, so only
    // its failure is seen.
    if (!result.ok) {
        showResultErrorDialog(this, ApiResultFailure<bool>(result.error, ActionType::SHARE));
        return;
    }
    if (!success.isEmpty())
        showResultToast(this, success, 500);
}

void PrintViewerPage::print()
{
    QString error;
    // Prints a fresh build rather than m_bytes. False with an empty error shows nothing at all.
    if (printPdfWithDialog(m_state->build(), this, u"Document"_s, &error)) {
        showResultToast(this, Tr {u"چاپکردن بە دروستی ئەنجامدرا"_s, u"چاپ  شد"_s,
                                  u"Document Printed Successfully"_s});
        return;
    }
    if (!error.isEmpty())
        showResultErrorDialog(this, ApiResultFailure<bool>(error, ActionType::SHARE));
}

QCoro::Task<void> PrintViewerPage::openSettings()
{
    QPointer<PrintViewerPage> self(this);
    Router *router = context().router;
    if (!router)
        co_return;
    pushRoute(*router, routes::invoceSettings);
    // The settings route was just pushed, so current() gives the key to wait for. The page may be
    // destroyed during the wait, hence self is tested before a member is touched.
    co_await routeClosed(router, router->current().pageKey);
    if (!self)
        co_return;
    if (m_state->request().pageSize == currentPrintTemplate().pageSize)
        refresh();
    else
        handleBack(); // the request no longer matches the template
}

QCoro::Task<void> routeClosed(Router *router, QString pageKey)
{
    // If the router goes away during the wait, the page counts as closed and the wait ends.
    // pageKey is held by value because it must last through every suspension.
    QPointer<Router> guard(router);
    const auto open = [&guard, &pageKey] {
        if (!guard)
            return false;
        for (const RouterState &state : guard->stack())
            if (state.pageKey == pageKey)
                return true;
        return false;
    };
    // Looked at again a moment later rather than on the router's signal: awaiting that signal
    // in a loop lets a second change of the same turn reach an awaiter that is already gone.
    while (open())
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
}

QCoro::Task<void> openPrintViewer(const PageContext &context, PrintRequest request)
{
    if (!context.router)
        co_return;
    pushRoute(*context.router, routes::printViewer, std::move(request));
    // This is the last use of the context reference: router and key are read before the wait
    // suspends, so the caller's context need not outlive it.
    co_await routeClosed(context.router, context.router->current().pageKey);
}

} // namespace kv
