/*
 * Lets the user create, edit, save and remove a cash box with its currency and first balance.
 * CashBoxFormState keeps the loaded box apart from the typed name and description, and boxToSave
 * joins them. Changes of currency, date and balance go straight into the box. A load sets the
 * state first and the view second, because the body is built from the state, and a save puts the
 * stored box back into the state before refreshing the fields.
 */
#include "features/finance/cash/cash_box_form.h"

#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "features/finance/cash/cash_box_records.h"
#include "features/money_forms.h"
#include "features/page_state.h"
#include "models/market.h"
#include "widgets/account_state_field.h"
#include "widgets/currency_fields.h"
#include "widgets/date_field.h"
#include "widgets/widget_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Typed texts override the box key by key: an untouched field keeps the loaded text, an emptied
// one is saved empty. Only the name is trimmed. Without a loaded box the base is a blank record.
CashBox CashBoxFormState::boxToSave() const
{
    CashBox out = box.value_or(newCashBoxRecord());
    if (const auto name = typed.constFind(u"name"_s); name != typed.constEnd())
        out.name = name->trimmed();
    if (const auto text = typed.constFind(u"description"_s); text != typed.constEnd())
        out.description = *text;
    return out;
}

void CashBoxFormState::setCurrency(const Currency &currency)
{
    if (!box)
        return;
    box->currencyRef = currency.id;
    box->currencyName = currency.name;
    // The opening line follows the box's currency; otherwise the first balance would still refer
    // to the previous one.
    box->firstTransaction.currencyRef = currency.id;
}

void CashBoxFormState::setFirstBalance(double creditor, double debtor)
{
    if (box)
        box->firstTransaction = withFirstBalance(box->firstTransaction, creditor, debtor);
}

void CashBoxFormState::setDate(const DateTime &date)
{
    if (box)
        box->date = date;
}

// Taking the stored id makes later refreshes load this box, also when it began as a new one. The
// typed texts are dropped because the stored box now holds the current ones.
void CashBoxFormState::takeStored(const CashBox &stored)
{
    box = stored;
    id = stored.id;
    typed.clear();
}

CashboxPage::CashboxPage(const PageContext &context, std::optional<qint64> id, QWidget *parent)
    : MoneyRecordPage(context, u"CashboxPage"_s, Tr {u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s}, parent)
    , m_state(&pageState<CashBoxFormState>(u"cashBoxForm"_s, context, this, [id] {
        auto made = std::make_unique<CashBoxFormState>();
        made->id = id;
        return made;
    }))
{
    // The body comes from the state's box, not from the value passed in, so the state must be
    // filled before the view gets data.
    auto *view = loadView<CashBox>(
        [this](const CashBox &, QWidget *parent) { return buildBody(*m_state->box, parent); });
    m_view = view;
    setBody(view);
    // A box already in the page state is shown without loading, which keeps edits made before the
    // page was rebuilt.
    if (m_state->box)
        view->setValue(AsyncValue<CashBox>::data(*m_state->box));
    else
        refresh();
}

void CashboxPage::refresh()
{
    auto *view = static_cast<AsyncValueView<CashBox> *>(m_view);
    view->setValue(AsyncValue<CashBox>::loading());
    // Page and id are passed as parameters because a coroutine keeps copies of those, while
    // captures would end with the temporary lambda.
    [](QPointer<CashboxPage> page, std::optional<qint64> id) -> QCoro::Task<void> {
        QCoro::Task<ApiResult<CashBox>> load = loadCashBoxForForm(id);
        const ApiResult<CashBox> loaded = co_await load;
        if (!page)
            co_return;
        auto *view = static_cast<AsyncValueView<CashBox> *>(page->m_view);
        // An error or a missing box ends in the error view, and the state keeps what it had.
        if (!apiResultHasNoError(loaded) || !loaded.data()) {
            view->setValue(AsyncValue<CashBox>::error(errorMessageOf(loaded)));
            co_return;
        }
        // Replaces the box but not the typed texts: after a refresh an unsaved name is still
        // shown, an unsaved date or currency is not.
        page->m_state->box = *loaded.data();
        view->setValue(AsyncValue<CashBox>::data(*loaded.data()));
    }(QPointer<CashboxPage>(this), m_state->id);
}

QWidget *CashboxPage::buildBody(const CashBox &box, QWidget *parent)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plainLabel(Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, row));
    // A currency that is not loaded still shows: by its id, so the box opens and can be saved.
    // The caption above names the choice; the field itself carries none.
    const Currency *known = currencyTable().find(box.currencyRef);
    m_currency = new CurrencyAmountField(
        {.currency = known ? *known : initCurrency(box.currencyRef, box.currencyName),
         .showRate = false},
        row);
    m_currency->setObjectName(u"currency"_s);
    m_currencyCaption = plainLabel(row);
    m_currencyCaption->setObjectName(u"currencyCaption"_s);
    // Empty for a known currency. Otherwise the stored name is shown, and without a name the id:
    // currencyRef 7 gives "#7", in the digits of the current language.
    m_currencyCaption->setText(
        known ? QString()
              : (box.currencyName.isEmpty()
                     ? u"#"_s + toLocalDigits(currentProfile(), QString::number(box.currencyRef))
                     : box.currencyName));
    m_currencyCaption->setVisible(!known);
    column->addWidget(m_currency);
    column->addWidget(m_currencyCaption);
    connect(m_currency, &CurrencyAmountField::changed, this,
            [this](double, double, const Currency &currency) {
                m_state->setCurrency(currency);
                // The field is here to choose a currency, so both of its amounts are set back to 1
                // after a change.
                m_currency->setValues(currency, 1, 1);
                // The caption stood in for a currency missing from the table; once another is
                // picked it would name the wrong one.
                m_currencyCaption->hide();
            });

    MoneyRecordView shown {box.id, box.date, m_state->typed.value(u"name"_s, box.name),
                           m_state->typed.value(u"description"_s, box.description),
                           box.firstTransaction, box.account};
    QWidget *form = buildForm(shown, row);
    form->setParent(parent);
    return form;
}

void CashboxPage::keepTyped(const QString &key, const QString &text)
{
    // The raw text is kept, blank or not, because the presence of the key is what makes boxToSave
    // use it.
    m_state->typed.insert(key, text);
    if (key == u"name"_s && !text.trimmed().isEmpty())
        nameMessage()->hide();
}

void CashboxPage::dateChosen(const DateTime &date)
{
    m_state->setDate(date);
}

void CashboxPage::firstBalanceChanged(double creditor, double debtor)
{
    m_state->setFirstBalance(creditor, debtor);
}

bool CashboxPage::mayDelete() const
{
    // A box with id 0 is not stored yet, so deleting is ruled out before the user's right to it is
    // asked.
    return m_state->box && m_state->box->id != 0
        && mayAct(scope(), TransType::CashBox, Act::Delete);
}

void CashboxPage::openTurnover()
{
    // Without a loaded box the account id passed is 0.
    showAccountTurnover(scope(), router(), m_state->box ? m_state->box->account.id : 0, false);
}

// Requires a box in the state. It refreshes the number and both balances in place, without
// rebuilding the body.
void CashboxPage::showStored()
{
    const CashBox &box = *m_state->box;
    idField()->setText(toLocalDigits(currentProfile(), QString::number(box.id)));
    const BalanceShown first = firstBalanceShown(box.firstTransaction);
    firstBalanceField()->setValues(first.amount, first.side);
    const BalanceShown present = presentStateShown(box.account);
    lastSituationField()->setValues(present.amount, present.side);
}

QCoro::Task<void> CashboxPage::save()
{
    // Nothing is sent before a box is loaded, while another write is running, or when the name
    // check fails.
    if (!m_state->box || m_writing || !checkName())
        co_return;
    ProviderContainer *s = &scope();
    QCoro::Task<void> saving = runSave<CashBox>(
        TransType::CashBox, m_state->boxToSave(),
        [s](CashBox box) { return saveCashBoxRecord(*s, box); },
        [this](const CashBox &stored) {
            // takeStored comes first, as showStored fills the fields from the state.
            m_state->takeStored(stored);
            showStored();
        });
    co_await saving;
}

QCoro::Task<void> CashboxPage::remove()
{
    if (!m_state->box)
        co_return;
    ProviderContainer *s = &scope();
    // Passes the box as the state holds it; the typed name and description are not merged in.
    QCoro::Task<void> removing = runRemoval<CashBox>(
        *m_state->box, [s](CashBox box) { return removeCashBoxRecord(*s, box); });
    co_await removing;
}

} // namespace kv
