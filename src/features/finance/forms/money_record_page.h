#pragma once

// The page the cash-box and bank-account forms share: the id and date row, the kind's own row
// (the currency, the bank), the name, the first balance over the ledger account's present
// state, the description, and "Cancel", "Save" and "Item" below. Each form says what it
// edits and how it saves and removes; the page runs every call behind its own wait dialog and
// answers only the calls it started.

#include "api/error_decoding.h"
#include "features/feature_page.h"
#include "features/money_forms.h"
#include "features/finance/forms/money_record.h"
#include "widgets/item_list_sheet.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AccountStateAmountField;
class MaskedDateField;

// The values of the record the page shows.
struct MoneyRecordView
{
    qint64 id = 0;
    DateTime date;
    QString name;
    QString description;
    Trans first;
    Account account;
};

class MoneyRecordPage : public FeaturePage
{
    Q_OBJECT

public:
    MoneyRecordPage(const PageContext &context, const QString &objectName, const QString &title,
                    QWidget *parent = nullptr);

    QLineEdit *idField() const { return m_id; }
    MaskedDateField *dateField() const { return m_date; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QLabel *nameMessage() const { return m_nameMessage; }
    AccountStateAmountField *firstBalanceField() const { return m_first; }
    AccountStateAmountField *lastSituationField() const { return m_last; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *itemButton() const { return m_item; }
    // The "Item" sheet while it is open.
    ItemListSheet *itemSheet() const { return m_sheet; }
    // Whether a save or a removal this page started still runs.
    bool isWriting() const { return m_writing; }

    // The "Item" sheet: "Delete" (a stored record the user may delete) and "Account Turnover".
    void openItemSheet();

    // The Delete question; the Yes/No dialog unless a test answers it.
    void setDeleteConfirmation(std::function<QCoro::Task<bool>()> confirm)
    {
        m_confirmDelete = std::move(confirm);
    }

    virtual QCoro::Task<void> save() = 0;
    virtual QCoro::Task<void> remove() = 0;

protected:
    // The form for the values, with the kind's row under the id and date row.
    QWidget *buildForm(const MoneyRecordView &view, QWidget *kindRow);
    // What the user typed: the name and description (empty fields keep nothing), the date.
    QString typedName() const;
    QString typedDescription() const;
    // The empty-name refusal shown under the name; false when the name is empty.
    bool checkName();
    // The typed texts, kept in the form's state so that a rebuild shows them.
    virtual void keepTyped(const QString &key, const QString &text) = 0;
    virtual void dateChosen(const DateTime &date) = 0;
    virtual void firstBalanceChanged(double creditor, double debtor) = 0;
    virtual bool mayDelete() const = 0;
    virtual void openTurnover() = 0;

    // A save's end: the error dialog for a failure (the form keeps its values), else "ID" and
    // the id; the form stays on the record.
    void finishSave(bool ok, const QString &error, qint64 id);
    // A removal's end: "Delete" and the id, then the sheet and this form close through their
    // own handles; a failure shows the error and leaves both open.
    void finishRemoval(bool ok, const QString &error, qint64 id);

    // The save of a record of the kind behind the wait dialog: the right checked when the act
    // runs (Create for a new record, Update for a stored one), then the call; a stored record
    // goes to `stored` before the notice.
    template<typename R>
    QCoro::Task<void> runSave(TransType kind, R record,
                              std::function<QCoro::Task<ApiResult<R>>(R)> call,
                              std::function<void(const R &)> stored)
    {
        if (!mayAct(scope(), kind, record.id == 0 ? Act::Create : Act::Update)) {
            finishSave(false, accessDeniedText(), 0);
            co_return;
        }
        QPointer<MoneyRecordPage> self(this);
        m_writing = true;
        // Named: g++ 12 destroys the temporaries of a co_await expression twice.
        QCoro::Task<ApiResult<R>> running
            = runBehindWaitDialog<R>(this, [call, record] { return call(record); });
        const ApiResult<R> result = co_await running;
        if (!self)
            co_return;
        m_writing = false;
        const bool ok = apiResultHasNoError(result) && result.data();
        if (ok)
            stored(*result.data());
        finishSave(ok, errorMessageOf(result), ok ? result.data()->id : 0);
    }

    // The removal of a stored record: the question, the right asked again once answered, the
    // call behind the wait dialog, then the sheet and the form close (or the error shows).
    template<typename R>
    QCoro::Task<void> runRemoval(R record, std::function<QCoro::Task<ApiResult<R>>(R)> call)
    {
        if (!mayDelete() || m_writing)
            co_return;
        QPointer<MoneyRecordPage> self(this);
        QCoro::Task<bool> ask = m_confirmDelete();
        const bool yes = co_await ask;
        if (!self || !yes || !mayDelete())
            co_return;
        m_writing = true;
        QCoro::Task<ApiResult<R>> running
            = runBehindWaitDialog<R>(this, [call, record] { return call(record); });
        const ApiResult<R> result = co_await running;
        if (!self)
            co_return;
        m_writing = false;
        finishRemoval(apiResultHasNoError(result), errorMessageOf(result), record.id);
    }

    static QString accessDeniedText();

    bool m_writing = false;
    std::function<QCoro::Task<bool>()> m_confirmDelete;

private:
    QLineEdit *textField(QWidget *parent, const QString &name, const QString &label,
                         const QString &value);

    QLineEdit *m_id = nullptr;
    MaskedDateField *m_date = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QLabel *m_nameMessage = nullptr;
    AccountStateAmountField *m_first = nullptr;
    AccountStateAmountField *m_last = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_item = nullptr;
    QPointer<ItemListSheet> m_sheet;
};

} // namespace kv
