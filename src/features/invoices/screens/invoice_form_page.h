#pragma once

// The wide invoice desk: three panes side by side (the history pane, the invoice with its
// header, item grid, footer and command bar, and the products pane), the keyboard scanner
// over the whole page and the function keys.

#include "features/feature_page.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/screens/invoice_commands.h"

#include <QList>
#include <QPointer>

class QPushButton;
class QSplitter;

namespace kv {

class DeskKeys;
class InvoiceFooter;
class InvoiceHeader;
class InvoiceHistoryPanel;
class InvoiceItemGrid;
class KeyboardScanListener;

// What the wide page keeps across rebuilds of itself (a language switch).
struct InvoiceFormPageState
{
    QList<int> sizes; // history, invoice, products; empty: the first layout
    int historyTab = 0;
    bool printBusy = false;
};

// The pane sizes of a first layout: the invoice pane 3/4 and the products 1/4 of the
// shorter side of the screen, unless the preference "factorSplit" says otherwise.
QList<int> firstDeskPaneSizes(int shorterSide, const std::optional<QJsonObject> &factorSplit);

class InvoiceFormPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit InvoiceFormPage(const PageContext &context, QWidget *parent = nullptr);

    InvoiceItemGrid *itemGrid() const { return m_grid; }
    InvoiceFooter *footer() const { return m_footer; }
    InvoiceHeader *header() const { return m_header; }
    // The side panes, built on later turns after the page: asked for sooner, built now.
    InvoiceHistoryPanel *historyPanel();
    QSplitter *panes() const { return m_split; }
    QWidget *productsPane();
    DeskKeys *keys() const { return m_keys; }
    KeyboardScanListener *scanner() const { return m_scanner; }
    // The shown commands by their English names.
    QStringList shownCommands() const;
    QPushButton *command(const QString &englishName) const;
    DeskContext desk() const { return m_desk; }

    void openHistoryPane(int tab);
    // The open invoice printed with the template (0 to 3); a press while one prints does
    // nothing.
    void printOpenInvoice(int templateIndex);
    void closeHistoryPane();

private:
    void showOrder();
    void focusProductSearch();

    DeskContext m_desk;
    InvoiceFormPageState *m_state = nullptr;
    QSplitter *m_split = nullptr;
    InvoiceHeader *m_header = nullptr;
    InvoiceHistoryPanel *m_history = nullptr;
    InvoiceItemGrid *m_grid = nullptr;
    InvoiceFooter *m_footer = nullptr;
    QPointer<QWidget> m_products;
    bool m_productsBuilt = false;
    DeskKeys *m_keys = nullptr;
    KeyboardScanListener *m_scanner = nullptr;
    QList<std::pair<QString, QPushButton *>> m_commands;
    TemplatePrintCommand m_print;
    PageContext m_context;
};

} // namespace kv
