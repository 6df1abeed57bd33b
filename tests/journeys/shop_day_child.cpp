// The cashier of the simulated shop day: the program as main builds it, on the data folder it
// is given, signed in as the cashier in the Both work mode, selling through the desk by
// keyboard and scanner until the day's number of sales is made. It is killed at any moment and
// started again on the same folder; it picks up at the sale after the last one its journal
// began, so the sales of a seed are the same however often it is killed.
//
// The journal (one tab-separated line each, flushed at once):
//   begin <kind> <number> <key> <customer>       a document is about to be stored
//   doc   <kind> <number> <key> <customer> <amount> <local 0/1> <product:quantity,...>
//   pay   <invoice key> <customer> <amount> <cash/card>   begun before, "paid" after
//   paid  <invoice key> <customer> <amount> <cash/card>
//   refused <kind> <number> <why>
//   await <number> <cut/mend>                    waits for the network to be cut or given back
//   halt  <number> <step> [idle]                 waits to be killed (at idle: the step not reached)
// and the figures file: "stall <ms> <what was going on>" for each beat gap of 50 ms or more
// after start-up, "gap <ms>" (the longest of a sale), "k2p <ms> ..." (key-to-paint times),
// "slow key <ms> <step>" for each of them of 50 ms or more,
// and at closing "local <customer> <balance> <remain>" (the device's copy) and
// "chip <customer> <text>" (the desk's balance chip).
//   shop_day_child <data folder> <server> <journal> <figures> <sales> <seed> [generated products]
//                  [kills "12:save,..."] [cuts "5-9,..."] [answers file of the awaits]

#include "desk_steps.h"
#include "journey.h"
#include "shop_day_plan.h"

#include "api/offline_sync.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/cheques/settlements/party_balance_card.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/documents/doc_sides.h"
#include "features/invoices/core/invoice_payment.h"
#include "features/invoices/screens/invoice_customer_bar.h"
#include "localdb/local_database.h"
#include "localdb/stores/customers_local_service.h"
#include "widgets/amount_field.h"
#include "widgets/choice_dialog.h"
#include "widgets/text_entry_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QEventLoop>
#include <QFile>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QRandomGenerator>
#include <QTableView>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

// A file of lines that reach the disk's cache as each is written: a SIGKILL loses none.
class LineFile
{
public:
    explicit LineFile(const QString &path) : m_file(path)
    {
        (void)m_file.open(QIODevice::Append | QIODevice::Text);
    }
    void write(const QStringList &fields)
    {
        m_file.write((fields.join(u'\t') + u'\n').toUtf8());
        m_file.flush();
    }

private:
    QFile m_file;
};

// The interface thread's pulse: a beat every 5 ms, the longest gap between two, and the time
// from a key to the next paint of any widget.
class Pulse : public QObject
{
public:
    explicit Pulse(LineFile *figures) : m_figures(figures)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
        m_timer.start();
        m_since.start();
        m_segment.start();
        qApp->installEventFilter(this);
    }
    // From now on a gap counts as a stall; `what` names the step under way.
    void measure(bool on) { m_measuring = on; }
    void setStep(const QString &what)
    {
        if (m_stepClock.isValid())
            m_stepTime[m_step] += m_stepClock.restart();
        else
            m_stepClock.start();
        // The steps of a gap and the share of it each took: work that runs without a turn of
        // the event loop (a click that builds a pane) shows only at the next beat, after the
        // steps that followed it began.
        m_shareOfGap[m_step] += m_segment.restart();
        m_step = what;
    }
    // Beats so far: a beat comes after the paints the work before it queued.
    qint64 beats() const { return m_beats; }
    // How long each step took in all, in ms, since the last call.
    QHash<QString, qint64> takeStepTimes() { return std::exchange(m_stepTime, {}); }
    // The longest gap since the last call, and the key-to-paint times.
    qint64 takeLongestGap() { return std::exchange(m_longest, 0); }
    QList<qint64> takeKeyToPaint() { return std::exchange(m_keyToPaint, {}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key pressed while the one before still waits for its paint: the one before changed
        // nothing on screen, and the next paint answers this one.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            m_keyAt.start();
            m_keyStep = m_step;
        } else if (event->type() == QEvent::Paint && m_keyAt.isValid()) {
            const qint64 ms = m_keyAt.elapsed();
            m_keyToPaint << ms;
            if (ms >= 50)
                m_figures->write({u"slow key"_s, QString::number(ms), m_keyStep});
            m_keyAt.invalidate();
        }
        return false;
    }

private:
    void beat()
    {
        const qint64 gap = m_since.restart();
        ++m_beats;
        m_shareOfGap[m_step] += m_segment.restart();
        const QHash<QString, qint64> shares = std::exchange(m_shareOfGap, {});
        if (!m_measuring)
            return;
        m_longest = qMax(m_longest, gap);
        if (gap >= 50) {
            // Named after the step that took the most of it.
            QString most = m_step;
            for (auto it = shares.cbegin(); it != shares.cend(); ++it)
                if (it.value() > shares.value(most))
                    most = it.key();
            m_figures->write({u"stall"_s, QString::number(gap), most});
        }
        // A key whose paint never came (nothing changed on screen) is not waited for.
        if (m_keyAt.isValid() && m_keyAt.elapsed() > 2000)
            m_keyAt.invalidate();
    }

    LineFile *m_figures;
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_keyAt;
    bool m_measuring = false;
    QString m_step;
    QElapsedTimer m_segment; // since the last beat or the last change of step
    QHash<QString, qint64> m_shareOfGap; // what each step took of the gap under way
    QElapsedTimer m_stepClock;
    QHash<QString, qint64> m_stepTime;
    qint64 m_longest = 0;
    qint64 m_beats = 0;
    QList<qint64> m_keyToPaint;
    QString m_keyStep; // the step under way when the key waiting for its paint was pressed
};

// Waits for the condition with the event loop running, polled every millisecond unless told
// (no sleeping in between, so that the pulse measures the program and not the wait).
bool waitUntil(const std::function<bool()> &ready, int timeoutMs, int pollMs = 1)
{
    if (ready())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return ready();
}

struct SeedProduct
{
    QString barcode;
    QString name;
};

// What the seed catalogue sells; the generated long-form catalogue starts with the same three.
const QList<SeedProduct> &products()
{
    static const QList<SeedProduct> list {
        {u"00123"_s, u"چای سبز"_s}, {u"123"_s, u"قهوه"_s}, {u"ABC-9"_s, u"آب معدنی"_s}};
    return list;
}

// A product of the sale: one of the seed's, or one of the generated ones (named and coded as
// the day's seed file makes them).
SeedProduct productOf(const shopday::SaleLine &line)
{
    if (line.generated)
        return {u"77%1"_s.arg(line.product, 6, 10, QLatin1Char('0')), u"کالای %1"_s.arg(line.product)};
    return products().at(line.product);
}

struct SeedCustomer
{
    QString search;
    QString name;
};

// Customers of the seed in the invoice currency (dinar).
const QList<SeedCustomer> &customers()
{
    static const QList<SeedCustomer> list {{u"Cab"_s, u"Cab Traders"_s},
                                           {u"Shirin"_s, u"Shirin Bakery"_s},
                                           {u"Walk"_s, u"Walk-in customer"_s}};
    return list;
}

QString itemsText(const Order &o)
{
    QStringList parts;
    for (const OrderItem &i : o.items)
        parts << u"%1:%2"_s.arg(i.product.id).arg(i.productQuantity.quantity
                                                    * (i.productQuantity.unitRatio != 0 ? i.productQuantity.unitRatio : 1.0));
    return parts.join(u',');
}

// The amount of a two-sided document, on whichever side its lines carry it.
double docMoney(const Doc &d)
{
    return qMax(qMax(d.from.creditor, d.from.debtor), qMax(d.to.creditor, d.to.debtor));
}

template<typename D> D *shownTop()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<D *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

class Cashier
{
public:
    Cashier(Journey &j, LineFile &journal, Pulse &pulse, quint32 seed, int generated)
        : m_j(j), m_journal(journal), m_pulse(pulse), m_seed(seed), m_generated(generated)
    {
    }

    // The day's kills and cuts, what earlier runs already met of them (the journal's "halt"
    // and "await" lines by "<number> <step>"), and the file the parent answers awaits in.
    void setPlan(const QStringList &kills, const QStringList &cuts, const QString &answers,
                 const QSet<QString> &met, int awaits)
    {
        for (const QString &k : kills)
            m_kills.insert(k.section(u':', 0, 0).toInt(), k.section(u':', 1));
        for (const QString &c : cuts) {
            m_cutFrom.insert(c.section(u'-', 0, 0).toInt());
            m_cutTo.insert(c.section(u'-', 1).toInt());
        }
        m_answers = answers;
        m_met = met;
        m_awaits = awaits;
    }

    // One sale of the day: the number decides its kind and, with the seed, all its choices.
    void sell(int n)
    {
        if (m_cutTo.contains(n))
            await(n, u"mend"_s);
        if (m_cutFrom.contains(n))
            await(n, u"cut"_s);
        const shopday::Sale plan = shopday::planSale(m_seed, n, m_generated);
        if (plan.kind == u"receipt"_s)
            receipt(n, plan.receiptAmount);
        else
            invoice(n, plan);
        // A kill whose step this sale did not reach falls here.
        for (const QString &step : m_kills.values(n))
            halt(n, step, step != u"idle"_s);
    }

    // The accounts of the customers sold to in this run, by customer.
    const QHash<qint64, qint64> &accounts() const { return m_accounts; }

    // What the desk's balance chip shows for the customer, picked on a new sale, or in
    // brackets why it could not be read ("(hidden)": the desk shows this cashier no chip).
    QString balanceChip(qint64 customer)
    {
        if (!m_sold.contains(customer))
            return {};
        InvoiceFormPage *page = openDesk(TransType::Sell);
        if (!page)
            return u"(no desk)"_s;
        if (!chooseCustomer(page, m_sold.value(customer)).isEmpty())
            return u"(not picked)"_s;
        // The wide desk's header shows the customer's bar only to those who may make
        // pre-invoices; a cashier without that right sees no chip.
        InvoiceCustomerBar *bar = page->header()->customerStrip();
        if (!bar->isVisibleTo(page))
            return u"(hidden)"_s;
        // The bar follows the invoice a turn after it changes.
        QPushButton *chip = bar->balanceChip();
        if (!waitUntil([&] { return chip->isVisible() && !chip->text().isEmpty(); }, 5000))
            return u"(no chip)"_s;
        return chip->text();
    }

private:
    // A person acts on what the screen shows: before the next action the event loop turns until
    // the pulse beats again, past the paints the last action queued. Actions sent back to back
    // in one turn (a tile clicked on a page not yet drawn) would be timed as one stall.
    void letItShow()
    {
        const qint64 seen = m_pulse.beats();
        (void)waitUntil([&] { return m_pulse.beats() > seen; }, 1000);
    }

    void step(const QString &what)
    {
        letItShow();
        m_pulse.setStep(what);
    }

    // Waits, bounded, for the parent to cut the network or give it back.
    void await(int n, const QString &what)
    {
        const QString key = u"%1 %2"_s.arg(n).arg(what);
        if (m_met.contains(key))
            return;
        m_met.insert(key);
        const int ordinal = ++m_awaits;
        m_journal.write({u"await"_s, QString::number(n), what});
        step(u"await"_s);
        (void)waitUntil([&] {
            QFile f(m_answers);
            return f.open(QIODevice::ReadOnly) && f.readAll().count('\n') >= ordinal;
        }, 30000);
    }

    // Where a kill is planned: says so and waits, bounded, for the parent's SIGKILL; the event
    // loop runs meanwhile, so what is under way (a save, a sync) goes on until the kill.
    void halt(int n, const QString &what, bool idle = false)
    {
        if (!m_kills.contains(n, what))
            return;
        m_kills.remove(n, what);
        if (m_met.contains(u"%1 %2"_s.arg(n).arg(what)))
            return;
        m_journal.write({u"halt"_s, QString::number(n), what, idle ? u"idle"_s : QString()});
        step(u"halt"_s);
        (void)waitUntil([] { return false; }, 30000);
    }

    void refuse(const QString &kind, int n, const QString &why)
    {
        // What the desk said, when it said something.
        const QString shortage = invoiceController(*m_j.window()->scope()).lastShortage();
        m_journal.write({u"refused"_s, kind, QString::number(n), why, m_j.snackBarText(), shortage});
        // To see what the cashier saw: the window, into the folder this names.
        if (const QString shots = qEnvironmentVariable("KV_SHOP_DAY_SHOTS"); !shots.isEmpty())
            m_j.window()->grab().save(u"%1/refused-%2.png"_s.arg(shots).arg(n));
    }

    static bool leftDialogShown()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((qobject_cast<ChoiceDialog *>(top) || qobject_cast<TextEntryDialog *>(top))
                && top->isVisible())
                return true;
        return false;
    }

    // What a sale cut short left open: a question answered "No" (the unsaved invoice is not
    // kept), or OK where that is all it offers; an amount dialog cancelled.
    static bool answerLeftDialogs()
    {
        bool answered = false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *choice = qobject_cast<ChoiceDialog *>(top); choice && choice->isVisible()) {
                QAbstractButton *no = choice->button(ChoiceDialog::No);
                QAbstractButton *ok = choice->button(ChoiceDialog::Yes);
                if (QAbstractButton *b = no && no->isVisible() ? no : ok) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    answered = true;
                }
            } else if (auto *amount = qobject_cast<TextEntryDialog *>(top); amount && amount->isVisible()) {
                QTest::mouseClick(amount->cancelButton(), Qt::LeftButton);
                answered = true;
            }
        }
        return answered;
    }

    InvoiceFormPage *openDesk(TransType type)
    {
        step(u"home tile"_s);
        for (int i = 0; i < 3 && answerLeftDialogs(); ++i)
            (void)waitUntil([] { return !leftDialogShown(); }, 2000);
        if (CustomerPicker *picker = shownPicker())
            QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        if (!m_j.click(u"destination_home"_s))
            return nullptr;
        if (!waitUntil([&] { return m_j.page()->findChild<HomeMenu *>() != nullptr; }, 10000))
            return nullptr;
        letItShow();
        if (!pressNewInvoiceTile(m_j, type))
            return nullptr;
        InvoiceFormPage *page = nullptr;
        if (!waitUntil([&] {
                answerLeftDialogs();
                return (page = shownDesk(m_j)) && desk(m_j).order().type == type;
            }, 15000))
            return nullptr;
        // A fresh invoice: the last one saved leaves the desk as it was.
        if (desk(m_j).order().id != 0 || !desk(m_j).order().items.isEmpty()) {
            letItShow();
            QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F2);
            if (!waitUntil([&] {
                    answerLeftDialogs();
                    return desk(m_j).order().id == 0 && desk(m_j).order().items.isEmpty();
                }, 10000))
                return nullptr;
        }
        return page;
    }

    // The customer picker open now (one closed before may not be deleted yet).
    CustomerPicker *shownPicker() const
    {
        for (CustomerPicker *p : m_j.window()->findChildren<CustomerPicker *>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

    // Empty when the customer is on the desk, else what the cashier saw go wrong.
    QString chooseCustomer(InvoiceFormPage *page, const SeedCustomer &c)
    {
        step(u"customer"_s);
        QPushButton *bar = page->header()->customerBar();
        // Only what the cashier sees: a hidden bar cannot be pressed.
        if (!bar->isVisibleTo(page))
            return u"the desk shows no customer bar"_s;
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Space);
        CustomerPicker *picker = nullptr;
        if (!waitUntil([&] { return (picker = shownPicker()) != nullptr; }, 10000))
            return u"no picker"_s;
        // On a fresh device the list is the copy the Both mode keeps, which comes after the
        // catalogue's: the cashier waits for it as for any list still filling.
        (void)waitUntil([&] { return picker->notifier()->entryCount() > 0; }, 180000);
        const qsizetype entries = picker->notifier()->entryCount();
        letItShow();
        typeText(picker->searchField(), c.search);
        if (!waitUntil([&] { return picker->list()->model()->rowCount() == 1; }, 15000)) {
            const int rows = picker->list()->model()->rowCount();
            QTest::keyClick(picker->searchField(), Qt::Key_Escape);
            // Whether the device's copy of the customers, which the Both mode lists, had them.
            return u"%1 rows for \"%2\" (%3 before typing, %4 in the device's copy)"_s.arg(rows)
                .arg(c.search)
                .arg(entries)
                .arg(CustomersLocalService().count());
        }
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        // The desk may still show this customer from the sale before: the picker must close too.
        const QPointer<CustomerPicker> open(picker);
        if (!waitUntil([&] { return desk(m_j).order().customer.name == c.name && (!open || !open->isVisible()); },
                       10000))
            return open && open->isVisible()
                ? u"the picker stayed open (%1 rows)"_s.arg(open->list()->model()->rowCount())
                : u"the desk shows \"%1\""_s.arg(desk(m_j).order().customer.name);
        return {};
    }

    // A keyboard scanner: the code and its Enter in one burst, at whatever has the focus.
    bool scan(InvoiceFormPage *page, const SeedProduct &p)
    {
        step(u"scan"_s);
        const qsizetype lines = desk(m_j).order().items.size();
        const double before = quantityOf(p.barcode);
        QWidget *target = QApplication::focusWidget();
        if (!target || !page->isAncestorOf(target))
            target = page->itemGrid()->grid()->view();
        target->setFocus();
        typeText(target, p.barcode);
        QTest::keyClick(target, Qt::Key_Return);
        return waitUntil([&] { return desk(m_j).order().items.size() > lines || quantityOf(p.barcode) > before; },
                         10000);
    }

    // The product by its name in the products pane, added with Enter. The pane shows names in
    // the profile's digits; the cashier types them in those (a Persian keyboard's) or in Latin
    // digits (a number pad's), and knows the product by its name as shown.
    bool searchAndAdd(InvoiceFormPage *page, const SeedProduct &p, bool localDigits)
    {
        step(u"product search"_s);
        QWidget *pane = page->productsPane();
        QWidget *bar = pane ? pane->findChild<QWidget *>(u"searchAppBar"_s) : nullptr;
        QLineEdit *search = bar ? bar->findChild<QLineEdit *>() : nullptr;
        QTableView *table = pane ? pane->findChild<QTableView *>() : nullptr;
        if (!search || !table)
            return false;
        const qsizetype lines = desk(m_j).order().items.size();
        const double before = quantityOf(p.barcode);
        search->setFocus();
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        // By hand, slower than a scanner: a fast burst is a code.
        const QString shown = toLocalDigits(currentProfile(), p.name);
        typeText(search, localDigits ? shown : p.name, 80);
        QTest::keyClick(search, Qt::Key_Return);
        const auto onlyIt = [&] {
            const QAbstractItemModel *m = table->model();
            if (m->rowCount() < 1)
                return false;
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(0, c).data().toString() == shown)
                    return true;
            return false;
        };
        if (!waitUntil(onlyIt, 10000))
            return false;
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
        return waitUntil([&] { return desk(m_j).order().items.size() > lines || quantityOf(p.barcode) > before; },
                         10000);
    }

    double quantityOf(const QString &barcode) const
    {
        double q = 0;
        for (const OrderItem &i : desk(m_j).order().items)
            if (i.product.barcode == barcode)
                q += i.productQuantity.quantity;
        return q;
    }

    // The first line's quantity typed into its cell.
    bool typeQuantity(InvoiceFormPage *page, int quantity)
    {
        step(u"grid quantity"_s);
        DataGrid *grid = page->itemGrid()->grid();
        if (!grid->editCell(0, u"value"_s))
            return false;
        if (!waitUntil([&] { return grid->cellEditor() != nullptr; }, 5000))
            return false;
        QWidget *editor = grid->cellEditor();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        typeText(editor, QString::number(quantity));
        QTest::keyClick(editor, Qt::Key_Return);
        return waitUntil([&] { return desk(m_j).order().items.value(0).productQuantity.quantity == quantity; },
                         5000);
    }

    bool saveWithF3(InvoiceFormPage *page, int n)
    {
        // A save the cut failed leaves the invoice on the desk with the connection's message;
        // the cashier presses F3 again, and once the program counts the server gone it stores
        // the sale here. The invoice keeps its idempotency key, so a press whose answer was
        // lost is not doubled.
        const auto stored = [&] { return desk(m_j).order().id != 0 && !desk(m_j).order().change; };
        for (int press = 0; press < 4; ++press) {
            step(u"F3"_s);
            QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F3);
            halt(n, u"save"_s);
            if (waitUntil(stored, 20000))
                return true;
        }
        return false;
    }

    void invoice(int n, const shopday::Sale &plan)
    {
        const TransType type = plan.kind == u"return"_s ? TransType::RevertSell : TransType::Sell;
        const QString kind = plan.kind;
        InvoiceFormPage *page = openDesk(type);
        if (!page)
            return refuse(kind, n, u"no desk"_s);
        const SeedCustomer &customer = customers().at(plan.customer);
        if (const QString why = chooseCustomer(page, customer); !why.isEmpty())
            return refuse(kind, n, u"no customer: "_s + why);
        for (int l = 0; l < plan.lines.size(); ++l) {
            const SeedProduct p = productOf(plan.lines[l]);
            const bool byName = plan.lines[l].byName;
            const bool found = byName ? searchAndAdd(page, p, (n + l) % 2 == 0) : scan(page, p);
            if (!found) {
                QWidget *focus = QApplication::focusWidget();
                return refuse(kind, n,
                              u"product not added: %1 %2 at line %3, focus %4"_s
                                  .arg(byName ? u"search"_s : u"scan"_s, p.barcode)
                                  .arg(l)
                                  .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : u"none"_s));
            }
        }
        if (plan.quantity > 0 && !typeQuantity(page, plan.quantity))
            return refuse(kind, n, u"quantity not taken"_s);
        halt(n, u"desk"_s);
        const Order before = desk(m_j).order();
        m_journal.write({u"begin"_s, kind, QString::number(n), before.idempotencyKey,
                         QString::number(before.customer.id)});
        if (!saveWithF3(page, n))
            return refuse(kind, n, u"not saved"_s);
        // The key the invoice was sent under (the stored copy does not carry it).
        const Order saved = desk(m_j).order();
        m_accounts.insert(saved.customer.id, saved.customer.accountRef);
        m_sold.insert(saved.customer.id, customer);
        m_journal.write({u"doc"_s, kind, QString::number(n), before.idempotencyKey,
                         QString::number(saved.customer.id), QString::number(saved.realsum, 'f', 4),
                         isLocalId(saved.id) ? u"1"_s : u"0"_s, itemsText(saved)});
        if (type == TransType::Sell && saved.docRef > 0 && !isLocalId(saved.docRef)) {
            m_lastSettlement = saved.docRef;
            m_lastCustomer = customer;
        }
        if (type == TransType::Sell)
            pay(page, n, before.idempotencyKey, plan.payment);
    }

    // F6 for the whole remainder, a part in cash or by card through the amount dialog, or
    // nothing (the customer owes it).
    void pay(InvoiceFormPage *page, int n, const QString &key, int how)
    {
        const Order sale = desk(m_j).order();
        if (how >= 3 || !(sale.remainAmount > 0))
            return;
        const bool whole = how == 0;
        const QString money = how == 2 ? u"card"_s : u"cash"_s;
        QPushButton *button = page->command(how == 2 ? u"Card"_s : u"Cash"_s);
        if (!button || !button->isVisible())
            return;
        const double amount = whole ? sale.remainAmount : std::floor(sale.remainAmount / 2);
        if (!(amount > 0))
            return;
        const QStringList line {key, QString::number(sale.customer.id),
                                QString::number(amount, 'f', 4), money};
        m_journal.write(QStringList {u"pay"_s} + line);
        if (whole) {
            step(u"F6"_s);
            QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F6);
        } else {
            step(u"amount dialog"_s);
            QTest::mouseClick(button, Qt::LeftButton);
            TextEntryDialog *dialog = nullptr;
            if (!waitUntil([&] { return (dialog = shownTop<TextEntryDialog>()) != nullptr; }, 5000))
                return;
            letItShow();
            dialog->field()->setFocus();
            dialog->field()->selectAll();
            QTest::keyClick(dialog->field(), Qt::Key_Backspace);
            typeText(dialog->field(), QString::number(amount, 'f', 0));
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        }
        step(u"payment"_s);
        halt(n, u"payment"_s);
        // Until the amount is on the invoice, or the recording ended without it (refused while
        // the network is away: the clerk is told).
        ProviderContainer &scope = *m_j.window()->scope();
        const auto isRaised = [&] { return desk(m_j).order().recAmount >= sale.recAmount + amount - 0.001; };
        bool began = false;
        (void)waitUntil([&] {
            const bool running = paymentRunning(scope);
            began |= running;
            return isRaised() || (began && !running);
        }, 20000);
        const bool raised = isRaised();
        // The recording ends with the invoice saved; the desk keeps it until then.
        if (raised)
            (void)waitUntil([&] { return !paymentRunning(scope) && !desk(m_j).order().change; }, 30000);
        if (raised)
            m_journal.write(QStringList {u"paid"_s} + line);
    }

    // A cash receipt from the home page's "receive" tile: on the settlement pane it opens, the
    // settlement of the last sale the server holds, typed by its number; a new document on
    // it, the amount typed, Save.
    void receipt(int n, int amount)
    {
        const QString kind = u"receipt"_s;
        if (m_lastSettlement == 0)
            return refuse(kind, n, u"no sale on the server yet"_s);
        step(u"receipt tile"_s);
        const auto homeShown = [&] {
            if (!m_j.click(u"destination_home"_s)
                || !waitUntil([&] { return m_j.page()->findChild<HomeMenu *>() != nullptr; }, 10000))
                return false;
            letItShow();
            return true;
        };
        if (!homeShown() || !tapHomeTile(m_j, Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}))
            return refuse(kind, n, u"no tile"_s);
        SettlementPage *page = nullptr;
        if (!waitUntil([&] { return (page = shown<SettlementPage>()) != nullptr; }, 15000))
            return refuse(kind, n, u"no settlement pane"_s);
        step(u"receipt settlement"_s);
        page->idField()->setFocus();
        page->idField()->selectAll();
        typeText(page->idField(), QString::number(m_lastSettlement));
        QTest::keyClick(page->idField(), Qt::Key_Return);
        if (!waitUntil([&] { return page->partyCard()->partyName()->text() == m_lastCustomer.name; },
                       15000))
            return refuse(kind, n, u"settlement not loaded"_s);
        letItShow();
        QTest::mouseClick(page->newDocumentButton(), Qt::LeftButton);
        DocPage *form = nullptr;
        if (!waitUntil([&] {
                form = qobject_cast<DocPage *>(page->tabPages()->widget(0));
                return form && form->doc().accountFromRef > 0 && form->amountField()->isVisible()
                    && !form->isBusy();
            }, 15000))
            return refuse(kind, n, u"no receipt form"_s);
        step(u"receipt amount"_s);
        AmountLineEdit *entry = form->amountField()->entry();
        entry->setFocus();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Backspace);
        typeText(entry, QString::number(amount));
        QTest::keyClick(entry, Qt::Key_Return);
        if (!waitUntil([&] { return docMoney(form->doc()) == amount; }, 5000))
            return refuse(kind, n, u"amount not taken"_s);
        const Doc before = form->doc();
        const QString customer = QString::number(customerOfAccount(before.accountFromRef));
        m_journal.write({u"begin"_s, kind, QString::number(n), before.idempotencyKey, customer});
        step(u"receipt save"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        if (!waitUntil([&] { return form->doc().id != 0 && !form->isWriting(); }, 30000))
            return refuse(kind, n, u"not saved"_s);
        const Doc saved = form->doc();
        m_journal.write({u"doc"_s, kind, QString::number(n), before.idempotencyKey, customer,
                         QString::number(amount, 'f', 4), isLocalId(saved.id) ? u"1"_s : u"0"_s,
                         QString()});
    }

    template<typename P> P *shown() const
    {
        for (P *p : m_j.window()->findChildren<P *>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

    // A person's account: 1103, five digits of the customer, perhaps a currency digit.
    static qint64 customerOfAccount(qint64 account)
    {
        const QString text = QString::number(account);
        return text.startsWith(u"1103"_s) && text.size() >= 9 ? text.mid(4, 5).toLongLong() : 0;
    }

    Journey &m_j;
    LineFile &m_journal;
    Pulse &m_pulse;
    quint32 m_seed;
    int m_generated; // products the seed file added to the catalogue
    // The settlement of the last sale stored on the server, and its customer.
    qint64 m_lastSettlement = 0;
    SeedCustomer m_lastCustomer;
    QHash<qint64, qint64> m_accounts;
    QHash<qint64, SeedCustomer> m_sold; // the customers sold to, by id
    QMultiHash<int, QString> m_kills; // the steps to be killed in, by sale
    QSet<int> m_cutFrom, m_cutTo; // the sales a cut begins and ends at
    QString m_answers;
    QSet<QString> m_met; // the halts and awaits met, "<number> <step>"
    int m_awaits = 0;
};

// The resident memory of this process, in MiB.
QString residentMiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return u"0"_s;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return QString::number(line.mid(6).trimmed().split(' ').first().toLongLong() / 1024);
    return u"0"_s;
}

// The sale after the last one the journal began or settled.
int nextSale(const QString &journal)
{
    QFile f(journal);
    int last = 0;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 3
                && (fields[0] == "begin" || fields[0] == "doc" || fields[0] == "refused"))
                last = qMax(last, fields[2].toInt());
        }
    }
    return last + 1;
}

bool signIn(Journey &j, bool first)
{
    // Bounded: while the network is cut the sign-in may fail, and the cashier tries again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (j.waitForHome(2000))
            return true;
        SignInPage *page = j.waitForSignInPage();
        if (!page)
            continue;
        const bool filled = !page->passwordField()->text().isEmpty();
        if (first || !filled) {
            Journey::retype(page->userNameField(), u"casher"_s);
            Journey::retype(page->passwordField(), u"casher-pass-26"_s);
        }
        // Started again while the network is cut: the cashier signs in offline when asked.
        if (j.signInOfflineIfAsked(page))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 7) {
        std::fprintf(stderr, "usage: shop_day_child folder server journal figures sales seed\n");
        return 2;
    }
    const QString folder = args[1], server = args[2];
    const int sales = args[5].toInt();
    const quint32 seed = args[6].toUInt();
    LineFile journal(args[3]);
    LineFile figures(args[4]);
    const int first = nextSale(args[3]);
    const bool firstRun = !QFile::exists(folder + u"/.signed-in"_s);

    Journey j;
    {
        AppSettings settings = loadPreferencesSafely(folder);
        settings.writeString(u"server"_s, server);
    }
    StartOptions options;
    options.preferencesFolder = folder;
    options.updaterFolder = folder;
    options.databaseFolder = folder;
    options.backupFolder = folder + u"/backup"_s;
    options.contactServer = true;
    j.app = startApplication(options);
    if (!j.app)
        return 3;
    j.window()->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(j.window()))
        return 3;
    Pulse pulse(&figures);
    // Start-up ends with the first frame: the sign-in and the preload are measured.
    pulse.measure(true);
    pulse.setStep(u"sign-in"_s);
    bool preloaded = false;
    QObject::connect(j.app->session.get(), &SessionData::stepDone, j.app->session.get(),
                     [&preloaded](PreloadStep s) { preloaded |= s == PreloadStep::finished; });
    if (!signIn(j, firstRun)) {
        std::fprintf(stderr, "the cashier could not sign in\n");
        return 4;
    }
    // The lists and the catalogue first; a preload cut short by the network is not waited for.
    (void)waitUntil([&] { return preloaded; }, 60000);
    QFile(folder + u"/.signed-in"_s).open(QIODevice::WriteOnly);
    if (settingValues().workMode != int(WorkMode::Both)) {
        std::fprintf(stderr, "not in the Both work mode\n");
        return 5;
    }
    // The Persian edition, whose desk takes card receipts.
    if (currentProfile().editionCode != u"fa"_s)
        switchLanguage(*j.window()->scope(), localeOf(u"fa"_s));
    figures.write({u"rss"_s, residentMiB()});
    std::printf("ready %d\n", first);
    std::fflush(stdout);

    Cashier cashier(j, journal, pulse, seed, args.value(7).toInt());
    {
        // What earlier runs met of the plan.
        QSet<QString> met;
        int awaits = 0;
        QFile f(args[3]);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split('\t');
                if (fields.size() >= 3 && (fields[0] == "halt" || fields[0] == "await"))
                    met.insert(QString::fromUtf8(fields[1] + ' ' + fields[2]));
                awaits += fields[0] == "await" ? 1 : 0;
            }
        cashier.setPlan(args.value(8).split(u',', Qt::SkipEmptyParts),
                        args.value(9).split(u',', Qt::SkipEmptyParts), args.value(10), met, awaits);
    }
    for (int n = first; n <= sales; ++n) {
        cashier.sell(n);
        figures.write({u"gap"_s, QString::number(pulse.takeLongestGap())});
        QStringList k2p {u"k2p"_s};
        for (const qint64 ms : pulse.takeKeyToPaint())
            k2p << QString::number(ms);
        if (k2p.size() > 1)
            figures.write(k2p);
        if (n % 10 == 0) {
            figures.write({u"rss"_s, residentMiB()});
            const QHash<QString, qint64> times = pulse.takeStepTimes();
            for (auto it = times.cbegin(); it != times.cend(); ++it)
                figures.write({u"time"_s, it.key(), QString::number(it.value())});
        }
    }
    // The day is over: what waits here is sent before the shop closes, and the run that sent
    // it has read again the customers it moved (it goes on after the last record went).
    pulse.setStep(u"closing"_s);
    const auto settled = [] {
        return hasLocalDatabase() && localDatabase().rowsWaitingToBeSent() == 0
            && !offlineSyncRunning();
    };
    // Asked of the database a few times a second, not at every turn: the question is the day's
    // own, and its queries would be timed as the program's.
    const bool drained = waitUntil(settled, 180000, 100);
    figures.write({u"rss"_s, residentMiB()});
    // What the device's own copy says each customer owes, once the customers' pane has read
    // the customers again (the list the cashier looks at).
    pulse.setStep(u"customers pane"_s);
    if (j.click(u"destination_account"_s))
        (void)waitUntil([&] {
            for (QAbstractItemView *v : j.page()->findChildren<QAbstractItemView *>())
                if (v->isVisible() && v->model() && v->model()->rowCount() >= 3)
                    return true;
            return false;
        }, 20000);
    (void)waitUntil(settled, 10000, 100);
    for (auto it = cashier.accounts().cbegin(); it != cashier.accounts().cend(); ++it) {
        const ApiResult<Customer> copy = CustomersLocalService().get(it.key());
        const Account account = copy.data() ? copy.data()->account : Account();
        figures.write({u"local"_s, QString::number(it.key()),
                       QString::number(account.debtor - account.creditor, 'f', 4),
                       QString::number(account.remain, 'f', 4)});
    }
    // And what the desk's chip shows of each.
    pulse.setStep(u"balance chips"_s);
    for (auto it = cashier.accounts().cbegin(); it != cashier.accounts().cend(); ++it)
        figures.write({u"chip"_s, QString::number(it.key()), cashier.balanceChip(it.key())});
    std::printf("closed %s\n", drained ? "drained" : "waiting");
    std::fflush(stdout);
    j.app.reset();
    Journey::resetProcessState();
    return drained ? 0 : 6;
}
