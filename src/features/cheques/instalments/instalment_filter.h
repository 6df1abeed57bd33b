#pragma once

// The filter of the instalment lists: the record every list shares (instalmentFilterProvider),
// the drawer that edits a copy of it and hands it over when applied, and the one-line bar over
// the grids that edits the shared record in place and reloads the grid after each change.

#include "models/customer.h"
#include "models/enums.h"
#include "models/field_filters.h"
#include "platform/state/providers.h"
#include "platform/state/provider_container.h"
#include "widgets/grid_command.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace kv {

class DateRangeField;

// Kept for the run: the card lists and both grids read and change the same record.
extern const Provider<std::shared_ptr<InstalmentListFilter>> instalmentFilterProvider;
InstalmentListFilter &instalmentFilter(ProviderContainer &scope);

// "NONE", "Late", "Unsettled", "Settled".
QString instalmentStateLabel(InstalmentState state);

// A picked range: of type all both ends empty, otherwise from the start to the last instant
// of the end's day.
void setInstalmentRange(DateRange &range, const DateTime &start, const DateTime &end,
                        DateRangeType type);

// The customer chosen on a chip (none clears it: reference 0, no name); the list starts again
// at page 1 with pages of 20.
void setInstalmentCustomer(InstalmentListFilter &filter, const std::optional<Customer> &customer);

// The customer picker of the program; nothing when closed without a choice.
using InstalmentCustomerPicker
    = std::function<QCoro::Task<std::optional<Customer>>(QWidget *context)>;
InstalmentCustomerPicker programCustomerPicker(ProviderContainer *scope);

// "Customer" and, once one is chosen, its name and a clear button.
class InstalmentCustomerChip : public QWidget
{
    Q_OBJECT

public:
    explicit InstalmentCustomerChip(QWidget *parent = nullptr);
    void setCustomerName(const QString &name);
    QToolButton *pickButton() const { return m_pick; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void pickRequested();
    void clearRequested();

private:
    QToolButton *m_pick = nullptr;
    QToolButton *m_clear = nullptr;
};

// The full filter page: the states, the plan's date range, the due-date range when asked, and
// the customer. Edits stay in `filter` (the list page's own record) until "Filters" applies
// it, which copies it into the shared record and closes the dialog with true.
class InstalmentFilterDrawer : public QWidget
{
    Q_OBJECT

public:
    InstalmentFilterDrawer(ProviderContainer *scope, InstalmentListFilter *filter,
                           bool showExpireDateRange, InstalmentCustomerPicker picker,
                           QWidget *parent = nullptr);

    InstalmentListFilter &filter() { return *m_filter; }
    QCheckBox *stateBox(InstalmentState state) const;
    DateRangeField *dateRangeField() const { return m_dateRange; }
    DateRangeField *expireRangeField() const { return m_expireRange; }
    InstalmentCustomerChip *customerChip() const { return m_customer; }
    QToolButton *applyButton() const { return m_apply; }
    void apply();
    QCoro::Task<void> pickCustomer();
    void clearCustomer();

private:
    ProviderContainer *m_scope;
    InstalmentListFilter *m_filter;
    InstalmentCustomerPicker m_picker;
    QList<QCheckBox *> m_states;
    DateRangeField *m_dateRange = nullptr;
    DateRangeField *m_expireRange = nullptr;
    InstalmentCustomerChip *m_customer = nullptr;
    QToolButton *m_apply = nullptr;
};

// Shows the drawer over the context (two thirds of a wide window high, a narrow one whole):
// true when it was applied.
QCoro::Task<bool> showInstalmentFilterDialog(QWidget *context, ProviderContainer *scope,
                                             InstalmentListFilter *filter,
                                             bool showExpireDateRange,
                                             InstalmentCustomerPicker picker);

// The bar over a grid: the search by code, the plan's date range, the customer and
// "Filters". Each change goes into the shared record and reloads the grid.
class InstalmentFilterBar : public QWidget
{
    Q_OBJECT

public:
    InstalmentFilterBar(ProviderContainer *scope, GridCommandNotifier *command,
                        InstalmentCustomerPicker picker, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return m_code; }
    DateRangeField *dateRangeField() const { return m_dateRange; }
    InstalmentCustomerChip *customerChip() const { return m_customer; }
    QToolButton *filtersButton() const { return m_filters; }
    // Shows what the shared record holds.
    void showFilter();
    QCoro::Task<void> pickCustomer();
    void clearCustomer();

private:
    InstalmentListFilter &filter() const;
    void reload();

    ProviderContainer *m_scope;
    QPointer<GridCommandNotifier> m_command;
    InstalmentCustomerPicker m_picker;
    QLineEdit *m_code = nullptr;
    DateRangeField *m_dateRange = nullptr;
    InstalmentCustomerChip *m_customer = nullptr;
    QToolButton *m_filters = nullptr;
};

} // namespace kv
