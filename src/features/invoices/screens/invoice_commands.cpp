#include "features/invoices/screens/invoice_commands.h"
#include "widgets/signal_answer.h"

#include "api/error_decoding.h"
#include "api/order_repository.h"
#include "api/server_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_payment.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/order_removal.h"
#include "features/invoices/core/order_stock.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/location_tracking.h"
#include "features/navigation.h"
#include "models/trans_type.h"
#include "models/user.h"
#include "platform/state/provider_container.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"
#include "widgets/wait_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Tr checkingTitle()
{
    return Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s};
}

QString typeLabel(TransType type)
{
    switch (type) {
    case TransType::PreSell:
        return Tr {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s};
    case TransType::Sell:
        return Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s};
    case TransType::Buy:
        return Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s};
    case TransType::RevertSell:
        return Tr {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s};
    case TransType::RevertBuy:
        return Tr {u"گەڕاوە له \u200Fکڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s};
    default:
        return transTypeName(type);
    }
}

// The menu's dialog: one button per offered type; the chosen type, none when dismissed.
QCoro::Task<std::optional<TransType>> chooseType(QWidget *page, const QList<TransType> &types)
{
    auto *dialog = new QDialog(page ? page->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(u"documentTypeMenu"_s);
    dialog->setLayoutDirection(QApplication::layoutDirection());
    dialog->setWindowTitle(Tr {u"جۆر وەسڵ"_s, u"نوع فاکتور"_s, u"Type Invoice"_s});
    auto *grid = new QGridLayout(dialog);
    auto chosen = std::make_shared<std::optional<TransType>>();
    for (int i = 0; i < types.size(); ++i) {
        auto *b = new QPushButton(typeLabel(types[i]));
        b->setObjectName(u"type_"_s + transTypeName(types[i]));
        b->setMinimumSize(120, 130);
        b->setMaximumWidth(135);
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, chosen, t = types[i]] {
            *chosen = t;
            dialog->accept();
        });
        grid->addWidget(b, i / 3, i % 3);
    }
    dialog->open();
    co_await answerOf(dialog, &QDialog::finished);
    co_return *chosen;
}

// While money is being recorded on the open invoice the desk keeps it: the recording's amount
// and save go to that invoice.
bool keepsInvoiceForPayment(const DeskContext &desk)
{
    if (!paymentRunning(*desk.scope))
        return false;
    if (desk.page)
        showMessageSnackBar(desk.page, Tr {u"تکایە چاوەڕوان بن..."_s, u"صبور باشید..."_s,
                                           u"Plase wait..."_s});
    return true;
}

} // namespace

QCoro::Task<bool> showDocumentTypeMenu(DeskContext desk, bool askNewOrEdit)
{
    const QList<TransType> types = offeredInvoiceTypes(currentUserAccess(*desk.scope));
    if (keepsInvoiceForPayment(desk))
        co_return false;
    const std::optional<TransType> type = co_await chooseType(desk.page, types);
    if (!type || !desk.page || keepsInvoiceForPayment(desk))
        co_return false;
    InvoiceController &controller = invoiceController(*desk.scope);
    if (askNewOrEdit && !controller.order().items.isEmpty()) {
        const std::optional<int> answer = co_await askNewOrEditInvoice(desk.page);
        if (!answer)
            co_return false;
        if (*answer == ChoiceDialog::Yes) {
            newDocumentOfType(*desk.scope, *type);
            co_return true;
        }
    }
    co_return controller.setOrderType(*type);
}

QCoro::Task<void> newInvoiceCommand(DeskContext desk)
{
    if (keepsInvoiceForPayment(desk))
        co_return;
    const Order open = invoiceController(*desk.scope).order();
    const bool holdsWork = (open.change && open.id > 0) || (open.id == 0 && !open.items.isEmpty());
    if (holdsWork) {
        const std::optional<int> answer = co_await showChoiceDialog(
            desk.page, checkingTitle(), Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s},
            {.yesNo = true, .cancelButton = true, .tempButton = true});
        if (!answer || *answer == ChoiceDialog::Cancel || !desk.page)
            co_return;
        if (*answer == ChoiceDialog::Yes) {
            co_await saveOpenInvoice(desk);
            co_return;
        }
        if (*answer == ChoiceDialog::Temp)
            invoiceController(*desk.scope).setOpenOrderAside();
    }
    co_await startInvoiceLike(desk, open);
}

QCoro::Task<bool> startInvoiceLike(DeskContext desk, Order left)
{
    // Only a type the menu would offer starts without it.
    const UserAccess access = currentUserAccess(*desk.scope);
    if (isInvoiceTypeOffered(access, left.type)) {
        startSameTypeInvoice(*desk.scope, left);
        co_return true;
    }
    const std::optional<TransType> type
        = co_await chooseType(desk.page, offeredInvoiceTypes(access));
    if (!type || !desk.page || keepsInvoiceForPayment(desk))
        co_return false;
    newDocumentOfType(*desk.scope, *type);
    co_return true;
}

QCoro::Task<void> changeInvoiceCustomer(DeskContext desk)
{
    const FeatureServices services = desk.scope->read(featureServicesProvider);
    if (!services.pickCustomer || !desk.page)
        co_return;
    // A customer change on an invoice with a customer and lines may be meant for a new
    // invoice: asked first. A new one only from a saved invoice; dismissed, the open one is
    // edited.
    const Order open = invoiceController(*desk.scope).order();
    if (open.customer.id >= 1 && !open.items.isEmpty()) {
        const std::optional<int> answer = co_await askNewOrEditInvoice(desk.page);
        if (!desk.page)
            co_return;
        if (answer == ChoiceDialog::Yes) {
            if (open.change) {
                showMessageSnackBar(desk.page,
                                    Tr {u"وەسڵەکەت پاشەکەوت بکە"_s, u"فاکتور را ذخیره کنید"_s,
                                        u"Save The Invoice."_s});
                co_return;
            }
            if (!co_await startInvoiceLike(desk, open) || !desk.page)
                co_return;
        }
    }
    const std::optional<Customer> chosen = co_await services.pickCustomer(desk.page);
    if (!chosen || !desk.page)
        co_return;
    invoiceController(*desk.scope).setOrderCustomer(*chosen);
}

QCoro::Task<std::optional<int>> askNewOrEditInvoice(QWidget *context)
{
    co_return co_await showChoiceDialog(
        context, QString(), QString(),
        {.yesNo = true,
         .yesText = Tr {u"وەسڵ نوێ"_s, u"فاکتور جدید"_s, u"Invoice New"_s}.str(),
         .noText = Tr {u"گۆڕین وەسڵ "_s, u"ویرایش فاکتور "_s, u"Edit Invoice "_s}.str(),
         .yesIcon = {},
         .noIcon = {}});
}

QCoro::Task<void> cancelInvoiceEdits(DeskContext desk)
{
    const std::optional<int> answer = co_await showChoiceDialog(
        desk.page, checkingTitle(), Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, {.yesNo = true});
    if (answer != ChoiceDialog::Yes || !desk.page || keepsInvoiceForPayment(desk))
        co_return;
    InvoiceController &controller = invoiceController(*desk.scope);
    const Order open = controller.order();
    if (open.id >= 1) {
        co_await controller.loadOrderForEdit(open.id, true);
    } else if (open.tempID > 0) {
        controller.closeInvoiceTab(open.tempID);
        co_await startInvoiceLike(desk, open);
    }
}

// A visitor whose visits are tracked saves an invoice only with the location on; otherwise
// the GPS dialog says why and nothing is saved.
QCoro::Task<bool> visitorGpsAllowsSave(DeskContext desk)
{
    if (currentUser().appRole != AppRoles::VISITOR || !serverSettings().visitorTracking)
        co_return true;
    co_return co_await ensureGpsForTracking(desk.page);
}

QCoro::Task<void> saveOpenInvoice(DeskContext desk)
{
    if (!co_await visitorGpsAllowsSave(desk) || !desk.page)
        co_return;
    if (desk.endEditing)
        desk.endEditing();
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    InvoiceController &controller = invoiceController(*desk.scope);
    // The totals as the lines stand now: a quantity just changed (a scan of a product already
    // on the invoice, a typed quantity) moves them only a turn later, and a save pressed at
    // once would store the lines with the totals of before.
    const Order order = recalcOrderTotals(controller.order(), controller.rules());
    if (order.customer.id == 0) {
        const FeatureServices services = desk.scope->read(featureServicesProvider);
        if (!services.pickCustomer)
            co_return;
        const std::optional<Customer> chosen = co_await services.pickCustomer(desk.page);
        if (!chosen || !desk.page)
            co_return;
        invoiceController(*desk.scope).setOrderCustomer(*chosen);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (desk.page)
            co_await saveOpenInvoice(desk);
        co_return;
    }
    if (order.type == TransType::NON) {
        const bool chosen = co_await showDocumentTypeMenu(desk, false);
        if (chosen && desk.page)
            co_await saveOpenInvoice(desk);
        co_return;
    }
    if (!orderHasData(order) || (!desk.wide && order.realsum == 0)) {
        co_await showChoiceDialog(desk.page, checkingTitle(),
                                  Tr {u"تکایە هەندێک داتا دابنێ."_s, u"اطلاعاتی را تعیین کنید."_s,
                                      u"Plase enter some data."_s});
        co_return;
    }
    // A new invoice needs the create right on its type, a stored one the update right;
    // refused, it stays open with its changes.
    if (!maySaveInvoice(currentUserAccess(*desk.scope), order)) {
        showMessageSnackBar(desk.page, Tr {u"ڕێگەپێنەدراوە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    // This save's own wait dialog, closed by this save whatever the answer.
    WaitDialogHandle wait = showWaitDialog(desk.page);
    co_await storeOrder(*desk.scope, order);
    wait.close();
}

QCoro::Task<void> toSellCommand(DeskContext desk)
{
    // A pre-invoice becomes a sale only when its lines fit the stock; refused, nothing is saved.
    if (!invoiceController(*desk.scope).setOrderType(TransType::Sell))
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (desk.page)
        co_await saveOpenInvoice(desk);
}

QCoro::Task<void> deleteInvoiceCommand(DeskContext desk)
{
    const Order open = invoiceController(*desk.scope).order();
    // Once removed, the removal itself opens a new invoice of the type in its place; an invoice
    // that keeps its receipts or payments opens its settlement, where they can be seen to.
    const int removed = co_await confirmAndDeleteOrder(desk.page, desk.scope, open.id, false);
    if (removed == -1)
        openInvoiceSettlement(desk.scope, desk.router, desk.page, open);
}

ServerErrorPayload readServerErrorPayload(const ApiResult<Order> &result)
{
    const std::optional<OperationException> &failure = result.exception();
    if (!failure)
        return {};
    // The first error of the server's answer, whether it came with the answer or with a
    // failed status.
    if (!failure->graphqlErrors.isEmpty())
        return parseServerErrorPayload(failure->graphqlErrors.first().extensions)
            .value_or(ServerErrorPayload {});
    return serverErrorPayloadOf(failure);
}

std::optional<QString> serverShortageMessage(const ApiResult<Order> &result)
{
    const ServerErrorPayload payload = readServerErrorPayload(result);
    if (payload.type != u"negative_products_sell"_s)
        return std::nullopt;
    const QJsonObject data = payload.data.value_or(QJsonObject());
    const auto text = [&data](const QString &key) {
        const QJsonValue v = data.value(key);
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return v.isUndefined() || v.isNull() ? QString() : v.toVariant().toString();
    };
    return stockShortageTitle() + u" ( "_s + text(u"productname"_s) + u" ) ( "_s
        + Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s}.str() + u" : "_s + text(u"productvalue"_s)
        + u" )"_s;
}

QCoro::Task<void> openInvoiceByNumber(DeskContext desk, QString text)
{
    if (text.trimmed().isEmpty() || !desk.page || paymentRunning(*desk.scope))
        co_return;
    const std::optional<double> number = parseDecimalText(text);
    if (!number || *number <= 0)
        co_return;
    const qint64 id = qint64(*number);
    const OrderRepository repository;
    const ApiResult<Order> found = co_await repository.get(id);
    if (!desk.page)
        co_return;
    if (!apiResultHasNoError(found) || !found.data()) {
        showMessageSnackBar(
            desk.page, Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s});
        co_return;
    }
    // An invoice is opened by its number only for a user who may read its kind.
    if (!mayOpenInvoice(currentUserAccess(*desk.scope), found.data()->type)) {
        showMessageSnackBar(desk.page, Tr {u"ڕێگەپێنەدراوە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    co_await invoiceController(*desk.scope).loadOrderForEdit(id);
}

void handleOrderResult(const DeskContext &desk, const ApiResult<Order> &result)
{
    if (result.actionType == ActionType::NEW || result.actionType == ActionType::DEL)
        return;
    if (!desk.page)
        return;
    if (apiResultHasNoError(result) && result.actionType == ActionType::GET && !desk.wide)
        return;
    // The wait dialog of a save is closed by that save, and nothing here closes a route; the
    // message follows on the next turn, over the page rather than over the wait dialog.
    QTimer::singleShot(0, desk.page, [page = desk.page, wide = desk.wide, result] {
        if (!page)
            return;
        if (!apiResultHasNoError(result)) {
            if (const std::optional<QString> shortage = serverShortageMessage(result))
                showMessageSnackBar(page, *shortage);
            else
                showResultErrorDialog(page, result);
            return;
        }
        const qint64 id = result.data() ? result.data()->id : 0;
        showResultToast(page,
                        Tr {u"ژمارەی داواکاری:"_s, u"شماره سفارش:"_s, u"Order ID is:"_s}.str()
                            + toLocalDigits(currentProfile(), QString::number(id)),
                        wide ? 1000 : 4000);
    });
}

DeskKeys::DeskKeys(DeskContext desk)
    : QObject(desk.page)
    , m_desk(std::move(desk))
{
    qApp->installEventFilter(this);
}

DeskKeys::~DeskKeys()
{
    qApp->removeEventFilter(this);
}

bool DeskKeys::press(int key)
{
    if (!m_desk.page || m_desk.scope->notifier(navigationStackProvider)->state() != u"entry"_s)
        return false;
    const InvoiceCommands shown = invoiceCommandsFor(invoiceController(*m_desk.scope).order(),
                                                     currentUserAccess(*m_desk.scope));
    switch (key) {
    case Qt::Key_F2:
        newInvoiceCommand(m_desk);
        return true;
    case Qt::Key_F3:
        if (!shown.save)
            return false;
        saveOpenInvoice(m_desk);
        return true;
    case Qt::Key_F5:
        if (openHistory)
            openHistory();
        return bool(openHistory);
    case Qt::Key_F6:
        if (!shown.cash || !takeCash)
            return false;
        takeCash();
        return true;
    case Qt::Key_F7:
        if (!shown.print || !print)
            return false;
        print();
        return true;
    case Qt::Key_F9:
        if (!shown.remove)
            return false;
        deleteInvoiceCommand(m_desk);
        return true;
    case Qt::Key_F10:
        if (!shown.cancel)
            return false;
        cancelInvoiceEdits(m_desk);
        return true;
    default:
        return false;
    }
}

bool DeskKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_desk.page || !m_desk.page->isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int k = key->key();
    if (k != Qt::Key_F2 && k != Qt::Key_F3 && k != Qt::Key_F5 && k != Qt::Key_F6
        && k != Qt::Key_F7 && k != Qt::Key_F9 && k != Qt::Key_F10)
        return false;
    // Bare keys only; Num Lock does not count.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_desk.page->window())
        return false;
    return press(k);
}

} // namespace kv
