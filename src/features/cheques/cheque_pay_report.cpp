/*
 * Sets up the report of paid cheques on top of the shared ChequeReportPageOf template. A cheque
 * becomes either a grid row, whose values meet their columns by field name, or a card; the report
 * kind carries the texts, keys and states that set this report apart. The page itself adds only
 * the callbacks that need its router. A card's signal and the open callback both lead to the route
 * chequePay with the cheque's id.
 */
#include "features/cheques/cheque_pay_report.h"

#include "api/field_repositories.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/cheques/cheque_cards.h"
#include "features/cheques/cheque_states.h"
#include "features/grid_screen.h"
#include "features/routes.h"
#include "widgets/grid_columns.h"
#include "widgets/report_page.h"

using namespace Qt::StringLiterals;

namespace kv {

using S = LastactCheqeType;

// The keys must match the field names in chequePayColumns, or a column finds no value; note
// customerName for the member customername. Id, reference and amount stay numbers for the number
// columns to format, while dates and state go in as finished text.
GridRowData chequePayGridRow(const ChequePay &c)
{
    return {{QString(), QString()},
            {u"id"_s, c.id},
            {u"exportDate"_s, chequeDateText(c.exportDate)},
            {u"customerRef"_s, c.customerRef},
            {u"customerName"_s, c.customername},
            {u"amount"_s, c.amount},
            {u"lastActRef"_s, chequeStateLabel(c.lastActRef)},
            {u"bankAccountName"_s, c.accountname},
            {u"dateLastAct"_s, chequeDateText(c.dateLastAct)},
            {u"expireyDate"_s, chequeDateText(c.expireyDate)},
            {u"serial"_s, c.serial},
            {u"toPerson"_s, c.toPerson},
            {u"sayadNo"_s, c.sayadNo},
            {u"systemState"_s, c.systemState},
            {u"description"_s, c.description}};
}

QList<GridColumn> chequePayColumns()
{
    const auto text = [](const QString &field, const QString &title, double width = 140) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        return c;
    };
    // Builds on text() and then changes the type, so 12345 is shown as 12,345 in a column 70 wide
    // instead of the usual 140.
    const auto number = [&text](const QString &field, const QString &title) {
        GridColumn c = text(field, title, 70);
        c.type = GridColumnType::Number;
        c.numberPattern = u"#,###"_s;
        return c;
    };
    const QString idTitle = Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
    QList<GridColumn> columns {buildRowActionsGridColumn(GridRowAction::View)};
    // Made apart from the chain below because it has to be marked hidden first. Its title joins
    // two texts, as in "ID Customer", to tell it from the cheque's own id.
    GridColumn customerRef = number(u"customerRef"_s, idTitle + u' ' + chequeCustomerText());
    customerRef.hidden = true;
    columns << number(u"id"_s, idTitle) << customerRef
            << text(u"customerName"_s, chequeCustomerText(), 200)
            << text(u"lastActRef"_s, Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s})
            << buildNumberGridColumn(u"amount"_s, chequeAmountText(), false)
            << text(u"exportDate"_s,
                    Tr {u"بەرواری هەناردەکردن"_s, u"تاریخ صدور چک"_s, u"exportDate"_s}, 120)
            << text(u"expireyDate"_s,
                    Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s}, 120)
            << text(u"dateLastAct"_s,
                    Tr {u"بەرواری دوایین ستاتۆس"_s, u"تاریخ اخرین وضعیت"_s,
                        u"date of the last status"_s},
                    120)
            << text(u"bankAccountName"_s, chequeBankAccountText())
            << text(u"serial"_s, Tr {u"ژمارهی ناسنامه"_s, u"سریال"_s, u"serial"_s})
            << text(u"toPerson"_s, Tr {u"پارەدان بۆ"_s, u"دروجه"_s, u"toPerson"_s})
            << text(u"sayadNo"_s, Tr {u"sayadNo"_s, u"شناسه صیاد"_s, u"sayadNo"_s})
            << text(u"systemState"_s, Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s})
            << text(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 220);
    return columns;
}

namespace {

// The five states are the ones of the paying side, and received is false to match. The columns are
// given as a function, so their titles are chosen in the language current when it is called, not
// when the kind is made.
ChequeReportKind chequePayReportKind()
{
    return {
        .objectName = u"ChequePayReportPage"_s,
        .stateKey = u"chequePayReport"_s,
        .reportKey = u"ChequePayReport"_s,
        .kindName = Tr {u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s},
        .section = TabTransList::CHEQUEPAY,
        .summaryKinds = {InfoType::ChequePay, InfoType::ChequePaySettled},
        .states = {S::Payment3Pay, S::Recovered4Pay, S::ReturnedPay5Pay, S::Frustrated6Pay, S::Relapse15Pay},
        .received = false,
        .columns = [] { return chequePayColumns(); },
    };
}

} // namespace

ChequePayReportPage::ChequePayReportPage(const PageContext &context, QWidget *parent)
    : ChequePayReportPage(context, {}, parent)
{
}

// The callbacks capture this while the base is still to be constructed. Here they are only handed
// over; they must not run before router() can be used. The list call is the same one the card
// mode's paging uses.
ChequePayReportPage::ChequePayReportPage(const PageContext &context, ChequeReportEmbedding embedding,
                                   QWidget *parent)
    : ChequeReportPageOf<ChequePay>(
          context, chequePayReportKind(), embedding,
          ChequeReportParts<ChequePay> {
              .row = [](const ChequePay &c) { return chequePayGridRow(c); },
              .list = chequePayListCall(),
              .card =
                  [this](const ChequePay &c, QWidget *parent) -> QWidget * {
                      auto *card = new ChequePayCard(c, parent);
                      // The id comes with the signal, so the connection keeps no reference to the
                      // cheque, which may not outlive this call. With the page as context, the
                      // connection ends when the page is destroyed.
                      connect(card, &ChequeCard::openRequested, this,
                              [this](qint64 id) { pushRoute(*router(), routes::chequePay, id); });
                      return card;
                  },
              .open = [this](qint64 id) { pushRoute(*router(), routes::chequePay, id); },
          },
          parent)
{
}

} // namespace kv
