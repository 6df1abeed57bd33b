#pragma once

// The text-message screen ("sms"): the settings and templates of the messages beside a
// customer list in selection mode; Send messages each chosen customer by the chosen kind,
// pausing between messages.

#include "features/feature_page.h"
#include "models/customer.h"
#include "models/list_filters.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class AmountLineEdit;
class CustomerListScreen;

// The kinds in the order the menu lists them, with their texts.
QList<std::pair<MessageType, Tr>> smsKindChoices();

// The screen's Filters on the customer filter: debtor greater than, interval days, the page
// size and the instalment customers only.
void applySmsCustomerFilter(CustomerListFilter &filter, const SmsSettings &settings);

class SmsPage : public FeaturePage
{
    Q_OBJECT

public:
    SmsPage(const PageContext &context, QList<Customer> customers, QWidget *parent = nullptr);

    CustomerListScreen *customerList() const { return m_customers; }
    QComboBox *kindMenu() const { return m_kind; }
    QComboBox *phoneMenu() const { return m_phone; }
    QLineEdit *field(const QString &name) const;
    QPlainTextEdit *messageBox() const { return m_message; }
    QPushButton *button(const QString &name) const;
    QLabel *counterLine() const { return m_counter; }
    QTabWidget *tabs() const { return m_tabs; }

    // The settings from their storage, shown again.
    void refresh() override;
    QCoro::Task<void> save();
    void applyFilters();
    QCoro::Task<void> send();

Q_SIGNALS:
    void loaded();
    void saved();
    void sendFinished();

private:
    QCoro::Task<void> load();
    SmsSettings &settings() const;
    void showSettings();
    void showCounter();
    void kindChosen(int index);

    QWidget *m_panel = nullptr;
    QTabWidget *m_tabs = nullptr;
    CustomerListScreen *m_customers = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_phone = nullptr;
    QLineEdit *m_count = nullptr;
    QLineEdit *m_intervalSend = nullptr;
    AmountLineEdit *m_debtor = nullptr;
    QLineEdit *m_intervalDays = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_filters = nullptr;
    QPushButton *m_send = nullptr;
    QLabel *m_counter = nullptr;
    bool m_showing = false;
};

} // namespace kv
