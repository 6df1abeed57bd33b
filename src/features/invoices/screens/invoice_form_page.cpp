#include "features/invoices/screens/invoice_form_page.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/screens/barcode_entry.h"
#include "features/invoices/screens/info_page.h"
#include "features/invoices/screens/invoice_footer.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/invoice_history_panel.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/screens/payment_commands.h"
#include "features/page_state.h"
#include "models/invoice_print_settings.h"
#include "platform/state/provider_container.h"
#include "widgets/after_paint.h"
#include "widgets/in_sight.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Each pane falls back by itself when its key is missing. For a shorter side of 1080 and no
// preference the result is 0, 810, 270; with only "key" saved as 700 it is 0, 700, 270. The
// history pane starts closed in either case.
QList<int> firstDeskPaneSizes(int shorterSide, const std::optional<QJsonObject> &factorSplit)
{
    const QJsonObject split = factorSplit.value_or(QJsonObject());
    const int invoice
        = split.contains(u"key"_s) ? split.value(u"key"_s).toInt() : shorterSide * 3 / 4;
    const int products
        = split.contains(u"value"_s) ? split.value(u"value"_s).toInt() : shorterSide / 4;
    return {0, invoice, products};
}

InvoiceFormPage::InvoiceFormPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"invoiceFormPage"_s, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}, parent)
{
    // The command buttons read m_desk when clicked, so they also see endEditing, which is set
    // further down.
    m_desk = {context.scope, this, true, {}, context.router};
    m_context = context;
    m_state = &pageState<InvoiceFormPageState>(u"InvoiceFormPageState"_s, context, this, [] {
        return std::make_unique<InvoiceFormPageState>();
    });
    const std::shared_ptr<AppSettings> settings = scope().read(appSettingsProvider);
    const UserAccess access = currentUserAccess(scope());

    // Every widget is made under the one that holds it: with the application's style sheet a
    // widget added to another is styled again with all it holds, level by level.
    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, body);
    m_split->setObjectName(u"deskPanes"_s);
    // Closing the history pane rests on this: a size of 0 collapses a pane only where that is
    // allowed, otherwise Qt gives it its minimum width.
    m_split->setChildrenCollapsible(true);

    // The history pane (closed at first) and the products pane come on later turns of the
    // event loop, a step each, after the invoice pane: built with it, the desk held the
    // interface for a hundred milliseconds and more when a tile first opened it.
    auto *historyStand = new QWidget(m_split);

    // Each pane is a box as wide as the pane: what does not fit scrolls inside it, so the
    // panes never make the window wider than the screen it was opened on.
    const auto box = [this] {
        auto *scroll = new QScrollArea(m_split);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        return scroll;
    };
    QScrollArea *invoiceBox = box();
    auto *invoice = new QWidget(invoiceBox->viewport());
    invoice->setObjectName(u"deskInvoicePane"_s);
    auto *column = new QVBoxLayout(invoice);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new InvoiceHeader(m_desk, invoice);
    m_header->openHistoryPane = [this](int tab) { openHistoryPane(tab); };
    m_grid = new InvoiceItemGrid(context, invoice);
    m_footer = new InvoiceFooter(context.scope, mayChangePrices(access), invoice);
    column->addWidget(m_header);
    column->addWidget(m_grid, 1);
    column->addWidget(m_footer);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(10);
    bar->addStretch(1);
    // The key goes into the label only; the click runs the action. The English name is the lookup
    // key for showOrder, shownCommands and command, so renaming a button here means changing the
    // tests in showOrder too.
    const auto addCommand = [&](const QString &english, const Tr &word, const QString &key,
                                bool red, std::function<void()> run) {
        auto *b = new QPushButton(word.str() + u' ' + key, invoice);
        b->setObjectName(u"command_"_s + english);
        if (red)
            // Dark enough behind white text to be read.
            b->setStyleSheet(u"color: white; background: #B71C1C; border: none; border-radius: 4px; padding: 6px 12px;"_s);
        // A mouse click on the button does not move the focus, so a grid cell being edited stays
        // open. That is why printOpenInvoice ends the editing itself.
        b->setFocusPolicy(Qt::TabFocus);
        // The desk is worked from these keys: nothing may stand over them.
        markInSight(b);
        connect(b, &QPushButton::clicked, this, std::move(run));
        bar->addWidget(b);
        m_commands.append({english, b});
    };
    addCommand(u"New"_s, Tr {u"نوێ"_s, u"جدید"_s, u"New"_s}, u"F2"_s, false,
               [this] { newInvoiceCommand(m_desk); });
    addCommand(u"Save"_s, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}, u"F3"_s, false,
               [this] { saveOpenInvoice(m_desk); });
    addCommand(u"Cancel"_s, Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, u"F10"_s, true,
               [this] { cancelInvoiceEdits(m_desk); });
    addCommand(u"Cash"_s, Tr {u"پارە"_s, u"نقد"_s, u"cash"_s}, u"F6"_s, false,
               [this] { askAmountAndRecord(m_desk, PaymentMoney::Cash); });
    addCommand(u"Card"_s, Tr {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s},
               QString(), false, [this] { askAmountAndRecord(m_desk, PaymentMoney::Card); });
    addCommand(u"ToSell"_s, Tr {u"گۆڕین بۆ فرۆش"_s, u"تبدیل به فروش"_s, u"To Sell"_s}, QString(),
               false, [this] { toSellCommand(m_desk); });
    addCommand(u"Print"_s, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, u"F7"_s, false,
               [this] { printOpenInvoice(0); });
    // One more print button for each template that asks for one, under its own label.
    const std::vector<InvoicePrintSettings> &templates = invoicePrintTemplates();
    // The index in the list is what gets printed, while the name counts from one: index 1 becomes
    // "PrintTemplate2". The name has to begin with "Print", since showOrder shows and hides all
    // print buttons by that prefix.
    for (int i = 0; i < int(templates.size()); ++i) {
        if (templates[size_t(i)].show != 1)
            continue;
        addCommand(u"PrintTemplate%1"_s.arg(i + 1), Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s},
                   templates[size_t(i)].printerlable, false, [this, i] { printOpenInvoice(i); });
    }
    addCommand(u"Delete"_s, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}, u"F9"_s, true,
               [this] { deleteInvoiceCommand(m_desk); });
    bar->addSpacing(40);
    column->addSpacing(10);
    column->addLayout(bar);

    invoiceBox->setWidget(invoice);
    // Made under the splitter, each is in it already; the places are said all the same.
    m_split->insertWidget(0, historyStand);
    m_split->insertWidget(1, invoiceBox);
    if (scope().read(featureServicesProvider).invoiceProductsPane)
        m_split->insertWidget(2, new QWidget(m_split));
    m_split->setStretchFactor(1, 3);
    m_split->setStretchFactor(2, 1);
    // Sizes kept from before a rebuild win over the preference. Otherwise the screen is measured
    // in physical pixels: 960 by 540 at a ratio of 2 gives 1920 by 1080, so the shorter side is
    // 1080. QSplitter fits the sizes to its real width, so it is their proportion that counts.
    if (m_state->sizes.isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize physical
            = screen ? screen->size() * screen->devicePixelRatio() : QSize(1280, 800);
        m_state->sizes = firstDeskPaneSizes(std::min(physical.width(), physical.height()),
                                            settings ? settings->readJsonSetting(u"factorSplit"_s)
                                                     : std::nullopt);
    }
    m_split->setSizes(m_state->sizes);
    // Qt sends this for a dragged handle and not for setSizes, so opening or closing the history
    // pane by command leaves the preference alone. Sizes of 200, 600, 200 are saved as key 600 and
    // value 200; the history width stays in m_state only.
    connect(m_split, &QSplitter::splitterMoved, this, [this, settings] {
        m_state->sizes = m_split->sizes();
        if (settings && m_state->sizes.size() >= 3)
            settings->writeJsonSetting(
                u"factorSplit"_s,
                QJsonObject {{u"key"_s, m_state->sizes[1]}, {u"value"_s, m_state->sizes[2]}});
    });
    outer->addWidget(m_split);
    setBody(body);
    auto *info = new QPushButton(Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s});
    info->setObjectName(u"invoiceInfo"_s);
    connect(info, &QPushButton::clicked, this, [this] { openOrderInfoDialog(&scope(), this); });
    addTitleAction(info);

    m_grid->onProductSearch = [this] { focusProductSearch(); };
    // Taking the focus from the open cell editor ends the edit; with no editor open nothing
    // happens. It is set before m_desk is handed to DeskKeys below.
    m_desk.endEditing = [this] {
        if (QWidget *editor = m_grid->grid()->cellEditor())
            editor->clearFocus();
    };
    m_keys = new DeskKeys(m_desk);
    m_keys->print = [this] { printOpenInvoice(0); };
    m_keys->takeCash = [this] { takeWholeRemainder(m_desk); };
    m_keys->openHistory = [this] { openHistoryPane(0); };
    m_scanner = new KeyboardScanListener(
        this, [this](const QString &code) { handleKeyboardScan(scope(), this, code); });
    connect(scope().notifier(invoiceControllerProvider), &NotifierBase::changed, this,
            &InvoiceFormPage::showOrder);
    // Only later results are handled: one already there when the page is built is not handled
    // again, unlike the invoice, which is shown once below.
    connect(scope().notifier(orderResultProvider), &NotifierBase::changed, this,
            [this] { handleOrderResult(m_desk, scope().notifier(orderResultProvider)->state()); });
    setFocusPolicy(Qt::StrongFocus);
    showOrder();
    // The products pane after the frame that shows the desk, the history pane after the
    // frame that shows the products: built with the desk, each made one long stretch with its
    // layout and paint.
    afterFirstPaint(this, 200, [this] {
        // Without a products pane there is no second paint to wait for, so the history panel is
        // built at once.
        QWidget *products = productsPane();
        if (!products) {
            (void)historyPanel();
            return;
        }
        afterFirstPaint(products, 200, [this] { (void)historyPanel(); });
    });
}

QWidget *InvoiceFormPage::productsPane()
{
    if (m_productsBuilt)
        return m_products;
    // Set before the work, so a service that gives no pane is asked once and later calls return
    // null straight away.
    m_productsBuilt = true;
    const FeatureServices services = scope().read(featureServicesProvider);
    if (!services.invoiceProductsPane || m_split->count() < 3)
        return nullptr;
    // Read before the new box joins the splitter: from then on the list has a fourth entry and the
    // widths may have shifted.
    const QList<int> sizes = m_split->sizes();
    // Made under the splitter, it joins it at the end; it takes the stand-in's place.
    auto *productsBox = new QScrollArea(m_split);
    productsBox->setFrameShape(QFrame::NoFrame);
    productsBox->setWidgetResizable(true);
    PageContext pane = m_context;
    pane.parent = productsBox->viewport();
    m_products = services.invoiceProductsPane(pane);
    delete m_split->widget(2);
    if (m_products) {
        productsBox->setWidget(m_products);
        m_split->insertWidget(2, productsBox);
        m_split->setStretchFactor(2, 1);
        m_split->setSizes(sizes);
    } else {
        delete productsBox;
    }
    return m_products;
}

InvoiceHistoryPanel *InvoiceFormPage::historyPanel()
{
    if (m_history)
        return m_history;
    const QList<int> sizes = m_split->sizes();
    m_history = new InvoiceHistoryPanel(&scope(), [this] { closeHistoryPane(); }, m_split);
    delete m_split->widget(0);
    m_split->insertWidget(0, m_history);
    m_split->setSizes(sizes);
    return m_history;
}

void InvoiceFormPage::showOrder()
{
    const Order &order = invoiceController(scope()).order();
    m_header->show(order);
    m_footer->show(order);
    const InvoiceCommands shown = invoiceCommandsFor(order, currentUserAccess(scope()));
    // A command without a test here, such as New, stays visible for every invoice.
    for (const auto &[name, button] : m_commands) {
        bool visible = true;
        if (name == u"Save"_s)
            visible = shown.save;
        else if (name == u"Cancel"_s)
            visible = shown.cancel;
        else if (name == u"ToSell"_s)
            visible = shown.toSell;
        else if (name == u"Cash"_s)
            visible = shown.cash;
        else if (name == u"Card"_s) {
            visible = shown.card;
            // The wording depends on the order, so it is set again on each change; the space at
            // the end matches the label addCommand makes for an empty key.
            button->setText(cardCommandText(order) + u' ');
        }
        else if (name.startsWith(u"Print"_s))
            visible = shown.print;
        else if (name == u"Delete"_s)
            visible = shown.remove;
        button->setVisible(visible);
    }
}

void InvoiceFormPage::printOpenInvoice(int templateIndex)
{
    // Must come before the order is read, or a cell still being edited could be missing from the
    // print. The task is not awaited, so this returns without the outcome.
    m_desk.endEditing();
    [[maybe_unused]] QCoro::Task<bool> run = m_print.press(
        this, m_context, invoiceController(scope()).order(), templateIndex);
}

QStringList InvoiceFormPage::shownCommands() const
{
    QStringList names;
    // isHidden looks at the button's own state. isVisible would be false for every button while
    // the page itself is not on screen.
    for (const auto &[name, button] : m_commands)
        if (!button->isHidden())
            names.append(name);
    return names;
}

// Finds hidden buttons too, and returns null for an unknown name.
QPushButton *InvoiceFormPage::command(const QString &englishName) const
{
    for (const auto &[name, button] : m_commands)
        if (name == englishName)
            return button;
    return nullptr;
}

void InvoiceFormPage::openHistoryPane(int tab)
{
    m_state->historyTab = tab;
    // Builds the panel if need be, which has to happen before the sizes are read. At a width of
    // 1200 with products at 240, history gets 300, products keep 240 and the invoice gets the
    // remaining 660.
    historyPanel()->setTab(tab);
    const int w = width();
    const int products = m_split->sizes().value(2);
    m_split->setSizes({w / 4, w - products - w / 4, products});
}

void InvoiceFormPage::closeHistoryPane()
{
    // The products keep their width and the invoice takes the rest: 1200 with products at 240
    // gives 0, 960, 240. The panel is not deleted, only collapsed. With two panes value(2) is 0.
    const int products = m_split->sizes().value(2);
    m_split->setSizes({0, width() - products, products});
}

void InvoiceFormPage::focusProductSearch()
{
    // Builds the pane if it is not there yet. The field is then found by the object name
    // "searchAppBar"; if that name changes, the search key does nothing and no error shows.
    if (!productsPane())
        return;
    QWidget *bar = m_products->findChild<QWidget *>(u"searchAppBar"_s);
    if (auto *field = bar ? bar->findChild<QLineEdit *>() : nullptr) {
        field->setFocus();
        // With the old text selected, the next typing replaces it.
        field->selectAll();
    }
}

} // namespace kv
