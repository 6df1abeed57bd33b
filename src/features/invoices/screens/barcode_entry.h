#pragma once

// Products put on the invoice by their barcode: the keyboard scanner's characters gathered
// into one code, and what the desk does with a code, wherever it came from.

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace kv {

class ProviderContainer;

// Gathers the characters typed anywhere inside `area` while it is shown. A scanner types
// faster than a hand: characters that follow each other within `gapMs` form a burst. A burst
// is a code, and goes to `onScan` alone (a cell being typed into keeps what it held), when it
// has `shortest` characters or more (with or without the scanner's Enter or Tab suffix), or
// when it ends with the suffix, has `shortestWithSuffix` characters or more and came at a
// scanner's pace (`scannerPaceMs`). Any other burst is handed on, in order, to where it was typed: keys a
// gap apart (a hand's pace) never join a burst, whatever their number.
class KeyboardScanListener : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultGapMs = 50;
    static constexpr int shortest = 5;
    // A short code ended by the suffix is a scan only at a scanner's pace, each key within
    // scannerPaceMs of the one before: a quick hand typing "20" and Enter into a cell comes
    // within the gap, not within this. A digit and Enter rolled together is never a code.
    static constexpr int shortestWithSuffix = 2;
    static constexpr int scannerPaceMs = 30;

    KeyboardScanListener(QWidget *area, std::function<void(const QString &)> onScan,
                         int gapMs = defaultGapMs);
    ~KeyboardScanListener() override;

    int scans() const { return m_scans; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    void finish(bool suffixed = false);

    QPointer<QWidget> m_area;
    std::function<void(const QString &)> m_onScan;
    QTimer m_gap;
    QElapsedTimer m_lastKey; // since the burst's last character
    qint64 m_slowest = 0; // the longest wait between two keys of the burst
    QString m_text;
    std::vector<Held> m_held;
    bool m_replaying = false;
    int m_scans = 0;
};

// The not-found text: "barcodeNotFound" (Persian "بارکد یافت نشد:"), a blank, the code.
QString barcodeNotFoundText(const QString &code);

// A code from the keyboard scanner: nothing while the home page shows another pane; else the product of exactly that barcode is added, read anew from the
// catalogue (or the server), or the not-found message is shown.
QCoro::Task<void> handleKeyboardScan(ProviderContainer &scope, QWidget *context, QString code);
// A code from the camera: looked up whatever its length.
QCoro::Task<void> addProductByCode(ProviderContainer &scope, QWidget *context, QString code);
// The camera scanner, then the code onto the invoice.
QCoro::Task<void> cameraBarcodeEntry(ProviderContainer &scope, QWidget *context);

} // namespace kv
