#pragma once

#include "platform/state/async_value.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QStackedLayout;

namespace kv {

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

    bool isShowingProgress() const;
    QWidget *content() const { return m_content; }

Q_SIGNALS:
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
    QPointer<QWidget> m_content;
    std::function<void()> m_leave;
};

// Renders an asynchronous value: progress while loading, the builder's widget for data,
// and for an error a 4-second snack bar on the page's messenger after which the route that
// holds the view is left. Setting the same error again (a rebuild) does nothing more; an
// error reached anew, as after a reload, is reported again.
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
