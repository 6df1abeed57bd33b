#pragma once

#include "platform/state/async_value.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kv {

// What a screen shows when a load failed: the reason and "Retry", which asks to load again.
// The one error state of every screen that loads; an AsyncValueView shows it itself, a page
// that keeps its data on screen while a further page fails lays it over that data.
class LoadErrorPanel : public QFrame
{
    Q_OBJECT

public:
    explicit LoadErrorPanel(QWidget *parent = nullptr);

    // Shows the panel with the reason; the empty text hides it.
    void setError(const QString &text);
    // The reason shown, empty while hidden.
    QString errorText() const;
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_text = nullptr;
    QPushButton *m_retry = nullptr;
};

// The part of the asynchronous-value view that does not depend on the data type: the
// progress indicator, the content and what an error does.
class AsyncValueViewBase : public QWidget
{
    Q_OBJECT

public:
    explicit AsyncValueViewBase(QWidget *parent = nullptr);

    // How to leave the route that holds this view after an error. It should leave that
    // route only while it is the current one (the router's popIfCurrent with the page's
    // key), so pages beneath are never closed. Without it, a view inside a dialog that is
    // the active modal window rejects that dialog.
    void setLeaveRoute(std::function<void()> leave) { m_leave = std::move(leave); }

    // How to load again. With it, an error stays on the page as a LoadErrorPanel whose
    // "Retry" calls it, and the route is not left; without it (a view in a dialog that only
    // shows), the error is reported in a snack bar and the route or dialog is left.
    void setRetry(std::function<void()> retry) { m_retry = std::move(retry); }

    bool isShowingProgress() const;
    bool isShowingError() const;
    // The error in the panel, empty when none is shown.
    QString errorText() const;
    LoadErrorPanel *errorPanel() const { return m_errorPanel; }
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    // The state shown changed (loading, data, error): a page can show around the view what
    // belongs to that state, as a way back while there is no content.
    void stateShown();

    // When the error of a value is shown in a snack bar, just before its route is left.
    void errorReported(const QString &text);

protected:
    void showProgress();
    void showContent(QWidget *content);
    // Shows nothing and, after the current event, reports the error once.
    void showError(const QString &text);

private:
    void reportError(const QString &text);

    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_empty = nullptr;
    LoadErrorPanel *m_errorPanel = nullptr;
    QPointer<QWidget> m_content;
    std::function<void()> m_leave;
    std::function<void()> m_retry;
};

// Renders an asynchronous value: progress while loading, the builder's widget for data,
// and for an error the LoadErrorPanel with "Retry" when the view has a retry (setRetry),
// else a 4-second snack bar on the page's messenger after which the route that holds the
// view is left. Setting the same error again (a rebuild) does nothing more; an error
// reached anew, as after a reload, is reported again.
template<typename T> class AsyncValueView : public AsyncValueViewBase
{
public:
    using Builder = std::function<QWidget *(const T &data, QWidget *parent)>;

    explicit AsyncValueView(Builder builder, QWidget *parent = nullptr)
        : AsyncValueViewBase(parent)
        , m_builder(std::move(builder))
    {
    }

    void setValue(const AsyncValue<T> &value)
    {
        const bool sameError = value.hasError() && m_lastStatus == AsyncValue<T>::Status::Error
            && m_lastError == value.error();
        m_lastStatus = value.status();
        m_lastError = value.error();
        switch (value.status()) {
        case AsyncValue<T>::Status::Loading:
            showProgress();
            break;
        case AsyncValue<T>::Status::Data:
            showContent(value.value() ? m_builder(*value.value(), this) : nullptr);
            break;
        case AsyncValue<T>::Status::Error:
            if (!sameError)
                showError(value.error());
            break;
        }
    }

private:
    Builder m_builder;
    std::optional<typename AsyncValue<T>::Status> m_lastStatus;
    QString m_lastError;
};

} // namespace kv
