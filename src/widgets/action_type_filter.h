#pragma once

// The chips that narrow the database log and the account turnover to the lines added, updated
// or deleted.

#include "models/list_filters.h"

#include <QFrame>

class QToolButton;

namespace kv {

// The database log's "action" chips: "Add", "Update", "Delete" for "I", "U", "D".
class ActionTypeFilter : public QFrame
{
    Q_OBJECT

public:
    explicit ActionTypeFilter(TransListFilter *filter, QWidget *parent = nullptr);
    QToolButton *chip(QChar letter) const;

Q_SIGNALS:
    void changed();

private:
    void sync();

    TransListFilter *m_filter;
    QList<QToolButton *> m_chips;
};

} // namespace kv
