#pragma once

// The list view of a journal-line page: one card per line (kind and number, date, account,
// amount and its side), fed page by page, with the actions a card offers.

#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "widgets/document_list_card.h"

class QLabel;
class QListView;

namespace kv {

// The card's actions a user is offered, for every kind alike (pre-invoices too): edit needs
// the update right on the line's kind, or the owner's update right on his own line (its
// ownerRef is `userId`); delete the delete right, or the owner's on his own line.
bool documentCardMayEdit(const Trans &line, const UserAccess &access, qint64 userId);
bool documentCardMayDelete(const Trans &line, const UserAccess &access, qint64 userId);
// The same for the signed-in user.
bool documentCardMayEdit(const Trans &line, const UserAccess &access);
bool documentCardMayDelete(const Trans &line, const UserAccess &access);
// Whether the line's document is an invoice, whose detail its View opens.
bool documentCardMayView(const Trans &line);

// The list of cards. Enter or a double click edits the line's document, Delete removes it
// (after a question), the context menu offers both; each goes out as a request. A failed load
// shows on the page that holds it.
class DocumentLinesView : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentLinesView(UserAccess access, QWidget *parent = nullptr);

    DocumentLinesModel *model() const { return m_model; }
    QListView *list() const { return m_list; }

Q_SIGNALS:
    void editRequested(const kv::Trans &line);
    void deleteRequested(const kv::Trans &line);
    void viewRequested(const kv::Trans &line);
    void printRequested(const kv::Trans &line);
    void endReached();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Trans *lineAt(const QModelIndex &index) const;
    void offerActions(const QModelIndex &index, const QPoint &at);

    UserAccess m_access;
    DocumentLinesModel *m_model;
    QListView *m_list;
};

} // namespace kv
