#pragma once

// The open invoice's secondary page: its date, currency and profit, and the copy of the
// invoice as a new one.

#include "features/feature_pages.h"

#include <QWidget>

class QDialog;
class QLabel;
class QPushButton;

namespace kv {

class OrderInfoTab : public QWidget
{
    Q_OBJECT

public:
    explicit OrderInfoTab(ProviderContainer *scope, QWidget *parent = nullptr);

    QPushButton *copyButton() const { return m_copy; }
    QLabel *profit() const { return m_profit; }

private:
    void showOrder();

    ProviderContainer *m_scope;
    QLabel *m_date = nullptr;
    QLabel *m_currency = nullptr;
    QLabel *m_profit = nullptr;
    QPushButton *m_copy = nullptr;
};

// The page in a dialog over the context (the narrow page's price button, the wide page's
// title action).
QDialog *openOrderInfoDialog(ProviderContainer *scope, QWidget *context);

} // namespace kv
