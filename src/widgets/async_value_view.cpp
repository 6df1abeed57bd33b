#include "widgets/async_value_view.h"

#include "core/texts.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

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
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_empty);
    m_stack->setCurrentWidget(m_progress);
}

bool AsyncValueViewBase::isShowingProgress() const
{
    return m_stack->currentWidget() == m_progress;
}

void AsyncValueViewBase::showProgress()
{
    m_stack->setCurrentWidget(m_progress);
}

void AsyncValueViewBase::showContent(QWidget *content)
{
    if (m_content) {
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (!content) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

void AsyncValueViewBase::showError(const QString &text)
{
    m_stack->setCurrentWidget(m_empty);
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
        const std::function<void()> leave = m_leave;
        leave();
    } else if (auto *dialog = qobject_cast<QDialog *>(window())) {
        if (dialog->isVisible() && QApplication::activeModalWidget() == dialog)
            dialog->reject();
    }
}

} // namespace kv
