#pragma once

// The assignment board ("assigning" on a wide window, for managers): which customers each
// visitor serves, which visitor group each product and each visitor belongs to. Records move
// between a list of the unassigned and the list of the chosen visitor or group, each move
// written to the record at once.

#include "features/feature_page.h"
#include "models/customer.h"
#include "models/enums.h"
#include "models/itemgroup.h"
#include "models/list_filters.h"
#include "models/product.h"
#include "models/visit.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"
#include "widgets/data_grid.h"

#include <QHash>
#include <QPointer>

class QComboBox;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv {

class AssignmentBoardPage;
class LoadErrorPanel;

class AssignmentModeNotifier : public Notifier<TypeAssigning>
{
public:
    AssignmentModeNotifier()
        : Notifier<TypeAssigning>(TypeAssigning::ProductsGroup)
    {
    }
};
extern const NotifierProvider<AssignmentModeNotifier> assignmentModeProvider;
// The group or, with customers to visitors, the visitor the second list shows; id 0: none.
class AssignmentSelectionNotifier : public Notifier<Itemgroup>
{
public:
    AssignmentSelectionNotifier();
};
extern const NotifierProvider<AssignmentSelectionNotifier> assignmentSelectionProvider;

// The modes in the order of the "Type" choice, with their texts.
QList<std::pair<TypeAssigning, Tr>> assignmentModeNames();

// The customer query of a list: kind 3 for visitors, else 2; the first list asks for those
// without a visitor (or, for visitors, without a group), the second for those of the selection.
CustomerListFilter assignmentCustomerFilter(TypeAssigning mode, bool firstList, qint64 selection);

// What a Visit Date typed into a visitor's customer row writes: a visit that took place keeps
// when and by whom, only its next date moves; a plan (date equal to its next date) moves whole;
// without a future next date a new plan of the visitor for that day. The visit to write (id 0:
// to create).
Visit visitForNewVisitDate(const std::optional<Visit> &last, const DateTime &day, qint64 visitor,
                           qint64 customer, const DateTime &now);

// One of the board's lists: customers (or visitors) or products, with a move button per row.
class AssigningList : public QWidget
{
    Q_OBJECT

public:
    AssigningList(AssignmentBoardPage *board, bool products, bool firstList,
                  QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    LoadErrorPanel *errorPanel() const { return m_error; }
    bool isFirstList() const { return m_first; }
    bool isProductList() const { return m_products; }
    const QList<Customer> &customers() const { return m_customers; }
    const QList<Product> &products() const { return m_productRows; }
    // How many requests it has made.
    int requests() const { return m_requests; }

    QCoro::Task<void> reload();
    // A record that came from the other list.
    void appendCustomer(const Customer &customer);
    void appendProduct(const Product &product);
    void removeRecord(qint64 id);

Q_SIGNALS:
    void loaded();
    void visitDateWritten(bool ok);

private:
    QCoro::Task<void> visitDateEdited(GridCellChange change);
    GridRowData customerRow(const Customer &c) const;
    GridRowData productRow(const Product &p) const;

    QPointer<AssignmentBoardPage> m_board;
    bool m_products;
    bool m_first;
    DataGrid *m_grid = nullptr;
    LoadErrorPanel *m_error = nullptr;
    QList<Customer> m_customers;
    QList<Product> m_productRows;
    QHash<qint64, Visit> m_lastVisits;
    int m_requests = 0;
    int m_generation = 0;
    bool m_restoring = false;
};

class AssignmentBoardPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit AssignmentBoardPage(const PageContext &context, QWidget *parent = nullptr);

    AssigningList *firstList() const { return m_first; }
    AssigningList *secondList() const { return m_second; }
    QComboBox *modeChoice() const { return m_mode; }
    QPushButton *groupTile() const { return m_group; }
    QToolButton *groupClear() const { return m_clear; }
    QTabWidget *tabs() const { return m_tabs; }
    TypeAssigning mode() const;
    Itemgroup selection() const;

    void chooseMode(TypeAssigning mode);
    void choose(const Itemgroup &selection);
    QCoro::Task<void> pickSelection();
    // Moves the record of the row to the other list, written first.
    QCoro::Task<void> move(AssigningList *list, qint64 id);
    void refresh() override;

Q_SIGNALS:
    void moved(bool ok);

private:
    void makeLists();
    void showSelection();

    QComboBox *m_mode = nullptr;
    QPushButton *m_group = nullptr;
    QToolButton *m_clear = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_firstPanel = nullptr;
    QWidget *m_secondPanel = nullptr;
    QPointer<AssigningList> m_first;
    QPointer<AssigningList> m_second;
};

} // namespace kv
