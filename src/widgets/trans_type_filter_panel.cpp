/*
 * Shows a filter of transaction kinds as two rows of chips, the groups above and the chosen
 * group's types below. A click goes to chooseGroup or chooseType, which write the choice to the
 * shared selection, work out the filter's typerefs from it, refresh the chips and then emit
 * changed(). The selection is the one source of truth: sync() sets the chips' marks from it. The
 * panel reaches selection and filter through pointers given at construction, so both must outlive
 * it.
 */
#include "widgets/trans_type_filter_panel.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "models/enum_names.h"
#include "widgets/colored_label.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

QString transTypeFilterGroupLabel(MainFilterType main)
{
    using M = MainFilterType;
    // There is no default case, so compilers can warn when a new enumerator has no label; a value
    // outside the list gives the empty text.
    switch (main) {
    case M::ALL:
        return Tr {u"هەمو"_s, u"همه"_s, u"All"_s};
    case M::RECPAY:
        return Tr {u"وه رگرتن و پێدان"_s, u"دریافت و پرداخت"_s, u"Rec & Pay"_s};
    case M::FACTORS:
        // The one label of four forms: the word of the English column and the Arabic one's.
        return Tr {u"وەسڵه کان"_s, u"فاکتورها"_s, u"وەسڵ "_s, u"invoices"_s};
    case M::CHEQUEREC:
        return Tr {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s};
    case M::CHEQUEPAY:
        return Tr {u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s};
    case M::INOUT:
        return Tr {u"خەرجی داهات"_s, u"هزینه و درآمد"_s, u"Expense Tracker"_s};
    }
    return {};
}

QString transTypeFilterOptionLabel(SubFilterType sub)
{
    using S = SubFilterType;
    switch (sub) {
    case S::ALL:
        return Tr {u"هەمو"_s, u"همه"_s, u"All"_s};
    case S::Buy:
        return Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s};
    case S::Sell:
        return Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s};
    case S::PreSell:
        return Tr {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s};
    case S::PreBuy:
        return Tr {u"وەسڵی پێش کڕین"_s, u"پیش فاکتور خرید"_s, u"Purchase"_s};
    case S::RevertBuy:
        return Tr {u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s};
    case S::RevertSell:
        return Tr {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s};
    case S::Rec:
        return Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s};
    case S::Pay:
        return Tr {u"پێدان"_s, u"پرداخت"_s, u"pay"_s};
    case S::Income:
        return Tr {u"داهات"_s, u"درآمد"_s, u"Income"_s};
    case S::Outgo:
        return Tr {u"خهرج"_s, u"هزینه"_s, u"Expense"_s};
    case S::Addition:
        return Tr {u"خستنەسەر"_s, u"افزایش بدهی | تخفیف خرید"_s, u"Addition"_s};
    case S::Deduction:
        return Tr {u"داشکاندن"_s, u"کاهش بدهی | تخفیف فروش"_s, u"Deduction"_s};
    case S::ChequeRec:
        return Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s};
    case S::ChequePay:
        return Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s};
    }
    return {};
}

namespace {

QToolButton *makeChip(const QString &name, const QString &text)
{
    auto *chip = new QToolButton;
    chip->setObjectName(name);
    chip->setText(text);
    // A checkable button flips its own mark on a click, so the handlers must set the marks again
    // from the selection.
    chip->setCheckable(true);
    chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    chip->setMinimumHeight(32);
    chip->setStyleSheet(u"QToolButton{border:1px solid palette(mid);border-radius:14px;padding:2px 12px;}"
                        u"QToolButton:checked{background:palette(highlight);"
                        u"color:palette(highlighted-text);border-color:palette(highlight);}"_s);
    return chip;
}

// A framed section holding one row of chips that scrolls sideways, 40 pixels high.
ColoredLabel *chipSection(const QString &title, QHBoxLayout *&row)
{
    auto *section = new ColoredLabel;
    section->setLabel(title);
    section->setColour(QColor(0x1e, 0x88, 0xe5));
    auto *strip = new QWidget;
    row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setWidget(strip);
    // The caller adds chips through row after the strip is already in the scroll area; being
    // resizable, the strip then grows with its layout.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row's 40 pixels, and below them the room of the bar that shows when the chips are
    // wider than the panel.
    scroll->setFixedHeight(40 + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    section->setChild(scroll);
    return section;
}

} // namespace

TransTypeFilterPanel::TransTypeFilterPanel(TransTypeSelection *selection,
                                           TransListFilter *filter, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_filter(filter)
{
    setObjectName(u"transTypeFilterPanel"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout *groups = nullptr;
    column->addWidget(chipSection(Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s}, groups));
    // Walks the enumerators by number, so they must run from 0 to INOUT without gaps. A chip's
    // position in m_groupChips equals its enumerator's value, which groupChip() and sync() rely
    // on.
    for (int i = 0; i <= int(MainFilterType::INOUT); ++i) {
        const auto main = MainFilterType(i);
        QToolButton *chip = makeChip(u"group_"_s + enumName(main), transTypeFilterGroupLabel(main));
        // clicked comes with a click and not with setChecked, so sync() can set marks without
        // calling back into the choice.
        connect(chip, &QToolButton::clicked, this, [this, main] { chooseGroup(main); });
        groups->addWidget(chip);
        m_groupChips << chip;
    }
    groups->addStretch();

    m_typeGap = new QWidget;
    m_typeGap->setFixedHeight(16);
    column->addWidget(m_typeGap);
    m_typeSection = chipSection(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, m_typeRow);
    m_typeSection->setObjectName(u"typeSection"_s);
    column->addWidget(m_typeSection);
    // Shows the selection as the caller passed it, without touching the filter or emitting
    // changed(). Both rows must be built first.
    sync();
}

QToolButton *TransTypeFilterPanel::groupChip(MainFilterType main) const
{
    return m_groupChips.value(int(main));
}

QToolButton *TransTypeFilterPanel::typeChip(SubFilterType sub) const
{
    for (const auto &[type, chip] : m_typeChips) {
        if (type == sub)
            return chip;
    }
    // Null means the present group does not offer the type. A change of group can replace these
    // chips, so a pointer from here should not be kept.
    return nullptr;
}

void TransTypeFilterPanel::chooseGroup(MainFilterType main)
{
    if (main == m_selection->main) {
        sync(); // a tap on the selected chip leaves it selected
        return;
    }
    m_selection->main = main;
    // The old type may not belong to the new group, so the type starts again at ALL: from FACTORS
    // with Sell, choosing CHEQUEREC gives CHEQUEREC with ALL.
    m_selection->sub = SubFilterType::ALL;
    m_filter->typerefs = transTypesForFilter(main, SubFilterType::ALL);
    sync();
    Q_EMIT changed();
}

void TransTypeFilterPanel::chooseType(SubFilterType sub)
{
    if (sub == m_selection->sub) {
        sync();
        return;
    }
    m_selection->sub = sub;
    m_filter->typerefs = transTypesForFilter(m_selection->main, sub);
    sync();
    Q_EMIT changed();
}

void TransTypeFilterPanel::sync()
{
    for (int i = 0; i < m_groupChips.size(); ++i)
        m_groupChips.at(i)->setChecked(MainFilterType(i) == m_selection->main);
    showTypes();
}

void TransTypeFilterPanel::showTypes()
{
    const bool shown = m_selection->main != MainFilterType::ALL;
    m_typeGap->setVisible(shown);
    m_typeSection->setVisible(shown);
    const QList<SubFilterType> offered = shown ? subFilterTypesOf(m_selection->main)
                                               : QList<SubFilterType>();
    QList<SubFilterType> present;
    for (const auto &entry : std::as_const(m_typeChips))
        present << entry.first;
    // Rebuilding just for a different list keeps the chips and their focus when only the type
    // changes, and spares the chip whose click is running.
    if (present != offered) {
        // Asked before the chips are hidden, as hiding a widget takes its focus away.
        const bool focused = std::any_of(m_typeChips.cbegin(), m_typeChips.cend(),
                                         [](const auto &e) { return e.second->hasFocus(); });
        for (const auto &entry : std::as_const(m_typeChips)) {
            entry.second->hide();
            entry.second->setParent(nullptr);
            entry.second->deleteLater(); // it may be in its own click
        }
        m_typeChips.clear();
        // Takes out what is left in the row, above all the trailing stretch, which would otherwise
        // stand before the new chips. Deleting a layout item does not delete its widget.
        while (QLayoutItem *item = m_typeRow->takeAt(0))
            delete item;
        for (SubFilterType sub : offered) {
            QToolButton *chip
                = makeChip(u"type_"_s + enumName(sub), transTypeFilterOptionLabel(sub));
            connect(chip, &QToolButton::clicked, this, [this, sub] { chooseType(sub); });
            m_typeRow->addWidget(chip);
            // A layout shows a newly added child later, from the event loop; showing it now lets
            // setFocus() below work at once.
            chip->show();
            m_typeChips.append({sub, chip});
        }
        m_typeRow->addStretch();
        if (focused && !m_typeChips.isEmpty())
            m_typeChips.constFirst().second->setFocus();
    }
    // Runs without a rebuild too. A selected type that the group does not offer leaves the chips
    // unmarked.
    for (const auto &[type, chip] : std::as_const(m_typeChips))
        chip->setChecked(type == m_selection->sub);
}

} // namespace kv
