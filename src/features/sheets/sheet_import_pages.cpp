/*
 * Runs the import page that customers and products share: a row of commands over one loaded sheet
 * table. What differs between the two is held in a SheetImportFamily, filled by customerFamily or
 * productFamily with texts, columns and the three batch functions. A button's tag reaches
 * runCommand, which loads, saves or clears the table itself, or hands a batch task to runBatch;
 * when the task ends, the table is drawn again and its message shown. The table and the running
 * flag live in the page state, not in the widgets, and the flag keeps a second command from
 * starting while one works on the table.
 */
#include "features/sheets/sheet_import_pages.h"

#include "core/texts.h"
#include "features/page_state.h"
#include "features/sheets/customer_sheet_import.h"
#include "features/sheets/product_sheet_import.h"
#include "widgets/amount_line_edit.h"
#include "widgets/choice_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/sheet_import_frame.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Does nothing when the page has no messenger. ReplaceCurrent lets a new outcome take the place of
// the one on show instead of waiting behind it.
void showOutcome(const QWidget *page, const QString &text, bool failure, int durationMs)
{
    if (Messenger *messenger = Messenger::of(page))
        messenger->showSnackBar(
            messageIcon(failure ? MessageIcon::Error : MessageIcon::CheckCircle), text, durationMs,
            true, Messenger::Placement::ReplaceCurrent);
}

} // namespace

SheetImportPage::SheetImportPage(const PageContext &context, SheetImportFamily family,
                                 QWidget *parent)
    : FeaturePage(context, family.pageName, family.title, parent)
    , m_family(std::move(family))
{
    // The state is looked up by page name, and the lambda makes a new one when it is needed. The
    // constructor then draws the table and the running flag from it, so a state that already holds
    // rows or a run in progress shows at once.
    m_state = &pageState<SheetImportState>(m_family.pageName, context, this,
                                           [] { return std::make_unique<SheetImportState>(); });
    const QList<SheetCommand> commands {
        {tag(u"load"_s),
         Tr {u"بارکردنی ئێکسڵ/CSV"_s, u"بارگذاری اکسل/CSV"_s, u"Load Excel/CSV"_s,
             u"تحميل Excel/CSV"_s},
         namedIcon(u"document-open"_s),
         {}},
        {tag(u"save"_s),
         Tr {u"پاشەکەوتکردن لە ئێکسڵ"_s, u"ذخیره در اکسل"_s, u"Save to Excel"_s, u"حفظ في Excel"_s},
         namedIcon(u"document-save"_s),
         {}},
        {tag(u"apply"_s), m_family.applyLabel, namedIcon(m_family.applyIcon), QColor(0x2E7D32)},
        {tag(u"loadInfo"_s), m_family.infoLabel, namedIcon(u"dialog-information"_s),
         QColor(0x1565C0)},
        {tag(u"addEdit"_s), m_family.addEditLabel, namedIcon(m_family.addEditIcon),
         QColor(0xE65100)},
        {tag(u"clear"_s),
         Tr {u"پاککردنەوەی داتا"_s, u"پاک کردن داده"_s, u"Clear data"_s, u"مسح البيانات"_s},
         namedIcon(u"edit-clear"_s),
         {}},
        {tag(u"close"_s), Tr {u"close"_s, u"بستن"_s, u"close"_s}, namedIcon(u"window-close"_s),
         QColor(0xAD1457)},
    };
    m_frame = new SheetImportFrame(commands);
    connect(m_frame, &SheetImportFrame::commandTriggered, this, &SheetImportPage::runCommand);
    setBody(m_frame);
    showTable();
    setRunning(m_state->running);
    if (QAbstractButton *load = m_frame->button(tag(u"load"_s)))
        load->setFocus();
}

// Gives the button tag for a command, which depends on the family. Without a prefix the command
// stands as it is, apart from "close", which becomes "Close". With the prefix "c", "apply" gives
// "capplyvp", "loadInfo" gives "cinfo" and "addEdit" gives "caddedit". Buttons are made and
// compared through this same function, so both sides must keep using it.
QString SheetImportPage::tag(const QString &command) const
{
    if (m_family.tagPrefix.isEmpty())
        return command == u"close" ? u"Close"_s : command;
    if (command == u"apply")
        return m_family.tagPrefix + u"applyvp"_s;
    if (command == u"loadInfo")
        return m_family.tagPrefix + u"info"_s;
    return m_family.tagPrefix + command.toLower();
}

void SheetImportPage::showTable()
{
    m_frame->showTable(*m_state->table, m_family.columnTitle);
}

void SheetImportPage::setRunning(bool running)
{
    // The state and the frame are set together, since runCommand tests the flag in the state while
    // the buttons follow the frame.
    m_state->running = running;
    m_frame->setRunning(running, {tag(u"close"_s)});
}

// Marks the page as running until the task ends. A refusal shows the error icon for 4 seconds; a
// run that started shows the check mark for summaryMs even if some rows failed, as its message
// carries the error count.
void SheetImportPage::runBatch(QCoro::Task<SheetRunOutcome> task, int summaryMs)
{
    QPointer<SheetImportPage> self(this);
    setRunning(true);
    QCoro::connect(std::move(task), this, [self, summaryMs](const SheetRunOutcome &outcome) {
        if (!self)
            return;
        self->setRunning(false);
        self->showTable();
        showOutcome(self, outcome.message, !outcome.ran, outcome.ran ? summaryMs : 4000);
    });
}

void SheetImportPage::runCommand(const QString &command)
{
    if (m_state->running && command != tag(u"close"_s))
        return; // one command at a time: a second would write into the same status cells
    QPointer<SheetImportPage> self(this);
    // The batch tasks get their own share of the table, so it stays alive for as long as they work
    // on it.
    const std::shared_ptr<SheetTable> table = m_state->table;
    const SheetProgress progress = [self](int done, int total) {
        // The task may report a row after the page is gone, so the pointer is tested on each call.
        if (self)
            self->m_frame->setProgressText(profileDigits(u"%1 / %2"_s.arg(done).arg(total)));
    };
    if (command == tag(u"load"_s)) {
        setRunning(true);
        QCoro::connect(loadSheetFile(this, table.get(), m_family.columns), this, [self](bool) {
            if (!self)
                return;
            // Done whatever the load returned, otherwise a cancelled or failed load would leave
            // the page locked.
            self->setRunning(false);
            self->showTable();
        });
    } else if (command == tag(u"save"_s)) {
        QCoro::connect(saveRowsToWorkbook(this, table->headers, table->rows), this,
                       [](const std::optional<QString> &) {});
    } else if (command == tag(u"apply"_s)) {
        runBatch(m_family.apply(table, context(), progress), 60000);
    } else if (command == tag(u"loadInfo"_s)) {
        runBatch(m_family.info(table, context()), 60000);
    } else if (command == tag(u"addEdit"_s)) {
        // Tested before the question, so the user is not asked to confirm work on an empty page.
        if (!table->loaded) {
            showOutcome(this, loadDataFirstText(), true, 4000);
            return;
        }
        // Set while the dialog is open too, so that no other command can change the table between
        // the question and the answer.
        setRunning(true);
        ChoiceDialogOptions options;
        options.yesNo = true;
        options.yesText = Tr {u"دڵنیاکردنەوە"_s, u"تأیید"_s, u"confirm"_s}.str();
        options.noText = Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}.str();
        QCoro::connect(
            showChoiceDialog(this, m_family.addEditLabel, m_family.addEditQuestion, options), this,
            [self, table, progress](std::optional<int> answer) {
                if (!self)
                    return;
                // Released before the answer is looked at, because a refusal ends here; on Yes,
                // runBatch sets it again.
                self->setRunning(false);
                // A dialog closed without an answer gives an empty optional, which is not equal to
                // Yes and so counts as a refusal.
                if (answer != ChoiceDialog::Yes)
                    return;
                self->runBatch(self->m_family.addEdit(table, self->context(), progress),
                               self->m_family.addEditSummaryMs);
            });
    } else if (command == tag(u"clear"_s)) {
        // Empties the table in place, so the state keeps the same object. The running test above
        // keeps this from happening under a batch.
        clearLoadedTable(*table);
        showTable();
    } else if (command == tag(u"close"_s)) {
        handleBack();
    }
}

namespace {

CustomerSheetServices customerServices(const PageContext &context)
{
    return {CustomerRepository(), CustomerRemoteSource(), ItemGroupRepository(),
            context.scope->read(featureServicesProvider).documents};
}

SheetImportFamily customerFamily()
{
    SheetImportFamily f;
    f.pageName = u"customerExcelImportPage"_s;
    f.title
        = Tr {u"ئامرازەکانی ئێکسڵی کڕیار"_s, u"ابزارهای اکسل مشتری"_s, u"Customer Excel tools"_s};
    f.tagPrefix = u"c"_s;
    f.columns = customerSheetColumns();
    f.columnTitle = customerColumnTitle;
    f.applyLabel
        = Tr {u"جێبەجێکردنی ڕێژەی سەردانکەر بۆ کڕیاران"_s, u"اعمال درصد ویزیتور به مشتریان"_s,
              u"Apply visitor percent to customers"_s, u"تطبيق نسبة الزائر على العملاء"_s};
    f.infoLabel = Tr {u"بارکردنی زانیاری کڕیار لە فایل"_s, u"بارگذاری اطلاعات مشتری از فایل"_s,
                      u"Load customer info from sheet"_s, u"تحميل بيانات العميل من الملف"_s};
    f.addEditLabel = customerAddEditLabel();
    f.addEditQuestion = customerAddEditQuestion();
    f.applyIcon = u"dialog-ok-apply"_s;
    f.addEditIcon = u"user-group-properties"_s;
    f.addEditSummaryMs = 60000;
    // Fits the command to the signature the page calls. The services are built anew for each run
    // from the page's context.
    f.addEdit = [](std::shared_ptr<SheetTable> t, const PageContext &c, SheetProgress p) {
        return addOrUpdateCustomersFromSheet(std::move(t), customerServices(c), std::move(p));
    };
    f.apply = [](std::shared_ptr<SheetTable> t, const PageContext &c, SheetProgress p) {
        return applyVisitorPercentFromSheet(std::move(t), customerServices(c), std::move(p));
    };
    f.info = [](std::shared_ptr<SheetTable> t, const PageContext &c) {
        return loadCustomerInfoFromSheet(std::move(t), customerServices(c));
    };
    return f;
}

SheetImportFamily productFamily()
{
    SheetImportFamily f;
    f.pageName = u"productExcelImportPage"_s;
    f.title = Tr {u"ئێکسڵ"_s, u"اکسل"_s, u"Excel"_s};
    f.columns = productSheetColumns();
    f.columnTitle = productColumnTitle;
    f.applyLabel = Tr {u"جێبەجێکردنی نرخ بۆ بەرهەمەکان"_s, u"اعمال قیمت به کالاها"_s,
                       u"Apply price to products"_s, u"تطبيق السعر على المنتجات"_s};
    f.infoLabel = Tr {u"بارکردنی زانیاری بەرهەم"_s, u"بارگذاری اطلاعات کالا"_s,
                      u"Load product info"_s, u"تحميل معلومات المنتج"_s};
    f.addEditLabel = productAddEditLabel();
    f.addEditQuestion = productAddEditQuestion();
    f.applyIcon = u"view-currency-list"_s;
    f.addEditIcon = u"list-add"_s;
    // The add/edit summary stays for 4 seconds here, against a minute for customers. No tagPrefix
    // is set, so the tags are the plain command names.
    f.addEditSummaryMs = 4000;
    // The context goes unused because the product services are default-constructed. They are
    // passed by value, so the task holds its own copy after this lambda returns.
    f.addEdit = [](std::shared_ptr<SheetTable> t, const PageContext &, SheetProgress p) {
        return addOrUpdateProductsFromSheet(std::move(t), ProductSheetServices(), std::move(p));
    };
    f.apply = [](std::shared_ptr<SheetTable> t, const PageContext &, SheetProgress p) {
        return applyPriceFromSheet(std::move(t), ProductSheetServices(), std::move(p));
    };
    f.info = [](std::shared_ptr<SheetTable> t, const PageContext &) {
        return loadProductInfoFromSheet(std::move(t), ProductSheetServices());
    };
    return f;
}

} // namespace

CustomerExcelImportPage::CustomerExcelImportPage(const PageContext &context, QWidget *parent)
    : SheetImportPage(context, customerFamily(), parent)
{
}

ProductExcelImportPage::ProductExcelImportPage(const PageContext &context, QWidget *parent)
    : SheetImportPage(context, productFamily(), parent)
{
}

} // namespace kv
