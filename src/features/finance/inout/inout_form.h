#pragma once

// The income and expense form: the id and date, the party, the group (an income or expense
// coding), a description, the currency when more than one is loaded, the amount and how much
// of it is received or paid and remains. It edits inOutEditProvider's document, so that the
// lists and the settlement screen can hand it a document. It stands on its own page
// (InOutPage, the routes "inout", "income" and "outgo") and as a tab of the settlement screen:
//   auto *form = new InOutForm(scope, router, InOutForm::Embedded, parent, context.window);
// where scope and router are the hosting page's (its PageContext). The form reacts only to
// the calls it started; a document the settlement saves for it raises its received amount.

#include "features/feature_page.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/cash_bank.h"
#include "models/customer.h"
#include "models/inout.h"
#include "models/settle.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AmountField;
class CurrencyAmountField;
class CustomerListNotifier;
class EntityPickerField;
class IconTextTile;
class MaskedDateField;
class Router;
struct Coding;

// The labels of the form, in the profile's language.
QString inOutKindText(bool income);
// The cash document that pays `amount` of the document from the cash box: the party line in
// the document's currency on the party's account of that currency, the cash line on the box's
// account; a receipt (income) or payment (expense) dated as the document.
Doc inOutCashDocument(const InOut &inOut, const CashBox &box, double amount);

class InOutForm : public QWidget
{
    Q_OBJECT

public:
    // On its own page a removal closes the page; as a tab it closes nothing. The layout
    // follows the width of `measure` (the application window of a host built before it is
    // shown), else of the parent's window.
    enum Placement { OwnPage, Embedded };
    InOutForm(ProviderContainer *scope, Router *router, Placement placement,
              QWidget *parent = nullptr, const QWidget *measure = nullptr);
    ~InOutForm() override;

    const InOut &document() const;
    Placement placement() const { return m_placement; }

    // The pickers and the amount dialog; the program's own unless a test answers them.
    void setCustomerPicker(std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> pick)
    {
        m_pickCustomer = std::move(pick);
    }
    void setGroupPicker(std::function<QCoro::Task<std::optional<Coding>>(QWidget *)> pick)
    {
        m_pickGroup = std::move(pick);
    }
    void setAmountDialog(std::function<QCoro::Task<std::optional<double>>(QWidget *, double)> ask)
    {
        m_askAmount = std::move(ask);
    }
    void setDeleteConfirmation(std::function<QCoro::Task<bool>(QWidget *)> confirm)
    {
        m_confirmDelete = std::move(confirm);
    }

    // The commands.
    QCoro::Task<void> save();
    void startNew();
    QCoro::Task<void> removeDocument();
    QCoro::Task<void> receiveCash();
    void openSettlement();
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> pickGroup();
    // The coding type of the group list for the document: 6 for income, 7 for expense; the
    // shared list is started again when it held the other type.
    void prepareGroupType();

    QLineEdit *idField() const { return m_id; }
    MaskedDateField *dateField() const { return m_date; }
    // The tiles of the narrow layout; the searchable pickers of the wide one (null when narrow).
    IconTextTile *customerField() const { return m_customer; }
    IconTextTile *groupField() const { return m_group; }
    EntityPickerField *customerPicker() const { return m_customerPicker; }
    EntityPickerField *groupPicker() const { return m_groupPicker; }
    QLineEdit *descriptionField() const { return m_description; }
    CurrencyAmountField *currencyField() const { return m_currency; }
    AmountField *amountField() const { return m_amount; }
    AmountField *receivedField() const { return m_received; }
    AmountField *remainField() const { return m_remain; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *button(const QString &name) const;
    // The commands shown now, by name, in their order.
    QStringList shownCommands() const;
    bool isWriting() const { return m_writing; }

Q_SIGNALS:
    // A removal succeeded on the form's own page: the page leaves.
    void closeRequested();

private:
    void build();
    void showDocument(const InOut &inOut);
    void showCommands(const InOut &inOut);
    void change(const InOutChanges &changes);
    void showMessage(const QString &text);
    void onSettlementResult(const ApiResult<Settle> &result);
    bool isWide() const;

    ProviderContainer *m_scope;
    QPointer<Router> m_router;
    Placement m_placement;
    QPointer<const QWidget> m_measure;
    bool m_writing = false;
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> m_pickCustomer;
    std::function<QCoro::Task<std::optional<Coding>>(QWidget *)> m_pickGroup;
    std::function<QCoro::Task<std::optional<double>>(QWidget *, double)> m_askAmount;
    std::function<QCoro::Task<bool>(QWidget *)> m_confirmDelete;

    QLabel *m_title = nullptr;
    QLineEdit *m_id = nullptr;
    MaskedDateField *m_date = nullptr;
    IconTextTile *m_customer = nullptr;
    IconTextTile *m_group = nullptr;
    std::unique_ptr<CustomerListNotifier> m_customers;
    EntityPickerField *m_customerPicker = nullptr;
    EntityPickerField *m_groupPicker = nullptr;
    QLineEdit *m_description = nullptr;
    QWidget *m_currencyRow = nullptr;
    CurrencyAmountField *m_currency = nullptr;
    AmountField *m_amount = nullptr;
    AmountField *m_received = nullptr;
    AmountField *m_remain = nullptr;
    QLabel *m_message = nullptr;
    QList<QPushButton *> m_commands;
};

// The page of the routes: a stored document by its id ("inout"), or a new income ("income")
// or expense ("outgo") document.
class InOutPage : public FeaturePage
{
    Q_OBJECT

public:
    InOutPage(const PageContext &context, std::optional<qint64> id, bool income,
              QWidget *parent = nullptr);

    InOutForm *form() const { return m_form; }
    void refresh() override;

private:
    void showForm();

    std::optional<qint64> m_id;
    bool m_income;
    bool *m_shown = nullptr;
    QPointer<InOutForm> m_form;
    QWidget *m_view = nullptr;
};

} // namespace kv
