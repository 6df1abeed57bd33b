/*
 * Holds one wastage entry while it is edited, derives its amount, stock and refusal, and sends it.
 * Setters that touch price or quantity recompute the amount as value times fee and emit changed().
 * save() and remove() share one busy flag, and the user's right to the kind of entry is checked
 * before either call goes out. After a created entry the form starts anew; an updated one keeps
 * its values.
 */
#include "features/events/wastage/wastage_state.h"

#include "api/access_rights.h"
#include "api/error_decoding.h"
#include "core/texts.h"
#include "models/enum_names.h"
#include "models/market.h"
#include "models/trans_type.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

struct Kind
{
    qint64 type;
    Tr text;
};

const QList<Kind> &kinds()
{
    // Kept as Tr: the text is read in the language of the moment.
    static const QList<Kind> all {
        {21, Tr {u"راستکردنەوە(زیادکردنی کۆگا)"_s, u"مغایرت (اضافات انبار)"_s, u"Contrast Positive"_s}},
        {22, Tr {u"راستکردنەوە(کەم کردنی کۆگا)"_s, u"مغایرت (کسری انبار)"_s, u"Contrast Negative"_s}},
        {23, Tr {u"تێكچوهكانی کە بۆ فرۆش دەبن"_s, u"ضایعات قابل فروش"_s, u"Sellable Wastage "_s}},
        {24, Tr {u"تێكچوهكانی کە نافرۆشرێن"_s, u"ضایعات غیر قابل فروش"_s, u"UnSellable Wastage "_s}},
        {25, Tr {u"بەرهەم"_s, u"محصول تولیدی"_s, u"Production"_s}},
        {26, Tr {u"بەكاردەهێنرێت"_s, u"مصرفی"_s, u"Use"_s}},
    };
    return all;
}

QString noRightText()
{
    return Tr {u"دەسەڵاتی ئەم کارەت نییە"_s, u"اجازه این کار را ندارید"_s,
               u"You may not do this"_s};
}

} // namespace

QString wastageKindText(qint64 type)
{
    for (const Kind &k : kinds()) {
        if (k.type == type)
            return k.text.str();
    }
    return {};
}

// 26 is skipped in the search because it is also the answer for an unknown text. Texts are
// compared in the current language, so one kept from before a language switch can end as 26 too.
qint64 wastageKindCode(const QString &text)
{
    for (const Kind &k : kinds()) {
        if (k.type != 26 && k.text.str() == text)
            return k.type;
    }
    return 26;
}

// The order on screen is not the order of the codes, so an index in the box is not a code; convert
// through the text.
QStringList wastageKindChoices()
{
    QStringList texts;
    for (const qint64 type : {22, 21, 24, 23, 25, 26})
        texts << wastageKindText(type);
    return texts;
}

WastageFormState::WastageFormState(std::optional<WastageRecord> opened,
                                   WastageRepository repository)
    : product(createEmptyProduct())
    , currencyRef(defaultCurrency().id)
    , date(DateTime::currentDateTime())
    , m_repository(std::move(repository))
{
    if (!opened)
        return;
    type = opened->type;
    // An entry without an id only preselects the kind; the rest keeps the defaults of a new entry.
    if (!opened->id)
        return;
    id = opened->id;
    if (opened->Product)
        product = *opened->Product;
    else
        product.id = opened->productRef.value_or(0);
    unitName = opened->unitName.value_or(product.unitName);
    unitRatio = opened->unitRatio.value_or(1);
    value = opened->value.value_or(0);
    // Marks the stored value as a readable number, so quantityProblem() does not take the
    // untouched field for an empty one.
    quantityRefusal = NumberRefusal::None;
    // A stored 4 for 100 gives a fee of 25, and a change to 6 then gives 150. A value of 0 gives
    // fee 0 and avoids the division.
    amount = opened->amount.value_or(0);
    // The fee is what the stored amount says of one unit, so the first edit keeps the price.
    fee = value != 0 ? amount / value : 0;
    currencyRef = opened->currencyRef.value_or(currencyRef);
    if (opened->date)
        date = *opened->date;
    description = opened->description.value_or(QString());
    projectRef = opened->projectRef.value_or(0);
}

void WastageFormState::chooseProduct(const Product &p)
{
    product = p;
    // The current price wins; the average purchase price steps in only when it is 0. A quantity
    // typed earlier stays, so 3 at 200 becomes 600 at once.
    fee = p.curPrice != 0 ? p.curPrice : p.avgPurchasePrice;
    if (!p.units.isEmpty()) {
        unitName = p.units.first().name;
        unitRatio = p.units.first().ratio;
    } else {
        unitName = p.unitName;
        unitRatio = 1;
    }
    amount = value * fee;
    Q_EMIT changed();
}

void WastageFormState::chooseUnit(const QString &name)
{
    unitName = name;
    // A name not in the list, such as a stored unit the product no longer has, keeps the present
    // fee and ratio.
    for (const ProductUnit &u : std::as_const(product.units)) {
        if (u.name == name) {
            fee = u.salePrice;
            unitRatio = u.ratio;
            break;
        }
    }
    amount = value * fee;
    Q_EMIT changed();
}

void WastageFormState::chooseKind(const QString &kindText)
{
    type = wastageKindCode(kindText);
    Q_EMIT changed();
}

void WastageFormState::setQuantity(double quantity)
{
    value = quantity;
    quantityRefusal = NumberRefusal::None;
    amount = value * fee;
    Q_EMIT changed();
}

void WastageFormState::setQuantityText(const QString &text)
{
    const NumberRead read = readTypedNumber(text);
    // Unreadable text counts as 0 in the amount, while quantityRefusal keeps the reason, so an
    // empty field and a wrong one get different messages.
    value = read.value.value_or(0);
    quantityRefusal = read.refusal;
    amount = value * fee;
    Q_EMIT changed();
}

QString WastageFormState::quantityProblem() const
{
    if (quantityRefusal == NumberRefusal::Empty)
        return Tr {u"ژمارە پێویستە"_s, u"تعداد الزامی است"_s, u"Quantity Required"_s};
    if (quantityRefusal != NumberRefusal::None || value <= 0)
        return Tr {u"ژمارە نادروستە"_s, u"تعداد نامعتبر است"_s, u"Quantity Invalid"_s};
    return {};
}

QStringList WastageFormState::unitChoices() const
{
    QStringList names;
    for (const ProductUnit &u : product.units)
        names << u.name;
    // The unit in use must stay selectable: with units box and piece and a stored bag, the list is
    // bag, box, piece.
    if (!unitName.isEmpty() && !names.contains(unitName))
        names.prepend(unitName);
    if (names.isEmpty() && !product.unitName.isEmpty())
        names << product.unitName;
    return names;
}

double WastageFormState::stockAfter() const
{
    if (!type)
        return stockNow();
    // Stock is counted in pieces: 2 units of 12.5 are 25, so a stock of 100 becomes 125 for kinds
    // 21 and 25 and 75 for the others.
    const double pieces = value * unitRatio;
    return *type == 21 || *type == 25 ? stockNow() + pieces : stockNow() - pieces;
}

QString WastageFormState::refusal() const
{
    if (product.id <= 0)
        return Tr {u"بەرهەم پێویستە"_s, u"کالا الزامی است"_s, u"Product Required"_s};
    if (!type)
        return Tr {u"جۆر پێویستە"_s, u"نوع الزامی است"_s, u"Type Required"_s};
    if (const QString quantity = quantityProblem(); !quantity.isEmpty())
        return quantity;
    if (unitName.isEmpty())
        return Tr {u"یەکە پێویستە"_s, u"واحد الزامی است"_s, u"Unit Required"_s};
    return {};
}

WastageRecord WastageFormState::record() const
{
    WastageRecord r;
    if (isStored())
        r.id = id;
    r.productRef = product.id;
    r.value = value;
    r.date = date;
    r.description = description;
    r.type = type.value_or(0);
    r.amount = amount;
    r.unitName = unitName;
    r.unitRatio = unitRatio; // 12.5 pieces a unit stays 12.5
    r.currencyRef = currencyRef;
    r.currencyRatioM = 1;
    r.currencyRatioD = 1;
    r.baseAmount = product.value;
    r.typeDes = wastageKindText(type.value_or(0));
    r.projectRef = projectRef;
    return r;
}

QCoro::Task<QString> WastageFormState::save()
{
    QPointer<WastageFormState> self(this);
    if (m_busy)
        co_return QString(); // the call under way decides
    if (const QString refused = refusal(); !refused.isEmpty())
        co_return refused;
    // The kind's code doubles as the TransType index, so the right is asked for this very kind; a
    // code outside the enum falls back to Wastages.
    const TransType kind = enumFromIndex<TransType>(type.value_or(0), TransType::Wastages);
    if (!hasAccess(kind, isStored() ? Act::Update : Act::Create))
        co_return noRightText();
    m_busy = true;
    m_status.save = CallStatus::Running;
    Q_EMIT changed();
    // Taken before the await, so edits made during the call do not change what is sent.
    const WastageRecord sent = record();
    QCoro::Task<ApiResult<WastageRecord>> call
        = isStored() ? m_repository.update(sent) : m_repository.create(sent);
    const ApiResult<WastageRecord> outcome = co_await call;
    if (!self)
        co_return QString();
    m_busy = false;
    const bool done = apiResultHasNoError(outcome);
    m_status.save = done ? CallStatus::Done : CallStatus::Failed;
    // Status and busy flag are set first, because startNew() emits changed() itself and listeners
    // then read them.
    if (done && !isStored())
        startNew();
    Q_EMIT changed();
    co_return done ? QString() : errorMessageOf(outcome);
}

QCoro::Task<QString> WastageFormState::remove()
{
    QPointer<WastageFormState> self(this);
    if (m_busy || !isStored())
        co_return QString();
    const TransType kind = enumFromIndex<TransType>(type.value_or(0), TransType::Wastages);
    if (!hasAccess(kind, Act::Delete))
        co_return noRightText();
    m_busy = true;
    m_status.remove = CallStatus::Running;
    Q_EMIT changed();
    QCoro::Task<ApiResult<WastageRecord>> call = m_repository.remove(*id);
    const ApiResult<WastageRecord> outcome = co_await call;
    if (!self)
        co_return QString();
    m_busy = false;
    const bool done = apiResultHasNoError(outcome);
    m_status.remove = done ? CallStatus::Done : CallStatus::Failed;
    Q_EMIT changed();
    co_return done ? QString() : errorMessageOf(outcome);
}

// m_status is left alone, so pressSave() still finds Done after a created entry has cleared the
// form.
void WastageFormState::startNew()
{
    id.reset();
    product = createEmptyProduct();
    projectRef = 0;
    type.reset();
    unitName.clear();
    unitRatio = 1;
    fee = 0;
    value = 0;
    // With value 0 this lets the page empty a quantity field that lacks the focus, and makes
    // quantityProblem() ask for a number.
    quantityRefusal = NumberRefusal::Empty;
    amount = 0;
    currencyRef = defaultCurrency().id;
    date = DateTime::currentDateTime();
    description.clear();
    Q_EMIT changed();
}

} // namespace kv
