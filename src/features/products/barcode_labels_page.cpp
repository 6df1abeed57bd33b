/*
 * Lets the user set a label layout, tick products in a grid with a count for each, and open the
 * print preview. The form, the sample label and the grid share one BarcodeLabelsState: edits and
 * checks go through the functions of barcode_labels into that state, and showSettings then brings
 * the fields and the sample up to date. Products come either from the caller or from loadPicker,
 * which reads the catalogue page by page and puts the outcome into the state before the view shows
 * it.
 */
#include "features/products/barcode_labels_page.h"

#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/page_state.h"
#include "features/products/product_providers.h"
#include "features/routes.h"
#include "models/market.h"
#include "widgets/data_grid.h"
#include "widgets/grid_columns.h"
#include "widgets/icons.h"
#include "widgets/in_sight.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"

#include <QCheckBox>
#include <algorithm>
#include <tuple>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The order here is the order of the form's rows. The names also serve as object names, as keys of
// m_fields and as the fields editLabelField knows, so a new one has to be added in fieldText and
// there as well.
const QStringList &formFields()
{
    static const QStringList fields {u"itemCount"_s,    u"columnCount"_s,  u"widthItem"_s,
                                     u"heightItem"_s,   u"spacingItemV"_s, u"spacingItemH"_s,
                                     u"scale"_s,        u"fontSizeText"_s};
    return fields;
}

QString fieldText(const BarcodeLabelSettings &s, const QString &field)
{
    // A name not handled below would read as 0.
    double v = 0;
    if (field == u"itemCount"_s)
        v = s.itemCount;
    else if (field == u"columnCount"_s)
        v = s.columnCount;
    else if (field == u"widthItem"_s)
        v = s.widthItem;
    else if (field == u"heightItem"_s)
        v = s.heightItem;
    else if (field == u"spacingItemV"_s)
        v = s.spacingItemV;
    else if (field == u"spacingItemH"_s)
        v = s.spacingItemH;
    else if (field == u"scale"_s)
        v = s.scale;
    else if (field == u"fontSizeText"_s)
        v = s.fontSizeText;
    // The default number format drops needless zeros: 400 shows as 400 and 12.5 as 12.5.
    return toLocalDigits(currentProfile(), QString::number(v));
}

// The sample label: the first chosen product with a barcode, else a sample code.
class SampleLabel : public QWidget
{
public:
    SampleLabel(BarcodeLabelsState *state, QWidget *parent)
        : QWidget(parent)
        , m_state(state)
    {
        setObjectName(u"sampleLabel"_s);
        setMinimumSize(300, 260);
    }

protected:
    // Reads the state at each paint, so a change of settings or labels needs no more than
    // update().
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // paintLabel draws only black and no background of its own, so the paper is laid down
        // first.
        painter.fillRect(rect(), Qt::white);
        Product shown = createEmptyProduct();
        shown.barcode = u"123458787979"_s;
        // Takes the first label in the order they were chosen; the item count plays no part.
        for (const Product &p : m_state->labels)
            if (!p.barcode.isEmpty()) {
                shown = p;
                break;
            }
        // One label gets the whole widget less 6 on each side: 288 by 248 at the minimum size.
        paintLabel(painter, QRectF(rect()).adjusted(6, 6, -6, -6), shown, m_state->settings);
    }

private:
    BarcodeLabelsState *m_state;
};

// The field names must match the keys of barcodeLabelPickerRow. Of these columns only the count
// can be edited.
QList<GridColumn> pickerColumns()
{
    QList<GridColumn> out;
    GridColumn row = buildRowActionsGridColumn();
    row.title = QString();
    row.width = 120;
    row.rowCheckBox = true;
    row.editable = false;
    row.inFilterMenu = false;
    out.append(row);
    // Shared by the four number columns, which differ in field, title and whether they can be
    // edited.
    const auto number = [](const QString &field, const Tr &title, bool editable) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.type = GridColumnType::Number;
        c.numberPattern = currentProfile().numberPattern;
        c.editable = editable;
        c.formatter = [](const QVariant &v) {
            return toLocalDigits(currentProfile(), formatNumber(gridCellNumber(v)));
        };
        return c;
    };
    GridColumn id = number(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, false);
    id.width = 70;
    out.append(id);
    // A code and a barcode read as the label prints them, left to right.
    for (const auto &[field, title, isCode] : QList<std::tuple<QString, Tr, bool>> {
             {u"name"_s, Tr {u"ناو"_s, u"نام"_s, u"Name"_s}, false},
             {u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, true},
             {u"barcode"_s, Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s}, true}}) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.editable = false;
        c.width = isCode ? 130 : 180;
        if (isCode)
            c.formatter = [](const QVariant &v) { return isolatedCode(v.toString()); };
        else
            c.formatter = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
        out.append(c);
    }
    out.append(number(u"price"_s, Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}, false));
    out.append(number(u"value"_s, Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, false));
    GridColumn count = number(u"count"_s, Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s}, true);
    // "x" is no number, so the edit is sure to fail, and its message is the one the form gives for
    // a bad item count.
    count.numberRefusal
        = editLabelField(BarcodeLabelSettings {}, u"itemCount"_s, u"x"_s, 0).message;
    out.append(count);
    return out;
}

} // namespace

// The price is converted to the default currency here, and rowToLabelProduct reads it back from
// the row, so the label prints the converted amount. The count starts at one label.
GridRowData barcodeLabelPickerRow(const Product &p)
{
    return {{u""_s, p.id},
            {u"id"_s, p.id},
            {u"name"_s, p.name},
            {u"code"_s, p.code},
            {u"barcode"_s, p.barcode},
            {u"price"_s, amountInDefaultCurrency(p.sellCurrencyRef, p.price)},
            {u"value"_s, p.value},
            {u"count"_s, 1}};
}

// Rebuilds only what the grid carries; the rest stays as in an empty product. The id has to
// survive, as the copies of a product are found by it. `value` takes the row's label count, not
// its value column.
Product rowToLabelProduct(const GridRowData &row)
{
    Product p = createEmptyProduct();
    p.id = qint64(gridCellNumber(row.value(u"id"_s)));
    p.name = row.value(u"name"_s).toString();
    p.price = gridCellNumber(row.value(u"price"_s));
    p.code = row.value(u"code"_s).toString();
    p.barcode = row.value(u"barcode"_s).toString();
    p.value = gridCellNumber(row.value(u"count"_s));
    return p;
}

BarcodeLabelsPage::BarcodeLabelsPage(const PageContext &context, const QList<Product> &products,
                                     QWidget *parent)
    : FeaturePage(context, u"barcodeLabelsPage"_s, Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s},
                  parent)
{
    // May be null, in which case the page runs on default settings and savePreferences stores
    // nothing.
    const auto settings = scope().read(appSettingsProvider);
    m_state = &pageState<BarcodeLabelsState>(u"BarcodeLabelsState"_s, context, this, [&] {
        auto made = std::make_unique<BarcodeLabelsState>(
            settings ? loadBarcodeConf(*settings) : BarcodeLabelSettings {});
        made->offered = products;
        return made;
    });

    auto *print = new QToolButton;
    print->setObjectName(u"printLabels"_s);
    print->setIcon(namedIcon(u"document-print"_s));
    print->setToolTip(Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s});
    connect(print, &QToolButton::clicked, this, &BarcodeLabelsPage::openLabelSheetPreview);
    addTitleAction(print);

    auto *body = new QSplitter(Qt::Horizontal);
    auto *formSide = new QWidget;
    auto *formColumn = new QVBoxLayout(formSide);
    formColumn->addWidget(buildForm());
    // Needs m_state, which it reads when painting, so it is made after the state.
    m_sample = new SampleLabel(m_state, formSide);
    formColumn->addWidget(m_sample);
    formColumn->addStretch(1);
    formSide->setMaximumWidth(320);
    body->addWidget(formSide);

    // Runs when the view has a list to show, and builds either the grid or the text for an empty
    // one.
    auto *pickerView = loadView<QList<Product>>([this](const QList<Product> &list,
                                                       QWidget *) -> QWidget * {
        if (list.isEmpty()) {
            // No grid is shown in this case, so the member must not keep pointing at an earlier
            // one.
            m_grid = nullptr;
            auto *empty = new QLabel(noMoreItemsText());
            empty->setObjectName(u"labelPickerEmpty"_s);
            empty->setAlignment(Qt::AlignCenter);
            return empty;
        }
        m_grid = new DataGrid;
        m_grid->setObjectName(u"labelPicker"_s);
        m_grid->setColumns(pickerColumns());
        m_grid->setCellEditing(true);
        // Labels are picked by their price and value and counted in their own column.
        keepColumnsInSight(m_grid, {u"price"_s, u"value"_s, u"count"_s});
        QList<GridRowData> rows;
        rows.reserve(list.size());
        for (const Product &p : list)
            rows.append(barcodeLabelPickerRow(p));
        m_grid->model()->setRows(rows);
        // Built again (a language switch): the products chosen show as chosen, with their
        // counts, before the checks are followed.
        for (int r = 0; r < m_grid->model()->displayedCount(); ++r) {
            // Copies are counted by id: three entries of one product in the state give its row the
            // count 3 and a check.
            const qint64 id
                = qint64(gridCellNumber(m_grid->model()->displayedRow(r).value(u"id"_s)));
            const auto copies = std::count_if(m_state->labels.cbegin(), m_state->labels.cend(),
                                              [id](const Product &p) { return p.id == id; });
            if (copies == 0)
                continue;
            m_grid->model()->setCell(r, u"count"_s, double(copies), false);
            m_grid->model()->setChecked(r, true);
        }
        // Connected only after the loop above: a restored check that reached onChecked would add
        // the same copies a second time.
        connect(m_grid, &DataGrid::rowCheckedChanged, this, &BarcodeLabelsPage::onChecked);
        connect(m_grid, &DataGrid::cellChanged, this, [this](const GridCellChange &change) {
            if (change.field != u"count"_s)
                return;
            // Refused on any row, so that a row checked later never takes letters for 1.
            const int count = int(gridCellNumber(change.value));
            // Only whole numbers from 1 pass: 0, 2.5 (cut to 2, so unequal) and a value left as
            // text are refused, and the cell gets its previous value back.
            if (count < 1 || change.value.typeId() == QMetaType::QString
                || gridCellNumber(change.value) != count) {
                showLongSnackBar(
                    editLabelField(m_state->settings, u"itemCount"_s, u"x"_s, 0).message);
                m_grid->model()->setCell(change.rowIndex, u"count"_s, change.previous, false);
                return;
            }
            // An unchecked row just keeps the new count in its cell; onChecked reads it from there
            // when the row is ticked.
            if (!m_grid->model()->isChecked(change.rowIndex))
                return;
            recountLabelProduct(m_state->labels, m_state->settings,
                                rowToLabelProduct(m_grid->model()->displayedRow(change.rowIndex)),
                                count);
            showSettings();
        });
        return m_grid;
    });
    body->addWidget(pickerView);
    // Extra width goes to the picker, while the form side stays within its 320.
    body->setStretchFactor(1, 1);
    setBody(body);

    // Fires once per start; loadPicker starts it again for as long as it wants another try.
    m_retry.setSingleShot(true);
    m_retry.setInterval(3000);
    connect(&m_retry, &QTimer::timeout, this, &BarcodeLabelsPage::refresh);
    connect(this, &QObject::destroyed, &m_retry, &QTimer::stop);
    // Products handed over by the caller are shown without a request; without them the view waits
    // for the load below.
    m_state->picker = m_state->offered.isEmpty() ? AsyncValue<QList<Product>>::loading()
                                                 : AsyncValue<QList<Product>>::data(m_state->offered);
    pickerView->setValue(m_state->picker);
    // Comes last because loadPicker looks for the view inside the body, which has to be in place
    // by then.
    if (m_state->offered.isEmpty())
        refresh();
}

// Fills the fields from the state, so the state must exist before this is called.
QWidget *BarcodeLabelsPage::buildForm()
{
    auto *form = new QWidget;
    auto *layout = new QFormLayout(form);
    for (const QString &name : formFields()) {
        auto *edit = new QLineEdit(fieldText(m_state->settings, name));
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        m_fields.insert(name, edit);
        layout->addRow(labelFieldLabel(name), edit);
        // Follows Enter or leaving the field, not each key, so a half-typed number is not refused.
        connect(edit, &QLineEdit::editingFinished, this, [this, name] { applyField(name); });
    }
    m_price = new QCheckBox(Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s});
    m_price->setObjectName(u"showPrice"_s);
    // Set before the signal is connected, so showing the stored value does not save it again.
    m_price->setChecked(m_state->settings.showPrice);
    m_page = new QCheckBox(Tr {u"ڵاپەڕە"_s, u"صفحه"_s, u"Page"_s});
    m_page->setObjectName(u"onePageMulti"_s);
    m_page->setChecked(m_state->settings.onePageMulti);
    layout->addRow(m_price);
    layout->addRow(m_page);
    connect(m_price, &QCheckBox::toggled, this, [this](bool on) {
        m_state->settings.showPrice = on;
        savePreferences();
        m_sample->update();
    });
    // The sample is not repainted here, since this switch decides the number of pages and not the
    // look of a label.
    connect(m_page, &QCheckBox::toggled, this, [this](bool on) {
        m_state->settings.onePageMulti = on;
        savePreferences();
    });
    return form;
}

// Null for a name that is not in the form.
QLineEdit *BarcodeLabelsPage::field(const QString &name) const
{
    return m_fields.value(name);
}

// Passes the typed text through editLabelField with the present number of labels as the limit of
// the item count. On a refusal the state stays as it was.
void BarcodeLabelsPage::applyField(const QString &name)
{
    QLineEdit *edit = m_fields.value(name);
    if (!edit)
        return;
    const LabelFieldEdit done
        = editLabelField(m_state->settings, name, edit->text(), int(m_state->labels.size()));
    if (!done.settings) {
        showLongSnackBar(done.message);
        // Puts the value still in force back in place of the refused text.
        edit->setText(fieldText(m_state->settings, name));
        return;
    }
    m_state->settings = *done.settings;
    // The item count is not part of the stored layout, so a change of it has nothing to save.
    if (name != u"itemCount"_s)
        savePreferences();
    showSettings();
}

// Writes the whole layout, not just the field that changed.
void BarcodeLabelsPage::savePreferences()
{
    if (const auto settings = scope().read(appSettingsProvider))
        saveBarcodeConf(*settings, m_state->settings);
}

void BarcodeLabelsPage::showSettings()
{
    // The field being typed in is left alone, so an update from elsewhere does not overwrite the
    // user's text.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        if (!it.value()->hasFocus())
            it.value()->setText(fieldText(m_state->settings, it.key()));
    m_sample->update();
}

// Takes the product from the row as displayed, so its count and price are those the user sees.
// Checking adds at least one label, whatever the count cell holds.
void BarcodeLabelsPage::onChecked(int displayRow, bool checked)
{
    const GridRowData row = m_grid->model()->displayedRow(displayRow);
    const Product product = rowToLabelProduct(row);
    if (checked)
        checkLabelProduct(m_state->labels, m_state->settings, product,
                          qMax(1, int(gridCellNumber(row.value(u"count"_s)))));
    else
        uncheckLabelProduct(m_state->labels, m_state->settings, product);
    // The item count has moved with the labels, and the sample may now show another product.
    showSettings();
}

// The request takes copies of the labels and settings as they are at this moment.
void BarcodeLabelsPage::openLabelSheetPreview()
{
    pushRoute(*router(), routes::printViewer,
              labelSheetPrintRequest(m_state->labels, m_state->settings));
}

// Called by the constructor and by the retry timer. While a load is running a further call does
// nothing, so two loads cannot overlap.
void BarcodeLabelsPage::refresh()
{
    if (m_loading)
        return;
    QCoro::connect(loadPicker(), this, [] {});
}

QCoro::Task<void> BarcodeLabelsPage::loadPicker()
{
    // The page can be closed while a request is under way; this pointer then turns null.
    QPointer<BarcodeLabelsPage> self(this);
    // Set before the first wait, so refresh sees it at once.
    m_loading = true;
    m_requestedPages.clear();
    // A copy of the shared filter, so the larger page size and the page number below stay local to
    // this load.
    ProductListFilter filter = scope().read(productFilterProvider)->value;
    filter.take = 1000;
    const ProductRepository repository = scope().read(productRepositoryProvider);
    // Page after page while they come back full.
    QList<Product> all;
    std::optional<QString> failure;
    // Ends at the first page with fewer than 1000 products: 2300 take three requests, and exactly
    // 2000 also take three, the last one empty.
    for (int page = 1;; ++page) {
        filter.page = page;
        m_requestedPages.append(page);
        const ApiResult<QList<Product>> result = co_await repository.repoListProducts(filter);
        // Has to come before any member is touched after the wait.
        if (!self)
            co_return;
        if (!apiResultHasNoError(result) || !result.data()) {
            // Pages already read are dropped: the view gets the error and not a partial list.
            failure = errorMessageOf(result);
            break;
        }
        all += *result.data();
        if (result.data()->size() < filter.take)
            break;
    }
    // Cleared before the timer is started, or the retry would find a load still running and do
    // nothing.
    m_loading = false;
    BarcodeLabelsState &s = *m_state;
    s.picker = failure ? AsyncValue<QList<Product>>::error(*failure)
                       : AsyncValue<QList<Product>>::data(all);
    // An empty catalogue may still be filling: a few more tries, still waiting, then the
    // list's end.
    if (s.picker.hasData() && s.picker.value()->isEmpty() && s.emptyRetries < 3) {
        // Counted in the state, up to 3. Each retry waits 3 seconds and the view shows loading
        // meanwhile; once the count is used up, the empty list stands and the builder shows its
        // text.
        ++s.emptyRetries;
        s.picker = AsyncValue<QList<Product>>::loading();
        m_retry.start();
    }
    // The state already holds the outcome, so without a view in the body nothing is lost.
    if (auto *view = body()->findChild<AsyncValueView<QList<Product>> *>())
        view->setValue(s.picker);
}

} // namespace kv
