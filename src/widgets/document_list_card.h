#pragma once

// A journal line as a card (kind and number, date, account, amount and its side), for the
// lists that show lines one under another: the history's and the settlement's narrow list.

#include "models/account_doc.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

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

} // namespace kv
