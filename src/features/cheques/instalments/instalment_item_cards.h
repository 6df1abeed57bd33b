#pragma once

// The cards of instalment items: InstalmentItemCard, one item of the plan being edited (the
// narrow plan page), and InstalmentCard, one item with its plan (the instalment lists). The
// check box shows whether the item is received and cannot be cleared; ticking it asks for the
// receipt.

#include "models/instalment.h"

#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kv {

class FitLabel;

class InstalmentItemCard : public QFrame
{
    Q_OBJECT

public:
    // `row` is the item's place in the plan, from 1.
    InstalmentItemCard(const InstalmentItem &item, int row, QWidget *parent = nullptr);
    ~InstalmentItemCard() override;

    const InstalmentItem &item() const { return m_item; }
    std::function<void(const InstalmentItem &item)> onAskReceive;
    // The description typed, handed over when the check mark is pressed, on Enter and when
    // the field loses the focus.
    std::function<void(const QString &description)> onDescription;

    QCheckBox *receiptBox() const { return m_box; }
    QLineEdit *descriptionField() const { return m_description; }
    QToolButton *descriptionButton() const { return m_done; }
    QLabel *rowLabel() const { return m_row; }
    FitLabel *amountLabel() const { return m_amount; }
    QLabel *receivedLabel() const { return m_received; }

private:
    void handDescription();

    InstalmentItem m_item;
    QLabel *m_row = nullptr;
    FitLabel *m_amount = nullptr;
    QLabel *m_received = nullptr;
    QCheckBox *m_box = nullptr;
    QLineEdit *m_description = nullptr;
    QToolButton *m_done = nullptr;
    QString m_handed;
};

class InstalmentCard : public QFrame
{
    Q_OBJECT

public:
    // `plan` holds the item shown as its first item (the list gives each card such a copy).
    explicit InstalmentCard(const Instalment &plan, QWidget *parent = nullptr);

    const Instalment &plan() const { return m_plan; }
    std::function<void(const Instalment &plan)> onTap;

    QLabel *titleLabel() const { return m_title; }
    FitLabel *nameLabel() const { return m_name; }
    QLabel *remainLabel() const { return m_remain; }
    QCheckBox *receiptBox() const { return m_box; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Instalment m_plan;
    QLabel *m_title = nullptr;
    FitLabel *m_name = nullptr;
    QLabel *m_remain = nullptr;
    QCheckBox *m_box = nullptr;
};

// "#" and the plan's code, " #" and the item's id.
QString instalmentCardTitle(const Instalment &plan, const InstalmentItem &item);
// The item's remaining amount while not received, else "Completed".
QString instalmentCardRemainText(const InstalmentItem &item);

} // namespace kv
