#include "features/cheques/cheque_rec_report.h"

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
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

using S = LastactCheqeType;

QString chequeDateText(const std::optional<DateTime> &date)
{
    if (!date)
        return {};
    const QDate d = date->date();
    if (!d.isValid())
        return {};
    if (currentProfile().editionCode == u"fa"_s) {
        const YearMonthDay j = gregorianToJalali(d.year(), d.month(), d.day());
        return toLocalDigits(currentProfile(), u"%1/%2/%3"_s.arg(j.year, 4, 10, QChar(u'0'))
                                                   .arg(j.month, 2, 10, QChar(u'0'))
                                                   .arg(j.day, 2, 10, QChar(u'0')));
    }
    return d.toString(u"yyyy-MM-dd"_s);
}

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

ChequeRecReportPage::ChequeRecReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"ChequeRecReportPage"_s,
                  Tr {u"ڕاپۆرتی چەکی وەرگیراو"_s, u"گزارش چکهای دریافتی"_s, u"Report Cheque Recs"_s},
                  parent)
    , m_state(&pageState<ChequeRecReportState>(u"chequeRecReport"_s, context, this, [] {
        return std::make_unique<ChequeRecReportState>();
    }))
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    m_stateFilter = new QComboBox(header);
    m_stateFilter->setObjectName(u"stateFilter"_s);
    m_stateFilter->addItem(Tr {u"هەموو"_s, u"همه"_s, u"All"_s}, -1);
    for (S s : receivedChequeNextStates(S::Rec7Rec))
        m_stateFilter->addItem(chequeStateLabel(s), int(s));
    m_stateFilter->addItem(chequeStateLabel(S::Relapse16Rec), int(S::Relapse16Rec));
    m_search = new QLineEdit(header);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    row->addWidget(m_stateFilter);
    row->addWidget(m_search, 1);

    ReportPageOptions options;
    options.reportKey = u"ChequeRecReport"_s;
    options.title = title();
    if (context.scope)
        options.store = settingsGridStore(context.scope->read(appSettingsProvider));
    options.columns = chequeRecColumns();
    options.showHeader = true;
    options.header = header;
    options.toggleView = [this] { toggleView(); };
    // The page may close while a page of rows is on its way: its state goes with it.
    options.fetch = [state = m_state, alive = QPointer<QObject>(this)](
                        ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        ChequeRecListFilter filter = state->filter;
        filter.page = request.page;
        filter.take = request.take;
        const int generation = state->generation;
        QCoro::Task<ApiResult<QList<ChequeRec>>> call = ChequeRecRepository().list(filter);
        const ApiResult<QList<ChequeRec>> result = co_await call;
        if (!alive)
            co_return ReportPageResult {{}, true, std::nullopt};
        const bool current = generation == state->generation;
        if (current && request.page == 1)
            state->loaded.clear();
        if (!apiResultHasNoError(result) || !result.data())
            co_return ReportPageResult {{}, true, errorMessageOf(result)};
        QList<GridRowData> rows;
        for (const ChequeRec &c : *result.data()) {
            if (current)
                state->loaded.append(c);
            rows.append(chequeRecGridRow(c));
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
                    pushRoute(*router(), routes::chequeRec, id);
            });
    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"chequeCards"_s);
    scroll->setWidgetResizable(true);
    m_cards = scroll;
    m_views->addWidget(m_cards);
    connect(m_frame, &PagedGridView::pageLoaded, this, [this] {
        if (showsCards())
            showCards();
    });
    setBody(m_views);
}

bool ChequeRecReportPage::showsCards() const
{
    return m_views->currentWidget() == m_cards;
}

void ChequeRecReportPage::toggleView()
{
    if (showsCards()) {
        m_views->setCurrentWidget(m_frame);
        return;
    }
    showCards();
    m_views->setCurrentWidget(m_cards);
}

void ChequeRecReportPage::showCards()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    const QString back = Tr {u"گەڕانەوە"_s, u"بازگشت"_s, u"Back"_s};
    auto *toGrid = new QPushButton(back, list);
    toGrid->setObjectName(u"backToGrid"_s);
    connect(toGrid, &QPushButton::clicked, this, [this] { toggleView(); });
    column->addWidget(toGrid, 0, Qt::AlignLeading);
    for (const ChequeRec &c : m_state->loaded) {
        auto *card = new QFrame(list);
        card->setObjectName(u"chequeCard"_s);
        card->setFrameShape(QFrame::StyledPanel);
        auto *lines = new QVBoxLayout(card);
        const GridRowData row = chequeRecGridRow(c);
        const auto line = [&](const QString &label, const QString &value) {
            auto *l = new QLabel(label + u": "_s + value, card);
            lines->addWidget(l);
        };
        line(Tr {u"ژمارهی ناسنامه"_s, u"سریال"_s, u"serial"_s}, c.serial);
        line(chequeCustomerText(), c.customername);
        line(chequeAmountText(), toLocalDigits(currentProfile(), QLocale(QLocale::English).toString(c.amount, 'f', 0)));
        line(Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s}, row.value(u"lastActRef"_s).toString());
        line(Tr {u"بەرواری بەسەرچوون"_s, u"تاریخ سررسید"_s, u"expireyDate"_s}, row.value(u"expireyDate"_s).toString());
        column->addWidget(card);
    }
    column->addStretch(1);
    static_cast<QScrollArea *>(m_cards)->setWidget(list);
}

void ChequeRecReportPage::refresh()
{
    ++m_state->generation;
    m_frame->reload();
}

} // namespace kv
