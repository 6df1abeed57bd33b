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
class QLabel;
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

    // The records asked for at a time (20 in most lists); takes effect at the next refresh.
    void setPageSize(int size) { m_pageSize = qMax(1, size); }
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

// What a paged list asks its loader for: a page (numbered from 1) of `pageSize` records, and
// the last record loaded so far, after which a loader that pages by key goes on (none for the
// first page).
template<typename T> struct PagedListRequest
{
    int pageKey = 1;
    int pageSize = 20;
    std::optional<T> last;
};

// A paged list over records of type T. The fetcher asks the repository for one page; a page
// shorter than the page size ends the list. A fetcher that takes the whole request can page
// by key after the last record; one that takes (page, size) pages by number.
template<typename T> class PagedListModel : public PagedListModelBase
{
public:
    // The request is taken by value: a loader that awaits keeps its own copy.
    using Fetcher = std::function<QCoro::Task<ApiResult<QList<T>>>(PagedListRequest<T>)>;
    using PageFetcher = std::function<QCoro::Task<ApiResult<QList<T>>>(int pageKey, int pageSize)>;
    using TextOf = std::function<QString(const T &)>;

    explicit PagedListModel(Fetcher fetcher, QObject *parent = nullptr)
        : PagedListModelBase(20, parent)
        , m_fetcher(std::move(fetcher))
    {
    }
    explicit PagedListModel(PageFetcher fetcher, QObject *parent = nullptr)
        : PagedListModel(Fetcher([fetcher = std::move(fetcher)](const PagedListRequest<T> &r) {
                             return fetcher(r.pageKey, r.pageSize);
                         }),
                         parent)
    {
    }

    // The display text of a record row.
    void setTextOf(TextOf textOf) { m_textOf = std::move(textOf); }

    const QList<T> &records() const { return m_records; }
    const T &record(int row) const { return m_records.at(row); }
    int recordCount() const override { return int(m_records.size()); }

protected:
    void startFetch(int pageKey, int generation) override
    {
        auto *self = this;
        PagedListRequest<T> request {pageKey, pageSize(), std::nullopt};
        if (pageKey > 1 && !m_records.isEmpty())
            request.last = m_records.constLast();
        QCoro::connect(m_fetcher(request), this,
                       [self, pageKey, generation](const ApiResult<QList<T>> &result) {
                           if (!self->acceptReply(pageKey, generation))
                               return;
                           if (!apiResultHasNoError(result) || !result.data()) {
                               self->failPage(pageKey,
                                              result.errorText().value_or(pageErrorText()));
                               return;
                           }
                           const QList<T> &page = *result.data();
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

// The floating button of a list screen: "Scroll to top" once its list has scrolled more than
// half a screen, "Refresh" otherwise; a press of the latter is reported by refreshRequested.
class ScrollTopRefreshButton : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollTopRefreshButton(QWidget *parent = nullptr);

    void setList(QAbstractScrollArea *list);
    QAbstractScrollArea *list() const { return m_list; }
    bool showsScrollTop() const { return m_showsScrollTop; }
    QToolButton *button() const { return m_button; }

Q_SIGNALS:
    void refreshRequested();

private:
    void update();
    void press();

    QPointer<QAbstractScrollArea> m_list;
    QMetaObject::Connection m_listScrolled;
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
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_label;
};

} // namespace kv
