/*
 * Runs the chat screen: a list of conversations beside the messages of the open one, with a line
 * to write in and a product button. ChatState holds the data. The two list models keep no copy of
 * it and read it afresh whenever a view asks. User actions start coroutines on the state, and its
 * change signals come back to the show functions, which reset the models and redraw the header and
 * the status strips. The free functions at the top decide a message's lines and its side, and
 * arrange() decides from the width whether both panes show or one at a time behind tabs.
 */
#include "features/events/chat/chat_page.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "api/image_address.h"
#include "features/page_state.h"
#include "models/connection_state.h"
#include "features/shared_providers.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The first width at which both panes stand side by side: at 700 the tabs choose one pane, at 701
// both show and the tabs are hidden.
constexpr int wideFrom = 701;

QString failedText()
{
    return Tr {u"نەنێردرا، کرتە بکە بۆ ناردنەوە"_s, u"ارسال نشد، برای ارسال دوباره بزنید"_s,
               u"Not sent, tap to send again"_s}
        .str();
}

QString pendingText()
{
    return Tr {u"دەنێردرێت…"_s, u"در حال ارسال…"_s, u"Sending…"_s}.str();
}

// Tiles as high as their lines (or the card's picture), whatever width they wrap at.
class ChatTileDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes the largest of three heights, so a tile never gets lower than the base delegate asks.
    // Only explicit line breaks are counted here: two lines at a line spacing of 20 give 20 * 2 +
    // 12 = 52. A picture of 125 gives 125 + 12 = 137, and an index without decoration data adds
    // nothing.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int lines = int(index.data(Qt::DisplayRole).toString().count(u'\n')) + 1;
        const int textHeight = option.fontMetrics.lineSpacing() * lines + 12;
        const int iconHeight = index.data(Qt::DecorationRole).isNull() ? 0 : option.decorationSize.height() + 12;
        size.setHeight(std::max({size.height(), textHeight, iconHeight}));
        return size;
    }
};

} // namespace

// The lines of one tile, joined with line breaks by ChatMessageModel::data(). The tile delegate
// counts those breaks, so the number of entries here also drives the tile's height. The time line
// comes last in every case.
QStringList chatMessageLines(const ChatItem &item, bool wide, bool showsCost)
{
    const ChatMessage &m = item.message;
    QStringList lines;
    const bool product = m.type == ChatMessageType::PRODUCT || m.type == ChatMessageType::BROADCAST_PRODUCT;
    // Both conditions are needed: a message of a product type that carries no product falls
    // through to its plain text, and without a text either it gets one empty line above the time.
    if (product && m.product) {
        const Product &p = *m.product;
        QStringList prices;
        // The purchase price is shown only to users for whom the state's showsCost() holds; it
        // then stands before the sale price.
        if (showsCost)
            prices << Tr {u"نرخی کڕین"_s, u"قیمت خرید"_s, u"Purchase Price"_s}.str() + u" : "_s
                    + toLocalDigits(currentProfile(), formatAmount(p.lastPurchasePrice));
        prices << Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}.str() + u" : "_s
                + toLocalDigits(currentProfile(), formatAmount(p.price));
        // Wide puts the name and the prices on one line; narrow gives each price its own. With
        // both prices that makes two lines wide and four narrow, the time included.
        if (wide)
            lines << p.name + u"        "_s + prices.join(u"    "_s);
        else
            lines << p.name << prices;
    } else {
        lines << m.text.value_or(QString());
    }
    // A failed or pending message says so behind its time; a message in any other state shows the
    // time alone.
    QString when = toLocalDigits(currentProfile(), formatDateTime(m.createdAt));
    if (item.status == ChatSendStatus::failed)
        when += u"  ·  "_s + failedText();
    else if (item.status == ChatSendStatus::pending)
        when += u"  ·  "_s + pendingText();
    lines << when;
    return lines;
}

// Ordinary messages go by whether the user wrote them: for user 7, a text from sender 7 leads and
// one from sender 9 trails. Product messages ignore the user and go only by whether the sender is
// 1, so a product from sender 7 leads for everybody. Leading and trailing follow the layout
// direction, so the sides swap in a right-to-left layout.
Qt::Alignment chatMessageAlignment(const ChatMessage &message, qint64 userId)
{
    const bool product = message.type == ChatMessageType::PRODUCT
        || message.type == ChatMessageType::BROADCAST_PRODUCT;
    if (product)
        return message.senderId == 1 ? Qt::AlignTrailing : Qt::AlignLeading;
    return message.senderId == userId ? Qt::AlignLeading : Qt::AlignTrailing;
}

ChatListModel::ChatListModel(ChatState *state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
{
}

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only below the invalid root index, and a valid parent has no
    // children.
    return parent.isValid() ? 0 : int(m_state->chats().items.size());
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the state's present list, because an index can be older than the
    // last change of the items.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Chat &c = m_state->chats().items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return c.titel + u'\n' + toLocalDigits(currentProfile(), formatDateTime(c.createdAt));
    case Qt::DecorationRole:
        return QIcon::fromTheme(u"user-identity"_s);
    case Qt::BackgroundRole:
        // The open conversation is shaded. This depends on the state's open chat and not on the
        // row's own data, which is why showOpenChat() resets this model too.
        return c.id == m_state->openChat().id ? QColor(0xE0, 0xE0, 0xE0) : QVariant();
    case Qt::UserRole:
        return c.id;
    default:
        return {};
    }
}

ChatMessageModel::ChatMessageModel(ChatState *state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_network(new QNetworkAccessManager(this))
{
}

// Gives the picture at once if it is known, else the placeholder while a download runs. Views ask
// for decorations again and again, so m_asked limits each product to one request in the life of
// this model, and m_pictures keeps the outcome.
QIcon ChatMessageModel::picture(qint64 productId) const
{
    if (const auto it = m_pictures.constFind(productId); it != m_pictures.cend())
        return *it;
    const QIcon placeholder = materialIcon(IconCode::Image);
    if (m_asked.contains(productId))
        return placeholder;
    m_asked.insert(productId);
    // The file is named after the product: id 42 asks for 42.webp.
    const Imagex ref = buildImageRef(productId, QString::number(productId) + u".webp"_s, MediaFieldname::product);
    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(ref.address)));
    QPointer<const ChatMessageModel> self(this);
    connect(reply, &QNetworkReply::finished, this, [this, self, reply, productId, placeholder] {
        reply->deleteLater();
        if (!self)
            return;
        QPixmap pixmap;
        const bool ok = reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll());
        // A failed download or unreadable data stores the placeholder as the final picture, so
        // that product is not asked for again. The box of 135 by 125 is the icon size set on the
        // message list.
        m_pictures.insert(productId, ok ? QIcon(pixmap.scaled(135, 125, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                                        : placeholder);
        // All rows are announced, since several messages can show the same product. The guard
        // matters because with no rows the last index would be invalid. The cast is there because
        // this function is const and the signal is not.
        if (rowCount() > 0)
            Q_EMIT const_cast<ChatMessageModel *>(this)->dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
    });
    return placeholder;
}

int ChatMessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_state->messages().items.size());
}

// The state's list is turned round so that its first item ends up at the bottom of the view: with
// three items, row 0 is items[2] and row 2 is items[0]. The row is not checked here; callers must
// pass one below rowCount().
const ChatItem &ChatMessageModel::item(int row) const
{
    const auto &items = m_state->messages().items;
    return items[items.size() - 1 - row];
}

void ChatMessageModel::setWide(bool wide)
{
    // arrange() calls this on every resize, so an unchanged mode must return early; otherwise each
    // step of dragging the window would reset the list. A real change needs the reset, because the
    // line count of product tiles depends on the mode.
    if (wide == m_wide)
        return;
    m_wide = wide;
    reset();
}

QVariant ChatMessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ChatItem &it = item(index.row());
    const bool own = it.message.senderId == m_state->userId();
    switch (role) {
    case Qt::DisplayRole:
        return chatMessageLines(it, m_wide, m_state->showsCost()).join(u'\n');
    case Qt::TextAlignmentRole:
        return int(chatMessageAlignment(it.message, m_state->userId()) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return own ? QColor(0xE4, 0xE8, 0xE9) : QColor(Qt::white);
    case Qt::ForegroundRole:
        return it.status == ChatSendStatus::failed ? QColor(0xC6, 0x28, 0x28) : QColor(Qt::black);
    case Qt::DecorationRole:
        // The product alone decides on a picture, whatever the message type. Returning no value
        // for the others keeps the delegate from reserving picture height.
        if (it.message.product)
            return picture(it.message.product->id);
        return {};
    case Qt::UserRole:
        return it.localKey;
    default:
        return {};
    }
}

namespace {

// The small busy indicator of a status strip while the live feeds connect.
QProgressBar *connectingIndicator(const QString &name, int height, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    // An equal minimum and maximum puts the bar in its busy mode, with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(60, height);
    // Hidden at first; showStrips() decides when it appears.
    bar->hide();
    return bar;
}

} // namespace

ChatPage::ChatPage(const PageContext &context, std::optional<qint64> chatId, QWidget *parent)
    : FeaturePage(context, u"chatPage"_s, u"chat"_s, parent)
{
    m_state = &pageState<ChatState>(u"chatState"_s, context, this,
                                    [this] { return std::make_unique<ChatState>(scope()); });

    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_holder = new QWidget(body);
    auto *row = new QHBoxLayout(m_holder);
    row->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_holder, 1);

    // The conversations.
    m_chatPane = new QWidget(m_holder);
    m_chatPane->setObjectName(u"chatListPane"_s);
    auto *chats = new QVBoxLayout(m_chatPane);
    auto *searchRow = new QHBoxLayout;
    auto *search = new QLineEdit(m_chatPane);
    search->setObjectName(u"chatSearch"_s);
    search->setFixedHeight(50);
    search->addAction(QIcon::fromTheme(u"edit-find"_s), QLineEdit::LeadingPosition);
    auto *refreshChats = new QToolButton(m_chatPane);
    refreshChats->setObjectName(u"chatListRefresh"_s);
    refreshChats->setIcon(materialIcon(IconCode::Refresh));
    connect(refreshChats, &QToolButton::clicked, this,
            [this] { QCoro::connect(m_state->loadChatsPage(1), this, [] {}); });
    searchRow->addWidget(search, 1);
    searchRow->addWidget(refreshChats);
    chats->addLayout(searchRow);
    m_chatStatus = new QLabel(m_chatPane);
    m_chatStatus->setObjectName(u"chatAddedStatus"_s);
    m_chatStatus->setFixedHeight(20);
    m_chatStatus->setAlignment(Qt::AlignCenter);
    chats->addWidget(m_chatStatus);
    m_chatConnecting = connectingIndicator(u"chatAddedConnecting"_s, 6, m_chatPane);
    chats->addWidget(m_chatConnecting, 0, Qt::AlignCenter);
    m_chatList = new QListView(m_chatPane);
    m_chatList->setObjectName(u"chatList"_s);
    m_chatModel = new ChatListModel(m_state, this);
    m_chatList->setModel(m_chatModel);
    m_chatList->setWordWrap(true);
    m_chatList->setItemDelegate(new ChatTileDelegate(m_chatList));
    connect(m_chatList, &QListView::clicked, this, [this](const QModelIndex &i) { openChatAt(i.row()); });
    connect(m_chatList, &QListView::activated, this, [this](const QModelIndex &i) { openChatAt(i.row()); });
    // Reaching the end of the list fetches the next page of conversations. nextKey is empty when
    // there is none, so it must be tested before it is dereferenced.
    connect(m_chatList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_chatList->verticalScrollBar()->maximum() && m_state->chats().nextKey)
            QCoro::connect(m_state->loadChatsPage(*m_state->chats().nextKey), this, [] {});
    });
    chats->addWidget(m_chatList, 1);

    // The messages of the open conversation.
    m_messagePane = new QWidget(m_holder);
    m_messagePane->setObjectName(u"chatMessagePane"_s);
    auto *messages = new QVBoxLayout(m_messagePane);
    m_header = new QLabel(m_messagePane);
    m_header->setObjectName(u"chatHeader"_s);
    m_header->setFixedHeight(50);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setStyleSheet(u"background: rgba(244, 67, 54, 0.08); font-size: 20px;"_s);
    messages->addWidget(m_header);
    m_messageList = new QListView(m_messagePane);
    m_messageList->setObjectName(u"chatMessages"_s);
    m_messageModel = new ChatMessageModel(m_state, this);
    m_messageList->setModel(m_messageModel);
    m_messageList->setWordWrap(true);
    m_messageList->setItemDelegate(new ChatTileDelegate(m_messageList));
    m_messageList->setSpacing(5);
    // This size reaches the delegate as decorationSize, so it sets the height of tiles with a
    // picture; it should stay in step with the scaling in ChatMessageModel::picture().
    m_messageList->setIconSize(QSize(135, 125));
    // A click does something only on a failed message: it sends that one again, found by its local
    // key and not by its row, which shifts as messages arrive.
    connect(m_messageList, &QListView::clicked, this, [this](const QModelIndex &i) {
        const ChatItem &it = m_messageModel->item(i.row());
        if (it.status == ChatSendStatus::failed)
            QCoro::connect(m_state->retry(it.localKey), this, [] {});
    });
    // Older messages lie at the top, so here the start of the scroll range, not its end, asks for
    // the next page. The loaded test holds this back while the state has no loaded list.
    connect(m_messageList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == 0 && m_state->messages().nextKey && m_state->messages().loaded)
            QCoro::connect(m_state->loadMessagesPage(*m_state->messages().nextKey), this, [] {});
    });
    messages->addWidget(m_messageList, 1);
    auto *inputRow = new QHBoxLayout;
    m_input = new QLineEdit(m_messagePane);
    m_input->setObjectName(u"chatInput"_s);
    QFont f = m_input->font();
    f.setPixelSize(20);
    m_input->setFont(f);
    m_input->addAction(QIcon::fromTheme(u"mail-message-new"_s), QLineEdit::LeadingPosition);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        // The text is taken before the field is cleared, and the field is empty as soon as the
        // send starts, not when it finishes.
        const QString text = m_input->text();
        m_input->clear();
        QCoro::connect(m_state->sendText(text), this, [] {});
    });
    m_product = new QToolButton(m_messagePane);
    m_product->setObjectName(u"chatProduct"_s);
    m_product->setIcon(materialIcon(IconCode::ProductAction));
    m_product->setToolTip(Tr {u"بەرهەم"_s, u"کالا"_s, u"Product"_s}.str());
    connect(m_product, &QToolButton::clicked, this, [this] { QCoro::connect(pickProduct(), this, [] {}); });
    auto *refreshMessages = new QToolButton(m_messagePane);
    refreshMessages->setObjectName(u"chatRefresh"_s);
    refreshMessages->setIcon(materialIcon(IconCode::Refresh));
    connect(refreshMessages, &QToolButton::clicked, this,
            [this] { QCoro::connect(m_state->loadMessagesPage(1), this, [] {}); });
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_product);
    inputRow->addWidget(refreshMessages);
    messages->addLayout(inputRow);
    m_messageStatus = new QLabel(m_messagePane);
    m_messageStatus->setObjectName(u"chatMessageStatus"_s);
    m_messageStatus->setFixedHeight(10);
    messages->addWidget(m_messageStatus);
    m_messageConnecting = connectingIndicator(u"chatMessageConnecting"_s, 6, m_messagePane);
    messages->addWidget(m_messageConnecting, 0, Qt::AlignCenter);

    // The stretch factors give the messages four fifths of the width when both panes show.
    row->addWidget(m_chatPane, 1);
    row->addWidget(m_messagePane, 4);
    m_tabs = new QTabBar(body);
    m_tabs->setObjectName(u"chatTabs"_s);
    m_tabs->addTab(QIcon::fromTheme(u"view-list-details"_s), QString());
    m_tabs->addTab(QIcon::fromTheme(u"mail-message"_s), QString());
    m_tabs->setExpanding(true);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { arrange(); });
    outer->addWidget(m_tabs);
    setBody(body);

    // The signals are connected before the live feeds and the first loads start, so a change
    // reported straight away already reaches the page.
    connect(m_state, &ChatState::chatsChanged, this, &ChatPage::showChats);
    connect(m_state, &ChatState::messagesChanged, this, &ChatPage::showMessages);
    connect(m_state, &ChatState::openChatChanged, this, &ChatPage::showOpenChat);
    connect(m_state, &ChatState::chatResult, this, &ChatPage::reactToResult);
    connect(&connectionState().socketConnected, &ObservableBool::changed, this, &ChatPage::showStrips);
    connect(m_state, &ChatState::liveStatusChanged, this, &ChatPage::showStrips);

    m_state->startLive();
    // A missing, zero or negative id starts from initChat(0); only a positive one is fetched from
    // the server first.
    if (chatId && *chatId > 0)
        QCoro::connect(openById(*chatId), this, [] {});
    else
        QCoro::connect(m_state->openConversation(initChat(0)), this, [] {});
    QCoro::connect(m_state->loadChatsPage(1), this, [] {});
    // The user's own conversation, once the list is there to look in.
    QTimer::singleShot(5000, this, [this] {
        const auto run = [this] { QCoro::connect(m_state->startOwnChat(), this, [] {}); };
        if (m_state->chats().loaded) {
            run();
            return;
        }
        // If the list is not loaded after five seconds, the next chatsChanged starts the own chat
        // instead. The helper object is the receiver of that connection, so deleting it ends the
        // connection and later changes do not start it again. As a child of the page it also goes
        // when the page does.
        auto *once = new QObject(this);
        connect(m_state, &ChatState::chatsChanged, once, [once, run] {
            delete once;
            run();
        });
    });
    // Nothing has been signalled for the initial state yet, so the header, the input row and the
    // pane layout are set once by hand.
    showOpenChat();
    arrange();
}

ChatPage::~ChatPage() = default;

// Fetches the conversation, passes the result to chatEditProvider whether it succeeded or not,
// opens it if there is one, and reports last. The page can be closed during either wait, so the
// pointer is tested after each before a member is touched; the result itself lives in the
// coroutine and stays valid.
QCoro::Task<void> ChatPage::openById(qint64 id)
{
    QPointer<ChatPage> self(this);
    const ChatRemoteSource source = scope().read(chatRemoteSourceProvider);
    const ApiResult<Chat> result = co_await source.get(id);
    if (!self)
        co_return;
    scope().notifier(chatEditProvider)->setState(result);
    if (isSuccess(result) && result.data())
        co_await m_state->openConversation(*result.data());
    if (self)
        reactToResult(result);
}

// Reloads the first page of both lists. The two loads run independently, and neither waits for the
// other.
void ChatPage::refresh()
{
    QCoro::connect(m_state->loadChatsPage(1), this, [] {});
    QCoro::connect(m_state->loadMessagesPage(1), this, [] {});
}

void ChatPage::openChatAt(int row)
{
    if (row < 0 || row >= m_state->chats().items.size())
        return;
    // In the narrow layout this brings the messages forward. In the wide one it has no visible
    // effect at once, but narrowing the window later then shows the messages and not the list.
    m_tabs->setCurrentIndex(1);
    QCoro::connect(m_state->openConversation(m_state->chats().items[row]), this, [] {});
}

void ChatPage::resizeEvent(QResizeEvent *event)
{
    FeaturePage::resizeEvent(event);
    arrange();
}

// Derives the whole layout from the present width and tab, so it can be called at any time after
// the widgets and the message model exist. It runs after construction, on each resize and on each
// change of tab.
void ChatPage::arrange()
{
    m_wide = width() >= wideFrom;
    m_tabs->setVisible(!m_wide);
    m_chatPane->setVisible(m_wide || m_tabs->currentIndex() == 0);
    m_messagePane->setVisible(m_wide || m_tabs->currentIndex() == 1);
    m_messageModel->setWide(m_wide);
}

// The strips: the live feed's latest error, else the list's failure, else a busy indicator
// while the feeds' connection is down.
void ChatPage::showStrips()
{
    const bool connected = connectionState().socketConnected.value();
    const auto show = [connected](QLabel *strip, QProgressBar *connecting, const QString &feed,
                                  const QString &list) {
        const QString text = !feed.isEmpty() ? feed : list;
        strip->setText(text);
        // For the conversations exactly one of the two widgets shows: with a text or a connection
        // the label, else the busy bar. Connected without an error leaves the label visible but
        // blank.
        strip->setVisible(!text.isEmpty() || connected);
        connecting->setVisible(text.isEmpty() && !connected);
    };
    show(m_chatStatus, m_chatConnecting, m_state->chatFeedError(), m_state->chats().error);
    show(m_messageStatus, m_messageConnecting, m_state->messageFeedError(), m_state->messages().error);
    // Overrides the rule above for the messages: their label shows only when it has a text, so
    // with a connection and no error neither widget takes room there.
    m_messageStatus->setVisible(!m_messageStatus->text().isEmpty());
}

void ChatPage::showChats()
{
    m_chatModel->reset();
    showStrips();
}

void ChatPage::showMessages()
{
    // The position must be read before the reset, which loses it. Up to 4 short of the maximum
    // still counts as the bottom, and so does a list too short to scroll, where both values are 0.
    QScrollBar *bar = m_messageList->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum() - 4;
    const int fromBottom = bar->maximum() - bar->value();
    m_messageModel->reset();
    // Forces the layout now; without it the scroll bar would still have its old maximum when the
    // position is worked out below.
    m_messageList->doItemsLayout();
    // New messages keep the newest in view; an older page keeps what the user was reading.
    if (atBottom)
        m_messageList->scrollToBottom();
    else
        bar->setValue(bar->maximum() - fromBottom);
    showStrips();
}

void ChatPage::showOpenChat()
{
    const Chat chat = m_state->openChat();
    m_header->setText(chat.titel + u" : "_s + toLocalDigits(currentProfile(), QString::number(chat.id)));
    // Without the right to write, both the input and the product button disappear; reading and
    // refreshing remain.
    const bool writes = m_state->canWrite();
    m_input->setVisible(writes);
    m_product->setVisible(writes);
    // Moves the shading in the conversation list to the newly opened one.
    m_chatModel->reset();
}

// Serves both the state's chatResult signal and openById(). A success that carries no conversation
// is treated like a failure, so the id below is read only when there is one.
void ChatPage::reactToResult(const ApiResult<Chat> &result)
{
    if (!isSuccess(result) || !result.data()) {
        showResultErrorDialog(this, result);
        return;
    }
    showResultToast(this, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str()
                                  + toLocalDigits(currentProfile(), QString::number(result.data()->id)));
}

// Lets the user choose a product through the picker service and sends it to the open conversation.
// Without such a service the button does nothing, and a cancelled choice sends nothing. The page
// may be gone by the time the picker returns, so it is tested before the state is used.
QCoro::Task<void> ChatPage::pickProduct()
{
    QPointer<ChatPage> self(this);
    const FeatureServices services = scope().read(featureServicesProvider);
    if (!services.pickProduct)
        co_return;
    const std::optional<Product> picked = co_await services.pickProduct(this);
    if (!self || !picked)
        co_return;
    co_await m_state->sendProduct(*picked);
}

// Declares the pane under the key "chat". A page made this way gets no id, so it starts from
// initChat(0), and it is created without a parent.
HomePaneDeclarations chatPanes()
{
    return {{u"chat"_s, [](const PageContext &c) -> QWidget * { return new ChatPage(c, std::nullopt); }}};
}

} // namespace kv
