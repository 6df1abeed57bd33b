#pragma once

// Steps of the books journey that reach further than one form: a customer made on the desk
// with a price type, an opening balance from the customer's page, an instalment plan, and the
// figures the accounts pane and the home header show.

#include "desk_steps.h"
#include "features/cheques/instalments/instalment_item_grid.h"
#include "features/cheques/instalments/instalment_list_page.h"
#include "features/cheques/instalments/instalment_plan_editor.h"
#include "features/cheques/instalments/instalment_plan_page.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "features/command_menu.h"
#include "features/customers/customer_account_panel.h"
#include "features/customers/customer_form.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/finance/accounts/account_rows.h"
#include "features/home/home_tab.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "journey.h"
#include "widgets/button_row.h"
#include "widgets/choice_dialog.h"
#include "widgets/filter_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace kv::test::books {

using namespace Qt::StringLiterals;

inline void retypeField(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// The server's catalogue row of a product.
inline QJsonObject serverProductRow(const Journey &j, qint64 id)
{
    for (const QJsonValue &p : j.serverRows(u"products"_s))
        if (p[u"id"_s].toInteger() == id)
            return p.toObject();
    return {};
}

// On a new sale, the desk's add-customer button: the full form, the price type chosen by its
// text, the name typed and Enter. The customer made is the invoice's. Its server id.
inline qint64 newCustomerOnTheDesk(Journey &j, const QString &name, const QString &priceType)
{
    InvoiceFormPage *page = shownDesk(j);
    if (!page)
        return 0;
    QToolButton *add = page->header()->newCustomerButton();
    if (!QTest::qWaitFor([add] { return add->isVisible(); }, 5000))
        return 0;
    QTest::mouseClick(add, Qt::LeftButton);
    CustomerPage *made = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                for (CustomerPage *p : j.window()->findChildren<CustomerPage *>())
                    if (p->isVisible() && p->field(u"name"_s)
                        && qobject_cast<DialogRoute *>(p->window()))
                        made = p;
                return made != nullptr;
            },
            15000))
        return 0;
    QTest::mouseClick(made->layoutToggle(), Qt::LeftButton);
    QComboBox *price = nullptr;
    if (!QTest::qWaitFor([&] { return (price = made->findChild<QComboBox *>(u"customerPriceType"_s)); },
                         5000))
        return 0;
    price->setFocus();
    while (price->currentText() != priceType && price->currentIndex() < price->count() - 1)
        QTest::keyClick(price, Qt::Key_Down);
    if (price->currentText() != priceType)
        return 0;
    typeText(made->field(u"name"_s), name);
    QTest::keyClick(made->field(u"name"_s), Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return desk(j).order().customer.name == name; }, 15000))
        return 0;
    return desk(j).order().customer.id;
}

// The customer's page from the accounts pane's cards (a narrow window), its opening balance
// typed on the side the chooser's first step down gives, saved.
inline bool openingBalance(Journey &j, const QString &customer, const QString &amount)
{
    if (!j.click(u"destination_account"_s))
        return false;
    CustomerListScreen *list = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                list = j.shownCustomerList();
                return list && !list->showsAccounts() && list->list()->model()->rowCount() >= 5;
            },
            15000))
        return false;
    QListView *cards = list->list();
    int row = -1;
    for (int r = 0; r < cards->model()->rowCount(); ++r)
        if (cards->model()->index(r, 0).data().toString() == customer)
            row = r;
    if (row < 0)
        return false;
    cards->setFocus();
    cards->setCurrentIndex(cards->model()->index(row, 0));
    QTest::keyClick(cards, Qt::Key_Return);
    CustomerPage *page = nullptr;
    FirstBalanceForm *balance = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (page = j.pageAs<CustomerPage>())
                    && (balance = page->findChild<FirstBalanceForm *>()) && balance->documentLoaded();
            },
            15000))
        return false;
    QComboBox *side = balance->sideChooser(0);
    side->setFocus();
    QTest::keyClick(side, Qt::Key_Down);
    if (!QTest::qWaitFor([&] { return balance->amountField(0)->isEnabled(); }, 5000))
        return false;
    retypeField(balance->amountField(0), amount);
    QTest::mouseClick(balance->saveButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return balance->status() == SaveStatus::success; }, 10000))
        return false;
    QTest::keyClick(j.window(), Qt::Key_Escape);
    return QTest::qWaitFor([&] { return !j.pageAs<CustomerPage>(); }, 5000);
}

inline bool answerYes(Journey &j)
{
    ChoiceDialog *dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (dialog = j.window()->findChild<ChoiceDialog *>()) && dialog->isVisible(); },
            10000))
        return false;
    QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
    return QTest::qWaitFor([&] { return !j.window()->findChild<ChoiceDialog *>(); }, 5000);
}

// A plan for the customer: total, down payment, four monthly items, saved; the first item
// received in cash, then the down payment. The plan's id.
inline qint64 instalmentPlan(Journey &j, const QString &typed, const QString &customer,
                             const QString &total, const QString &down)
{
    if (!tapHomeTile(j, Tr {u"لیستی"_s, u"لیست"_s, u"List"_s}.str() + u' '
                            + Tr {u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}.str()))
        return 0;
    InstalmentListPage *list = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                list = j.page()->findChild<InstalmentListPage *>();
                if (!list)
                    list = j.pageAs<InstalmentListPage>();
                return list && list->isVisible();
            },
            10000))
        return 0;
    if (list->showsGrid())
        QTest::mouseClick(list->gridCommands()->buttons().at(0), Qt::LeftButton);
    else
        QTest::mouseClick(list->cardMenu()->commands()->buttons().at(2), Qt::LeftButton);
    InstalmentPlanPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = j.pageAs<InstalmentPlanPage>()) != nullptr; }, 10000))
        return 0;
    InstalmentFormPanel *editor = page->editor();
    QTest::mouseClick(editor->ownerRow(), Qt::LeftButton);
    if (!pickCustomer(j, typed)
        || !QTest::qWaitFor([&] { return page->state().current().customerName == customer; }, 5000))
        return 0;
    j.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(j.window()))
        return 0;
    retypeField(editor->field(u"totalAmount"_s), total);
    retypeField(editor->field(u"preAmount"_s), down);
    QTest::mouseClick(editor->findChild<QRadioButton *>(u"periodType0"_s), Qt::LeftButton);
    retypeField(editor->field(u"itemCount"_s), u"4"_s);
    editor->field(u"itemAmount"_s)->setFocus();
    QTest::mouseClick(page->button(u"instalments"_s), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return page->state().current().items.size() == 4; }, 5000))
        return 0;
    QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return page->state().current().id > 0 && !page->isWriting(); }, 10000))
        return 0;
    const qint64 id = page->state().current().id;
    // The first item in cash, after the question.
    const int box = page->itemsGrid()->grid()->columnOf(u"recive"_s);
    QTableView *view = page->itemsGrid()->grid()->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, box));
    QTest::keyClick(view, Qt::Key_Space);
    if (!answerYes(j)
        || !QTest::qWaitFor(
            [&] { return page->state().current().countPay == 1 && !page->isWriting(); }, 15000))
        return 0;
    // Then the down payment.
    const double afterFirst = page->state().current().receivedAmount;
    QCheckBox *pre = editor->prePaymentBox();
    if (!QTest::qWaitFor([pre] { return pre->isVisible() && pre->isEnabled(); }, 5000))
        return 0;
    QTest::mouseClick(pre, Qt::LeftButton);
    if (!QTest::qWaitFor(
            [&] {
                return page->state().current().receivedAmount > afterFirst && !page->isWriting();
            },
            15000))
        return 0;
    // Back to the home page: the plan, then the list it was opened from.
    QTest::keyClick(j.window(), Qt::Key_Escape);
    if (!QTest::qWaitFor([&] { return !j.pageAs<InstalmentPlanPage>(); }, 5000))
        return 0;
    if (j.pageAs<InstalmentListPage>()) {
        QTest::keyClick(j.window(), Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !j.pageAs<InstalmentListPage>(); }, 5000))
            return 0;
    }
    return id;
}

// The accounts pane's cards of the cash boxes and bank accounts, as they are drawn: each
// account's "Creditor" less its "Debtor", by account id.
inline QMap<qint64, double> shownMoneyAccounts(Journey &j)
{
    QMap<qint64, double> out;
    if (!j.click(u"destination_account"_s))
        return out;
    CustomerListScreen *list = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (list = j.shownCustomerList()) != nullptr; },
            15000))
        return out;
    if (CustomerGridScreen *grid = list->gridScreen(); grid && grid->isVisible()) {
        const int accounts = grid->commandNames().indexOf(u"Accounts"_s);
        if (accounts < 0)
            return out;
        QTest::mouseClick(grid->menu()->commands()->buttons().at(accounts), Qt::LeftButton);
    } else if (!list->showsAccounts()) {
        QPushButton *accounts = list->button(u"accounts"_s);
        if (!QTest::qWaitFor([accounts] { return accounts && accounts->isVisible(); }, 10000))
            return out;
        QTest::mouseClick(accounts, Qt::LeftButton);
    }
    AccountRowsView *rows = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (rows = qobject_cast<AccountRowsView *>(list->accountList())) && rows->isVisible()
                    && !rows->state().fetching();
            },
            10000))
        return out;
    // Read from the server again: the pane may hold what it loaded earlier in the day.
    QCoro::waitFor(rows->state().reload());
    auto *model = qobject_cast<AccountRowModel *>(rows->list()->model());
    for (int r = 0; model && r < model->rowCount(); ++r) {
        const Account a = model->accountAt(r);
        out.insert(a.id, a.creditor - a.debtor);
    }
    return out;
}

// The home header's balance line, on a home page built now.
inline QString homeHeaderBalance(Journey &j)
{
    if (!j.click(u"destination_home"_s))
        return u"no home"_s;
    QLabel *line = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QLabel *l : j.window()->findChildren<QLabel *>(u"balanceLine"_s))
                if (l->isVisible())
                    line = l;
            return line != nullptr;
        },
        10000);
    return line ? line->text() : u"no header"_s;
}

} // namespace kv::test::books
