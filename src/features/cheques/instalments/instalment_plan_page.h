#pragma once

// The page of the route "instalment": one plan, new or loaded by its key ("c" and a code, or
// an id), with its editor, its items (a grid on wide windows, cards in a second tab on narrow
// ones) and its commands: a new customer, the schedule, save, cancel, a new plan, print, the
// receipts, a text message to the customer and delete.

#include "features/feature_page.h"
#include "features/routes.h"
#include "models/customer.h"

#include <QCoroTask>
#include <memory>

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kv {

class InstalmentFormPanel;
class InstalmentItemCard;
class InstalmentItemsGrid;
class InstalmentPlanState;
class SearchField;
struct InstalmentItem;
struct InstalmentReceipt;
struct InstalmentReceiptOutcome;

// The key text of a route value: the id as text, or the text given.
QString instalmentKeyText(const PlanId &key);

struct InstalmentPlanPageState
{
    QString key;
    std::unique_ptr<InstalmentPlanState> plan;
    bool started = false;
    ~InstalmentPlanPageState();
};

class InstalmentPlanPage : public FeaturePage
{
    Q_OBJECT

public:
    InstalmentPlanPage(const PageContext &context, PlanId key, QWidget *parent = nullptr);

    InstalmentPlanState &state() const { return *m_state->plan; }

    // The answers a user gives; the program's own dialogs unless a test answers them.
    void setCustomerPicker(std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> pick)
    {
        m_pickCustomer = std::move(pick);
    }
    void setConfirmation(std::function<QCoro::Task<bool>(QString title, QString message)> ask)
    {
        m_confirm = std::move(ask);
    }

    void refresh() override;

    // The commands of the button bar.
    void generateSchedule();
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> print();
    QCoro::Task<void> receiveBySettlement();
    // The plan's message text to the customer's mobile number.
    QCoro::Task<void> shareBySms();
    void startNewPlan();
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> createCustomer();
    // The receipt of an item, after the "receive" question; the pre-payment without one.
    QCoro::Task<void> askReceiveItem(InstalmentItem item);
    QCoro::Task<void> receiveByCash(InstalmentReceipt receipt);

    InstalmentFormPanel *editor() const { return m_editor; }
    InstalmentItemsGrid *itemsGrid() const { return m_grid; }
    QList<InstalmentItemCard *> itemCards() const;
    QTabWidget *tabs() const { return m_tabs; }
    SearchField *codeSearch() const { return m_search; }
    QPushButton *button(const QString &name) const;
    // The names of the buttons shown now, in their order.
    QStringList shownButtons() const;
    bool isWriting() const { return m_writing; }

private:
    void build();
    void planChanged();
    void resultArrived();
    void rebuildCards();
    void showSnack(const QString &text);
    QCoro::Task<bool> confirm(QString title, QString message);

    InstalmentPlanPageState *m_state;
    InstalmentFormPanel *m_editor = nullptr;
    InstalmentItemsGrid *m_grid = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    SearchField *m_search = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_writing = false;
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *)> m_pickCustomer;
    std::function<QCoro::Task<bool>(QString, QString)> m_confirm;
};

// Pushes the plan page for the key and completes when it is closed (the lists' doors).
QCoro::Task<void> openInstalmentPage(Router *router, PlanId key = std::nullopt);
QCoro::Task<void> openInstalmentDialog(Router *router, PlanId key = std::nullopt);

} // namespace kv
