#pragma once

// The distribution editor of the route "distribution": who distributes, the delivery status and
// date, a title and the lines handed over (a grid above 700 logical pixels, cards with the sums
// at 700 or less), saved as a settlement of kind Distribution with the distributor's account in
// creatorRef.

#include "features/feature_page.h"
#include "models/account_doc.h"
#include "models/order.h"
#include "models/settle.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QBoxLayout;

namespace kv {

class DataGrid;
class MaskedDateField;
class MenuTile;

// The distributor, status and date above the lines.
class DistributionHeaderPanel : public QWidget
{
    Q_OBJECT

public:
    DistributionHeaderPanel(ProviderContainer *scope, Router *router, QWidget *parent);

    MenuTile *distributorTile() const { return m_distributor; }
    QComboBox *statusBox() const { return m_status; }
    MaskedDateField *dateField() const { return m_date; }
    QToolButton *turnoverButton() const { return m_turnover; }
    bool isStacked() const;
    // The groups side by side above 700 logical pixels, stacked otherwise.
    void layOut(int width);
    void showValues();
    QCoro::Task<void> chooseDistributor();

private:
    ProviderContainer *m_scope;
    Router *m_router;
    QBoxLayout *m_groups = nullptr;
    QWidget *m_distributorHost = nullptr;
    MenuTile *m_distributor = nullptr;
    QComboBox *m_status = nullptr;
    MaskedDateField *m_date = nullptr;
    QToolButton *m_turnover = nullptr;
};

class DistributionPage : public FeaturePage
{
    Q_OBJECT

public:
    DistributionPage(const PageContext &context, qint64 id, QWidget *parent = nullptr);

    DistributionHeaderPanel *header() const { return m_header; }
    QLineEdit *subjectField() const { return m_subject; }
    QLineEdit *idField() const { return m_id; }
    DataGrid *linesGrid() const { return m_grid; }
    QWidget *narrowLines() const { return m_cards; }
    QWidget *sumsBar() const { return m_sums; }
    QLabel *balanceLabel() const { return m_balance; }
    QPushButton *saveButton() const { return m_save; }
    bool showsGrid() const;

    void refresh() override;
    QCoro::Task<void> save();
    QCoro::Task<void> loadById(qint64 id);
    // Opens the document of the line's journal line, where its kind has a screen.
    void openLine(qint64 transId);
    // Takes the line of the journal line out; a stored distribution is saved at once.
    QCoro::Task<void> removeLine(qint64 transId);
    // A new payment or receipt of the kind for the distributor (the document form).
    QCoro::Task<void> newDistributionDocument(TransType kind);
    // The sales invoices ticked in the program's invoice picker (the orders report), each by its
    // first journal line; an invoice whose
    // lines cannot be read or are empty is left out and named. Answers the ids left out.
    QCoro::Task<QList<qint64>> addInvoices(QList<Order> invoices);
    QCoro::Task<void> pickDistributionInvoices();
    QPushButton *invoicesButton() const { return m_invoices; }
    // The order-lines report (or the per-product one) of the distribution's invoices.
    void openOrderItemsReport(bool aggregated);
    QPushButton *orderItemsButton() const { return m_lineReport; }
    QPushButton *orderItemsAggButton() const { return m_aggReport; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showDistribution();
    void showLines();
    void layOut();
    QCoro::Task<void> start();
    // The toast "ID" and the id of a save, or its error.
    void report(const ApiResult<Settle> &result);
    void onCellChanged(const QString &field, const QString &text);

    qint64 m_openId = 0;
    DistributionHeaderPanel *m_header = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_id = nullptr;
    QStackedWidget *m_lines = nullptr;
    DataGrid *m_grid = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardList = nullptr;
    QWidget *m_sums = nullptr;
    QLabel *m_debtor = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_creditor = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_invoices = nullptr;
    QPushButton *m_lineReport = nullptr;
    QPushButton *m_aggReport = nullptr;
};

// The journal line of a saved payment or receipt that joins the distribution: the side whose
// account is the distributor's (the from side first); none when neither is.
std::optional<Trans> distributorLineOfDocument(const Doc &doc, qint64 distributorAccount);

} // namespace kv
