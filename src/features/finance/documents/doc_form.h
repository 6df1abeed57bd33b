#pragma once

// The receive, pay and transfer document form of the route "doc": a new document, a stored
// one by its id (read-only until "Edit"), or one handed over. The document lives in the
// holder's edit notifier; every control replaces it by a changed copy. Save checks and
// completes the document and creates or updates it behind the wait dialog; the form answers
// only the calls it started.

#include "features/feature_page.h"
#include "features/finance/accounts/account_picker.h"
#include "features/finance/documents/doc_save.h"
#include "features/finance/documents/doc_sides.h"
#include "features/finance/forms/doc_form_providers.h"

#include <QCoroTask>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AmountField;
class CalculatorKeypad;
class CurrencyAmountField;
class CurrencyRatioField;
class MaskedDateField;
class SearchableDropdown;

// What the form keeps in its page's scope: the holder, the account list of its sides, the
// mode and the edit confirmation.
struct DocFormState
{
    std::shared_ptr<DocFormProviders> holder;
    AccountListFilter filter;
    std::unique_ptr<AccountPickerNotifier> picker;
    bool editing = false;
    bool editConfirmed = false;
    bool chooserShown = false;
    bool returnResult = false;
    // On the settlement screen a copy is made for the settlement's party.
    bool onSettlement = false;
    bool loaded = false;
    QString loadError;
};

// Opens the account list of the picker as a modal list; the account chosen, none when it was
// closed without one. The caller sets the picker's filter first.
QCoro::Task<std::optional<Account>> pickAccountDialog(QWidget *context,
                                                      AccountPickerNotifier *picker);

// A receipt or payment made over for the party: the party on its side (from for a receipt,
// to for a payment), the money side as docWithPaymentAccount gives it in the document's
// currency. Other kinds, or no party, stay as they are.
Doc docForSettlementParty(const Doc &d, const Account &party);

// "Checking" / "are you sure you want to Edit this?".
QString editCheckTitle();
QString editCheckQuestion();

class DocPage : public FeaturePage
{
    Q_OBJECT

public:
    // With an id the stored document is loaded; with a document it is shown as it is; with
    // neither a new CashRecDoc.
    DocPage(const PageContext &context, qint64 id, std::optional<Doc> doc,
            QWidget *parent = nullptr);

    DocFormState &state() { return *m_state; }
    const Doc &doc() const { return m_state->holder->edit().state(); }

    // The side's list, and the guard's question; the real dialogs unless a test answers.
    using SidePicker = std::function<QCoro::Task<std::optional<Account>>(DocSide side,
                                                                        bool accounts)>;
    void setSidePicker(SidePicker picker) { m_pickSide = std::move(picker); }
    void setEditConfirmation(std::function<QCoro::Task<bool>()> confirm)
    {
        m_confirmEdit = std::move(confirm);
    }
    using KindChooser = std::function<QCoro::Task<std::optional<TransType>>()>;
    void setKindChooser(KindChooser chooser) { m_chooseKind = std::move(chooser); }

    void refresh() override;

    // The controls, for the keyboard and the tests.
    QLabel *numberLabel() const { return m_number; }
    MaskedDateField *dateField() const { return m_date; }
    SearchableDropdown *kindDropdown() const { return m_kind; }
    QPushButton *kindButton() const { return m_kindButton; }
    CurrencyAmountField *currencyField() const { return m_currency; }
    QPushButton *sideButton(DocSide side) const
    {
        return side == DocSide::From ? m_fromSide : m_toSide;
    }
    CurrencyRatioField *fromLineField() const { return m_fromLine; }
    CurrencyRatioField *toLineField() const { return m_toLine; }
    AmountField *rateField() const { return m_rate; }
    AmountField *amountField() const { return m_amount; }
    // The narrow layout's keypad for the amount; none in the wide layout.
    CalculatorKeypad *keypad() const { return m_keypad; }
    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *descriptionField() const { return m_description; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *itemButton() const { return m_item; }
    bool isWriting() const { return m_writing; }

    // The acts of the toolbar and the sides.
    QCoro::Task<void> save();
    QCoro::Task<void> openSide(DocSide side);
    QCoro::Task<bool> editGuard();
    void chooseKind(TransType kind);
    void startEditing();
    void addNew();
    void copyDocument();
    void cancel();
    void print();
    // The Item sheet's "sms": the receipt template filled for the document, to the customer
    // on its person side.
    QCoro::Task<ApiResult<bool>> sendSms();

Q_SIGNALS:
    // With the return flag: the saved document, the form closes.
    void saved(const kv::Doc &doc);

private:
    void buildForm();
    void showDocument();
    void setDoc(const Doc &doc);
    void showMessage(const QString &text);
    void afterResult(const ApiResult<Doc> &result);
    bool mayCreate(TransType kind) const;
    DocCalls calls() const;
    QCoro::Task<void> openKindChooser();
    QCoro::Task<void> accountChosen(DocSide side, std::optional<Account> account);

    DocFormState *m_state = nullptr;
    SidePicker m_pickSide;
    std::function<QCoro::Task<bool>()> m_confirmEdit;
    KindChooser m_chooseKind;
    bool m_writing = false;

    QLabel *m_number = nullptr;
    MaskedDateField *m_date = nullptr;
    SearchableDropdown *m_kind = nullptr;
    QPushButton *m_kindButton = nullptr;
    QWidget *m_currencyRow = nullptr;
    CurrencyAmountField *m_currency = nullptr;
    QWidget *m_fromRow = nullptr;
    QPushButton *m_fromSide = nullptr;
    QLabel *m_fromCaption = nullptr;
    QWidget *m_toRow = nullptr;
    QPushButton *m_toSide = nullptr;
    QLabel *m_toCaption = nullptr;
    QWidget *m_lineRows = nullptr;
    QWidget *m_toLineRow = nullptr;
    CurrencyRatioField *m_fromLine = nullptr;
    CurrencyRatioField *m_toLine = nullptr;
    AmountField *m_rate = nullptr;
    AmountField *m_amount = nullptr;
    CalculatorKeypad *m_keypad = nullptr;
    bool m_keyed = false; // the amount shown comes from the keypad
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_description = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_item = nullptr;
    QWidget *m_fields = nullptr;
};

} // namespace kv
