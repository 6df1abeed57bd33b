#pragma once

// The cards of the account turnover and the database log: one journal line each, and the
// list that pages them in, 20 at a time from page 1. A short or empty page ends the list; a
// failed one shows why with Retry and keeps the cards before it.

#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/api_result.h"

#include <QCoroTask>
#include <QFrame>
#include <QScrollArea>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kv {

class LoadErrorPanel;

// Edit and Delete of a turnover line: the act on its kind, or the owner's act on a line of the
// signed-in user's own (its ownerRef is his id). A pre-invoice follows the same rights.
bool turnoverLineMayEdit(const Trans &line, const UserAccess &access, qint64 userId);
bool turnoverLineMayDelete(const Trans &line, const UserAccess &access, qint64 userId);

struct TransLineCardOptions
{
    bool log = false; // the database log's card: the change box, no status or actions
    bool showAccount = true;
    bool pickable = false; // a tick to pick the line
    bool mayEdit = false;
    bool mayDelete = false;
};

class TransLineCard : public QFrame
{
    Q_OBJECT

public:
    TransLineCard(const Trans &line, TransLineCardOptions options, QWidget *parent = nullptr);

    const Trans &line() const { return m_line; }
    // "+" or "-".
    QLabel *signLabel() const { return m_sign; }
    QLabel *amountLabel() const { return m_amount; }
    QLabel *changeLabel() const { return m_change; } // "increase" or "decrease"
    QLabel *statusLabel() const { return m_status; } // "Creditor" or "Debtor"
    QLabel *remainLabel() const { return m_remain; }
    QLabel *accountLabel() const { return m_account; }
    QWidget *changeBox() const { return m_changeBox; }
    QLabel *userActLabel() const { return m_userAct; }
    QLabel *actionLabel() const { return m_action; }
    QCheckBox *tick() const { return m_tick; }
    bool isTicked() const;
    // "order", "edit", "print", "delete"; null when not offered.
    QToolButton *button(const QString &name) const;

Q_SIGNALS:
    void actionPressed(const QString &name);

private:
    Trans m_line;
    QLabel *m_sign = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_change = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_remain = nullptr;
    QLabel *m_account = nullptr;
    QWidget *m_changeBox = nullptr;
    QLabel *m_userAct = nullptr;
    QLabel *m_action = nullptr;
    QCheckBox *m_tick = nullptr;
    QHash<QString, QToolButton *> m_buttons;
};

class TransCardList : public QScrollArea
{
    Q_OBJECT

public:
    using Fetch = std::function<QCoro::Task<ApiResult<QList<Trans>>>(int page, int take)>;
    using Builder = std::function<TransLineCard *(const Trans &line)>;

    TransCardList(Fetch fetch, Builder builder, QWidget *parent = nullptr);

    // From page 1 again.
    void reload();
    // The next page; nothing while one is on its way or after the last.
    void loadNext();
    const QList<Trans> &items() const { return m_items; }
    QList<TransLineCard *> cards() const;
    QList<Trans> tickedLines() const;
    bool atEnd() const { return m_atEnd; }
    bool isLoading() const { return m_loading; }
    LoadErrorPanel *errorPanel() const { return m_error; }
    // Every page asked, in order.
    const QList<int> &pagesAsked() const { return m_asked; }
    static constexpr int take = 20;

Q_SIGNALS:
    void pageLoaded();
    void pageFailed(const QString &error);

private:
    QCoro::Task<void> load(int page, int generation);
    void maybeMore();

    Fetch m_fetch;
    Builder m_builder;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    LoadErrorPanel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QList<Trans> m_items;
    QList<int> m_asked;
    int m_generation = 0;
    bool m_loading = false;
    bool m_atEnd = false;
};

} // namespace kv
