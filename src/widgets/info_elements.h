#pragma once

#include "models/product.h"
#include "widgets/button_row.h"

#include <QFrame>
#include <QVariant>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

// A bordered line with a label at its start and a bold value at its end.
class LabelValueText : public QFrame
{
    Q_OBJECT
public:
    LabelValueText(const QString &label, const QString &value, double fontSize,
                   const QColor &borderColour, const QColor &valueColour = {},
                   QWidget *parent = nullptr);
    QLabel *valueLabel() const { return m_value; }

private:
    QLabel *m_value;
};

// The height of the attribute sheet as a fraction of the available height.
double infoSelectHeightFraction(int optionCount);

// The options of one product attribute as a grid of chips, three per row.
class InfoSelectTile : public QWidget
{
    Q_OBJECT
public:
    InfoSelectTile(const Attribute &attribute, const std::optional<QString> &selected,
                   std::function<void(const QString &, const Attribute &)> onSelect,
                   QWidget *parent = nullptr);
    QList<QPushButton *> chips() const { return m_chips; }
    // Whether a chip is outlined in the error colour (the selected option).
    bool isMarked(int chip) const;

private:
    QList<QPushButton *> m_chips;
    std::optional<QString> m_selected;
};

struct ChoiceOption
{
    QVariant value;
    QString label;
};

// Two options side by side, one selected; the caller rebuilds it with the new value.
class BinaryChoiceField : public QFrame
{
    Q_OBJECT
public:
    BinaryChoiceField(const QVariant &value, const ChoiceOption &first, const ChoiceOption &second,
                      std::function<void(const QVariant &)> onChanged, QWidget *parent = nullptr);
    QList<QPushButton *> options() const { return m_options; }
    bool isSelected(int option) const;
    // "<value>_checked" or "<value>_unchecked": the identity of the option's icon state.
    QString iconIdentity(int option) const;

private:
    QVariant m_value;
    QList<ChoiceOption> m_choices;
    QList<QPushButton *> m_options;
};

// A grid of large icon cards; a tap may close the dialog around it with the entry's value.
class IconChoiceStrip : public QWidget
{
    Q_OBJECT
public:
    IconChoiceStrip(QList<MenuEntry> entries, bool closeOnChoice, int maxCellWidth = 135,
                    int cellHeight = 130, QWidget *parent = nullptr);
    QList<QToolButton *> cells() const { return m_cells; }
    void tap(int entry);
    void doubleTap(int entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeWith(int entry);

    QList<MenuEntry> m_entries;
    bool m_close;
    QList<QToolButton *> m_cells;
};

// A child with an optional tinted heading band above it.
QWidget *buildColoredLabel(const QString &label, QWidget *child, const QColor &colour,
                           bool showBand, QWidget *parent = nullptr);

// An expandable tile with a title that reveals one explanatory text.
class InfoTextTile : public QWidget
{
    Q_OBJECT
public:
    InfoTextTile(const QString &title, const QString &detail, QWidget *parent = nullptr);
    QToolButton *header() const { return m_header; }
    QLabel *detail() const { return m_detail; }

private:
    QToolButton *m_header;
    QLabel *m_detail;
};

} // namespace kv
