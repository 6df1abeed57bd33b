#pragma once

// How a report shows its filter: the fields its ReportFilter asks for (type, date range,
// products, customer, user, visitor), the report's own items and the apply button, as a
// one-line bar above the grid or as the form page of the report's filter dialog. The fields
// write into the filter at once; only the apply button tells the report to use them.

#include "core/report_filter.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class DateRangeField;
class CustomerListNotifier;
class EntityPickerField;
class PickerNotifierCore;
class SearchableDropdown;

// A record chosen in a picker: its id, its name and, for customers, its account.
struct PickedRecord
{
    qint64 id = 0;
    QString name;
    std::optional<qint64> accountRef;
};
using RecordPicker = std::function<QCoro::Task<std::optional<PickedRecord>>(QWidget *context)>;

// Where the fields pick from; a field whose picker is absent only shows its value.
struct ReportViewPickers
{
    RecordPicker customer;
    RecordPicker visitor; // among visitors (customer kind 3)
    RecordPicker profile;
    RecordPicker product;
};

struct ReportViewOptions
{
    ReportFilter *filter = nullptr;
    QList<QWidget *> leadingItems;
    QList<QWidget *> trailingItems;
    bool barLayout = false;
    std::function<void()> onApply;
    std::function<void()> onApplied;
    ReportViewPickers pickers;
    QStringList typeLabels; // the Type field's choices when the filter has a section
};

class ReportView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportView(ReportViewOptions options, QWidget *parent = nullptr);

    ReportFilter &filter() const { return *m_options.filter; }
    bool isBar() const { return m_options.barLayout; }
    // The fields shown, by role, in their order: "type", "dateRange", "products",
    // "customer", "profile", "visitor".
    QStringList fieldRoles() const;
    QWidget *field(const QString &role) const;
    QPushButton *applyButton() const { return m_apply; }
    DateRangeField *dateRangeField() const { return m_range; }
    EntityPickerField *customerPicker() const { return m_customerPicker; }

    // What the fields do, for the keys and the tests alike.
    void setDateRange(DateTime start, DateTime end, DateRangeType type);
    void chooseType(const QString &label);
    void chooseCustomer(const std::optional<PickedRecord> &customer);
    void chooseVisitor(const std::optional<PickedRecord> &visitor);
    void chooseProfile(const std::optional<PickedRecord> &profile);
    void chooseProduct(const std::optional<PickedRecord> &product);
    // The apply button: onApply, onApplied, and in a dialog the dialog closes with true. The
    // bar closes nothing: the report page it stands on stays open.
    void apply();

Q_SIGNALS:
    void applied();

private:
    struct Tile
    {
        QWidget *box = nullptr;
        QPushButton *value = nullptr;
        QToolButton *clear = nullptr;
    };
    Tile makeTile(const QString &role, const QString &title, RecordPicker picker,
                  std::function<void(const std::optional<PickedRecord> &)> choose);
    void showTile(const QString &role, const std::optional<QString> &value);
    void fieldsChanged();
    QCoro::Task<void> pick(RecordPicker picker,
                           std::function<void(const std::optional<PickedRecord> &)> choose);

    ReportViewOptions m_options;
    QList<std::pair<QString, QWidget *>> m_fields;
    QHash<QString, Tile> m_tiles;
    DateRangeField *m_range = nullptr;
    SearchableDropdown *m_type = nullptr;
    CustomerListNotifier *m_customers = nullptr; // the bar's customer field's own list
    EntityPickerField *m_customerPicker = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace kv
