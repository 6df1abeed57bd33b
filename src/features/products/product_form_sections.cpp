// The parts of the product form: the common, stock, pricing and info tabs and the quick form.
// Text and number fields are read back at Save (the form's input()); the switches, the kind,
// the chips, the dates and the pickers change the edited product at once.

#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/products/product_form.h"
#include "features/products/product_providers.h"
#include "features/selectors.h"
#include "models/market.h"
#include "widgets/amount_field.h"
#include "widgets/binary_choice_field.h"
#include "widgets/date_field.h"
#include "widgets/form_rows.h"
#include "widgets/menu_tile.h"
#include "widgets/network_image.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Tr priceText()
{
    return {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s};
}

Tr stockText()
{
    return {u"بون"_s, u"موجودی"_s, u"Stock"_s};
}

Tr firstSupplyText()
{
    return {u"بونی دەسپێک کاڵا"_s, u"موجودی اولیه کالا"_s, u"Product First Supply"_s};
}

Tr groupText()
{
    return {u"گروپ"_s, u"گروه"_s, u"Group"_s};
}

QString lastBuyPriceLabel()
{
    return Tr {u"دوایین "_s, u"آخرین"_s, u"Last"_s}.str() + u' '
        + Tr {u"نرخی کرین"_s, u"قیمت خرید"_s, u"Buy Price"_s}.str();
}

// Takes text that is already formatted, so rounding and grouping belong to the caller.
QString digits(const QString &latin)
{
    return toLocalDigits(currentProfile(), latin);
}

// The one name serves twice, as the widget's object name and as the key under which the form holds
// the field. No signal is connected here; a caller that must react to typing uses the returned
// edit.
QLineEdit *textField(ProductForm &form, QFormLayout *rows, const QString &name, const Tr &label,
                     const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    rows->addRow(label.str() + u": "_s, edit);
    form.addField(name, edit);
    return edit;
}

// A ratio keeps its decimals in every edition (the whole-amount formatter is for money): typed
// in any script, shown in the profile's digits.
void numberEntry(QLineEdit *edit)
{
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited comes from the user's typing and not from setText, so the setText below does not
    // call this slot again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
        const QString shown = digits(toLatinNumberText(typed));
        // Text already in the profile's digits is left alone, since setText would clear the undo
        // history and the selection on each key.
        if (shown == typed)
            return;
        // setText moves the cursor to the end, so its place is taken first and put back; without
        // this a digit typed in the middle would send the cursor to the end.
        const int cursor = edit->cursorPosition();
        edit->setText(shown);
        edit->setCursorPosition(cursor);
    });
}

// Hands the field to the form under its name, also when it is read-only. money marks an amount of
// money, as against a quantity or a percent.
AmountField *numberField(ProductForm &form, QFormLayout *rows, const QString &name,
                         const QString &label, double value, bool money, bool readOnly = false)
{
    auto *amount = new AmountField;
    amount->setName(name);
    amount->setMoney(money);
    AmountField::Options look = amount->options();
    look.fontSize = 14;
    // Dark enough to read on the field's light background (the narrow layout's button).
    look.colour = QColor(0x15, 0x65, 0xC0);
    amount->setOptions(look);
    amount->setLabel(label);
    amount->setValue(value);
    amount->setReadOnly(readOnly);
    addFieldRow(rows, amount);
    // In the label column, in the column's own font like the other labels.
    amount->caption()->setFont(QFont());
    form.addField(name, amount);
    return amount;
}

// The parent must already have a layout, as the widgets from column() do, because the group is
// added straight to it. The returned layout belongs to the group.
QVBoxLayout *card(QWidget *parent, const Tr &title, QWidget **box = nullptr)
{
    auto *group = new QGroupBox(title.str());
    parent->layout()->addWidget(group);
    if (box)
        *box = group;
    return new QVBoxLayout(group);
}

QFormLayout *formRows(QVBoxLayout *into)
{
    auto *rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    into->addLayout(rows);
    return rows;
}

// Returns a widget with no parent, so the caller takes it over. The tabs rely on its layout being
// a QVBoxLayout when they cast tab->layout(); another kind here would break those casts.
QWidget *column()
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->setSpacing(12);
    return w;
}

// The quantity split into units, then the plain value in brackets: a value of 30 with the unit
// name kg ends the line in (30 kg). The unit name does not pass through digits(), so it stays as
// stored.
QString stockLine(const Product &p)
{
    return stockText().str() + u" : "_s + digits(formatQuantityInUnits(p)) + u" | ("_s
        + digits(formatNumber(p.value)) + u' ' + p.unitName + u')';
}

void picture(ProductForm &form, QVBoxLayout *into)
{
    auto *image = new QLabel;
    image->setObjectName(u"productImage"_s);
    image->setPixmap(assetPixmap(u"assets/placeholder.png"_s, QSize(120, 120)));
    image->setAlignment(Qt::AlignCenter);
    into->addWidget(image);
    // The product's pictures, also for a new product.
    auto *edit = new QToolButton;
    edit->setObjectName(u"editImage"_s);
    edit->setText(u"✎"_s);
    edit->setToolTip(Tr {u"گەلەری"_s, u"گالری"_s, u"Gallery"_s});
    QObject::connect(edit, &QToolButton::clicked, &form, [&form] { Q_EMIT form.imageRequested(); });
    into->addWidget(edit, 0, Qt::AlignCenter);
    auto *id = new QLabel(digits(QString::number(form.product().id)));
    id->setObjectName(u"productId"_s);
    id->setAlignment(Qt::AlignCenter);
    into->addWidget(id);
}

// The name field and its error label work as a pair: the form is given the label through
// setNameError, and this row only takes care of hiding it.
void nameRow(ProductForm &form, QFormLayout *rows)
{
    QLineEdit *name = textField(form, rows, u"name"_s, {u"ناو"_s, u"نام"_s, u"Name"_s},
                                form.product().name);
    auto *error = new QLabel;
    error->setObjectName(u"nameError"_s);
    error->setStyleSheet(u"color:#B00020;"_s);
    error->hide();
    rows->addRow(QString(), error);
    form.setNameError(error);
    // The error goes at the first key the user types; a name set by code leaves it, as setText
    // does not send textEdited.
    QObject::connect(name, &QLineEdit::textEdited, error, &QWidget::hide);
}

void kindRow(ProductForm &form, QFormLayout *rows)
{
    auto *kind = new BinaryChoiceField;
    kind->setObjectName(u"kind"_s);
    kind->setChoices({0, Tr {u"بەرهەم"_s, u"کالا"_s, u"Goods"_s}.str()},
                     {1, Tr {u"service"_s, u"خدمت"_s, u"service"_s}.str()});
    kind->setValue(qint64(form.product().type));
    QObject::connect(kind, &BinaryChoiceField::valueCommitted, &form, [&form](const QVariant &v) {
        form.change([&](Product &p) { p.type = v.toLongLong(); });
    });
    rows->addRow(kind);
    form.addField(u"kind"_s, kind);
}

// Both buttons only ask the form for a scan: true means add to the text that is there, false means
// put the scan in its place. The common tab offers both, the quick form only the second.
void barcodeRow(ProductForm &form, QFormLayout *rows, bool withAppend)
{
    auto *barcode = new QLineEdit(form.product().barcode);
    barcode->setObjectName(u"barcode"_s);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(barcode, 1);
    if (withAppend) {
        auto *append = new QToolButton;
        append->setObjectName(u"appendScan"_s);
        append->setText(u"+"_s);
        append->setToolTip(Tr {u"زیادکردن"_s, u"افزودن"_s, u"Add"_s});
        append->setFixedWidth(50);
        QObject::connect(append, &QToolButton::clicked, &form, [&form] { Q_EMIT form.scanRequested(true); });
        line->addWidget(append);
    }
    auto *replace = new QToolButton;
    replace->setObjectName(u"replaceScan"_s);
    replace->setText(u"▦"_s);
    replace->setToolTip(Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s});
    replace->setFixedWidth(50);
    QObject::connect(replace, &QToolButton::clicked, &form, [&form] { Q_EMIT form.scanRequested(false); });
    line->addWidget(replace);
    rows->addRow(Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s}.str(), row);
    form.addField(u"barcode"_s, barcode);
}

// A category picked in the form waits in the state until Save, when productForSave puts it into
// the product. The pick must therefore come before the product's own category here, or a rebuilt
// tab would show the old name.
void categoryRow(ProductForm &form, QFormLayout *rows)
{
    const std::optional<CategoryItem> &picked = form.state()->pickedCategory();
    auto *name = new QLineEdit(picked ? picked->name : form.product().category.name);
    name->setObjectName(u"categoryname"_s);
    // Typing is shut off because a name alone gives no category id; a change goes through
    // categoryRequested.
    name->setReadOnly(true);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(name, 1);
    auto *pick = new QToolButton;
    pick->setObjectName(u"pickCategory"_s);
    pick->setText(u"…"_s);
    pick->setToolTip(groupText());
    pick->setFixedWidth(50);
    QObject::connect(pick, &QToolButton::clicked, &form, [&form] { Q_EMIT form.categoryRequested(); });
    line->addWidget(pick);
    rows->addRow(groupText().str(), row);
    form.addField(u"categoryname"_s, name);
}

// apply is copied into the connection, since the slot runs long after this call has returned. The
// switch carries its own text, so the row has no separate label.
QCheckBox *switchRow(ProductForm &form, QFormLayout *rows, const QString &name, const Tr &label,
                     bool on, std::function<void(Product &, bool)> apply)
{
    auto *box = new QCheckBox(label.str());
    box->setObjectName(name);
    // Set before the connection is made: toggled also follows setChecked, and building the form
    // would otherwise count as a change of the product.
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::toggled, &form, [&form, apply](bool checked) {
        form.change([&](Product &p) { apply(p, checked); });
    });
    rows->addRow(box);
    form.addField(name, box);
    return box;
}

QLabel *stockSummary(const Product &p)
{
    auto *summary = new QLabel(stockLine(p));
    summary->setObjectName(u"stockSummary"_s);
    summary->setWordWrap(true);
    summary->setMaximumWidth(700);
    summary->setAutoFillBackground(true);
    return summary;
}

// The currencies of sale and purchase; shown only when there are several.
MenuTile *currencyTile(ProductForm &form, const QString &name, qint64 currencyId, bool tappable)
{
    const QString value = currencyTable().nameOf(currencyId);
    // Currency id 0 stands for none, so the tile gets no value then, whatever nameOf returns for
    // it.
    auto *tile = new MenuTile({.title = Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s},
                               .value = currencyId != 0 ? std::optional(value) : std::nullopt,
                               .direction = currentProfile().textDirection});
    tile->setObjectName(name);
    form.addField(name, tile);
    // Only a tappable tile writes, and it writes sellCurrencyRef, so tappable must stay false for
    // the purchase currency.
    if (tappable) {
        QObject::connect(tile, &MenuTile::tapped, &form, [&form, tile] {
            QMenu menu(tile);
            for (const Currency &c : currencyTable().list()) {
                // The id is captured by value, as the loop's c is gone by the time an action is
                // chosen.
                menu.addAction(c.name, &form, [&form, id = c.id] {
                    form.change([id](Product &p) { p.sellCurrencyRef = id; });
                });
            }
            // The point is the tile's lower left corner, so the menu opens under it.
            menu.exec(tile->mapToGlobal(QPoint(0, tile->height())));
        });
    }
    return tile;
}

} // namespace

QWidget *ProductFormSections::common(ProductForm &form, bool wide)
{
    // No slot below captures p. A slot runs later, when the form may hold a changed product, so it
    // works on the one that form.change passes in.
    const Product &p = form.product();
    QWidget *tab = column();
    tab->setObjectName(u"commonTab"_s);
    auto *layout = static_cast<QVBoxLayout *>(tab->layout());
    if (wide)
        layout->addSpacing(30);
    picture(form, layout);
    QFormLayout *rows = formRows(layout);
    nameRow(form, rows);
    kindRow(form, rows);
    rows->addRow(stockSummary(p));
    textField(form, rows, u"code"_s, {u"کۆد"_s, u"کد"_s, u"Code"_s}, p.code);
    barcodeRow(form, rows, true);
    categoryRow(form, rows);
    textField(form, rows, u"description"_s, {u"تێبینی"_s, u"توضیح"_s, u"Description"_s},
              p.description);

    // The text comes from the brand and the clear button from the reference: a product with a
    // brandRef but no loaded brand shows no name and can still be cleared.
    auto *brand = new MenuTile({.title = Tr {u"brand"_s, u"برند"_s, u"brand"_s},
                                .value = p.brand ? std::optional(p.brand->name) : std::nullopt,
                                .clearable = p.brandRef.has_value(),
                                .direction = currentProfile().textDirection});
    brand->setObjectName(u"brand"_s);
    QObject::connect(brand, &MenuTile::tapped, &form, [&form] {
        // The coroutine lambda captures nothing and takes the form as a parameter. Parameters are
        // copied into the coroutine's frame, while captures live in the lambda object, which is
        // gone once the slot returns.
        [](QPointer<ProductForm> f) -> QCoro::Task<void> {
            const std::optional<Itemgroup> chosen
                = co_await pickItemGroup(*f->scope(), f, ItemgroupPart::ProductBrand);
            // The form may have been closed while the picker was open, so f is tested first. No
            // choice, or an id of 0 or less, leaves the brand as it was.
            if (f && chosen && chosen->id > 0)
                f->change([&](Product &q) {
                    // The reference and the brand are set together, so the id that is kept and the
                    // name that is shown agree.
                    q.brandRef = chosen->id;
                    q.brand = *chosen;
                });
        }(QPointer<ProductForm>(&form));
    });
    QObject::connect(brand, &MenuTile::cleared, &form, [&form] {
        form.change([](Product &q) {
            q.brandRef.reset();
            q.brand.reset();
        });
    });
    rows->addRow(brand);
    auto *visitor = new MenuTile({.title = Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s},
                                  .value = p.visitorGroup ? std::optional(p.visitorGroup->name)
                                                          : std::nullopt,
                                  .clearable = p.visitorGroupRef.has_value(),
                                  .direction = currentProfile().textDirection});
    visitor->setObjectName(u"visitorGroup"_s);
    QObject::connect(visitor, &MenuTile::cleared, &form, [&form] {
        form.change([](Product &q) {
            q.visitorGroupRef.reset();
            q.visitorGroup.reset();
        });
    });
    rows->addRow(visitor);

    switchRow(form, rows, u"active"_s, {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s}, p.active,
              [](Product &q, bool on) { q.active = on; });
    switchRow(form, rows, u"saleInApp"_s, {u"فرۆشی ئەپ"_s, u"فروش در اپ"_s, u"saleInApp"_s},
              p.saleInApp, [](Product &q, bool on) { q.saleInApp = on; });
    // The switch is the reverse of its bit: on clears bit 2. q.showFlag is the value at the moment
    // of the click, so a change made by the price switch in between is kept.
    switchRow(form, rows, u"showVisitor"_s,
              {u"نیشاندان بو سەردانکەر"_s, u"نمایش برای ویزیتور"_s, u"show For Visitor"_s},
              p.showVisitor(), [](Product &q, bool on) { q.showFlag = showFlagWith(q.showFlag, 2, on); });
    switchRow(form, rows, u"showPrice"_s, priceText(), p.showPrice(),
              [](Product &q, bool on) { q.showFlag = showFlagWith(q.showFlag, 4, on); });

    auto *chips = new QWidget;
    chips->setObjectName(u"type"_s);
    // Two by two, so the chips fit a narrow column.
    auto *chipRow = new QGridLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(chips);
    group->setExclusive(true);
    // The place in this list is the stored typeFlag, 0 for the first to 3 for the last, so a new
    // kind goes at the end; moving one would change what saved products mean.
    const QList<Tr> flags {{u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s},
                           {u"داشکاندنی ئەمڕۆ"_s, u"فروش ویژه"_s, u"specialselling"_s},
                           {u"زۆرترین فرۆشراو"_s, u"بیشترین فروش"_s, u"top selling"_s},
                           {u"نوێترین"_s, u"جدیدترین"_s, u"newest"_s}};
    // The index also gives the cell: chip 3 stands in row 3 / 2 = 1, column 3 % 2 = 1.
    for (int i = 0; i < flags.size(); ++i) {
        auto *chip = new QPushButton(flags.at(i).str());
        chip->setObjectName(u"typeFlag%1"_s.arg(i));
        chip->setCheckable(true);
        // In a dialog a push button is auto-default, and Enter in a text field could then press a
        // chip.
        chip->setAutoDefault(false);
        // A typeFlag outside 0 to 3 leaves no chip checked.
        chip->setChecked(p.typeFlag == i);
        group->addButton(chip, i);
        chipRow->addWidget(chip, i / 2, i % 2);
    }
    QObject::connect(group, &QButtonGroup::idClicked, &form, [&form](int id) {
        // idClicked also comes for a click on the chip already chosen; without this test that
        // would publish a change where there is none.
        if (form.edited().typeFlag != id)
            form.change([id](Product &q) { q.typeFlag = id; });
    });
    rows->addRow(chips);
    layout->addStretch();
    return tab;
}

// The first card takes input and the second only shows. On a wide form the unit fields are left
// out, because there productForSave takes the units from the grid rows.
QWidget *ProductFormSections::stock(ProductForm &form, bool wide)
{
    const Product &p = form.product();
    QWidget *tab = column();
    tab->setObjectName(u"stockTab"_s);
    QVBoxLayout *first = card(tab, stockText());
    QFormLayout *rows = formRows(first);
    numberField(form, rows, u"firstValue"_s, firstSupplyText(), p.firstValue, false);
    auto *unitName = new QLabel(p.units.isEmpty() ? QString() : p.units.first().name);
    unitName->setObjectName(u"firstUnitName"_s);
    QFont big = unitName->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    unitName->setFont(big);
    rows->addRow(QString(), unitName);
    if (!wide) {
        // value() gives a default unit when the index is past the end, so a product with no unit
        // or only one starts from defaults instead of reading outside the list.
        const ProductUnit u1 = p.units.value(0);
        const ProductUnit u2 = p.units.value(1);
        const Tr ratio = unitRatioText();
        const Tr value {u"ڕادە"_s, u"مقدار"_s, u"Value"_s};
        textField(form, rows, u"unit1name"_s, unitNameText(), u1.name);
        // Shows 1 whatever is stored, and cannot be typed over: the first unit is the one the
        // second unit's ratio counts in.
        QLineEdit *r1 = textField(form, rows, u"unit1ratio"_s, ratio, plainNumberText(1));
        r1->setReadOnly(true);
        r1->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        numberField(form, rows, u"unit1value"_s, value.str(), u1.value, false, true);
        QLineEdit *name2 = textField(form, rows, u"unit2name"_s, secondUnitNameText(), u2.name);
        const QString ratioText = plainNumberText(u2.ratio);
        QLineEdit *r2 = textField(form, rows, u"unit2ratio"_s, ratio, ratioText);
        numberEntry(r2);
        keepStartText(form, u"unit2ratio"_s, ratioText);
        numberField(form, rows, u"unit2value"_s, value.str(), u2.value, false, true);
        // textChanged also follows a name set by code, which textEdited would miss. The tab chosen
        // is the one the state already holds, so the user stays on it.
        QObject::connect(name2, &QLineEdit::textChanged, &form,
                         [&form] { form.selectTab(form.state()->tab()); });
    }
    QVBoxLayout *second = card(tab, stockText());
    auto *reserved = new QLabel(Tr {u"تەرخانکراو"_s, u"رزرو"_s, u"Reserved"_s}.str() + u" : "_s
                                + digits(formatNumber(p.reservedValue)));
    reserved->setObjectName(u"reserved"_s);
    second->addWidget(reserved);
    auto *line = new QLabel(stockLine(p));
    line->setObjectName(u"stockLine"_s);
    line->setWordWrap(true);
    second->addWidget(line);
    auto *table = new QGridLayout;
    table->addWidget(new QLabel(unitNameText().str()), 0, 0);
    table->addWidget(new QLabel(unitRatioText().str()), 0, 1);
    int at = 1;
    // at moves on only for a unit that is shown, so a nameless one leaves no empty row: with the
    // second of three units nameless, the others stand in rows 1 and 2 under the headings in row
    // 0.
    for (const ProductUnit &u : p.units) {
        if (u.name.isEmpty())
            continue;
        table->addWidget(new QLabel(u.name), at, 0);
        table->addWidget(new QLabel(digits(formatNumber(u.ratio))), at, 1);
        ++at;
    }
    second->addLayout(table);
    static_cast<QVBoxLayout *>(tab->layout())->addStretch();
    return tab;
}

// The narrow layout edits the unit prices here; in the wide one they come from the grid. The last,
// current and average purchase prices are read-only in both.
QWidget *ProductFormSections::pricing(ProductForm &form, bool wide)
{
    const Product &p = form.product();
    QWidget *tab = column();
    tab->setObjectName(u"pricingTab"_s);
    QVBoxLayout *box = card(tab, {u"نرخدانان"_s, u"قیمت گذاری"_s, u"Pricing"_s});
    QFormLayout *rows = formRows(box);
    if (!wide) {
        const ProductUnit u1 = p.units.value(0);
        const ProductUnit u2 = p.units.value(1);
        numberField(form, rows, u"SalePrice"_s, priceText().str() + u' ' + u1.name, u1.salePrice, true);
        numberField(form, rows, u"PriceBack"_s,
                    Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s}.str() + u' '
                        + u1.name,
                    u1.salePrice2, true);
        numberField(form, rows, u"unit2price"_s, priceText().str() + u' ' + u2.name, u2.salePrice,
                    true);
    }
    // With one currency or none there is nothing to choose, and this tab then adds no field called
    // sellCurrency.
    if (currencyTable().size() > 1)
        rows->addRow(currencyTile(form, u"sellCurrency"_s, p.sellCurrencyRef, true));
    numberField(form, rows, u"firstPurchasePrice"_s,
                Tr {u"نرخی کڕینی سهرهتا"_s, u"قیمت خرید اولیه"_s, u"firstPurchasePrice"_s},
                p.firstPurchasePrice, true);
    numberField(form, rows, u"PurchasePrice"_s, lastBuyPriceLabel(), p.lastPurchasePrice, true, true);
    numberField(form, rows, u"curPrice"_s,
                Tr {u"نرخی کڕێنی ئێستایی"_s, u"قیمت خرید جاری"_s, u"curPrice"_s}, p.curPrice, true,
                true);
    if (currencyTable().size() > 1)
        rows->addRow(currencyTile(form, u"buyCurrency"_s, p.buyCurrencyRef, false));
    numberField(form, rows, u"avgPurchasePrice"_s,
                Tr {u"نرخی كڕینی مامناوهند"_s, u"قیمت خرید میانگین"_s, u"average Purchase Price"_s},
                p.avgPurchasePrice, true, true);
    AmountField *discount = numberField(form, rows, u"discountPercent"_s,
                                        Tr {u"داشکاندن لەسەدا"_s, u"تخفیف %"_s, u"Discount Percent"_s},
                                        p.discount, false);
    discount->setAutoFillBackground(true);
    static_cast<QVBoxLayout *>(tab->layout())->addStretch();
    return tab;
}

// The fields here reach the product by three roads: the expiry date at once, the models through
// the form's state, and the numbers and the link at Save.
QWidget *ProductFormSections::info(ProductForm &form)
{
    const Product &p = form.product();
    QWidget *tab = column();
    tab->setObjectName(u"infoTab"_s);
    QVBoxLayout *box = card(tab, {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s});
    QFormLayout *rows = formRows(box);
    numberField(form, rows, u"visitorPercent"_s, Tr {u"بيی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Amount"_s},
                p.visitorPercent, false);
    auto *expire = new MaskedDateField;
    expire->setName(u"expireDate"_s);
    // Named by the form's label column; the field's own caption would make it 500 wide.
    expire->setLabel(QString());
    expire->setValue(p.expireDate);
    QObject::connect(expire, &MaskedDateField::valueCommitted, &form, [&form](const DateTime &d) {
        form.change([&](Product &q) { q.expireDate = d; });
    });
    rows->addRow(Tr {u"کاتی بەسەرچون"_s, u"تاریخ انقضا"_s, u"expire Date"_s}.str(), expire);
    form.addField(u"expireDate"_s, expire);
    // Read-only and not given to form.addField, so this tab registers no input for it.
    auto *current = new MaskedDateField;
    current->setName(u"curExpireDate"_s);
    current->setLabel(QString());
    current->setValue(p.curExpireDate);
    current->setReadOnly(true);
    rows->addRow(Tr {u"کاتی بەسەرچونی ئێستایی"_s, u"تاریخ انقضای جاری"_s, u"curExpireDate"_s}.str(),
                 current);
    numberField(form, rows, u"orderPoint"_s, u"orderPoint"_s, p.orderPoint, false);
    auto *models = new ModelTagsField(p.models);
    form.addField(u"models"_s, models);
    // The models go to the state and not to the product. They stay none there until the user
    // changes them, and while they are none productForSave keeps the product's own list.
    QObject::connect(models, &ModelTagsField::modelsChanged, &form,
                     [&form](const QStringList &m) { form.state()->setModels(m); });
    rows->addRow(models);
    textField(form, rows, u"link"_s, {u"لینک"_s, u"لینک"_s, u"Link"_s}, p.link);
    static_cast<QVBoxLayout *>(tab->layout())->addStretch();
    return tab;
}

// Works on the first unit alone: its name stands in the price labels, and at Save quickFormUnits
// puts the sale price into that unit and keeps the other named ones.
QWidget *ProductFormSections::quick(ProductForm &form)
{
    const Product &p = form.product();
    QWidget *tab = column();
    tab->setObjectName(u"quickForm"_s);
    auto *layout = static_cast<QVBoxLayout *>(tab->layout());
    picture(form, layout);
    QFormLayout *rows = formRows(layout);
    nameRow(form, rows);
    kindRow(form, rows);
    numberField(form, rows, u"firstValue"_s, firstSupplyText(), p.firstValue, false);
    if (p.id >= 1)
        rows->addRow(stockSummary(p));
    // A product without units gives an empty name here and a price of 0 below; quickFormUnits
    // makes its first unit at Save.
    const QString firstUnit = p.units.isEmpty() ? QString() : p.units.first().name;
    // Editable here, unlike the pricing tab.
    numberField(form, rows, u"PurchasePrice"_s, lastBuyPriceLabel() + u' ' + firstUnit,
                p.lastPurchasePrice, true);
    numberField(form, rows, u"SalePrice"_s, priceText().str() + u' ' + firstUnit,
                p.units.isEmpty() ? 0 : p.units.first().salePrice, true);
    textField(form, rows, u"code"_s, {u"کۆد"_s, u"کد"_s, u"Code"_s}, p.code);
    barcodeRow(form, rows, false);
    categoryRow(form, rows);
    switchRow(form, rows, u"active"_s, {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s}, p.active,
              [](Product &q, bool on) { q.active = on; });
    layout->addStretch();
    return tab;
}

} // namespace kv
