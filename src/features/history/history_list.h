#pragma once

// The list view of a journal-line page: one card per line (kind and number, date, account,
// amount and its side), fed page by page, with the actions a card offers.

#include "features/feature_pages.h"
#include "models/account_doc.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QLabel;
class QListView;

namespace kv {

// What a card shows of a line.
struct DocumentCardFacts
{
    QString kind; // the kind's name, empty when it has none
    QString number; // "#" and iDRef, or the id when iDRef is 0
    QString date;
    QString account;
    bool debtor = false;
    double amount = 0;
};

// Debtor side: creditor not above 0 and either debtor above 0, or creditorReserved not above 0
// while debtorReserved is. The amount: creditor when above 0, else the first of debtor,
// creditorReserved, debtorReserved above 0, else 0.
DocumentCardFacts documentCardFacts(const Trans &line);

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

class DocumentLinesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setLines(const QList<Trans> &lines);
    void appendLines(const QList<Trans> &lines);
    const QList<Trans> &lines() const { return m_lines; }

private:
    QList<Trans> m_lines;
};

// Paints a line as its card, in the colours of its side (error colours for the debtor side,
// highlight for the creditor side).
class DocumentListCard : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static int cardHeight(const QFontMetrics &metrics);
};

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
