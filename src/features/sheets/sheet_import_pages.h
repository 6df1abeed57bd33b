#pragma once

// The two spreadsheet import pages: a sheet loaded into a table, batch commands over its rows
// with a status per row, and the table saved back to xlsx. The state (the table, whether a
// command runs) lives in the page scope, so a rebuilt page shows the same table.

#include "features/feature_page.h"
#include "features/sheets/sheet_commands.h"

namespace kv {

class SheetImportFrame;

struct SheetImportState
{
    std::shared_ptr<SheetTable> table = std::make_shared<SheetTable>();
    bool running = false;
};

// What makes a page the customer or the product page.
struct SheetImportFamily
{
    QString pageName; // object name and page-state name
    QString title;
    QString tagPrefix; // "c" for customers: "cload", "csave", ...
    SheetColumns columns;
    std::function<QString(const QString &header)> columnTitle;
    QString applyLabel, infoLabel, addEditLabel, addEditQuestion;
    QString applyIcon, addEditIcon;
    int addEditSummaryMs = 60000;
    std::function<QCoro::Task<SheetRunOutcome>(std::shared_ptr<SheetTable>, const PageContext &,
                                               SheetProgress)>
        addEdit, apply;
    std::function<QCoro::Task<SheetRunOutcome>(std::shared_ptr<SheetTable>, const PageContext &)>
        info;
};

class SheetImportPage : public FeaturePage
{
    Q_OBJECT

public:
    SheetImportPage(const PageContext &context, SheetImportFamily family,
                    QWidget *parent = nullptr);

    SheetImportState &state() const { return *m_state; }
    SheetImportFrame *frame() const { return m_frame; }
    // The tag of a command on this page ("load", "addEdit", ...), as its button's object name.
    QString tag(const QString &command) const;
    // Shows the table as it is now (the commands call it after every change).
    void showTable();

private:
    void runCommand(const QString &tag);
    void setRunning(bool running);
    void runBatch(QCoro::Task<SheetRunOutcome> task, int summaryMs);

    SheetImportFamily m_family;
    SheetImportState *m_state = nullptr;
    SheetImportFrame *m_frame = nullptr;
};

class CustomerExcelImportPage : public SheetImportPage
{
    Q_OBJECT

public:
    explicit CustomerExcelImportPage(const PageContext &context, QWidget *parent = nullptr);
};

class ProductExcelImportPage : public SheetImportPage
{
    Q_OBJECT

public:
    explicit ProductExcelImportPage(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace kv
