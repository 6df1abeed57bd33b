/*
 * Shows one of four pages of a stack: progress, empty, error or the current content, and emits
 * stateShown after each switch. An error takes one of two paths. With a retry callback it stays on
 * the error page, whose button calls that callback; without one the empty page shows and
 * reportError runs from the event loop, shows a snack bar and leaves the route or dialog. The
 * three fixed pages live as long as the view, while content widgets are replaced and deleted.
 */
#include "widgets/async_value_view.h"

#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

LoadErrorPanel::LoadErrorPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"loadError"_s);
    setProperty("kvRole", u"card"_s);
    auto *column = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(u"errorText"_s);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_retry = new QPushButton(namedIcon(u"view-refresh"_s),
                              Tr {u"هەوڵدانەوە"_s, u"تلاش دوباره"_s, u"Retry"_s}, this);
    m_retry->setObjectName(u"retry"_s);
    connect(m_retry, &QPushButton::clicked, this, &LoadErrorPanel::retryRequested);
    column->addWidget(m_text);
    column->addWidget(m_retry, 0, Qt::AlignCenter);
    hide();
}

void LoadErrorPanel::setError(const QString &text)
{
    m_text->setText(text);
    setVisible(!text.isEmpty());
    // A panel laid over a page's data must come above its siblings to be seen.
    if (!text.isEmpty())
        raise();
}

QString LoadErrorPanel::errorText() const
{
    // isHidden tells of an explicit hide only, so the reason is also returned while a parent is
    // not on screen yet.
    return isHidden() ? QString() : m_text->text();
}

AsyncValueViewBase::AsyncValueViewBase(QWidget *parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_progress = new QWidget(this);
    auto *centre = new QVBoxLayout(m_progress);
    auto *busy = new QProgressBar(m_progress);
    busy->setObjectName(u"progress"_s);
    busy->setRange(0, 0); // no end known: a running indicator
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    centre->addStretch();
    centre->addWidget(busy, 0, Qt::AlignCenter);
    centre->addStretch();
    m_empty = new QWidget(this);
    // Centred on a page of its own, so the stack's showing it is what makes it visible.
    auto *errorPage = new QWidget(this);
    auto *errorCentre = new QVBoxLayout(errorPage);
    m_errorPanel = new LoadErrorPanel(errorPage);
    errorCentre->addStretch();
    errorCentre->addWidget(m_errorPanel, 0, Qt::AlignCenter);
    errorCentre->addStretch();
    connect(m_errorPanel, &LoadErrorPanel::retryRequested, this, [this] {
        if (m_retry) {
            // Called through a copy, because the callback may replace m_retry or delete this view,
            // which would destroy the function while it runs.
            const std::function<void()> retry = m_retry;
            retry();
        }
    });
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(errorPage);
    m_stack->setCurrentWidget(m_progress);
}

bool AsyncValueViewBase::isShowingProgress() const
{
    return m_stack->currentWidget() == m_progress;
}

bool AsyncValueViewBase::isShowingError() const
{
    // The panel sits inside a centring page, and it is that page the stack knows, not the panel.
    return m_stack->currentWidget() == m_errorPanel->parentWidget();
}

QString AsyncValueViewBase::errorText() const
{
    return isShowingError() ? m_errorPanel->errorText() : QString();
}

void AsyncValueViewBase::showProgress()
{
    m_stack->setCurrentWidget(m_progress);
    Q_EMIT stateShown();
}

void AsyncValueViewBase::showContent(QWidget *content)
{
    // The former content stays in the stack through progress and error and goes only here.
    // Deletion is deferred, since a signal from inside that content may have led to this call.
    if (m_content) {
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (!content) {
        // Null content is a valid state, data with nothing to draw, and gets the blank page.
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->addWidget(content);
        m_stack->setCurrentWidget(content);
    }
    Q_EMIT stateShown();
}

void AsyncValueViewBase::showError(const QString &text)
{
    if (m_retry) {
        m_errorPanel->setError(text);
        m_stack->setCurrentWidget(m_errorPanel->parentWidget());
        Q_EMIT stateShown();
        return;
    }
    m_stack->setCurrentWidget(m_empty);
    Q_EMIT stateShown();
    // The view is the timer's context, so the report is dropped if the view is deleted first. The
    // delay lets the caller finish before the report can close what it stands on.
    QTimer::singleShot(0, this, [this, text] { reportError(text); });
}

void AsyncValueViewBase::reportError(const QString &text)
{
    if (Messenger *messenger = Messenger::of(this)) {
        const QColor errorColour = colourRoles().negative;
        const QString title = Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}.str();
        messenger->showSnackBar(messageIcon(MessageIcon::Error, errorColour), title + text, 4000);
    }
    Q_EMIT errorReported(text);
    // Leaving may delete the page and this view with it: nothing may follow.
    if (m_leave) {
        // Copied for the same reason as the retry: leaving may destroy m_leave together with the
        // view.
        const std::function<void()> leave = m_leave;
        leave();
    } else if (auto *dialog = qobject_cast<QDialog *>(window())) {
        // A dialog that is hidden or lies beneath another modal one is left open.
        if (dialog->isVisible() && QApplication::activeModalWidget() == dialog)
            dialog->reject();
    }
}

} // namespace kv
