#pragma once

// The shop's cash boxes and bank accounts as the accounts pane lists them beside the customers:
// one card per ledger account (its kind, its owner's number, its name, its debtor and creditor
// totals), page by page, searched by name. A card opens its owner's form; a card of any other
// kind opens nothing.

#include "features/feature_pages.h"
#include "features/finance/accounts/account_picker.h"
#include "features/home_panes.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;

namespace kv {

class LoadErrorPanel;
class Router;

// The filter the pane starts with: cash boxes and bank accounts, pages of 20.
AccountListFilter accountRowsFilter();

// Pushes the form of the row's owner: "cashbox" for a cash box, "bankAccounts" for a bank
// account, with the owner's id. False, and nothing pushed, for any other kind.
bool openAccountRow(Router &router, const Account &account);

// What a card shows on its first line: the kind's name, and its number (the stored index of
// the kind) with " #" and the owner's id.
QString accountRowKindText(const Account &account);
QString accountRowNumberText(const Account &account);

// The pane's list without widgets: its own picker over the accounts, searched and paged.
class AccountRowsState : public QObject
{
    Q_OBJECT

public:
    explicit AccountRowsState(AccountRepository repository = {}, QObject *parent = nullptr);

    AccountPickerNotifier &rows() { return *m_rows; }
    const AccountListFilter &filter() const { return m_filter; }

    // The search text typed: the list again from page 1 (what is loaded may answer).
    QCoro::Task<void> search(const QString &text);
    // From page 1, asking the repository.
    QCoro::Task<void> reload();
    // The page after the last one loaded; nothing while one loads, after the last or an error.
    QCoro::Task<void> fetchNext();
    bool fetching() const { return m_fetching; }
    bool ended() const;

Q_SIGNALS:
    void fetchingChanged();

private:
    QCoro::Task<void> fetch(int page);

    AccountListFilter m_filter;
    std::unique_ptr<AccountPickerNotifier> m_rows;
    bool m_fetching = false;
};

class AccountRowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit AccountRowModel(AccountPickerNotifier *rows, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Account accountAt(int row) const;

private:
    QPointer<AccountPickerNotifier> m_source;
    QList<Account> m_rows;
};

// A card: the kind chip and number, the name, "Debtor" and "Creditor" with their amounts.
class AccountRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class AccountRowsView : public QWidget
{
    Q_OBJECT

public:
    explicit AccountRowsView(const PageContext &context, QWidget *parent = nullptr);

    AccountRowsState &state() { return *m_state; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QLabel *endLabel() const { return m_end; }
    LoadErrorPanel *errorPanel() const { return m_error; }
    // Opens the form of the row, as a click or Enter does.
    bool openRow(int row);

private:
    void showState();

    PageContext m_context;
    AccountRowsState *m_state = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    AccountRowModel *m_model = nullptr;
    QLabel *m_end = nullptr;
    LoadErrorPanel *m_error = nullptr;
};

// The pane key the customer list shows its accounts through.
inline constexpr char16_t accountRowsPaneKey[] = u"accountRows";

} // namespace kv
