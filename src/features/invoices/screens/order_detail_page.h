#pragma once

// One stored invoice read-only (route "orderDetail", and the detail dialog of wide windows):
// its number and date, customer and status, every line, its totals and description, and a
// floating button whose sheet prints it or opens it on the desk. The invoice is loaded again
// by its id, with its lines; a load that fails shows why, with "Retry".

#include "features/feature_page.h"
#include "features/route_declaration.h"
#include "features/route_screens.h"
#include "models/order.h"
#include "platform/state/async_value.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QToolButton;

namespace kv {

// Read on the invoice's kind; ReadOwner for the kinds a user may own (PreSell, RevertSell,
// RevertBuy).
RouteAccess orderDetailAccess(const Order &order);

struct OrderDetailState
{
    qint64 orderId = 0;
    AsyncValue<Order> order = AsyncValue<Order>::loading();
};

class OrderDetailPage : public FeaturePage
{
    Q_OBJECT

public:
    // `host`: the dialog the page stands in, which its way back closes; none on the route.
    OrderDetailPage(const PageContext &context, const Order &order, QDialog *host = nullptr,
                    QWidget *parent = nullptr);

    const OrderDetailState &state() const { return *m_state; }
    bool inDialog() const { return m_host != nullptr; }
    QToolButton *menuButton() const { return m_menu; }
    // The shown invoice's sheet: "Print" and "Edit" (and what else the commands offer).
    QDialog *openSheet();

    void refresh() override;
    void handleBack() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildView(const Order &order);
    void placeMenuButton();

    OrderDetailState *m_state = nullptr;
    QPointer<QDialog> m_host;
    QToolButton *m_menu = nullptr;
    QPointer<QDialog> m_sheet;
};

} // namespace kv
