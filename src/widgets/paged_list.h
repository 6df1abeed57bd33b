#pragma once

#include "models/api_result.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractScrollArea;
class QToolButton;
class QVariantAnimation;

namespace kv {

// The texts under the rows of a paged list.
QString noMoreItemsText();
QString pageErrorText();

// A centred text label "No More Items Found!" / "Something Went Wrong!".
QWidget *buildNoMoreItemsIndicator(QWidget *parent = nullptr);
QWidget *buildPageErrorIndicator(QWidget *parent = nullptr);

// The rows of a paged list: the loaded records, then at most one status row (loading, end
// of the list, or the error of the last page request).
class PagedListModelBase : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class RowKind { Record, Loading, End, Error };
    enum Roles { RowKindRole = Qt::UserRole + 1 };

    explicit PagedListModelBase(int pageSize, QObject *parent = nullptr);

    int pageSize() const { return m_pageSize; }
    std::optional<int> nextPageKey() const { return m_nextPageKey; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoading() const { return m_loadingKey.has_value(); }
    virtual int recordCount() const = 0;

    RowKind rowKind(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Drops every record and starts again at page 1.
    void refresh();

Q_SIGNALS:
    void pageRequested(int pageKey);
    void pageLoaded(int pageKey, int recordsReceived);
    void pageFailed(int pageKey, const QString &error);

protected:
    virtual void startFetch(int pageKey, int generation) = 0;
    virtual void clearRecords() = 0;
    virtual QVariant recordData(int row, int role) const = 0;
    // Called by the subclass when a page came back; stale generations are ignored.
    bool acceptReply(int pageKey, int generation) const;
    // Appends a page of `received` records (done by `append`) and moves the status row.
    void applyPage(int pageKey, int received, const std::function<void()> &append);
    void failPage(int pageKey, const QString &error);

private:
    RowKind statusKind() const;
    void requestPage(int pageKey);
    void showStatus();
    void hideStatus();

    int m_pageSize;
    std::optional<int> m_nextPageKey = 1;
    std::optional<int> m_loadingKey;
    std::optional<QString> m_error;
    QSet<int> m_loadedKeys;
    int m_generation = 0;
    bool m_statusShown = false;
};

// A paged list over records of type T. The fetcher asks the repository for one page (page
// numbers from 1); a page shorter than the page size ends the list.
template<typename T> class PagedListModel : public PagedListModelBase
{
public:
    using Fetcher = std::function<QCoro::Task<ApiResult<QList<T>>>(int pageKey, int pageSize)>;
    using TextOf = std::function<QString(const T &)>;

    PagedListModel(Fetcher fetcher, TextOf textOf, int pageSize = 20, QObject *parent = nullptr)
        : PagedListModelBase(pageSize, parent)
        , m_fetcher(std::move(fetcher))
        , m_textOf(std::move(textOf))
    {
    }

    const QList<T> &records() const { return m_records; }
    const T &record(int row) const { return m_records.at(row); }
    int recordCount() const override { return int(m_records.size()); }

protected:
    void startFetch(int pageKey, int generation) override
    {
        auto *self = this;
        QCoro::connect(m_fetcher(pageKey, pageSize()), this,
                       [self, pageKey, generation](const ApiResult<QList<T>> &result) {
                           if (!self->acceptReply(pageKey, generation))
                               return;
                           if (!apiResultHasNoError(result) || !result.data()) {
                               self->failPage(pageKey,
                                              result.errorText().value_or(pageErrorText()));
                               return;
                           }
                           const QList<T> page = *result.data();
                           self->applyPage(pageKey, int(page.size()),
                                           [self, &page] { self->m_records.append(page); });
                       });
    }
    void clearRecords() override { m_records.clear(); }
    QVariant recordData(int row, int role) const override
    {
        if (role == Qt::DisplayRole && m_textOf)
            return m_textOf(m_records.at(row));
        return {};
    }

private:
    Fetcher m_fetcher;
    TextOf m_textOf;
    QList<T> m_records;
};

// Draws the status rows centred; record rows are drawn by paintRecord.
class PagedItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    virtual void paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const;
};

// A list of fixed-height rows that asks its paged model for the next page when the user
// scrolls near the end or when the loaded rows do not fill the view.
class PagedListView : public QListView
{
    Q_OBJECT
public:
    explicit PagedListView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkNearEnd();
    void scheduleCheck();
    bool m_checkPending = false;
};

// The floating button of a list screen: "Scroll to top" once the list has scrolled more than
// half a screen, "Refresh" otherwise.
class ScrollTopRefreshButton : public QWidget
{
    Q_OBJECT
public:
    ScrollTopRefreshButton(QAbstractScrollArea *list, std::function<void()> onRefresh,
                           QWidget *parent = nullptr);

    bool showsScrollTop() const { return m_showsScrollTop; }
    QToolButton *button() const { return m_button; }

private:
    void update();
    void press();

    QPointer<QAbstractScrollArea> m_list;
    std::function<void()> m_onRefresh;
    QToolButton *m_button = nullptr;
    QVariantAnimation *m_scale = nullptr;
    bool m_showsScrollTop = false;
    bool m_first = true;
};

// A bordered caption row with a blue info icon.
class InfoCaptionBox : public QFrame
{
    Q_OBJECT
public:
    explicit InfoCaptionBox(const QString &text, QWidget *parent = nullptr);
};

} // namespace kv
