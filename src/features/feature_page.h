#pragma once

// The base every screen stands on: its title bar with the way back (the back control with the
// mouse, Escape from the keyboard), the actions beside the title, the body, and the busy and
// error states, shown the same way on every page. The screens with nothing behind them (the
// home page, the sign-in page) and the home page's panes stand on it untitled: the same body,
// busy and error states and refresh, without a title bar.

#include "features/feature_pages.h"
#include "widgets/async_value_view.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace kv {

class FeaturePage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    FeaturePage(const PageContext &context, const QString &objectName, const QString &title,
                QWidget *parent = nullptr);
    // Without a title bar: a root page or a pane of the home page.
    struct Untitled
    {
    };
    FeaturePage(const PageContext &context, const QString &objectName, Untitled,
                QWidget *parent = nullptr);

    const PageContext &context() const { return m_context; }
    ProviderContainer &scope() const { return *m_context.scope; }
    Router *router() const { return m_context.router; }
    // The page's place: the wide layout (side pages beside the home page) or the narrow one,
    // as the application window's width decides it when the page is built.
    bool isWide() const { return m_wide; }

    void setTitle(const QString &title);
    QString title() const;
    // nullptr on an untitled page.
    QWidget *titleBar() const { return m_titleBar; }
    // A control at the end of the title bar (a save, a layout toggle); the page owns it. An
    // untitled page puts it over its body.
    void addTitleAction(QWidget *action);

    // What the page shows under its title; it replaces the body before it.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    // While busy (a save, a load that keeps the data shown) a running bar stands under the
    // title and the body takes no input; the focus comes back where it was.
    void setBusy(bool busy);
    bool isBusy() const;

    // A failure to load: the reason and "Retry", which calls retry(). The empty text hides it.
    void showError(const QString &reason);
    QString errorText() const;
    LoadErrorPanel *errorPanel() const { return m_error; }

    // Loads what the page shows again. Retry and pages that reload on a change call it.
    virtual void refresh() {}
    // What "Retry" of a failed load does: refresh(), unless the page keeps its data on screen
    // and loads only the part that failed (the history's next page).
    virtual void retry() { refresh(); }

    // What Escape and the back control do: leave the page (to the page below, else home). A
    // page that must decide first (unsaved input) overrides it.
    void handleBack() override;

    // The view of what the page loads: progress, the builder's widget for the data, and for a
    // failure the reason with "Retry" (retry()).
    template<typename T>
    AsyncValueView<T> *loadView(typename AsyncValueView<T>::Builder builder)
    {
        auto *view = new AsyncValueView<T>(std::move(builder));
        view->setRetry([page = QPointer<FeaturePage>(this)] {
            if (page)
                page->retry();
        });
        return view;
    }

private:
    void build(const QString &objectName);

    PageContext m_context;
    bool m_wide = false;
    QWidget *m_titleBar = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QProgressBar *m_busy = nullptr;
    LoadErrorPanel *m_error = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_focusBeforeBusy;
};

} // namespace kv
