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

GridRowData chequeRecGridRow(const ChequeRec &c)
{
    return {{u"id"_s, c.id},
            {u"serial"_s, c.serial},
            {u"customerRef"_s, c.customerRef},
            {u"customername"_s, c.customername},
            {u"amount"_s, c.amount},
            {u"bankName"_s, c.bankName},
            {u"accountNumber"_s, c.accountNumber},
            {u"accountOwner"_s, c.accountOwner},
            {u"exportDate"_s, chequeDateText(c.exportDate)},
            {u"expireyDate"_s, chequeDateText(c.expireyDate)},
            {u"lastActRef"_s, chequeStateLabel(c.lastActRef)},
            {u"dateLastAct"_s, chequeDateText(c.dateLastAct)},
            {u"cashboxName"_s, c.cashboxName},
            {u"bankAccountName"_s, c.bankAccountName},
            {u"personName"_s, c.personName},
            {u"sayadNo"_s, c.sayadNo},
            {u"description"_s, c.description}};
}

QList<GridColumn> chequeRecColumns()
{
    const auto text = [](const QString &field, const QString &title, double width = 140) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        return c;
    };
    QList<GridColumn> columns {buildRowActionsGridColumn(GridRowAction::View)};
    GridColumn id = text(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 90);
    columns << id << text(u"serial"_s, Tr {u"ژمارهی ناسنامه"_s, u"سریال"_s, u"serial"_s});
    GridColumn customerRef = text(u"customerRef"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, 90);
    customerRef.hidden = true;
    columns << customerRef << text(u"customername"_s, chequeCustomerText(), 200)
            << buildNumberGridColumn(u"amount"_s, chequeAmountText(), false)
            << text(u"bankName"_s, chequeBankNameText())
            << text(u"accountNumber"_s, chequeBankAccountText())
            << text(u"accountOwner"_s, Tr {u"خاوەنی ئەکاونت"_s, u"صاحب حساب"_s, u"accountOwner"_s})
            << text(u"exportDate"_s,
                    Tr {u"بەرواری هەناردەکردن"_s, u"تاریخ صدور چک"_s, u"exportDate"_s})
            << text(u"expireyDate"_s, Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s})
            << text(u"lastActRef"_s, Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s})
            << text(u"dateLastAct"_s, Tr {u"بەرواری دوایین ستاتۆس"_s, u"تاریخ اخرین وضعیت"_s,
                                           u"date of the last status"_s})
            << text(u"cashboxName"_s, chequeCashboxText())
            << text(u"bankAccountName"_s, Tr {u"حیسابی بانک"_s, u"حساب بانک"_s, u"Bank account"_s})
            << text(u"personName"_s, Tr {u"کەس"_s, u"شخص"_s, u"Person"_s})
            << text(u"sayadNo"_s, Tr {u"sayadNo"_s, u"شناسه صیاد"_s, u"sayadNo"_s})
            << text(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 220);
    return columns;
}

namespace {

ChequeReportKind chequeRecReportKind()
{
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
