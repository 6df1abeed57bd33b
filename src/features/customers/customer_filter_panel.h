#pragma once

// The panel that narrows the customer lists: balance and visit states, a date range, place,
// group, type, visitor, and "last Buy". It edits its own filter; applying copies the panel's
// own criteria into the shared customer filter, so the chosen customers, the search text and
// the visit list mode there stay as they are.

#include "features/feature_pages.h"
#include "models/list_filters.h"

#include <QDialog>

class QAbstractButton;
class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

class DateRangeField;

// The panel's criteria and the names it shows beside them.
struct CustomerFilterPanelState
{
    CustomerListFilter filter;
    QString placeName, groupName, typeName, visitorName;

    // The date range field changed: kind all clears both dates; any other keeps the start
    // and ends on the last microsecond of the end's day.
    void setRange(const DateTime &start, const DateTime &end, DateRangeType kind);
    void setPlace(const std::optional<Place> &place);
    void clearPlace(); // sends placeRef 0 from then on
    void setGroup(qint64 id, const QString &name);
    void clearGroup();
    void setType(qint64 id, const QString &name);
    void clearType();
    // A visitor of an id above 0; "NONE" and nothing change nothing.
    void setVisitor(const std::optional<Customer> &visitor);
    void clearVisitor();
    // "last Buy": LASTBUY alone.
    void chooseLastBuy();
    // The panel's criteria into the shared filter; everything else there is kept.
    void applyTo(CustomerListFilter &shared) const;
};

// The states the panel offers, in their order, with their names.
QList<std::pair<CustomerStateType, Tr>> customerFilterStates();

class CustomerFilterPanel : public QWidget
{
    Q_OBJECT

public:
    CustomerFilterPanel(const PageContext &context, CustomerFilterPanelState *state,
                        QWidget *parent = nullptr);

    QListWidget *statesList() const { return m_states; }
    DateRangeField *rangeField() const { return m_range; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *rowButton(const QString &key) const;
    QAbstractButton *clearButton(const QString &key) const;
    // The check of the states field: one to three chosen; empty when it holds.
    QString statesMessage() const;

    // Tests and other screens pick through these; the program's own open the pickers.
    using PlacePicker = std::function<QCoro::Task<std::optional<Place>>(QWidget *)>;
    using GroupPicker
        = std::function<QCoro::Task<std::optional<Itemgroup>>(QWidget *, ItemgroupPart)>;
    using VisitorPicker = std::function<QCoro::Task<std::optional<Customer>>(QWidget *)>;
    void setPickers(PlacePicker place, GroupPicker group, VisitorPicker visitor);

Q_SIGNALS:
    // The user applied the panel (the shared filter holds its criteria).
    void applied();

private:
    void apply();
    void showValues();
    QPushButton *addRow(const QString &key, const QString &title, bool clearable);
    QCoro::Task<void> pickPlace();
    QCoro::Task<void> pickGroup(ItemgroupPart part);
    QCoro::Task<void> pickVisitor();

    PageContext m_context;
    CustomerFilterPanelState *m_state;
    QListWidget *m_states = nullptr;
    QLabel *m_statesMessage = nullptr;
    DateRangeField *m_range = nullptr;
    QPushButton *m_apply = nullptr;
    QHash<QString, QPushButton *> m_rows;
    QHash<QString, QAbstractButton *> m_clears;
    QHash<QString, QString> m_titles;
    PlacePicker m_pickPlace;
    GroupPicker m_pickGroup;
    VisitorPicker m_pickVisitor;
};

// The panel in a dialog; true when the user applied it.
QCoro::Task<bool> showCustomerFilterDialog(const PageContext &context,
                                           CustomerFilterPanelState *state, QWidget *over);

} // namespace kv
