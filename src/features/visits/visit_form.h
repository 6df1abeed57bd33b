#pragma once

// The form of one visit of one customer: the visitor, the visit date, the visit type (the
// Status row), the next visit date, the length of stay, a description and whether the
// customer counts as visited. It shows the visit held by visitEditProvider and saves through
// saveVisit; inside the "Visit" dialog a good save closes the dialog with true.

#include "features/feature_pages.h"
#include "models/customer.h"
#include "models/visit.h"
#include "widgets/wait_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class MaskedDateField;

class VisitForm : public QWidget
{
    Q_OBJECT

public:
    VisitForm(ProviderContainer *scope, Customer customer, bool inDialog,
              QWidget *parent = nullptr);

    const Visit &visit() const;
    bool inDialog() const { return m_inDialog; }

    QLineEdit *visitorField() const { return m_visitor; }
    MaskedDateField *dateField() const { return m_date; }
    QPushButton *statusButton() const { return m_status; }
    MaskedDateField *nextDateField() const { return m_next; }
    QLineEdit *stayField() const { return m_stay; }
    QLabel *stayError() const { return m_stayError; }
    QLineEdit *descriptionField() const { return m_description; }
    QCheckBox *visitedSwitch() const { return m_visited; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *saveButton() const { return m_save; }
    // The wait dialog of the save or the new visit while it shows.
    QDialog *waitDialog() const { return m_wait.dialog(); }

    // The Status row's picker of a visit type; the lookup list of visit types by default.
    using TypePicker = std::function<QCoro::Task<std::optional<std::pair<qint64, QString>>>(QWidget *)>;
    void setTypePicker(TypePicker picker) { m_pickType = std::move(picker); }

    QCoro::Task<void> save();
    QCoro::Task<void> startNew();
    QCoro::Task<void> pickType();

Q_SIGNALS:
    // A save the server or the local store refused: the reason shown.
    void saveRefused(const QString &reason);
    void savedVisit(const kv::Visit &visit);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showVisit();
    void change(const struct VisitChanges &changes);
    void commitStay();
    void commitDescription();

    ProviderContainer *m_scope;
    Customer m_customer;
    bool m_inDialog;
    bool m_saving = false;
    TypePicker m_pickType;
    WaitDialogHandle m_wait;
    QLineEdit *m_visitor = nullptr;
    MaskedDateField *m_date = nullptr;
    QPushButton *m_status = nullptr;
    MaskedDateField *m_next = nullptr;
    QLineEdit *m_stay = nullptr;
    QLabel *m_stayError = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_visited = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_save = nullptr;
};

// The "Visit" dialog over the form for the customer, editing the visit given: true once the
// form saved it, nothing when it was closed another way.
QCoro::Task<std::optional<bool>> showVisitDialog(QWidget *context, ProviderContainer *scope,
                                                 Customer customer, Visit visit);

// The customer page's start for the visit shown beside the customer: the customer's last
// visit, or a new one of the signed-in user when there is none (or it cannot be read).
QCoro::Task<ApiResult<Visit>> customerVisitToEdit(Customer customer);
// The visit becomes the one edited, and the last result.
void editVisitOf(ProviderContainer *scope, const Visit &visit);

} // namespace kv
