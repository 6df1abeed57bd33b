/*
 * Supplies what the shared cheque report page needs to show received cheques: the grid's columns,
 * the row values, the settings of this kind of report, and the callbacks that build a card or open
 * a cheque. The page class handles no data itself; its constructor passes these parts to the base,
 * which asks for columns while it builds the view and for rows and cards as cheques arrive. Row
 * values and columns meet only through their field names, so the two lists have to change
 * together.
 */
#include "features/cheques/cheque_rec_report.h"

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

// Dates and the state go in as finished text, so an unset date gives an empty cell, and a change
// of language shows only once the rows are made again. The "id" value is also what
// ChequeReportPage reads when a row's view action is triggered; a row whose id is not above 0
// opens nothing.
GridRowData chequeRecGridRow(const ChequeRec &c)
{
    return {{QString(), QString()},
            {u"id"_s, c.id},
            {u"exportDate"_s, chequeDateText(c.exportDate)},
            {u"customerId"_s, c.customerRef},
            {u"customerName"_s, c.customername},
            {u"amount"_s, c.amount},
            {u"lastActRef"_s, chequeStateLabel(c.lastActRef)},
            {u"bankName"_s, c.bankName},
            {u"accountNumber"_s, c.accountNumber},
            {u"accountOwner"_s, c.accountOwner},
            {u"bankAccountName"_s, c.bankAccountName},
            {u"cashboxName"_s, c.cashboxName},
            {u"dateLastAct"_s, chequeDateText(c.dateLastAct)},
            {u"expireyDate"_s, chequeDateText(c.expireyDate)},
            {u"personName"_s, c.personName},
            {u"serial"_s, c.serial},
            {u"toPerson"_s, c.toPerson},
            {u"description"_s, c.description}};
}

// The Tr titles become plain text while the list is built, so they stay in the language of that
// moment until the columns are built again.
QList<GridColumn> chequeRecColumns()
{
    const auto text = [](const QString &field, const QString &title, double width = 140) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        return c;
    };
    // Starts from text(), so it differs only in its width of 70, its type and the pattern, which
    // groups thousands: 1234567 reads 1,234,567.
    const auto number = [&text](const QString &field, const QString &title) {
        GridColumn c = text(field, title, 70);
        c.type = GridColumnType::Number;
        c.numberPattern = u"#,###"_s;
        return c;
    };
    const QString idTitle = Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
    QList<GridColumn> columns {buildRowActionsGridColumn(GridRowAction::View)};
    // The list takes a copy of each column, so `hidden` has to be set before the chain below adds
    // this one; set afterwards, it would leave the copy in the list visible.
    GridColumn customerId = number(u"customerId"_s, idTitle + u' ' + chequeCustomerText());
    customerId.hidden = true;
    columns << number(u"id"_s, idTitle)
            << buildNumberGridColumn(u"amount"_s, chequeAmountText(), false) << customerId
            << text(u"customerName"_s, chequeCustomerText(), 200)
            << text(u"lastActRef"_s, Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s})
            << text(u"exportDate"_s,
                    Tr {u"بەرواری هەناردەکردن"_s, u"تاریخ صدور چک"_s, u"exportDate"_s}, 120)
            << text(u"expireyDate"_s,
                    Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s}, 120)
            << text(u"dateLastAct"_s,
                    Tr {u"بەرواری دوایین ستاتۆس"_s, u"تاریخ اخرین وضعیت"_s,
                        u"date of the last status"_s},
                    120)
            << text(u"bankName"_s, Tr {u"bank"_s, u"بانک"_s, u"Bank"_s})
            << text(u"accountNumber"_s, Tr {u"مرجع حیساب"_s, u" مرجع حساب"_s, u"Account Number"_s})
            << text(u"accountOwner"_s, Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s})
            << text(u"bankAccountName"_s, chequeBankAccountText())
            << text(u"cashboxName"_s, chequeCashboxText())
            << text(u"personName"_s, Tr {u"گواستنەوە بۆ کەس"_s, u"واگذار به شخص"_s,
                                         u"Transfer to other person"_s})
            << text(u"serial"_s, Tr {u"ژمارهی ناسنامه"_s, u"سریال"_s, u"serial"_s})
            << text(u"toPerson"_s, Tr {u"پارەدان بۆ"_s, u"دروجه"_s, u"toPerson"_s})
            << text(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 220);
    return columns;
}

namespace {

ChequeReportKind chequeRecReportKind()
{
    // The states follow "All" in the state chooser in this order. `received` makes the base page
    // open cheques as TransType::ChequeRec, use the cheque filter dialog and choose compact date
    // fields by the window's width instead of the view mode. `columns` is a function, so the
    // titles are made when the page is built and not here.
    return {
        .objectName = u"ChequeRecReportPage"_s,
        .stateKey = u"chequeRecReport"_s,
        .reportKey = u"ChequeRecReport"_s,
        .kindName = Tr {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s},
        .section = TabTransList::CHEQUEREC,
        .summaryKinds = {InfoType::ChequeRec, InfoType::ChequeRecSettled},
        .states = {S::Rec7Rec, S::Cashed8Rec, S::Returned9Rec, S::Frustrated10Rec, S::SurrenderToBuyer11Rec,
                   S::SurrenderToSeller12Rec, S::SurrenderToBank13Rec, S::Recovered14Rec, S::Relapse16Rec},
        .received = true,
        .columns = [] { return chequeRecColumns(); },
    };
}

} // namespace

ChequeRecReportPage::ChequeRecReportPage(const PageContext &context, QWidget *parent)
    : ChequeRecReportPage(context, {}, parent)
{
}

// The lambdas capture `this` before the page is fully constructed. They ask for router() only when
// a cheque is being opened, so nothing here depends on the router being there during construction.
ChequeRecReportPage::ChequeRecReportPage(const PageContext &context, ChequeReportEmbedding embedding,
                                   QWidget *parent)
    : ChequeReportPageOf<ChequeRec>(
          context, chequeRecReportKind(), embedding,
          ChequeReportParts<ChequeRec> {
              .row = [](const ChequeRec &c) { return chequeRecGridRow(c); },
              .list = chequeRecListCall(),
              .card =
                  [this](const ChequeRec &c, QWidget *parent) -> QWidget * {
                      auto *card = new ChequeRecCard(c, parent);
                      // A card pushes the cheque's route straight away and does not pass through
                      // openRow(), so the wide layout's settlement pane plays no part here. With
                      // the page as context, the connection ends when either the card or the page
                      // goes.
                      connect(card, &ChequeCard::openRequested, this,
                              [this](qint64 id) { pushRoute(*router(), routes::chequeRec, id); });
                      return card;
                  },
              .open = [this](qint64 id) { pushRoute(*router(), routes::chequeRec, id); },
          },
          parent)
{
}

} // namespace kv
