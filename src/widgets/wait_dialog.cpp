/*
 * Shows a busy dialog that ignores the user's attempts to close it. showWaitDialog builds it and
 * returns a handle at once; close() on the handle raises a flag that lets the close event through,
 * then ends the dialog. The handle holds it weakly, so a dialog destroyed with its parent window
 * reads as closed.
 */
#include "widgets/wait_dialog.h"

#include "core/texts.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Escape and the window's close do nothing: only the opener closes it.
class WaitDialog : public QDialog
{
public:
    using QDialog::QDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_closing)
            event->ignore();
    }

public:
    bool m_closing = false;
};

} // namespace

WaitDialogHandle::WaitDialogHandle(QDialog *dialog)
    : m_dialog(dialog)
{
}

void WaitDialogHandle::close()
{
    if (!m_dialog)
        return;
    // done() may send a close event, which closeEvent ignores while the flag is down. The cast
    // requires a dialog made by showWaitDialog.
    static_cast<WaitDialog *>(m_dialog.data())->m_closing = true;
    m_dialog->done(QDialog::Accepted);
    m_dialog->deleteLater();
    // Deletion is deferred, so the pointer is cleared here to make a second close() return early.
    m_dialog.clear();
}

bool WaitDialogHandle::isOpen() const
{
    return m_dialog && m_dialog->isVisible();
}

WaitDialogHandle showWaitDialog(QWidget *context, const QString &text)
{
    auto *dialog = new WaitDialog(context ? context->window() : nullptr);
    dialog->setObjectName(u"waitDialog"_s);
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(text.isEmpty() ? QString(Tr {u"تکایە چاوەڕوان بن..."_s,
                                                          u"صبور باشید..."_s, u"Plase wait..."_s})
                                            : text,
                             dialog);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto *bar = new QProgressBar(dialog);
    // An empty range turns the bar into a moving busy indicator.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    dialog->open();
    return WaitDialogHandle(dialog);
}

} // namespace kv
