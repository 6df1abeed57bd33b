/*
 * Shows the entries of a notifier as a searchable grid of tiles that loads further pages while
 * scrolling, and offers that grid as a dialog a coroutine can wait for. The view asks the notifier
 * for a page; the notifier's changed signal makes the model copy the entries, and the view then
 * updates its status, current tile and further loading. The delegate computes the button places
 * once for painting, tooltips and clicks. Choices leave as row numbers, not ids, so a receiver
 * must use them against the list as it stands at that moment.
 */
#include "widgets/selector_list_view.h"

#include "core/language_profile.h"
#include "models/user.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "widgets/paged_list.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <coroutine>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Used for painting and for hit testing alike, and it sets the strip kept free of text at the
// bottom of a tile.
constexpr int buttonSize = 24;
constexpr QSize imageSize {125, 120};

// A name "Oil" with 12 items and the description "Cold" gives "Oil", "(12)" and "Cold" on three
// lines; a count of 0 is left out. paint builds its text from the separate roles, so a change of
// the format has to be made there as well.
QString tileText(const PickerEntry &e)
{
    QString text = e.name;
    if (e.itemCount > 0)
        text += u"\n("_s + toLocalDigits(currentProfile(), QString::number(e.itemCount)) + u')';
    if (!e.description.isEmpty())
        text += u'\n' + e.description;
    return text;
}

// Waits until the dialog has finished or is gone, and goes on after that event. A queued
// signal of the dialog (what awaiting the signal itself does) would never arrive from a dialog
// that deletes itself on closing: the deletion is posted before it.
struct DialogClosed
{
    QPointer<QDialog> dialog;

    // A dialog that is already gone is not waited for; this also keeps await_suspend from
    // connecting to null.
    bool await_ready() const { return !dialog; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        // A dialog that deletes itself emits finished and later destroyed. Both handlers share
        // this flag, so the coroutine is resumed once; resuming it a second time would be
        // undefined behaviour.
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [waiting, resumed] {
            // Resumes from the event loop and not inside the dialog's signal, so the waiting code
            // does not run in the middle of the dialog's closing or destruction. The timer has no
            // context object, so the end of the dialog does not cancel it.
            if (!std::exchange(*resumed, true))
                QTimer::singleShot(0, [waiting] { waiting.resume(); });
        };
        QObject::connect(dialog.data(), &QDialog::finished, resume);
        // Covers a dialog destroyed without finishing, for example together with its parent; the
        // coroutine would otherwise wait forever.
        QObject::connect(dialog.data(), &QObject::destroyed, resume);
    }
    void await_resume() const { }
};

} // namespace

SelectorTileModel::SelectorTileModel(PickerNotifierCore *notifier, QObject *parent)
    : QAbstractListModel(parent)
    , m_notifier(notifier)
{
    // Copies the entries, so the rows stay stable for the view between two changed signals
    // whatever the notifier does meanwhile. A notifier that is gone gives an empty list.
    const auto take = [this] {
        QList<PickerEntry> entries;
        if (m_notifier) {
            for (int row = 0; row < m_notifier->entryCount(); ++row)
                entries.append(m_notifier->entryAt(row));
        }
        return entries;
    };
    m_entries = take();
    connect(notifier, &NotifierBase::changed, this, [this, take] {
        QList<PickerEntry> next = take();
        const qsizetype kept = m_entries.size();
        // Counts as appended when the old ids all stand at their old places. With 4, 7, 9 shown, a
        // new list 4, 7, 9, 12, 15 inserts rows 3 and 4, while 4, 9, 12 differs at position 1 and
        // resets the model.
        bool appended = next.size() >= kept;
        for (qsizetype i = 0; appended && i < kept; ++i)
            appended = next.at(i).id == m_entries.at(i).id;
        if (!appended) {
            // A reset makes the view forget its current tile; the view's own changed handler then
            // picks the first one.
            beginResetModel();
            m_entries = std::move(next);
            endResetModel();
            return;
        }
        // A next page: the rows shown stay where they are, with the place of the reader.
        m_entries.resize(kept);
        // Equal ids do not mean equal contents: a name, count or description may have changed, so
        // the kept rows are refreshed too.
        for (qsizetype i = 0; i < kept; ++i)
            m_entries[i] = next.at(i);
        if (kept > 0)
            Q_EMIT dataChanged(index(0), index(int(kept) - 1));
        if (next.size() > kept) {
            // The model must still report the old row count when the insertion is announced, so
            // the longer list is moved in between begin and end.
            beginInsertRows({}, int(kept), int(next.size()) - 1);
            m_entries = std::move(next);
            endInsertRows();
        }
    });
}

int SelectorTileModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a tile, and tiles have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SelectorTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const PickerEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return tileText(e);
    // Ids above 0 are real entries; painting and the event filter use this to decide whether the
    // tile buttons apply.
    case IdRole:
        return e.id;
    case NameRole:
        return e.name;
    case CountRole:
        return e.itemCount;
    case DescriptionRole:
        return e.description;
    default:
        return {};
    }
}

SelectorTileDelegate::SelectorTileDelegate(const SelectorListOptions &options, bool administrator,
                                           QObject *parent)
    : QStyledItemDelegate(parent)
    , m_options(options)
    , m_administrator(administrator)
{
}

QSize SelectorTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The same for every tile whatever its text, which the view's uniform item sizes require.
    return {tileWidth, tileHeight()};
}

// The one place that knows where buttons are. A button that is not offered gets an empty
// rectangle, which contains no point, so it cannot be hit either.
QRect SelectorTileDelegate::buttonRect(const QRect &tile, Button button,
                                       Qt::LayoutDirection direction) const
{
    if (!m_administrator)
        return {};
    const bool rtl = direction == Qt::RightToLeft;
    // Edit and add sit at the tile's trailing bottom corner, the image button over the image.
    const auto corner = [&](int slot) {
        // Slots count inwards from the trailing edge. For a tile from x 0 to 149, left to right,
        // slot 0 starts at 121 and slot 1 at 95; right to left they start at 4 and 30.
        const int x = rtl ? tile.left() + 4 + slot * (buttonSize + 2)
                          : tile.right() - 4 - buttonSize - slot * (buttonSize + 2);
        return QRect(x, tile.bottom() - 4 - buttonSize, buttonSize, buttonSize);
    };
    switch (button) {
    case Button::Edit:
        return m_options.showEditButton ? corner(0) : QRect();
    case Button::Add:
        // Add moves into the corner itself when there is no Edit button.
        return m_options.showAddButton ? corner(m_options.showEditButton ? 1 : 0) : QRect();
    case Button::Image:
        // Centred on the image, which paint draws 4 below the tile's top: 4 + 60 - 12 puts the
        // button 52 below it.
        return m_options.showImage
            ? QRect(tile.center().x() - buttonSize / 2, tile.top() + 4 + imageSize.height() / 2
                        - buttonSize / 2,
                    buttonSize, buttonSize)
            : QRect();
    case Button::None:
        break;
    }
    return {};
}

SelectorTileDelegate::Button SelectorTileDelegate::buttonAt(const QRect &tile, const QPoint &point,
                                                            Qt::LayoutDirection direction) const
{
    for (Button b : {Button::Edit, Button::Add, Button::Image}) {
        if (buttonRect(tile, b, direction).contains(point))
            return b;
    }
    return Button::None;
}

void SelectorTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The painter is shared with the other tiles, so its pen, font and hints are restored at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = option.palette;
    // The same inset of 1 is used by helpEvent and by the mouse handling; if they differed, the
    // clickable areas would shift against the drawn buttons.
    const QRect tile = option.rect.adjusted(1, 1, -1, -1);
    const bool current = option.state & QStyle::State_HasFocus
        || option.state & QStyle::State_Selected;
    QPainterPath card;
    card.addRoundedRect(tile, 8, 8);
    // The current tile is tinted, its text keeps the normal colour.
    QColor tint = pal.color(QPalette::Highlight);
    // About a fifth opaque, so the base colour painted first shows through.
    tint.setAlpha(50);
    painter->fillPath(card, pal.color(QPalette::Base));
    if (current)
        painter->fillPath(card, tint);
    painter->setPen(QPen(current ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid),
                         current ? 2 : 1));
    painter->drawPath(card);

    // Leaves the lower 30 pixels free, a margin of 6 and the button height, so text does not run
    // under Edit and Add.
    QRect textArea = tile.adjusted(6, 6, -6, -6 - buttonSize);
    if (m_options.showImage) {
        const QRect image(tile.center().x() - imageSize.width() / 2, tile.top() + 4,
                          imageSize.width(), imageSize.height());
        painter->drawPixmap(image, assetPixmap(u"assets/placeholder.png"_s, imageSize));
        textArea.setTop(image.bottom() + 6);
    }
    const Qt::LayoutDirection direction = option.direction;
    const QString name = index.data(SelectorTileModel::NameRole).toString();
    const qint64 count = index.data(SelectorTileModel::CountRole).toLongLong();
    const QString description = index.data(SelectorTileModel::DescriptionRole).toString();
    painter->setPen(pal.color(QPalette::Text));
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    const QFontMetrics fm(bold);
    QString head = name;
    if (count > 0)
        head += u"\n("_s + toLocalDigits(currentProfile(), QString::number(count)) + u')';
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // The measured box fits the text tightly. It is widened to the full text area so that centring
    // refers to the tile, and cut to that area so that a long name cannot reach the buttons.
    QRect headRect = fm.boundingRect(textArea, flags, head);
    headRect.setWidth(textArea.width());
    headRect.moveLeft(textArea.left());
    headRect = headRect.intersected(textArea);
    painter->drawText(headRect, flags, head);
    if (!description.isEmpty()) {
        painter->setFont(option.font);
        const QFontMetrics dm(option.font);
        // Takes two lines or whatever the name leaves over. With a line spacing of 16, a name
        // ending at 150 and a text area ending at 170, the height is 18 instead of 32.
        QRect descRect(textArea.left(), headRect.bottom() + 2, textArea.width(),
                       qMin(2 * dm.lineSpacing(), textArea.bottom() - headRect.bottom() - 2));
        // At most two lines; a longer text is cut at the end of the second.
        QString shown = description;
        // Measures against two line widths and keeps 20 pixels back, as word wrapping does not
        // fill the first line completely. At a width of 130, a text longer than 260 is cut to 240.
        if (dm.horizontalAdvance(description) > 2 * descRect.width())
            shown = dm.elidedText(description, Qt::ElideRight, 2 * descRect.width() - 20);
        painter->setPen(pal.color(QPalette::PlaceholderText));
        painter->drawText(descRect, flags, shown);
    }
    // "All" and "NONE" stand for no entry: nothing to edit.
    if (m_administrator && index.data(SelectorTileModel::IdRole).toLongLong() > 0) {
        // buttonRect knows the tile but not its entry, so the test for a real id is made here and
        // again for mouse presses.
        const QColor glyph = pal.color(QPalette::ButtonText);
        if (m_options.showEditButton)
            materialIcon(0xe3c9, glyph).paint(painter, buttonRect(tile, Button::Edit, direction));
        if (m_options.showAddButton)
            materialIcon(0xe145, glyph).paint(painter, buttonRect(tile, Button::Add, direction));
        if (m_options.showImage)
            materialIcon(0xe439, glyph).paint(painter, buttonRect(tile, Button::Image, direction));
    }
    painter->restore();
}

bool SelectorTileDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // English in every profile, as the tiles have always said.
    switch (buttonAt(option.rect.adjusted(1, 1, -1, -1), event->pos(), option.direction)) {
    case Button::Edit:
        QToolTip::showText(event->globalPos(), u"Edit"_s, view);
        return true;
    case Button::Add:
        QToolTip::showText(event->globalPos(), u"Add"_s, view);
        return true;
    // The image button and the rest of the tile go to the base class, which asks the model for a
    // tooltip; data() has none.
    default:
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
}

SelectorListView::SelectorListView(PickerNotifierCore *notifier, SelectorListOptions options,
                                   QWidget *parent)
    : QWidget(parent)
    , m_notifier(notifier)
    , m_options(std::move(options))
    , m_search(new QLineEdit)
    , m_list(new QListView)
    , m_delegate(new SelectorTileDelegate(m_options, isManagerRole(currentUser().appRole), this))
    , m_status(new QLabel)
    , m_cancel(new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}))
    , m_new(new QPushButton(Tr {u"نوێ"_s, u"جدید"_s, u"New"_s}))
{
    setObjectName(u"selectorListView"_s);
    setLayoutDirection(currentProfile().textDirection);
    // Set before the reload at the end of the constructor asks for the first page.
    notifier->showAll = m_options.showAll;
    notifier->showNone = m_options.showNone;

    auto *layout = new QVBoxLayout(this);
    m_search->setObjectName(u"search"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    // The notifier may carry a search text from earlier use. setText does not emit textEdited, so
    // showing it starts no search.
    m_search->setText(notifier->searchText());
    layout->addWidget(m_search);
    if (!m_options.title.isEmpty()) {
        auto *title = new QLabel(m_options.title);
        title->setObjectName(u"title"_s);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }

    m_list->setObjectName(u"tiles"_s);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(SelectorTileDelegate::spacing / 2 + 1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegate(m_delegate);
    // The model must be created before this view connects to changed below. Slots run in the order
    // of their connection, so the view's handler then finds the rows already updated.
    m_list->setModel(new SelectorTileModel(notifier, m_list));
    m_list->setMouseTracking(true);
    if (m_options.backgroundColor) {
        QPalette pal = m_list->palette();
        pal.setColor(QPalette::Base, *m_options.backgroundColor);
        m_list->setPalette(pal);
    }
    layout->addWidget(m_list, 1);

    m_status->setObjectName(u"status"_s);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->hide();
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_cancel->setObjectName(u"cancel"_s);
    m_new->setObjectName(u"new"_s);
    // In a dialog, Enter in the search field would otherwise press an auto-default button instead
    // of just choosing the tile.
    m_cancel->setAutoDefault(false);
    m_new->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_new);
    m_cancel->setVisible(m_options.showCancelButton);
    // New makes an entry: for the same users as Edit.
    m_new->setVisible(m_options.showNewButton && isManagerRole(currentUser().appRole));
    layout->addLayout(buttons);
    setTabOrder(m_search, m_list);

    connect(m_cancel, &QPushButton::clicked, this, &SelectorListView::cancelRequested);
    connect(m_new, &QPushButton::clicked, this, &SelectorListView::newRequested);
    connect(notifier, &NotifierBase::changed, this, [this] {
        // The status is renewed on every change. A current tile is then set if there is none, as
        // after a reset or the first load, so Enter has something to choose; an appended page
        // keeps the user's tile.
        showStatus();
        if (!m_list->currentIndex().isValid() && m_list->model()->rowCount() > 0)
            m_list->setCurrentIndex(m_list->model()->index(0, 0));
        // After the grid has laid the new tiles out.
        QTimer::singleShot(0, this, &SelectorListView::fetchMoreIfNearEnd);
    });
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        // An Enter still waiting belonged to the text before this edit and must not choose from
        // the new results.
        m_chooseWhenLoaded = false;
        m_notifier->setSearchText(text.trimmed());
        reload();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Typed and confirmed at once: the tiles shown are still those of the text before,
        // so the choice waits for the list of the text as typed.
        if (m_pending == 1) {
            // Only a pending first page delays the choice. While a later page loads, the tiles
            // shown already belong to the current text and can be chosen at once.
            m_chooseWhenLoaded = true;
            return;
        }
        if (m_list->currentIndex().isValid())
            choose(m_list->currentIndex().row());
    });
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, keys at the list itself, so both
    // are watched.
    m_list->viewport()->installEventFilter(this);
    // In double-tap mode one click just reports the tile and the double click chooses it.
    // Otherwise the first click has already chosen, so the double click below merely reports.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (m_options.selectOnDoubleTap)
            Q_EMIT selected(index.row());
        else
            choose(index.row());
    });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_options.selectOnDoubleTap)
            choose(index.row());
        else
            Q_EMIT selected(index.row());
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SelectorListView::fetchMoreIfNearEnd);
    // Comes last, so that the connections above are in place when the first page arrives.
    reload();
}

// Does not wait for a running request; the new request number makes the answer to the old one
// void.
void SelectorListView::reload()
{
    m_pending.reset();
    requestPage(1);
}

void SelectorListView::requestPage(int key)
{
    if (!m_notifier)
        return;
    // Marked before the fetch starts, so scrolling meanwhile does not ask for another page and the
    // end-of-list text stays hidden.
    m_pending = key;
    showStatus();
    // If request 5 is still running when the user types on, request 6 starts. The answer to 5 then
    // finds m_request at 6 and returns, and m_pending stays set until 6 is answered.
    const quint64 request = ++m_request;
    QPointer<SelectorListView> self(this);
    QCoro::connect(m_notifier->fetchPage(key, pageSize), this, [self, request] {
        // An answer to a request that a later one replaced changes nothing.
        if (!self || self->m_request != request)
            return;
        self->m_pending.reset();
        self->showStatus();
        // Reads and clears the flag in one step, so one Enter chooses at most once and is also
        // dropped when the page failed.
        if (!std::exchange(self->m_chooseWhenLoaded, false))
            return;
        // After an error the tiles may still be those of the former text, so nothing is chosen.
        // Choosing is the last step, as its receivers may close the view.
        if (self->m_notifier && self->m_notifier->error().isEmpty()
            && self->m_list->currentIndex().isValid())
            self->choose(self->m_list->currentIndex().row());
    });
}

// Called when a request starts, when it is answered and on every change of the notifier. An error
// is shown even while a new request is on its way.
void SelectorListView::showStatus()
{
    if (!m_notifier)
        return;
    // The error first, with the reason below it; the end of the list once nothing is on its
    // way, so an empty search says that nothing was found.
    QString text;
    if (const QString error = m_notifier->error(); !error.isEmpty())
        text = pageErrorText() + u'\n' + error;
    else if (!m_pending && !m_notifier->nextPageKey())
        text = noMoreItemsText();
    m_status->setText(text);
    // Hidden when empty, which leaves its room to the grid.
    m_status->setVisible(!text.isEmpty());
}

void SelectorListView::fetchMoreIfNearEnd()
{
    // An error stops the automatic loading, so scrolling does not repeat a failing request over
    // and over; a new search text still starts one.
    if (!m_notifier || m_pending || !m_notifier->error().isEmpty())
        return;
    const std::optional<int> next = m_notifier->nextPageKey();
    // Page 1 belongs to reload. A page already asked for is not requested again, however often the
    // scroll bar moves.
    if (!next || *next <= 1 || m_notifier->requestedKeys().contains(*next))
        return;
    // Near the end: within one row of tiles, or the tiles do not fill the view.
    const QScrollBar *bar = m_list->verticalScrollBar();
    // With a maximum of 1000, a value of 850 and tiles 180 high, 150 are left and the next page is
    // fetched. A grid that does not fill the view has both at 0 and passes as well.
    if (bar->maximum() - bar->value() <= m_delegate->tileHeight())
        requestPage(*next);
}

// chosen means the entry is taken, selected merely tells which one was touched. A row outside the
// model is ignored.
void SelectorListView::choose(int row)
{
    if (row < 0 || row >= m_list->model()->rowCount())
        return;
    Q_EMIT chosen(row);
    Q_EMIT selected(row);
}

// Returning true swallows the event; whatever is not handled here falls through to the watched
// widget.
bool SelectorListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        // The search field keeps the keyboard: Up and Down step through the tiles in
        // reading order, Page Up and Page Down scroll the grid.
        const int key = static_cast<QKeyEvent *>(event)->key();
        QAbstractItemModel *model = m_list->model();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && model->rowCount() > 0) {
            const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
            // Stops at both ends without wrapping: Down on the last of 5 tiles stays at row 4.
            // With no current tile the row is -1, and either key leads to row 0.
            const int next = qBound(0, row + (key == Qt::Key_Down ? 1 : -1),
                                    model->rowCount() - 1);
            m_list->setCurrentIndex(model->index(next, 0));
            return true;
        }
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The event passes this filter again with the list as its target, matches none of the
            // keys handled there, and so reaches the list's own paging.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The list's activation signal is not connected, so Enter on a tile has to be turned into
        // a choice here.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            choose(m_list->currentIndex().row());
            return true;
        }
        // The keyboard counterpart of the Edit button, under the same conditions: the option, a
        // manager role and a real entry.
        if (key == Qt::Key_F2 && m_options.showEditButton && m_list->currentIndex().isValid()
            && isManagerRole(currentUser().appRole)
            && m_list->currentIndex().data(SelectorTileModel::IdRole).toLongLong() > 0) {
            Q_EMIT editRequested(m_list->currentIndex().row());
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        // Position and tile rectangle are both in viewport coordinates. Tiles without a real entry
        // have no buttons, so a press on them goes on to the list as usual.
        if (index.isValid() && index.data(SelectorTileModel::IdRole).toLongLong() > 0) {
            const QRect tile = m_list->visualRect(index).adjusted(1, 1, -1, -1);
            switch (m_delegate->buttonAt(tile, mouse->position().toPoint(),
                                         m_list->layoutDirection())) {
            case SelectorTileDelegate::Button::Edit:
                Q_EMIT editRequested(index.row());
                // The press is swallowed, so a press on a button does not reach the list as a
                // press on the tile.
                return true;
            case SelectorTileDelegate::Button::Add:
                Q_EMIT addRequested(index.row());
                return true;
            case SelectorTileDelegate::Button::Image:
                Q_EMIT imageRequested(index.row(), m_options.imageKind);
                return true;
            case SelectorTileDelegate::Button::None:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

SelectorPickerDialog::SelectorPickerDialog(PickerNotifierCore *notifier,
                                           SelectorListOptions options, QWidget *parent)
    : QDialog(parent)
    , m_view(new SelectorListView(notifier, std::move(options), this))
{
    setObjectName(u"selectorPicker"_s);
    setLayoutDirection(currentProfile().textDirection);
    setWindowTitle(m_view->options().title);
    resize(680, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &SelectorListView::chosen, this, [this](int row) {
        // The row is stored and handed to the callback before accept closes the dialog, so both
        // are done by the time anything waiting for the end goes on.
        m_chosenRow = row;
        if (m_onChoice)
            m_onChoice(row);
        accept();
    });
    connect(m_view, &SelectorListView::cancelRequested, this, &QDialog::reject);
    // The user can type at once, and the arrow keys still move through the tiles by way of the
    // view's event filter.
    m_view->searchField()->setFocus();
}

QCoro::Task<void> runSelectorDialog(QPointer<SelectorPickerDialog> dialog)
{
    if (!dialog)
        co_return;
    // open returns at once and does not run a nested event loop; the waiting is done by the
    // coroutine below.
    dialog->open();
    // A named awaiter: g++ 12 released a temporary one holding a QPointer twice when the
    // waiting coroutine ran to its end from this one's last step.
    const DialogClosed closed {QPointer<QDialog>(dialog.data())};
    // The dialog may have been deleted by the time this returns, so a caller has to check its own
    // pointer before reading the result.
    co_await closed;
}

} // namespace kv
