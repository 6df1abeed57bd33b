#include "features/invoices/screens/barcode_entry.h"

#include "api/catalogue_repositories.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/navigation.h"
#include "platform/state/provider_container.h"
#include "widgets/code_scanner_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

KeyboardScanListener::KeyboardScanListener(QWidget *area,
                                           std::function<void(const QString &)> onScan, int gapMs)
    : QObject(area)
    , m_area(area)
    , m_onScan(std::move(onScan))
{
    m_gap.setSingleShot(true);
    m_gap.setInterval(gapMs);
    connect(&m_gap, &QTimer::timeout, this, [this] { finish(); });
    qApp->installEventFilter(this);
}

KeyboardScanListener::~KeyboardScanListener()
{
    qApp->removeEventFilter(this);
}

bool KeyboardScanListener::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (m_replaying || (!press && event->type() != QEvent::KeyRelease) || !m_area
        || !m_area->isVisible())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // A dialog over the page (a picker) has keys of its own.
    if (!widget || (widget != m_area && !m_area->isAncestorOf(widget))
        || widget->window() != m_area->window())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!press) {
        // While a burst is held its releases are too, so that they follow their presses.
        if (m_held.empty())
            return false;
        m_held.push_back(
            {widget,
             std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text())});
        return true;
    }
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // A key after the gap begins anew, even where the gap's timer has not run yet (a busy
    // turn of the event loop): what was gathered is a hand's.
    if (!m_text.isEmpty() && m_lastKey.elapsed() > m_gap.interval()) {
        m_gap.stop();
        finish();
    }
    const bool ends
        = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab;
    if (ends && !m_text.isEmpty() && mods == Qt::NoModifier) {
        m_slowest = qMax(m_slowest, m_lastKey.elapsed());
        // The scanner's suffix: the code is complete.
        m_gap.stop();
        m_held.push_back(
            {widget,
             std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text())});
        finish(true);
        return true;
    }
    const QString text = key->text();
    if (mods != Qt::NoModifier || text.size() != 1 || !text.at(0).isPrint())
        return false;
    // A code does not start with a blank: Space presses buttons at once.
    if (m_text.isEmpty() && text.at(0).isSpace())
        return false;
    m_slowest = m_text.isEmpty() ? 0 : qMax(m_slowest, m_lastKey.elapsed());
    m_text += text;
    m_held.push_back({widget,
                      std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                  key->text(), key->isAutoRepeat())});
    m_lastKey.start();
    m_gap.start();
    return true;
}

void KeyboardScanListener::finish(bool suffixed)
{
    const QString code = std::exchange(m_text, QString());
    std::vector<Held> held = std::exchange(m_held, {});
    const bool scannerPace = suffixed && m_slowest <= scannerPaceMs;
    if (code.size() >= shortest || (scannerPace && code.size() >= shortestWithSuffix)) {
        ++m_scans;
        if (m_onScan)
            m_onScan(code);
        return;
    }
    // Typed by hand: each key goes on to where it was typed, in order.
    m_replaying = true;
    for (Held &h : held)
        if (h.receiver)
            QCoreApplication::sendEvent(h.receiver, h.event.get());
    m_replaying = false;
}

QString barcodeNotFoundText(const QString &code)
{
    return Tr {u"barcodeNotFound"_s, u"بارکد یافت نشد:"_s, u"barcodeNotFound"_s}.str() + u' '
        + code;
}

QCoro::Task<void> addProductByCode(ProviderContainer &scope, QWidget *context, QString code)
{
    QPointer<QWidget> alive(context);
    // Asked again at every scan: a product whose stock changed is read anew.
    const ProductRepository repository;
    const ApiResult<Product> found = co_await repository.findByBarcode(code);
    if (context && !alive)
        co_return;
    if (apiResultHasNoError(found) && found.data()) {
        co_await addProductToOrder(scope, *found.data());
        co_return;
    }
    showMessageSnackBar(context, barcodeNotFoundText(code));
}

QCoro::Task<void> handleKeyboardScan(ProviderContainer &scope, QWidget *context, QString code)
{
    if (scope.notifier(navigationStackProvider)->state() != u"entry"_s)
        co_return;
    co_await addProductByCode(scope, context, std::move(code));
}

QCoro::Task<void> cameraBarcodeEntry(ProviderContainer &scope, QWidget *context)
{
    QPointer<QWidget> alive(context);
    const std::optional<QString> code = co_await openQrScanPage(context);
    if (!code || (context && !alive))
        co_return;
    co_await addProductByCode(scope, context, *code);
}

} // namespace kv
