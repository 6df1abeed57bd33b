#pragma once

// Steps at the invoice desk shared by the journeys that sell: typing as a person types, the
// desk's controller, the desk page on screen and the home page's tile of a new invoice.

#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "journey.h"

#include <QTest>

namespace kv::test {

inline void typeText(QWidget *field, const QString &text, int delayMs = 0)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (delayMs)
            QTest::qWait(delayMs);
    }
}

inline InvoiceController &desk(const Journey &j)
{
    return invoiceController(*j.window()->scope());
}

inline InvoiceFormPage *shownDesk(const Journey &j)
{
    for (InvoiceFormPage *p : j.window()->findChildren<InvoiceFormPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

// The home page's tile of a new invoice of the kind, pressed; false when there is none.
inline bool pressNewInvoiceTile(const Journey &j, TransType kind)
{
    HomeMenu *menu = j.page()->findChild<HomeMenu *>();
    if (!menu)
        return false;
    for (int i = 0; i < menu->entries().size(); ++i) {
        const MenuTarget &t = menu->entries().at(i).target;
        if (t.kind == MenuTarget::Kind::NewInvoice && t.type == kind) {
            QWidget *tile = menu->tiles().value(i);
            if (!tile)
                return false;
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            return true;
        }
    }
    return false;
}

} // namespace kv::test
