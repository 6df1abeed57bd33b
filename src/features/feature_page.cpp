/*
 * Builds the common frame of a page as one column: the title bar or a bare action row, the busy
 * bar, the error panel and, last, the body. Both constructors lay out the top row and then call
 * build, so the bar and the panel exist before other methods use them. The busy bar's hidden flag
 * is itself the busy state, which setBody and setBusy read.
 */
#include "features/feature_page.h"

#include "core/language_profile.h"
#include "features/page_title.h"
#include "widgets/wide_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

FeaturePage::FeaturePage(const PageContext &context, const QString &objectName,
                         const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_wide(isWideLayout(context.window))
{
    m_layout = new QVBoxLayout(this);
    m_titleBar = routePageTitle(context, title, this);
    m_title = m_titleBar->findChild<QLabel *>(u"title"_s);
    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(0, 0, 0, 0);
    static_cast<QHBoxLayout *>(m_titleBar->layout())->addLayout(m_actions);
    m_layout->addWidget(m_titleBar);
    build(objectName);
}

FeaturePage::FeaturePage(const PageContext &context, const QString &objectName, Untitled,
                         QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_wide(isWideLayout(context.window))
{
    // The body reaches the edges, as the root pages and the panes always have.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(m_actions);
    build(objectName);
}

void FeaturePage::build(const QString &objectName)
{
    setObjectName(objectName);
    setLayoutDirection(currentProfile().textDirection);

    m_busy = new QProgressBar;
    m_busy->setObjectName(u"busy"_s);
    // Equal limits of 0 give a moving bar with no percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(4);
    m_busy->hide();
    m_layout->addWidget(m_busy);

    m_error = new LoadErrorPanel;
    m_error->setObjectName(u"pageError"_s);
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] {
        // Cleared before retry, so an error that retry reports at once stays shown.
        showError(QString());
        retry();
    });
    m_layout->addWidget(m_error);
}

void FeaturePage::setTitle(const QString &title)
{
    if (m_title)
        m_title->setText(title);
}

QString FeaturePage::title() const
{
    return m_title ? m_title->text() : QString();
}

void FeaturePage::addTitleAction(QWidget *action)
{
    m_actions->addWidget(action);
}

void FeaturePage::setBody(QWidget *body)
{
    // Setting the same body again must not delete the widget in use.
    if (m_body == body)
        return;
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    if (body) {
        m_layout->addWidget(body, 1);
        // A body that arrives while the page is busy starts disabled; setBusy(false) enables it.
        body->setEnabled(!isBusy());
    }
}

void FeaturePage::setBusy(bool busy)
{
    if (busy == isBusy())
        return;
    if (busy) {
        // Read before the body is disabled, which takes the focus away; focus outside the page is
        // not remembered.
        QWidget *focus = QApplication::focusWidget();
        m_focusBeforeBusy = focus && isAncestorOf(focus) ? focus : nullptr;
    }
    m_busy->setVisible(busy);
    if (m_body)
        m_body->setEnabled(!busy);
    // Comes after the body is enabled, because a disabled widget cannot take the focus; the
    // pointer is null if the widget was deleted meanwhile.
    if (!busy && m_focusBeforeBusy) {
        m_focusBeforeBusy->setFocus();
        m_focusBeforeBusy = nullptr;
    }
}

bool FeaturePage::isBusy() const
{
    // isVisible would be false for a busy page not yet on screen.
    return !m_busy->isHidden();
}

void FeaturePage::showError(const QString &reason)
{
    m_error->setError(reason);
}

QString FeaturePage::errorText() const
{
    return m_error->errorText();
}

void FeaturePage::handleBack()
{
    leavePage(m_context.router);
}

} // namespace kv
