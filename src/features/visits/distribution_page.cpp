/*
 * Edits one distribution as a settlement held in currentSettlementProvider, with its distributor's
 * account in selectedPartyAccountProvider; the widgets keep no copy of their own. A change in a
 * field takes a copy of the settlement, alters one member and publishes the whole, and the page's
 * watch then redraws the header, lines and sums from the provider. Loading, picking and saving are
 * coroutines that hold the page by a QPointer where they touch it after a wait. The constructor
 * has to build the widgets and register the watches before start(), which can draw at once.
 */
#include "features/visits/distribution_page.h"
#include "widgets/signal_answer.h"

#include "api/error_decoding.h"
#include "api/order_repository.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/texts.h"
#include "features/cheques/settlements/distribution_lines.h"
#include "features/cheques/settlements/settlement_commands.h"
#include "features/document_kinds.h"
#include "features/finance/documents/doc_form.h"
#include "features/invoices/lists/order_lists.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/routes.h"
#include "features/settlement_state.h"
#include "models/person_account.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Windows wider than this show the lines as a grid and the header's groups side by side.
constexpr int kLinesGridMinWidth = 701;

// Returns a copy, so a handler can change it freely and nothing shared moves until
// publishEdited().
Settle edited(ProviderContainer &scope)
{
    return scope.read(currentSettlementProvider);
}

// Replaces the settlement as a whole. A caller has to begin from a fresh edited() copy taken after
// its last wait, or it would write old values over edits made in between.
void publishEdited(ProviderContainer &scope, Settle settle)
{
    scope.notifier(currentSettlementProvider)->set(std::move(settle));
}

} // namespace

// The scope and router are kept as plain pointers and not owned, so both have to outlive the
// panel. The distributor tile does not exist until showValues() runs at the end.
DistributionHeaderPanel::DistributionHeaderPanel(ProviderContainer *scope, Router *router,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_router(router)
{
    setObjectName(u"distributionHeader"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    m_groups = new QBoxLayout(QBoxLayout::LeftToRight);
    outer->addLayout(m_groups);

    auto *distributor = new QWidget(this);
    distributor->setObjectName(u"distributorGroup"_s);
    auto *row = new QHBoxLayout(distributor);
    row->setContentsMargins(0, 0, 0, 0);
    // Shown as the screen has always shown it; it switches nothing.
    auto *idle = new QCheckBox(distributor);
    idle->setEnabled(false);
    row->addWidget(idle);
    m_distributorHost = new QWidget(distributor);
    auto *host = new QHBoxLayout(m_distributorHost);
    host->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_distributorHost, 1);
    m_turnover = new QToolButton(distributor);
    m_turnover->setObjectName(u"distributorTurnover"_s);
    m_turnover->setIcon(materialIcon(0xe8b0));
    m_turnover->setIconSize(QSize(32, 32));
    m_turnover->setToolTip(Tr {u"گەڕانی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s});
    // The account is read at the click, not when the button is built, so the turnover follows the
    // distributor chosen last.
    connect(m_turnover, &QToolButton::clicked, this, [this] {
        const qint64 account = m_scope->read(selectedPartyAccountProvider).id;
        showAccountTurnover(*m_scope, m_router, account, false);
    });
    row->addWidget(m_turnover);
    m_groups->addWidget(distributor, 2);

    auto *stateDate = new QWidget(this);
    stateDate->setObjectName(u"statusDateGroup"_s);
    auto *line = new QHBoxLayout(stateDate);
    line->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}.str() + u":"_s, stateDate);
    QFont big = label->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    label->setFont(big);
    line->addWidget(label);
    m_status = new QComboBox(stateDate);
    m_status->setObjectName(u"distributionStatus"_s);
    m_status->setMinimumWidth(110);
    m_status->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Each entry carries its status number as data. The handler below reads that data and not the
    // index, because showValues() can append further statuses: a status 9 would stand at index 5.
    for (qint64 s = 0; s <= 4; ++s)
        m_status->addItem(distributionStateLabel(s), s);
    // QComboBox emits activated for a choice by the user but not for setCurrentIndex(). With
    // currentIndexChanged, showing a settlement would publish it again from inside the redraw.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        Settle next = edited(*m_scope);
        next.statusRef = m_status->itemData(index).toLongLong();
        publishEdited(*m_scope, next);
    });
    line->addWidget(m_status, 1);
    m_date = new MaskedDateField(stateDate);
    m_date->setLabel(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s});
    connect(m_date, &MaskedDateField::valueCommitted, this, [this](DateTime date) {
        Settle next = edited(*m_scope);
        next.date = date;
        publishEdited(*m_scope, next);
    });
    m_date->setMinimumWidth(150);
    m_date->setMaximumWidth(320);
    line->addWidget(m_date, 1);
    m_groups->addWidget(stateDate, 3);
    // The width decides how the groups stand; the panel never holds the window wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    showValues();
}

bool DistributionHeaderPanel::isStacked() const
{
    return m_groups->direction() == QBoxLayout::TopToBottom;
}

// Adds the groups' minimum widths, a spacing for each, and the outer margins, then compares the
// sum with the width. With groups of 400 and 350, spacing 6 and margins of 10, the row needs 782:
// at 750 the groups stack although the width is above the limit, and at 782 they stand side by
// side.
void DistributionHeaderPanel::layOut(int width)
{
    // Side by side above 700 pixels, and only where both groups fit in a row.
    int row = 0;
    for (int i = 0; i < m_groups->count(); ++i)
        if (QWidget *group = m_groups->itemAt(i)->widget())
            row += group->minimumSizeHint().width() + m_groups->spacing();
    const QMargins margins = layout()->contentsMargins();
    const bool fits = row + margins.left() + margins.right() <= width;
    m_groups->setDirection(width >= kLinesGridMinWidth && fits ? QBoxLayout::LeftToRight
                                                               : QBoxLayout::TopToBottom);
}

// Brings the three fields in line with the providers. It runs on each redraw of the page, so it
// must not publish anything itself.
void DistributionHeaderPanel::showValues()
{
    const Account &distributor = m_scope->read(selectedPartyAccountProvider);
    const Settle &settle = edited(*m_scope);
    // The tile is built anew when the name differs and left alone otherwise. It shows nothing but
    // the name and its tap reads no id from it, so comparing names is enough.
    if (!m_distributor || m_distributor->options().value != distributor.name) {
        // Deletion is deferred because the old tile may still be inside its own tapped signal,
        // whose slot starts chooseDistributor() and so can lead back here.
        if (m_distributor)
            m_distributor->deleteLater();
        MenuTile::Options options;
        options.title = Tr {u"دابەشکەر"_s, u"توزیع کننده"_s, u"Distributor"_s};
        options.value = distributor.name;
        m_distributor = new MenuTile(options, m_distributorHost);
        m_distributor->setObjectName(u"distributorTile"_s);
        m_distributor->setMinimumWidth(180);
        connect(m_distributor, &MenuTile::tapped, this, [this] { chooseDistributor(); });
        m_distributorHost->layout()->addWidget(m_distributor);
    }
    // findData() gives -1 for a status that has no entry. The entry added for it stays in the box,
    // so the next redraw finds it and does not add it twice.
    int index = m_status->findData(settle.statusRef);
    if (index < 0) {
        // A status outside the five shows as its number.
        m_status->addItem(distributionStateLabel(settle.statusRef), settle.statusRef);
        index = m_status->count() - 1;
    }
    m_status->setCurrentIndex(index);
    m_date->setValue(settle.date);
}

// Lets the user pick a customer and makes that customer's account the distributor. Without a
// picker service, or when the pick is cancelled, nothing changes; the panel may also be gone by
// the time the picker answers.
QCoro::Task<void> DistributionHeaderPanel::chooseDistributor()
{
    const auto pick = m_scope->read(featureServicesProvider).pickCustomer;
    if (!pick)
        co_return;
    QPointer<DistributionHeaderPanel> self(this);
    QCoro::Task<std::optional<Customer>> ask = pick(this);
    const std::optional<Customer> chosen = co_await ask;
    if (!self || !chosen)
        co_return;
    // The customer's embedded account may lack an id or a name, and the customer's own fields fill
    // the gaps. An account with id 0 and no name, on a customer with accountRef 120, becomes
    // account 120 under the customer's name.
    Account account = chosen->account;
    if (account.id == 0)
        account.id = chosen->accountRef;
    if (account.name.isEmpty())
        account.name = chosen->name;
    // The distributor is kept in two places: this account feeds the tile, the turnover and new
    // documents, while creatorRef goes with the settlement. Change them together. The settlement
    // is read after the wait, so edits made while the picker was open survive.
    m_scope->notifier(selectedPartyAccountProvider)->set(account);
    Settle next = edited(*m_scope);
    next.creatorRef = chosen->accountRef;
    publishEdited(*m_scope, next);
}

// An id above zero opens that stored distribution; zero or less begins a new one.
DistributionPage::DistributionPage(const PageContext &context, qint64 id, QWidget *parent)
    : FeaturePage(context, u"DistributionPage"_s, Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s},
                  parent)
    , m_openId(id)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s}, body);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title, 1);
    m_subject = new QLineEdit(body);
    m_subject->setObjectName(u"subject"_s);
    m_subject->setPlaceholderText(Tr {u"ناونیشان"_s, u"عنوان"_s, u"Titel"_s});
    // textEdited fires for typing but not for setText(), so filling the field in
    // showDistribution() does not publish the subject back.
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString &text) {
        Settle next = edited(scope());
        next.subject = text;
        publishEdited(scope(), next);
    });
    top->addWidget(m_subject, 1);
    m_id = new QLineEdit(body);
    m_id->setObjectName(u"distributionId"_s);
    m_id->setPlaceholderText(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s});
    m_id->setAlignment(Qt::AlignTrailing);
    // The field shows local digits, so they are turned into Latin ones before parsing. Text that
    // is no number, zero and negative numbers are ignored without a message.
    connect(m_id, &QLineEdit::returnPressed, this, [this] {
        const std::optional<qint64> id
            = parseNumberText(toLatinDigits(currentProfile(), m_id->text().trimmed()));
        if (id && *id > 0)
            loadById(*id);
    });
    top->addWidget(m_id, 1);
    column->addLayout(top);

    m_header = new DistributionHeaderPanel(&scope(), router(), body);
    column->addWidget(m_header);

    m_lines = new QStackedWidget(body);
    m_grid = new DataGrid(m_lines);
    m_grid->setObjectName(u"distributionLines"_s);
    m_grid->setColumns(distributionLineColumns());
    m_grid->model()->setEditingEnabled(true);
    // Edits in the grid are not written to the settlement here; onCellChanged() acts on the type
    // column alone.
    connect(m_grid->model(), &GridModel::cellChanged, this, [this](const GridCellChange &change) {
        onCellChanged(change.field, change.value.toString());
    });
    // A row is known by the journal line id in its "transid" value and not by its position, so
    // distributionLineGridRow() has to supply that key.
    connect(m_grid, &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                const qint64 transId = cell.row.value(u"transid"_s).toLongLong();
                if (action == GridRowAction::Delete)
                    removeLine(transId);
                else if (action == GridRowAction::View)
                    openLine(transId);
            });
    // The window's width decides between the two; neither may hold the window wider.
    m_grid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_lines->addWidget(m_grid);
    auto *scroll = new QScrollArea(m_lines);
    scroll->setObjectName(u"distributionCards"_s);
    scroll->setWidgetResizable(true);
    m_cards = scroll;
    auto *cardHost = new QWidget;
    m_cardList = new QVBoxLayout(cardHost);
    m_cardList->setContentsMargins(0, 20, 0, 0);
    // The scroll area takes ownership of the host, which was made without a parent. The layout is
    // set on the host first, as QScrollArea requires for the content to be sized properly.
    scroll->setWidget(cardHost);
    m_lines->addWidget(m_cards);
    column->addWidget(m_lines, 1);

    m_sums = new QWidget(body);
    m_sums->setObjectName(u"distributionSums"_s);
    m_sums->setFixedHeight(40);
    // A plain QWidget does not paint its palette's Window colour unless this is on, so without it
    // the grey below would not show.
    m_sums->setAutoFillBackground(true);
    QPalette grey = m_sums->palette();
    grey.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    m_sums->setPalette(grey);
    auto *sums = new QHBoxLayout(m_sums);
    m_debtor = new QLabel(m_sums);
    m_balance = new QLabel(m_sums);
    m_balance->setObjectName(u"distributionBalance"_s);
    m_creditor = new QLabel(m_sums);
    for (QLabel *l : {m_debtor, m_balance, m_creditor}) {
        l->setAlignment(Qt::AlignCenter);
        sums->addWidget(l, 1);
    }
    column->addWidget(m_sums);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_save = new QPushButton(materialIcon(0xe161), Tr {u"پاشەکەوتکردن"_s, u"ذخیره"_s, u"Save"_s}, body);
    m_save->setObjectName(u"saveDistribution"_s);
    // The returned task is not awaited: a QCoro task starts at once and runs on after its handle
    // is dropped. That is why save() has to report its own result.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save);
    m_invoices = new QPushButton(materialIcon(0xe8cc),
                                 Tr {u"زیادکردنی وەسڵی فرۆشتن"_s, u"افزودن فاکتور فروش"_s, u"Add sales invoices"_s},
                                 body);
    m_invoices->setObjectName(u"addInvoices"_s);
    connect(m_invoices, &QPushButton::clicked, this, [this] { pickDistributionInvoices(); });
    buttons->addWidget(m_invoices);
    const Tr report {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s};
    const Tr buySell {u"کڕین و فرۆش"_s, u"خرید و فروش"_s, u"Buy and Sell"_s};
    const Tr aggregation {u"تجمیع"_s, u"تجمیع"_s, u"aggregation"_s};
    m_lineReport = new QPushButton(materialIcon(0xe896), report.str() + u' ' + buySell.str(), body);
    m_lineReport->setObjectName(u"distributionOrderItems"_s);
    connect(m_lineReport, &QPushButton::clicked, this, [this] { openOrderItemsReport(false); });
    buttons->addWidget(m_lineReport);
    m_aggReport = new QPushButton(
        materialIcon(0xe896), report.str() + u' ' + buySell.str() + u' ' + aggregation.str(), body);
    m_aggReport->setObjectName(u"distributionOrderItemsAgg"_s);
    connect(m_aggReport, &QPushButton::clicked, this, [this] { openOrderItemsReport(true); });
    buttons->addWidget(m_aggReport);
    buttons->addStretch(1);
    column->addLayout(buttons);
    setBody(body);

    // A changed settlement redraws the whole page, a changed distributor just the header. Both
    // watches stand before start(), so that what it loads or creates is noticed.
    scope().watch(currentSettlementProvider, this, [this](const Settle &) { showDistribution(); });
    scope().watch(selectedPartyAccountProvider, this, [this](const Account &) { m_header->showValues(); });
    start();
}

// Loads the stored distribution or begins a new one, then draws. The loaded value is not passed on
// from here: showDistribution() reads the provider, so loadDistribution() has to leave the
// settlement there.
QCoro::Task<void> DistributionPage::start()
{
    QPointer<DistributionPage> self(this);
    if (m_openId > 0) {
        setBusy(true);
        QCoro::Task<ApiResult<Settle>> load = loadDistribution(scope(), m_openId);
        const ApiResult<Settle> result = co_await load;
        if (!self)
            co_return;
        setBusy(false);
        // An answer without an error but also without data counts as a failure, since there would
        // be nothing to show.
        if (!apiResultHasNoError(result) || !result.data()) {
            showError(errorMessageOf(result));
            co_return;
        }
    } else {
        startNewDistribution(scope());
    }
    showDistribution();
    m_header->showValues();
}

// A new distribution is left alone: start() would begin another one in place of what is being
// edited.
void DistributionPage::refresh()
{
    if (m_openId > 0)
        start();
}

bool DistributionPage::showsGrid() const
{
    return m_lines->currentWidget() == m_grid;
}

void DistributionPage::resizeEvent(QResizeEvent *event)
{
    FeaturePage::resizeEvent(event);
    layOut();
}

// Switches at the same limit as the header: a page 701 wide shows the grid, one 700 wide the cards
// and the sums bar. The header also checks whether its groups fit, so it can be stacked above a
// grid.
void DistributionPage::layOut()
{
    const bool wide = width() >= kLinesGridMinWidth;
    m_lines->setCurrentWidget(wide ? static_cast<QWidget *>(m_grid) : m_cards);
    m_sums->setVisible(!wide);
    m_header->layOut(width());
}

// Redraws everything from the provider, also after each key typed into the subject, so what it
// sets must not publish again.
void DistributionPage::showDistribution()
{
    const Settle &settle = edited(scope());
    // setText() moves the cursor to the end. While the user types, the published subject already
    // equals the field, and skipping the call keeps the cursor where it is. A missing subject
    // counts as empty.
    if (m_subject->text() != settle.subject.value_or(QString()))
        m_subject->setText(settle.subject.value_or(QString()));
    // A distribution not stored yet has no id above zero and leaves the field empty.
    m_id->setText(settle.id > 0 ? toLocalDigits(currentProfile(), QString::number(settle.id))
                                : QString());
    const bool may = maySaveDistribution(currentUserAccess(scope()), settle);
    m_save->setEnabled(may);
    m_header->showValues();
    showLines();
    // Runs after showValues(), because a new distributor tile may change how much room the
    // header's groups need.
    layOut();
}

// Fills the grid and the cards alike, whichever is visible, so that layOut() can switch between
// them on a resize without rebuilding.
void DistributionPage::showLines()
{
    const Settle &settle = edited(scope());
    QList<GridRowData> rows;
    for (const SettleItem &item : settle.items)
        rows.append(distributionLineGridRow(item));
    m_grid->model()->setRows(rows);

    // takeAt() hands the layout item over, so it is deleted here. The card is hidden at once, and
    // its deletion deferred, since its own remove button may have sent the click that led to this
    // redraw. The closing stretch has no widget and just goes.
    while (QLayoutItem *item = m_cardList->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (const SettleItem &item : settle.items) {
        auto *card = new QFrame;
        card->setObjectName(u"distributionCard"_s);
        card->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(card);
        // The four values go into one arg() call, which replaces all places in a single pass.
        // Chained calls would treat a "%3" inside an account name as a place to fill.
        const QString text = u"%1  %2  %3  %4"_s.arg(transTypeName(item.trans.type),
                                                       toLocalDigits(currentProfile(), QString::number(item.trans.idRef)),
                                                       item.trans.account.name, formatAmount(item.debtor));
        row->addWidget(new QLabel(text, card), 1);
        auto *remove = new QToolButton(card);
        remove->setIcon(materialIcon(0xe872));
        // The id is copied into the lambda, because the settlement read above is gone when the
        // button is clicked.
        const qint64 transId = item.trans.id;
        connect(remove, &QToolButton::clicked, this, [this, transId] { removeLine(transId); });
        row->addWidget(remove);
        m_cardList->addWidget(card);
    }
    if (settle.items.isEmpty()) {
        // Made without a parent, like the cards; addWidget() places it under the list's host,
        // which then owns it.
        auto *end = new QLabel(noMoreItemsText());
        end->setObjectName(u"noMoreItems"_s);
        end->setAlignment(Qt::AlignCenter);
        m_cardList->addWidget(end);
    }
    m_cardList->addStretch(1);

    m_debtor->setText(formatAmount(settle.sumDebtor));
    // Creditor minus debtor: sums of 100 and 250 give -150 in pink. Zero is pink too; just a
    // balance above zero is green.
    const double balance = settle.sumCreditor - settle.sumDebtor;
    m_balance->setText(u"("_s + formatAmount(balance) + u")"_s);
    QPalette ink = m_balance->palette();
    ink.setColor(QPalette::WindowText, balance > 0 ? QColor(Qt::darkGreen) : QColor(0xE9, 0x1E, 0x63));
    m_balance->setPalette(ink);
    QPalette pink = m_debtor->palette();
    pink.setColor(QPalette::WindowText, QColor(0xE9, 0x1E, 0x63));
    m_debtor->setPalette(pink);
    m_creditor->setText(formatAmount(settle.sumCreditor));
}

void DistributionPage::report(const ApiResult<Settle> &result)
{
    // The toast needs the id from the data, so a result without data goes to the error dialog even
    // when it carries no error.
    if (apiResultHasNoError(result) && result.data()) {
        showResultToast(this, savedNoticeText(result.data()->id));
        return;
    }
    showResultErrorDialog(this, result);
}

QCoro::Task<void> DistributionPage::save()
{
    QPointer<DistributionPage> self(this);
    // Asked when Save runs as well as when it was offered.
    if (!maySaveDistribution(currentUserAccess(scope()), edited(scope())))
        co_return;
    // The write captures the scope and not the page, which may be closed during the wait; the page
    // is used again only once self has been checked.
    ProviderContainer *in = &scope();
    QCoro::Task<ApiResult<Settle>> write
        = runBehindWaitDialog<Settle>(this, [in] { return saveDistribution(*in); });
    const ApiResult<Settle> result = co_await write;
    if (!self)
        co_return;
    report(result);
}

// Loads another distribution into this editor. On success nothing is drawn here, since the watch
// on the settlement does it; on failure the error is shown in a dialog.
QCoro::Task<void> DistributionPage::loadById(qint64 id)
{
    QPointer<DistributionPage> self(this);
    QCoro::Task<ApiResult<Settle>> load = loadDistribution(scope(), id);
    const ApiResult<Settle> result = co_await load;
    if (!self)
        co_return;
    if (!apiResultHasNoError(result))
        showResultErrorDialog(this, result);
}

// save() is handed over as the step that stores the change, so its check of the right and its
// report apply here as well. Nothing of the page is touched after the wait, hence no QPointer.
QCoro::Task<void> DistributionPage::removeLine(qint64 transId)
{
    QCoro::Task<void> removed
        = removeSettleItemOfRow(this, scope(), transId, [this] { return save(); });
    co_await removed;
}

// Finds the line in the edited settlement and opens its document under idRef, or under docRef when
// idRef is 0: idRef 0 with docRef 45 opens 45. An unknown line, an id not above zero or a kind
// without a route does nothing.
void DistributionPage::openLine(qint64 transId)
{
    const std::optional<SettleItem> item
        = scope().notifier(currentSettlementProvider)->findSettleItemOfTrans(transId);
    if (!item)
        return;
    const Trans &line = item->trans;
    const qint64 id = line.idRef != 0 ? line.idRef : line.docRef;
    const std::optional<QString> route = documentRouteByType(line.type);
    // The invoice desk ("home") opens no stored invoice by its number.
    if (id <= 0 || !route || *route == u"home"_s)
        return;
    router()->pushNamed(*route, {}, QVariant::fromValue(id));
}

// Typing the name of a document kind into the type column starts a new document of that kind. The
// text has to match a whole name, upper and lower case included.
void DistributionPage::onCellChanged(const QString &field, const QString &text)
{
    if (field != u"type"_s)
        return;
    // A kind's name in any of the languages, with or without the dot some names carry.
    const auto bare = [](QString name) {
        // Trims blanks and dots at both ends and keeps dots inside: " .A.B. " becomes "A.B". The
        // kind names pass through the same steps, so both sides compare alike.
        name = name.trimmed();
        while (name.startsWith(u'.'))
            name.remove(0, 1);
        while (name.endsWith(u'.'))
            name.chop(1);
        return name.trimmed();
    };
    const QString typed = bare(text);
    // Stops here on an empty text, which would otherwise match a kind whose name is empty in one
    // of the languages.
    if (typed.isEmpty())
        return;
    // Searches just the kinds the user may create, and the first match wins. A name outside them
    // does nothing.
    for (TransType kind : listAllowedNewDocumentKinds(currentUserAccess(scope()))) {
        const Tr names = newDocumentKindText(kind);
        if (kind != TransType::NON
            && (typed == bare(names.ku) || typed == bare(names.fa) || typed == bare(names.en))) {
            newDistributionDocument(kind);
            return;
        }
    }
}

QCoro::Task<void> DistributionPage::newDistributionDocument(TransType kind)
{
    QPointer<DistributionPage> self(this);
    // A copy, taken before the form opens: the saved document is matched with the distributor it
    // was made for, even if another is chosen meanwhile.
    const Account distributor = scope().read(selectedPartyAccountProvider);
    // This kind has its own page and is not awaited, so no line joins the settlement from this
    // method. Without the right, the check below ends the call for this kind as for others.
    if (kind == TransType::ChequeRec && mayAct(scope(), TransType::ChequeRec, Act::Create)) {
        pushRoute(*router(), routes::chequeRec, RecordId {});
        co_return;
    }
    if (!mayAct(scope(), kind, Act::Create))
        co_return;
    // The distributor on the party's side, the money side filled as the settlements fill it.
    const Doc doc = newDocumentForParty(kind, TransType::Distribution, distributor);
    // The form in a dialog over the editor, handing back the document it saved.
    PageContext inner = context();
    // The suffix gives the form a page key different from the editor's, and without a router it
    // cannot navigate away underneath its dialog.
    inner.state.pageKey += u"#distribution.document"_s;
    inner.router = nullptr;
    // Deleted once its answer is read: the wait must see the dialog's end.
    QPointer<QDialog> dialog = new QDialog(window());
    dialog->setObjectName(u"distributionDocumentDialog"_s);
    dialog->setLayoutDirection(currentProfile().textDirection);
    inner.parent = dialog;
    auto *form = new DocPage(inner, 0, doc, dialog);
    form->state().returnResult = true;
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // Shared between the slot and this coroutine, so neither depends on the other's lifetime. It
    // stays empty when the dialog is closed without saving.
    auto saved = std::make_shared<std::optional<Doc>>();
    connect(form, &DocPage::saved, dialog, [saved, d = dialog](const Doc &done) {
        *saved = done;
        if (d)
            d->accept();
    });
    dialog->resize(600, 640);
    // open() returns at once, unlike exec(); the coroutine then waits for finished while the event
    // loop runs on. The dialog belongs to the window and may be deleted with it, hence the
    // QPointer.
    dialog->open();
    co_await answerOf(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (!self || !*saved)
        co_return;
    // A saved document with neither side on the distributor's account adds no line, although the
    // document itself remains saved.
    const std::optional<Trans> line = distributorLineOfDocument(**saved, distributor.id);
    if (line)
        scope().notifier(currentSettlementProvider)->addTransToSettlement({*line});
}

void DistributionPage::openOrderItemsReport(bool aggregated)
{
    // The filter is filled from the edited settlement before the route is pushed, so the report
    // opens on this distribution's invoices. Both reports use the same filter holder.
    FilterHolder<OrderItemsReportFilter> *filter = scope().notifier(orderItemsFilterProvider);
    prepareOrderItemsFilter(filter->value, edited(scope()));
    pushRoute(*router(), aggregated ? routes::orderItemsAggReport : routes::orderItemsReport);
}

std::optional<Trans> distributorLineOfDocument(const Doc &doc, qint64 distributorAccount)
{
    // A person's account and its account in one currency name the same distributor.
    const auto same = [distributorAccount](qint64 account) {
        // An id of zero or less names no account. Without this, a missing distributor and a
        // missing side, both 0, would count as equal.
        if (account <= 0 || distributorAccount <= 0)
            return false;
        if (account == distributorAccount)
            return true;
        return isPersonAccountId(account) && isPersonAccountId(distributorAccount)
            && customerIdOfAccount(account) == customerIdOfAccount(distributorAccount);
    };
    // The plain reference comes first, and the embedded account's id stands in when the reference
    // is 0.
    const qint64 from = doc.accountFromRef ? doc.accountFromRef : doc.AccountFrom.id;
    const qint64 to = doc.accountToRef ? doc.accountToRef : doc.AccountTo.id;
    Trans line;
    if (same(from))
        line = doc.from;
    else if (same(to))
        line = doc.to;
    else
        return std::nullopt;
    // The side's journal line names its document.
    if (line.type == TransType::NON)
        line.type = doc.type;
    // Gaps are filled from the document, values already set are kept. For document 88 a docRef of
    // 0 becomes 88, the number openLine() falls back to when the line has no idRef.
    if (line.docRef == 0)
        line.docRef = doc.id;
    // Tests the from side first, in the same order as above, so the account belongs to the side
    // whose line was taken.
    if (line.accountRef == 0)
        line.accountRef = same(from) ? from : to;
    return line;
}

// The picker function is copied into a local, so it stays alive while its dialog is open.
// Cancelling or ticking nothing leaves the settlement unchanged.
QCoro::Task<void> DistributionPage::pickDistributionInvoices()
{
    QPointer<DistributionPage> self(this);
    const auto pick = scope().read(featureServicesProvider).pickInvoices;
    if (!pick)
        co_return;
    const QList<Order> chosen = co_await pick(context());
    if (!self || chosen.isEmpty())
        co_return;
    QCoro::Task<QList<qint64>> add = addInvoices(chosen);
    co_await add;
}

// The list is taken by value because a coroutine keeps its parameters across waits, where a
// reference could dangle. With invoices 11, 12 and 13, of which 12 cannot be read, the lines of 11
// and 13 are added, the message names 12 and the answer is a list holding 12.
QCoro::Task<QList<qint64>> DistributionPage::addInvoices(QList<Order> invoices)
{
    QPointer<DistributionPage> self(this);
    QList<qint64> skipped;
    QCoro::Task<QList<Trans>> read = invoiceLines(scope(), invoices, &skipped);
    const QList<Trans> lines = co_await read;
    // The ids left out are still answered when the page has closed, but no lines are added then
    // and no message appears.
    if (!self)
        co_return skipped;
    addPickedLines(scope(), lines);
    if (!skipped.isEmpty()) {
        QStringList ids;
        for (qint64 id : skipped)
            ids << toLocalDigits(currentProfile(), QString::number(id));
        openErrorMessageDialog(this, Tr {u"ئەم وەسڵانە زیاد نەکران: "_s, u"این فاکتورها افزوده نشدند: "_s,
                                         u"These invoices were not added: "_s}.str()
                                         + ids.join(u", "_s));
    }
    co_return skipped;
}

} // namespace kv
