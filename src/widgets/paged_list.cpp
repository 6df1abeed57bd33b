/*
 * Loads a list page by page as the user scrolls, and supplies the small widgets around it. The
 * view measures how near its end is and calls fetchMore; the model marks the page as loading,
 * shows a status row and passes the request to its subclass, whose reply goes through acceptReply
 * to applyPage or failPage. The status row follows the records, so its row number equals the
 * record count and it has to go before records are appended. A generation number, raised by each
 * refresh, tells current replies from outdated ones.
 */
#include "widgets/paged_list.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

QString noMoreItemsText()
{
    return Tr {u"هیچ شتێکیتر نەدۆزرایەوە!"_s, u"موارد بیشتر وجود ندارد!"_s,
               u"No More Items Found!"_s}
        .str();
}

QString pageErrorText()
{
    return Tr {u"هەڵەێک ڕویداوە!"_s, u"خطا در ارتباط!"_s, u"Something Went Wrong!"_s}.str();
}

namespace {
QWidget *centredText(const QString &text, QWidget *parent)
{
    // The text may be a server's error message: shown as it stands.
    auto *label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

QWidget *buildNoMoreItemsIndicator(QWidget *parent)
{
    return centredText(noMoreItemsText(), parent);
}

QWidget *buildPageErrorIndicator(QWidget *parent)
{
    return centredText(pageErrorText(), parent);
}

// ---- model ----

PagedListModelBase::PagedListModelBase(int pageSize, QObject *parent)
    : QAbstractListModel(parent)
    , m_pageSize(qMax(1, pageSize))
{
}

// The order decides: a running request hides an earlier error, and an error hides the end of the
// list. Record here means that there is nothing to report, which showStatus takes as "no status
// row".
PagedListModelBase::RowKind PagedListModelBase::statusKind() const
{
    if (m_loadingKey)
        return RowKind::Loading;
    if (m_error)
        return RowKind::Error;
    if (!m_nextPageKey)
        return RowKind::End;
    return RowKind::Record;
}

PagedListModelBase::RowKind PagedListModelBase::rowKind(int row) const
{
    // With 20 records, rows 0 to 19 are records and row 20 is the status row.
    return row < recordCount() ? RowKind::Record : statusKind();
}

int PagedListModelBase::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : recordCount() + (m_statusShown ? 1 : 0);
}

QVariant PagedListModelBase::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RowKind kind = rowKind(index.row());
    // Answered before recordData is asked, so subclasses need not handle this role.
    if (role == RowKindRole)
        return int(kind);
    switch (kind) {
    case RowKind::Record:
        return recordData(index.row(), role);
    case RowKind::End:
        return role == Qt::DisplayRole ? QVariant(noMoreItemsText()) : QVariant();
    case RowKind::Error:
        return role == Qt::DisplayRole ? QVariant(pageErrorText()) : QVariant();
    case RowKind::Loading:
        // No text from the model: the delegate takes the loading text from the profile.
        return {};
    }
    return {};
}

bool PagedListModelBase::canFetchMore(const QModelIndex &parent) const
{
    // An error blocks further fetching until refresh clears it; otherwise the view's checks would
    // repeat a failing request on their own. The loading key keeps it to one request at a time.
    return !parent.isValid() && m_nextPageKey && !m_loadingKey && !m_error
        && !m_loadedKeys.contains(*m_nextPageKey);
}

void PagedListModelBase::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        requestPage(*m_nextPageKey);
}

void PagedListModelBase::refresh()
{
    beginResetModel();
    // Replies to requests made before this point carry the old number and are turned away by
    // acceptReply.
    ++m_generation;
    clearRecords();
    m_loadedKeys.clear();
    m_nextPageKey = 1;
    m_loadingKey.reset();
    m_error.reset();
    m_statusShown = false;
    endResetModel();
    // Comes after the reset has ended, because showStatus inserts a row and that may not happen
    // inside a reset.
    requestPage(1);
}

void PagedListModelBase::requestPage(int pageKey)
{
    // Set before showStatus, which reads it to choose the loading row, and before startFetch,
    // whose reply is accepted only for this key.
    m_loadingKey = pageKey;
    showStatus();
    Q_EMIT pageRequested(pageKey);
    startFetch(pageKey, m_generation);
}

bool PagedListModelBase::acceptReply(int pageKey, int generation) const
{
    // An empty loading key equals no page number, so a second reply for a page already applied or
    // failed is refused too.
    return generation == m_generation && m_loadingKey == pageKey;
}

void PagedListModelBase::showStatus()
{
    const int row = recordCount();
    // The row stays and only its kind changes, for example from loading to error, so a repaint is
    // enough.
    if (m_statusShown) {
        Q_EMIT dataChanged(index(row), index(row));
        return;
    }
    if (statusKind() == RowKind::Record)
        return;
    beginInsertRows({}, row, row);
    m_statusShown = true;
    endInsertRows();
}

void PagedListModelBase::hideStatus()
{
    if (!m_statusShown)
        return;
    const int row = recordCount();
    beginRemoveRows({}, row, row);
    m_statusShown = false;
    endRemoveRows();
}

// Turns a reply into rows. With a page size of 20 and 40 records loaded, page 3 with 20 records
// fills rows 40 to 59 and makes 4 the next key; with 7 records it fills rows 40 to 46, clears the
// next key and shows the end row. `append` must add exactly `received` records, since the inserted
// range is announced from that number.
void PagedListModelBase::applyPage(int pageKey, int received, const std::function<void()> &append)
{
    hideStatus();
    // An empty page skips the insertion, as its range would end before it starts; it still counts
    // as short and ends the list.
    if (received > 0) {
        const int first = recordCount();
        beginInsertRows({}, first, first + received - 1);
        append();
        endInsertRows();
    }
    m_loadedKeys.insert(pageKey);
    m_loadingKey.reset();
    m_error.reset();
    if (received < m_pageSize)
        m_nextPageKey.reset();
    else
        m_nextPageKey = pageKey + 1;
    // Runs after the keys are settled, because statusKind reads them; after a full page it adds no
    // row.
    showStatus();
    Q_EMIT pageLoaded(pageKey, received);
}

void PagedListModelBase::failPage(int pageKey, const QString &error)
{
    // Cleared first, or statusKind would still report loading. The next key is left alone, so it
    // still names the failed page.
    m_loadingKey.reset();
    m_error = error;
    showStatus();
    Q_EMIT pageFailed(pageKey, error);
}

// ---- delegate and view ----

void PagedItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // A model that does not know this role gives an invalid value, which becomes 0, that is
    // Record, so its rows are painted normally.
    const auto kind
        = PagedListModelBase::RowKind(index.data(PagedListModelBase::RowKindRole).toInt());
    if (kind == PagedListModelBase::RowKind::Record) {
        paintRecord(painter, option, index);
        return;
    }
    painter->save();
    painter->setPen(option.palette.color(QPalette::Text));
    const QString text = kind == PagedListModelBase::RowKind::Loading
        ? currentProfile().gridText(GridText::Loading)
        : index.data(Qt::DisplayRole).toString();
    painter->drawText(option.rect, Qt::AlignCenter, text);
    painter->restore();
}

void PagedItemDelegate::paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

PagedListView::PagedListView(QWidget *parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new PagedItemDelegate(this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PagedListView::checkNearEnd);
    // The range changes when rows are laid out, which can leave the end within reach without any
    // scrolling.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &PagedListView::scheduleCheck);
}

void PagedListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &PagedListView::scheduleCheck);
        connect(model, &QAbstractItemModel::modelReset, this, &PagedListView::scheduleCheck);
    }
    scheduleCheck();
}

void PagedListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    scheduleCheck();
}

// Puts the check off to the next turn of the event loop and merges a burst of signals into one.
// This also keeps fetchMore from inserting rows while the model is still reporting a change.
void PagedListView::scheduleCheck()
{
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that rows inserted by fetchMore can schedule another one.
        m_checkPending = false;
        checkNearEnd();
    });
}

void PagedListView::checkNearEnd()
{
    QAbstractItemModel *m = model();
    if (!m || !m->canFetchMore({}))
        return;
    // Within one view height of the end: ask for the next page before the user gets there.
    const QScrollBar *bar = verticalScrollBar();
    // With a maximum of 1000, a value of 450 and a view 600 high, 550 remain and the next page is
    // fetched. When the rows do not fill the view both numbers are 0, so pages keep coming until
    // it is full or the list ends.
    if (bar->maximum() - bar->value() <= viewport()->height())
        m->fetchMore({});
}

// ---- floating button ----

ScrollTopRefreshButton::ScrollTopRefreshButton(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // Padding on the start side; the layout mirrors itself under right-to-left profiles.
    row->setContentsMargins(20, 0, 0, 0);
    setLayoutDirection(currentProfile().textDirection);
    m_button = new QToolButton(this);
    m_button->setAutoRaise(false);
    m_button->setFixedSize(40, 40);
    m_button->setIconSize(QSize(24, 24));
    row->addWidget(m_button);
    row->addStretch();
    m_scale = new QVariantAnimation(this);
    m_scale->setDuration(300);
    m_scale->setStartValue(0);
    m_scale->setEndValue(24);
    connect(m_scale, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_button->setIconSize(QSize(v.toInt(), v.toInt())); });
    connect(m_button, &QToolButton::clicked, this, &ScrollTopRefreshButton::press);
    m_button->setIcon(materialIcon(IconCode::Refresh));
    m_button->setToolTip(Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s});
}

void ScrollTopRefreshButton::setList(QAbstractScrollArea *list)
{
    disconnect(m_listScrolled);
    m_list = list;
    // Makes the next update set icon and tooltip even if the new list calls for the same mode as
    // the old one.
    m_first = true;
    if (list)
        m_listScrolled = connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                 &ScrollTopRefreshButton::update);
    update();
}

// Chooses the mode from the scroll position: in a window 900 high the button changes to scrolling
// up beyond 450. It returns early while the mode stays the same, so the icon animation does not
// restart at every scroll step.
void ScrollTopRefreshButton::update()
{
    if (!m_list)
        return;
    const QWidget *screenWidget = m_list->window();
    const bool scrolled = m_list->verticalScrollBar()->value() > screenWidget->height() / 2.0;
    if (!m_first && scrolled == m_showsScrollTop)
        return;
    m_first = false;
    m_showsScrollTop = scrolled;
    if (scrolled) {
        m_button->setIcon(materialIcon(IconCode::ArrowUpward));
        m_button->setToolTip(Tr {u"بچۆ سەرەوە"_s, u"پیمایش به اول"_s, u"Scroll to top"_s});
    } else {
        m_button->setIcon(materialIcon(IconCode::Refresh));
        m_button->setToolTip(Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s});
    }
    // Starting an animation that is already running does nothing, so it is stopped to grow again
    // from 0.
    m_scale->stop();
    m_scale->start();
}

void ScrollTopRefreshButton::press()
{
    if (!m_showsScrollTop) {
        Q_EMIT refreshRequested();
        return;
    }
    if (!m_list)
        return;
    // Without a start value it begins at the current position. Moving the bar emits valueChanged,
    // so update switches the button back to refresh on the way up.
    auto *animation = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- caption box ----

InfoCaptionBox::InfoCaptionBox(const QString &text, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"infoCaptionBox"_s);
    // The selector names this box because QLabel is a QFrame too; a rule for all frames would also
    // draw borders around the icon and the text.
    setStyleSheet(u"#infoCaptionBox { border: 1px solid palette(mid); border-radius: 10px; }"_s);
    setFixedHeight(40 + 8);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 4, 15, 4);
    row->setSpacing(10);
    row->addStretch();
    auto *icon = new QLabel(this);
    icon->setPixmap(tintedIcon(IconCode::Info, palette().color(QPalette::Highlight), 24).pixmap(24, 24));
    row->addWidget(icon);
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(fontOfSize(20));
    row->addWidget(m_label);
    row->addStretch();
}

void InfoCaptionBox::setText(const QString &text)
{
    m_label->setText(text);
}

QString InfoCaptionBox::text() const
{
    return m_label->text();
}

} // namespace kv
