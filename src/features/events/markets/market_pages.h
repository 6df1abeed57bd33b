#pragma once

// The market list ("marketList", path "/marketform"): every exchange rate as a card whose
// multiplier and divisor are edited in place and sent, or the card removed; "Add Market"
// opens the exchange form, which makes rates between two chosen currencies.

#include "features/events/markets/market_state.h"
#include "features/feature_page.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kv {

class MarketListPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit MarketListPage(const PageContext &context, QWidget *parent = nullptr);

    MarketListState *state() const { return m_state; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *addButton() const { return m_add; }
    // The card fields and buttons of a rate, named after it (currencyRatioM12, update12).
    QLineEdit *ratioField(qint64 id, bool multiplier) const;
    QPushButton *cardButton(qint64 id, bool update) const;
    // The exchange form while it is open.
    QDialog *openForm() const { return m_form; }

    void refresh() override;

private:
    QWidget *buildCards(const QList<Market> &rates, QWidget *parent);
    void outcomeArrived(const ApiResult<Market> &outcome);
    QCoro::Task<void> pressUpdate(qint64 id);
    QCoro::Task<void> pressDelete(qint64 id);
    QCoro::Task<void> pressAdd();

    MarketListState *m_state = nullptr;
    AsyncValueView<QList<Market>> *m_view = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    QPointer<QDialog> m_form;
};

// The exchange form as a page of its own over the list, at most 600 pixels wide.
class MarketFormDialog : public QDialog
{
    Q_OBJECT

public:
    MarketFormDialog(ProviderContainer &scope, QWidget *parent = nullptr);

    MarketFormState *state() const { return m_state.get(); }
    QPushButton *fromButton() const { return m_from; }
    QPushButton *toButton() const { return m_to; }
    QLineEdit *ratioField(bool multiplier) const { return multiplier ? m_ratioM : m_ratioD; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *refusalLabel() const { return m_refusal; }

private:
    void showEdited();
    void outcomeArrived(const ApiResult<Market> &outcome);
    QCoro::Task<void> pick(bool from);
    QCoro::Task<void> pressSave();

    std::unique_ptr<MarketFormState> m_state;
    QPushButton *m_from = nullptr;
    QPushButton *m_to = nullptr;
    QLineEdit *m_ratioM = nullptr;
    QLineEdit *m_ratioD = nullptr;
    QLabel *m_refusal = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_sending = false;
};

} // namespace kv
