#include "features/cheques/cheque_pay_report.h"

#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/app_settings_providers.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/cheques/cheque_states.h"
#include "features/grid_screen.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "widgets/grid_columns.h"
#include "widgets/report_page.h"

#include <QPointer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

using S = LastactCheqeType;

GridRowData chequePayGridRow(const ChequePay &c)
{
    return {{u"id"_s, c.id},
            {u"serial"_s, c.serial},
            {u"customerRef"_s, c.customerRef},
            {u"customername"_s, c.customername},
            {u"amount"_s, c.amount},
            {u"accountRef"_s, c.accountRef},
            {u"accountname"_s, c.accountname},
            {u"toPerson"_s, c.toPerson},
            {u"exportDate"_s, chequeDateText(c.exportDate)},
            {u"expireyDate"_s, chequeDateText(c.expireyDate)},
            {u"lastActRef"_s, chequeStateLabel(c.lastActRef)},
            {u"dateLastAct"_s, chequeDateText(c.dateLastAct)},
            {u"sayadNo"_s, c.sayadNo},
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
    QList<GridColumn> columns {buildRowActionsGridColumn(GridRowAction::View)};
    columns << text(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, 90)
            << text(u"serial"_s, Tr {u"ژمارهی ناسنامه"_s, u"سریال"_s, u"serial"_s});
    GridColumn customerRef = text(u"customerRef"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, 90);
    customerRef.hidden = true;
    columns << customerRef << text(u"customername"_s, chequeCustomerText(), 200)
            << buildNumberGridColumn(u"amount"_s, chequeAmountText(), false)
            << text(u"accountRef"_s, Tr {u"کۆدی حیساب"_s, u"کد حساب"_s, u"Account code"_s}, 90)
            << text(u"accountname"_s, chequeBankAccountText())
            << text(u"toPerson"_s, Tr {u"پارەدان بۆ"_s, u"دروجه"_s, u"toPerson"_s})
            << text(u"exportDate"_s,
                    Tr {u"بەرواری هەناردەکردن"_s, u"تاریخ صدور چک"_s, u"exportDate"_s})
            << text(u"expireyDate"_s, Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s})
            << text(u"lastActRef"_s, Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s})
            << text(u"dateLastAct"_s, Tr {u"بەرواری دوایین ستاتۆس"_s, u"تاریخ اخرین وضعیت"_s,
                                           u"date of the last status"_s})
            << text(u"sayadNo"_s, Tr {u"sayadNo"_s, u"شناسه صیاد"_s, u"sayadNo"_s})
            << text(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, 220);
    return columns;
}

ChequePayReportPage::ChequePayReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"ChequePayReportPage"_s,
                  Tr {u"ڕاپۆرتی چەکی پێدان"_s, u"گزارش چکهای پرداختی"_s, u"Report Cheque Pays"_s},
                  parent)
    , m_state(&pageState<ChequePayReportState>(u"chequePayReport"_s, context, this, [] {
        return std::make_unique<ChequePayReportState>();
    }))
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    m_stateFilter = new QComboBox(header);
    m_stateFilter->setObjectName(u"stateFilter"_s);
    m_stateFilter->addItem(Tr {u"هەموو"_s, u"همه"_s, u"All"_s}, -1);
    for (S s : paidChequeNextStates(S::Payment3Pay))
        m_stateFilter->addItem(chequeStateLabel(s), int(s));
    m_stateFilter->addItem(chequeStateLabel(S::Relapse15Pay), int(S::Relapse15Pay));
    m_search = new QLineEdit(header);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    row->addWidget(m_stateFilter);
    row->addWidget(m_search, 1);

    ReportPageOptions options;
    options.reportKey = u"ChequePayReport"_s;
    options.title = title();
    if (context.scope)
        options.store = settingsGridStore(context.scope->read(appSettingsProvider));
    options.columns = chequePayColumns();
    options.showHeader = true;
    options.header = header;
    // The page may close while a page of rows is on its way: its state goes with it.
    options.fetch = [state = m_state, alive = QPointer<QObject>(this)](
                        ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        ChequePayListFilter filter = state->filter;
        filter.page = request.page;
        filter.take = request.take;
        const int generation = state->generation;
        QCoro::Task<ApiResult<QList<ChequePay>>> call = ChequePayRepository().list(filter);
        const ApiResult<QList<ChequePay>> result = co_await call;
        if (!alive)
            co_return ReportPageResult {{}, true, std::nullopt};
        const bool current = generation == state->generation;
        if (current && request.page == 1)
            state->loaded.clear();
        if (!apiResultHasNoError(result) || !result.data())
            co_return ReportPageResult {{}, true, errorMessageOf(result)};
        QList<GridRowData> rows;
        for (const ChequePay &c : *result.data()) {
            if (current)
                state->loaded.append(c);
            rows.append(chequePayGridRow(c));
        }
        co_return ReportPageResult {rows, result.data()->size() < request.take, std::nullopt};
    };
    m_frame = new PagedGridView(options);
    connect(m_stateFilter, &QComboBox::activated, this, [this](int index) {
        const int value = m_stateFilter->itemData(index).toInt();
        m_state->filter.states = value < 0 ? QList<S>() : QList<S> {S(value)};
        refresh();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_state->filter.contain = m_search->text().trimmed();
        refresh();
    });
    connect(m_frame->grid(), &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                if (action != GridRowAction::View)
                    return;
                const qint64 id = cell.row.value(u"id"_s).toLongLong();
                if (id > 0)
                    pushRoute(*router(), routes::chequePay, id);
            });
    setBody(m_frame);
}

void ChequePayReportPage::refresh()
{
    ++m_state->generation;
    m_frame->reload();
}

} // namespace kv
