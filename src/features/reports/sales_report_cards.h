#pragma once

// The cards of the sales and stock reports (an invoice of the profit-and-loss report, an
// added-up product line, an invoice line, a stock-ledger line) and the page that shows a
// report's cards: its command menu, title, the paged cards and the row at its foot. Profit and
// loss show on a card only with the profit right: the box, and the green or red of the prices.

#include "models/cardex.h"
#include "models/order.h"

#include <QFrame>
#include <QHash>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace kv {

class ReportCardListBase;
class ReportCommandMenu;
class ScrollTopRefreshButton;

// The number's shortest exact decimal text with at least one decimal: 1250 is "1250.0",
// -300 is "-300.0", 0.25 is "0.25".
QString plainDecimalText(double value);

// The tint of a box or text: green, red or blue.
enum class CardTone { Green, Red, Blue, Orange };
QColor cardToneColour(CardTone tone);

// A card with named buttons; a press is reported by name.
class ReportRowCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReportRowCard(const QString &objectName, QWidget *parent = nullptr);
    // Null when the card does not offer it.
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }
    QStringList buttonNames() const { return m_names; }
    // A text of the card by its name ("orderChip", "profitValue", …); null when not shown.
    QLabel *text(const QString &name) const;

Q_SIGNALS:
    void actionPressed(const QString &name);

protected:
    QToolButton *addButton(const QString &name, char32_t icon, const QString &tip);

private:
    QHash<QString, QToolButton *> m_buttons;
    QStringList m_names;
};

struct OrderCardOptions
{
    bool pickerMode = false; // a tick, no buttons
    bool mayDelete = false;
};

// An invoice: kind chip, "#" and id, date; customer and status; real sum, received, remain;
// details, edit, print and (with the right) delete, or in picker mode a tick.
class OrderReportRowCard : public ReportRowCard
{
    Q_OBJECT

public:
    OrderReportRowCard(const Order &order, OrderCardOptions options, QWidget *parent = nullptr);
    const Order &order() const { return m_order; }
    QCheckBox *tick() const { return m_tick; }
    bool isTicked() const;

private:
    Order m_order;
    QCheckBox *m_tick = nullptr;
};

// A product's added-up line: its description and item chip; the profit box (with the right)
// and the visitor box; the count and the price with the sum.
class OrderItemsAggRowCard : public ReportRowCard
{
    Q_OBJECT

public:
    OrderItemsAggRowCard(const OrderItem &line, bool withProfit, QWidget *parent = nullptr);
    QWidget *profitBox() const { return m_profitBox; }
    const OrderItem &line() const { return m_line; }

private:
    OrderItem m_line;
    QWidget *m_profitBox = nullptr;
};

// An invoice line: date, kind and status, the invoice's id; the product; count and price;
// view, edit and print of its invoice.
class OrderItemReportRowCard : public ReportRowCard
{
    Q_OBJECT

public:
    OrderItemReportRowCard(const OrderItem &line, bool withProfit, QWidget *parent = nullptr);
    const OrderItem &line() const { return m_line; }

private:
    OrderItem m_line;
};

// A stock-ledger line: kind and date, "#" and the document's id; the movement box (green up,
// red down) and the remain box (blue); view, open and print.
class CardexRowCard : public ReportRowCard
{
    Q_OBJECT

public:
    explicit CardexRowCard(const CardexRow &line, QWidget *parent = nullptr);
    const CardexRow &line() const { return m_line; }
    QWidget *movementBox() const { return m_movement; }
    QWidget *remainBox() const { return m_remain; }

private:
    CardexRow m_line;
    QWidget *m_movement = nullptr;
    QWidget *m_remain = nullptr;
};

// What the card page's commands do; an empty one is not offered (Print is offered and does
// nothing where `print` is empty but `offerPrint` is set).
struct ReportCardPageOptions
{
    QString title;
    ReportCardListBase *list = nullptr;
    QWidget *header = nullptr; // above the cards (the orders report's status and figures)
    std::function<void()> filters;
    bool offerPrint = false;
    std::function<void()> refresh;
    std::function<void()> toggleView;
    std::function<void()> scrollRefresh; // the foot row's refresh
    std::function<void()> confirm; // picker mode: the confirm button, first in the foot row
};

class ReportCardPage : public QWidget
{
    Q_OBJECT

public:
    explicit ReportCardPage(ReportCardPageOptions options, QWidget *parent = nullptr);

    ReportCommandMenu *menu() const { return m_menu; }
    QLabel *heading() const { return m_heading; }
    QWidget *footRow() const { return m_foot; }
    QToolButton *filterButton() const { return m_filter; }
    QToolButton *confirmButton() const { return m_confirm; }
    ScrollTopRefreshButton *scrollTop() const { return m_scrollTop; }

private:
    ReportCommandMenu *m_menu = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_foot = nullptr;
    QToolButton *m_filter = nullptr;
    QToolButton *m_confirm = nullptr;
    ScrollTopRefreshButton *m_scrollTop = nullptr;
};

} // namespace kv
