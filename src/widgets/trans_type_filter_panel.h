#pragma once

// The two-step choice of journal-line kinds shared by the history's filter and the reports: a
// group (receipts and payments, invoices, cheques received, cheques paid, income and expense,
// or all), then one type inside it. Each choice rewrites the filter's kinds at once; the host
// reads the filter when the user confirms.

#include "models/enums.h"
#include "models/list_filters.h"
#include "models/trans_type_filter.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace kv {

class ColoredLabel;

// What the panel shows as chosen; the host owns it, the panel changes it in place.
struct TransTypeSelection
{
    MainFilterType main = MainFilterType::ALL;
    SubFilterType sub = SubFilterType::ALL;
    bool operator==(const TransTypeSelection &) const = default;
};

// The label of a group and of a type, in the language of the moment.
QString transTypeFilterGroupLabel(MainFilterType main);
QString transTypeFilterOptionLabel(SubFilterType sub);

class TransTypeFilterPanel : public QWidget
{
    Q_OBJECT

public:
    TransTypeFilterPanel(TransTypeSelection *selection, TransListFilter *filter,
                         QWidget *parent = nullptr);

    const TransTypeSelection &selection() const { return *m_selection; }
    // A group chip, in the order of the groups.
    QToolButton *groupChip(MainFilterType main) const;
    // A chip of the chosen group's types; null for a type the group does not offer.
    QToolButton *typeChip(SubFilterType sub) const;
    // The Type section; hidden while the group is ALL.
    ColoredLabel *typeSection() const { return m_typeSection; }

    // As tapping the chip: an unselected group chooses its type ALL, an unselected type
    // narrows inside the group; the selected one changes nothing.
    void chooseGroup(MainFilterType main);
    void chooseType(SubFilterType sub);
    // Shows the selection as it is now, after the host changed it.
    void sync();

Q_SIGNALS:
    void changed();

private:
    // The type chips of the chosen group; the group chips stay, so the focus on one stays.
    void showTypes();

    TransTypeSelection *m_selection;
    TransListFilter *m_filter;
    QList<QToolButton *> m_groupChips;
    QList<std::pair<SubFilterType, QToolButton *>> m_typeChips;
    ColoredLabel *m_typeSection = nullptr;
    QWidget *m_typeGap = nullptr;
    QHBoxLayout *m_typeRow = nullptr;
};

} // namespace kv
