#pragma once

// The customer page: the form that creates, edits and deletes one customer, in the mini form,
// the tabbed form (narrow) or side by side (wide), with its account panel for an existing
// customer. What the user typed lives in the page's state, so a refused save, a layout switch
// and a language rebuild keep it. The page reacts only to the saves it started.

#include "features/feature_page.h"
#include "features/route_extras.h"
#include "models/customer.h"

#include <QHash>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv {

enum class CustomerFormLayout { mini, tabbed, sideBySide };
CustomerFormLayout customerFormLayout(bool miniForm, bool wide);

// The keys of the typed fields; a key absent from the typed values keeps the stored value.
QStringList customerFormFieldKeys(CustomerFormLayout layout);

// The customer to save: the stored one with the typed values of the fields the layout shows
// (the mini form shows no email, address or printed address, so those stay), the visitor
// percent read as a number where typed ("" is 0; no number keeps the stored percent).
Customer customerFromForm(const Customer &stored, const QHash<QString, QString> &typed,
                          std::optional<bool> active, CustomerFormLayout layout);

// The title: the name, "New Customer" for id 0.
QString customerFormTitle(const Customer &customer);

// The blank name refusal, empty when the name holds something.
QString customerNameMessage(const QString &name);

struct CustomerFormState
{
    std::optional<qint64> id;
    bool returnFlag = false;
    std::optional<Customer> customer; // the stored customer with the tiles' choices
    QHash<QString, QString> typed;
    std::optional<bool> active;
    int tab = 0;
    bool loadedOnce = false;
    // The Get Location button, across rebuilds of the form.
    enum class Locating { idle, loading, fail, success } locating = Locating::idle;
};

class CustomerPage : public FeaturePage
{
    Q_OBJECT

public:
    // id none or 0: a new customer. With the return flag a save closes the page and hands the
    // saved customer to the dialog route that holds it.
    CustomerPage(const PageContext &context, std::optional<qint64> id, bool returnFlag,
                 QWidget *parent = nullptr);

    CustomerFormState &state() { return *m_state; }
    CustomerFormLayout layoutShown() const { return m_layout; }
    QLineEdit *field(const QString &key) const { return m_fields.value(key); }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *itemButton() const { return m_item; }
    QPushButton *layoutToggle() const { return m_toggle; }
    QLabel *nameMessage() const { return m_nameMessage; }
    QTabWidget *tabs() const { return m_tabs; }
    QWidget *tile(const QString &key) const { return m_tiles.value(key); }
    QPushButton *showLocationButton() const { return m_showLocation; }
    QPushButton *getLocationButton() const { return m_getLocation; }

    // The tiles' pickers, for tests; the program's own open the pickers.
    using GroupPicker = std::function<QCoro::Task<std::optional<Itemgroup>>(QWidget *, ItemgroupPart)>;
    using VisitorPicker = std::function<QCoro::Task<std::optional<Customer>>(QWidget *)>;
    void setPickers(GroupPicker group, VisitorPicker visitor);
    // The question before a removal; a Yes/No dialog by default.
    void setDeleteConfirmation(std::function<QCoro::Task<bool>()> confirm)
    {
        m_confirmDelete = std::move(confirm);
    }

    QCoro::Task<void> save();
    QCoro::Task<void> startNew();
    QCoro::Task<void> remove();
    // Fills the customer's position from the device's checked fix.
    QCoro::Task<void> locate();
    void refresh() override;
    // The Item menu's "sms": the account-state message to the stored customer.
    QCoro::Task<void> sendStateMessage();

Q_SIGNALS:
    // The outcome of a save or removal this page started.
    void saved(const kv::Customer &customer);
    void refused(const QString &message);
    void messageSent(bool ok);

private:
    void load();
    void showCustomer();
    QWidget *buildBody(const Customer &customer);
    QWidget *buildCommon(const Customer &customer, bool mini);
    QWidget *buildAddress(const Customer &customer);
    QWidget *buildAccountPanel(const Customer &customer);
    QWidget *buildAvatar(const Customer &customer);
    QLineEdit *addField(QFormLayout *form, const QString &key, const QString &label,
                        const QString &value, bool numeric = false);
    QWidget *addTile(QFormLayout *form, const QString &key, const QString &title,
                     const QString &value, std::function<void()> pick, std::function<void()> clear);
    void changeCustomer(const Customer &customer);
    void updateButtons();
    void openMenu();
    bool mayWrite(const Customer &customer) const;

    CustomerFormState *m_state = nullptr;
    CustomerFormLayout m_layout = CustomerFormLayout::mini;
    // The visit shown beside the customer (tabbed and side-by-side layouts).
    QWidget *buildVisit(const Customer &c);
    QCoro::Task<void> loadVisit();
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QWidget *> m_tiles;
    QCheckBox *m_active = nullptr;
    QPlainTextEdit *m_addressPrint = nullptr;
    QLabel *m_nameMessage = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_item = nullptr;
    QPushButton *m_toggle = nullptr;
    QPushButton *m_showLocation = nullptr;
    QPushButton *m_getLocation = nullptr;
    GroupPicker m_pickGroup;
    VisitorPicker m_pickVisitor;
    std::function<QCoro::Task<bool>()> m_confirmDelete;
    bool m_writing = false;
};

// The image picker's request for the customer's avatar: its current picture, the customer
// folder of the server, filed under entity 2.
UploadRequest customerAvatarUpload(const Customer &customer);

// The new-customer action of the invoice and instalment screens: the customer page with no
// id in a full-screen dialog; the saved customer, or nothing when it was closed unsaved.
QCoro::Task<std::optional<Customer>> createCustomerOnTheSpot(const PageContext &context,
                                                             QWidget *over);

} // namespace kv
