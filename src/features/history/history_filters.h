#pragma once

// The controls that narrow a journal-line page of the history: the filter dialog, the type
// filter bar of the table view, and the action chips of the database log. None loads
// anything; they change the filter in place and the page reloads when asked.

#include "features/feature_pages.h"
#include "models/customer.h"
#include "models/list_filters.h"
#include "models/trans_type_filter.h"
#include "widgets/action_type_filter.h"
#include "widgets/trans_type_filter_panel.h"

#include <QCoroTask>
#include <QFrame>

class QToolButton;

class QComboBox;

namespace kv {


// A range picked in a date control: the kind `all` clears both dates; otherwise the dates are
// kept, the end moved to the last microsecond of its day when `wholeEndDay`.
void setHistoryDateRange(TransListFilter &filter, DateTime start, DateTime end,
                         DateRangeType type, bool wholeEndDay);
// A picked customer, or none to clear (reference 0, empty name).
void setHistoryCustomer(TransListFilter &filter, const std::optional<Customer> &customer);
// A picked user, or none to clear (reference 0, no name).
void setHistoryProfile(TransListFilter &filter, const std::optional<Profile> &profile);

// The body of the history filter dialog over the filter of the page that opened it. Its
// "Offline" switch is that page's own, so the receipts-and-payments page never switches the
// "All" page.
class HistoryFilterView : public QWidget
{
    Q_OBJECT

public:
    HistoryFilterView(const PageContext &context, TransListFilter *filter,
                      QWidget *parent = nullptr);

    TransListFilter &filter() const { return *m_filter; }
    MainFilterType mainKind() const { return m_kinds.main; }
    SubFilterType subKind() const { return m_kinds.sub; }
    TransTypeFilterPanel *kindsPanel() const { return m_kindsPanel; }
    // Sets the filter's kinds to those of the pair (a new first level comes with ALL).
    void chooseKinds(MainFilterType main, SubFilterType sub);
    // The customer picker of the dialog; with `clear` the customer is removed.
    QCoro::Task<void> pickHistoryFilterCustomer(bool clear = false);
    QCoro::Task<void> pickHistoryFilterProfile(bool clear = false);
    // Closes the dialog holding the view with the answer true.
    void confirm();

Q_SIGNALS:
    void confirmed();

private:
    // Built once; a change updates the controls it concerns, so the keyboard focus stays.
    void build();
    void showCustomer();
    void showProfile();
    // Puts `fresh` where `old` stands, with the focus if `old` had it.
    void replaceTile(QWidget *&old, QWidget *fresh);

    PageContext m_context;
    TransListFilter *m_filter;
    TransTypeSelection m_kinds; // (ALL, ALL) each time the dialog opens
    QWidget *m_body = nullptr;
    TransTypeFilterPanel *m_kindsPanel = nullptr;
    QWidget *m_customer = nullptr;
    QWidget *m_profile = nullptr;
};

// Opens the dialog; true when it was closed through one of its "Filters" buttons.
QCoro::Task<bool> openHistoryFilterDialog(QWidget *context, PageContext page,
                                          TransListFilter *filter);

// The table view's bar: the "Type" choice of the section's labels, the dates, the customer
// and the user, and "Filters", which asks the page to reload.
class HistoryTypeFilterBar : public QFrame
{
    Q_OBJECT

public:
    HistoryTypeFilterBar(const PageContext &context, TransListFilter *filter,
                         TabTransList section, QWidget *parent = nullptr);

    // Chooses labels, as the "Type" list does: the filter's kinds are rebuilt from them.
    void chooseKindLabels(const QStringList &labels);
    QStringList offeredLabels() const { return m_labels; }
    QStringList chosenLabels() const { return m_chosen; }

Q_SIGNALS:
    void reloadRequested();

private:
    void rebuild();

    PageContext m_context;
    TransListFilter *m_filter;
    TabTransList m_section;
    QStringList m_labels;
    QStringList m_chosen;
    QWidget *m_body = nullptr;
};

} // namespace kv
