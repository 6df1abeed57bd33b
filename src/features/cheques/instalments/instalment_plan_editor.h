#pragma once

// The editing half of the plan page: the owner, code, amounts, period, counts, state, place and
// description of the plan. The fields keep what the user types until the form is applied; a
// new outcome of the plan's actions fills every field the user is not editing and has not
// changed since the last apply.

#include "models/instalment.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class InstalmentPlanState;
class MaskedDateField;

class InstalmentFormPanel : public QWidget
{
    Q_OBJECT

public:
    InstalmentFormPanel(InstalmentPlanState *state, QWidget *parent = nullptr);

    // The owner row's tap on a new plan, and the pre-payment box's tap.
    std::function<void()> onPickCustomer;
    std::function<void()> onReceivePrePayment;

    // Copies every field into the plan held (its amount worked out again) and answers true.
    // A required field left empty or a numeric field that is no number stops it: every such
    // field is marked, nothing is stored, `formRefusal` names the first, and it answers false.
    bool applyForm();
    // The first field that stopped the last `applyForm`, with why; empty when none did.
    QString formRefusal() const { return m_refusal; }

    // The plan's values into the fields the user leaves alone; the owner row and the
    // pre-payment box always.
    void takePlan(const Instalment &plan);

    QLineEdit *field(const QString &name) const;
    QPushButton *ownerRow() const { return m_owner; }
    QCheckBox *prePaymentBox() const { return m_preBox; }
    QLabel *prePaymentLabel() const { return m_preLabel; }
    QCheckBox *completedBox() const { return m_completed; }
    QButtonGroup *periodTypeGroup() const { return m_periodType; }
    MaskedDateField *startDateField() const { return m_startDate; }
    QPlainTextEdit *descriptionField() const { return m_description; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class LastEdit { None, Count, ItemAmount };
    QLineEdit *addLine(const QString &name, const QString &label, QWidget *parent);
    void showAmountWhileTyping();
    void countLeft();
    void itemAmountLeft();
    // Whether a field keeps what the user put there.
    static bool keepsTyped(QWidget *field);

    InstalmentPlanState *m_state;
    LastEdit m_lastEdit = LastEdit::None;
    QList<QLineEdit *> m_lines;
    QHash<QLineEdit *, QLabel *> m_labels;
    QPushButton *m_owner = nullptr;
    QCheckBox *m_preBox = nullptr;
    QLabel *m_preLabel = nullptr;
    QCheckBox *m_completed = nullptr;
    QButtonGroup *m_periodType = nullptr;
    MaskedDateField *m_startDate = nullptr;
    QPlainTextEdit *m_description = nullptr;
    bool m_descriptionChanged = false;
    bool m_periodChanged = false;
    bool m_completedChanged = false;
    QString m_refusal;
};

// An amount as the plan's fields show it: the profile's digits and format, no currency
// symbol, never the compact form.
QString instalmentFieldAmount(double value);
// What stops a plan at a field: its caption and why.
QString instalmentFieldsRefusedText(const QString &field, const QString &reason);

} // namespace kv
