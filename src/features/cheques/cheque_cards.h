#pragma once

// A cheque as a card of the reports' card mode: its state, number and issue moment, the
// party and the due date, the amount with one detail on either side, and the buttons that
// open its form.

#include "models/cheque.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace kv {

class Router;

class ChequeCard : public QFrame
{
    Q_OBJECT

public:
    QLabel *stateLabel() const { return m_state; }
    QLabel *partyLabel() const { return m_party; }
    QLabel *amountLabel() const { return m_amount; }
    QLabel *leftValue() const { return m_leftValue; }
    QLabel *leftCaption() const { return m_leftCaption; }
    QLabel *rightValue() const { return m_rightValue; }
    QLabel *rightCaption() const { return m_rightCaption; }
    // The two buttons that open the form.
    QToolButton *openButton() const { return m_open; }
    QToolButton *editButton() const { return m_edit; }
    qint64 chequeId() const { return m_id; }

Q_SIGNALS:
    void openRequested(qint64 id);

protected:
    struct Lines
    {
        qint64 id = 0;
        LastactCheqeType state {};
        DateTime exportDate;
        QString party;
        DateTime expireyDate;
        double amount = 0;
        QString leftCaption, leftValue, rightCaption, rightValue;
    };
    ChequeCard(const Lines &lines, QWidget *parent);

private:
    qint64 m_id = 0;
    QLabel *m_state = nullptr;
    QLabel *m_party = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_leftCaption = nullptr;
    QLabel *m_leftValue = nullptr;
    QLabel *m_rightCaption = nullptr;
    QLabel *m_rightValue = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_edit = nullptr;
};

// Under "Account" the bank account's name, under "Account Number" its reference in digits.
class ChequePayCard : public ChequeCard
{
    Q_OBJECT
public:
    explicit ChequePayCard(const ChequePay &cheque, QWidget *parent = nullptr);
};

// Under "Customer" the person it was passed on to, under "Bank" the drawer's bank.
class ChequeRecCard : public ChequeCard
{
    Q_OBJECT
public:
    explicit ChequeRecCard(const ChequeRec &cheque, QWidget *parent = nullptr);
};

} // namespace kv
