#pragma once

// The chat screen: the conversations beside the messages of the open one on a wide screen
// (above 700 px), or the two as tabs on a narrow one. New conversations and messages arrive
// live while it shows.

#include "features/events/chat/chat_state.h"
#include "features/feature_page.h"
#include "features/home_panes.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>

class QNetworkAccessManager;

class QLabel;
class QProgressBar;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace kv {

class ChatListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ChatListModel(ChatState *state, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void reset() { beginResetModel(); endResetModel(); }

private:
    ChatState *m_state;
};

// The messages oldest first, so the newest stands at the bottom beside the input.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT

public:
    ChatMessageModel(ChatState *state, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setWide(bool wide);
    void reset() { beginResetModel(); endResetModel(); }
    const ChatItem &item(int row) const;
    // Whether a card's product picture has come (or failed and shows the placeholder).
    bool hasPicture(qint64 productId) const { return m_pictures.contains(productId); }

private:
    // The product's picture from the server's product folder, once per product; the
    // placeholder until it comes, and for good when it cannot be had.
    QIcon picture(qint64 productId) const;

    ChatState *m_state;
    bool m_wide = true;
    QNetworkAccessManager *m_network = nullptr;
    mutable QHash<qint64, QIcon> m_pictures;
    mutable QSet<qint64> m_asked;
};

// The lines of a message tile: a text, or a product card's name with its prices (the purchase
// price only for a user with the cost right), joined on one line on a wide screen.
QStringList chatMessageLines(const ChatItem &item, bool wide, bool showsCost);
// Own messages to the start, the others to the end; a card sent by the user with id 1 to the
// end for every reader.
Qt::Alignment chatMessageAlignment(const ChatMessage &message, qint64 userId);

class ChatPage : public FeaturePage
{
    Q_OBJECT

public:
    // With a chat id the conversation is asked for; without, a new empty one (id 0) opens.
    ChatPage(const PageContext &context, std::optional<qint64> chatId, QWidget *parent = nullptr);
    ~ChatPage() override;

    ChatState *state() const { return m_state; }
    bool isWideLayout() const { return m_wide; }
    QListView *conversationList() const { return m_chatList; }
    QListView *messageList() const { return m_messageList; }
    ChatMessageModel *messageModel() const { return m_messageModel; }
    QLineEdit *input() const { return m_input; }
    QToolButton *productButton() const { return m_product; }
    QLabel *header() const { return m_header; }
    QTabBar *tabs() const { return m_tabs; }
    void openChatAt(int row);
    void refresh() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void showChats();
    void showStrips();
    void showMessages();
    void showOpenChat();
    void reactToResult(const ApiResult<Chat> &result);
    QCoro::Task<void> pickProduct();
    QCoro::Task<void> openById(qint64 id);

    ChatState *m_state = nullptr;
    bool m_wide = true;
    bool m_arranged = false;
    QWidget *m_chatPane = nullptr;
    QWidget *m_messagePane = nullptr;
    QWidget *m_holder = nullptr;
    QTabBar *m_tabs = nullptr;
    QListView *m_chatList = nullptr;
    ChatListModel *m_chatModel = nullptr;
    QLabel *m_chatStatus = nullptr;
    QProgressBar *m_chatConnecting = nullptr;
    QLabel *m_header = nullptr;
    QListView *m_messageList = nullptr;
    ChatMessageModel *m_messageModel = nullptr;
    QLineEdit *m_input = nullptr;
    QToolButton *m_product = nullptr;
    QLabel *m_messageStatus = nullptr;
    QProgressBar *m_messageConnecting = nullptr;
};

// The home page's "chat" pane.
HomePaneDeclarations chatPanes();

} // namespace kv
