/*
 * Builds the settlement screen and keeps the current settlement in step with the documents made
 * from it. A wide window gets tabs of entry forms beside the lines panel, a narrow one a list of
 * cards with the sums below; members of the layout not built are tested for null before use. A
 * saved document or cheque comes in through its provider, is reduced to the party's line, joined
 * to the settlement and followed by a save, and lines picked from the turnover report take the
 * same last step. Changes of the settlement's notifier come back through showSettlement, which
 * redraws the header and the cards.
 */
#include "features/cheques/settlements/settlement_page.h"
#include "widgets/signal_answer.h"

#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/cheques/cheque_pay_page.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/cheques/settlements/party_balance_card.h"
#include "features/cheques/settlements/settlement_lines_panel.h"
#include "features/document_kinds.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/finance/inout/inout_form.h"
#include "features/finance/inout/inout_records.h"
#include "features/finance/trans_document_actions.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/reports/account_turnover_report.h"
#include "features/screen_states.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "platform/state/provider_container.h"
#include "widgets/choice_dialog.h"
#include "widgets/document_list_card.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/wait_dialog.h"

#include <QAction>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

Tr idText()
{
    return Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
}

QString settlementAccessDeniedText()
{
    return Tr {u"ڕێگەپێنەدراوە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

// The context of a page that stands inside this one: its own state key, no route to leave.
PageContext innerContext(const PageContext &context, const QString &part, QWidget *parent,
                         bool withRouter = true)
{
    PageContext inner = context;
    // The part is added to the outer key, so a page key "a" and the part "doc" give
    // "a#settlement.doc", and two inner pages do not share one state key.
    inner.state.pageKey += u"#settlement."_s + part;
    inner.parent = parent;
    if (!withRouter)
        inner.router = nullptr;
    return inner;
}

// Shows the page in a modal dialog over the context and waits until it closes.
QCoro::Task<void> showPageDialog(QWidget *context, QWidget *page)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(u"settlementDocumentDialog"_s);
    // The dialog deletes itself on closing and takes the page with it, so a caller must not touch
    // the page once the wait has ended.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page becomes a direct child of the dialog. pickTurnoverLines relies on it: it finds the
    // dialog to close through the page's parentWidget.
    page->setParent(dialog);
    layout->addWidget(page);
    dialog->resize(600, 640);
    // open() returns at once, without an event loop of its own; the coroutine is what waits, for
    // the finished signal.
    dialog->open();
    co_await answerOf(dialog, &QDialog::finished);
}

// The party's turnover in picking mode, in a dialog: the ticked lines it hands back, none when
// the dialog is closed without picking. Deleting a card's line there deletes the settlement's
// line of it with its document, as the lines grid does; a line the settlement does not hold
// is left alone.
QCoro::Task<QList<Trans>> pickTurnoverLines(PageContext context, QWidget *host,
                                            QPointer<ScreenState> screen, PageContext outer,
                                            bool wide)
{
    auto *page = new AccountTurnoverReportPage(context, true);
    ProviderContainer *scope = context.scope;
    // A line's edit leaves the picking for the line's document, in the settlement's tabs on a
    // wide window, on its own page on a narrow one.
    page->setLineOpening([page, outer, wide, host = QPointer<QWidget>(host)](const Trans &line) {
        // Opened once the dialog has gone, which takes this page with it.
        QTimer::singleShot(0, host.data(), [outer, wide, host, line] {
            // The host may be closed before the timer fires, so it is held by a guarded pointer
            // and looked at again here.
            if (host)
                openPickedTransDocument(outer, host, line, wide);
        });
        // Rejecting ends the pick with an empty list, since only linesPicked fills it.
        if (auto *dialog = qobject_cast<QDialog *>(page->parentWidget()))
            dialog->reject();
    });
    page->setLineDeletion([scope, screen, page](Trans line) -> QCoro::Task<void> {
        const std::optional<SettleItem> item
            = scope->notifier(currentSettlementProvider)->findSettleItemOfTrans(line.id);
        // The screen state is held by a guarded pointer too, because a deletion can be asked after
        // it has gone.
        if (!item || !screen)
            co_return;
        QCoro::Task<LineRemoval> removal = deleteLineDocument(page, *screen, *item);
        co_await removal;
    });
    // Shared between the slot and this coroutine: the page and its connection are gone when the
    // list is read at the end, but the list must still be there.
    auto picked = std::make_shared<QList<Trans>>();
    // A QCoro task runs up to its first await when it is called, so the dialog is already open
    // after this line. The connection below is still made before the event loop can deliver a
    // click.
    QCoro::Task<void> shown = showPageDialog(host, page);
    QObject::connect(page, &TransReportPage::linesPicked, page,
                     [page, picked](const QList<Trans> &lines) {
                         *picked = lines;
                         // The list is stored before accept(), because closing the dialog is what
                         // lets the waiting coroutine go on and read it.
                         if (auto *dialog = qobject_cast<QDialog *>(page->parentWidget()))
                             dialog->accept();
                     });
    co_await std::move(shown);
    co_return *picked;
}

QString amountText(double value)
{
    return toLocalDigits(currentProfile(), formatAmount(value));
}

} // namespace

// The order is a contract: a title's place is the index that settlementTabPage builds and
// settlementTabOfKind returns. A tab moved here has to move in both of them.
QStringList settlementTabTitles()
{
    return {Tr {u"وه\u200f رگرتن و پێدان"_s, u"دریافت و پرداخت"_s, u"Rec & Pay"_s},
            Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s},
            Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s},
            Tr {u"خەرجی داهات"_s, u"هزینه و درآمد"_s, u"Expense Tracker"_s}};
}

// Makes the page of one tab, with a state key of its own for the document and cheque pages. An
// index other than 0, 1 or 2 gets the income and expense form, which is tab 3 in the title list.
QWidget *settlementTabPage(int index, const PageContext &context, QWidget *parent)
{
    QWidget *page = nullptr;
    switch (index) {
    case 0: {
        auto *doc = new DocPage(innerContext(context, u"doc"_s, parent), 0, std::nullopt, parent);
        // The form opened in a dialog by openNewDocument sets this to true; the one that stays in
        // its tab does not.
        doc->state().returnResult = false;
        doc->state().onSettlement = true;
        page = doc;
        break;
    }
    case 1: {
        // The cheque tabs show a stored cheque that a report's row hands over.
        auto *received
            = new ChequeRecPage(innerContext(context, u"chequeRec"_s, parent), std::nullopt, parent);
        received->followHandedCheques();
        page = received;
        break;
    }
    case 2: {
        auto *paid
            = new ChequePayPage(innerContext(context, u"chequePay"_s, parent), std::nullopt, parent);
        paid->followHandedCheques();
        page = paid;
        break;
    }
    default:
        page = new InOutForm(context.scope, context.router, InOutForm::Embedded, parent,
                             context.window);
    }
    // Inside a tab the title bar of a feature page is hidden. A page of another class, or one
    // without a title bar, passes through unchanged.
    if (auto *feature = qobject_cast<FeaturePage *>(page); feature && feature->titleBar())
        feature->titleBar()->hide();
    return page;
}

// Gives the tab where a document of the kind is entered: ChequeRec gives 1, Outgo gives 3. The
// kinds named outright are tested before isCashDocument, so they keep their tabs whatever it
// answers for them. No value means that no tab fits, and showKind then leaves the tabs as they
// are.
std::optional<int> settlementTabOfKind(TransType kind)
{
    using T = TransType;
    if (kind == T::Income || kind == T::Outgo)
        return 3;
    if (kind == T::ChequePay)
        return 2;
    if (kind == T::ChequeRec)
        return 1;
    if (isCashDocument(kind))
        return 0;
    return std::nullopt;
}

// The layout is chosen once, from the width of the window at opening, or from 1280 when the
// context has no window. The widgets are made first, then the providers are connected, and
// showSettlement fills in the current state last, when the fields it writes to exist.
SettlementPage::SettlementPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"SettlementPage"_s, Untitled {}, parent)
    , m_screen(watchScreenState(*context.scope, u"SettlementPageState"_s, this))
    , m_wide(isWideSettlement(context.window ? context.window->width() : 1280))
{
    // The picker needs two contexts: an inner one without a router for the report in its dialog,
    // and the page's own for opening a line's document after the dialog has closed.
    m_pickLines = [inner = innerContext(context, u"turnover"_s, nullptr, false),
                   screen = QPointer<ScreenState>(m_screen), context, wide = m_wide](QWidget *host) {
        return pickTurnoverLines(inner, host, screen, context, wide);
    };
    // Every widget is made under the one that holds it: with the application's style sheet a
    // widget added to another is styled again with all it holds, and the tabs' four forms
    // built apart and added level by level held the interface for a quarter of a second.
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildTopBar(body));

    // The tab bar, the page stack and the lines panel are made in this branch alone; the card list
    // and the labels of the sums in the other.
    if (m_wide) {
        auto *row = new QHBoxLayout;
        column->addLayout(row, 1);
        auto *left = new QWidget(body);
        // At least its 600 pixels; more when the forms of the tabs ask for it.
        left->setMinimumWidth(600);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        m_pages = new QStackedWidget(left);
        m_pages->setObjectName(u"settlementTabPages"_s);
        m_tabBar = new QTabBar(left);
        m_tabBar->setObjectName(u"settlementTabs"_s);
        m_tabBar->setExpanding(true);
        // The first tab's page now, the others' on later turns (below) or when chosen: the
        // four made in the tile's tap held the interface for a hundred milliseconds.
        const QStringList titles = settlementTabTitles();
        // Tabs not yet built get an empty widget in the stack, so that stack index, tab index and
        // the place in m_tabBuilt stay equal from the start.
        for (qsizetype i = 0; i < titles.size(); ++i) {
            m_pages->addWidget(i == 0 ? settlementTabPage(0, context, m_pages)
                                      : new QWidget(m_pages));
            m_tabBar->addTab(titles[i]);
            m_tabBuilt.append(i == 0);
        }
        leftColumn->addWidget(m_pages, 1);
        leftColumn->addWidget(m_tabBar);
        row->addWidget(left, 1);
        auto *right = new QVBoxLayout;
        m_card = new PartyBalanceCard(context, body);
        right->addWidget(m_card);
        m_panel = new SettlementLinesPanel(context, m_screen, true, body);
        right->addWidget(m_panel, 1);
        row->addLayout(right, 1);
        connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
            buildTab(index);
            m_pages->setCurrentIndex(index);
        });
        // On timers, not posted: see the home dashboard's steps.
        QTimer::singleShot(1, this, [this] { buildLaterTabs(1); });
    } else {
        m_card = new PartyBalanceCard(context, body);
        column->addWidget(m_card);
        column->addSpacing(20);
        m_list = new QListView(body);
        m_list->setObjectName(u"settlementLineList"_s);
        m_cards = new DocumentLinesModel(m_list);
        m_list->setModel(m_cards);
        m_list->setItemDelegate(new DocumentListCard(m_list));
        // The view measures one item and takes its height for the rest, so the card delegate has
        // to give all lines the same size.
        m_list->setUniformItemSizes(true);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_list->setFrameShape(QFrame::NoFrame);
        // A line taken out of the settlement from its card: Delete, or the card's menu.
        auto *removeLine = new QAction(namedIcon(u"edit-delete"_s),
                                       Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}, m_list);
        removeLine->setObjectName(u"settlementRemoveLine"_s);
        m_list->addAction(removeLine);
        // With this policy the list's own actions form its context menu, so the action added above
        // is all the menu needs.
        m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(removeLine, &QAction::triggered, this, [this] { removeCurrentListLine(); });
        // The action has no shortcut; the Delete key reaches removeCurrentListLine through
        // eventFilter.
        m_list->installEventFilter(this);
        column->addWidget(m_list, 1);
        // The stored sums of the header: debtor, (creditor - debtor), creditor.
        auto *totals = new QHBoxLayout;
        totals->setSpacing(5);
        totals->addStretch(1);
        const auto total = [&](const QString &name, int points) {
            auto *label = new QLabel(body);
            label->setObjectName(name);
            QFont font = label->font();
            font.setPointSize(points);
            label->setFont(font);
            totals->addWidget(label);
            return label;
        };
        // Each call adds its label to the row, so the order of these three calls is the order on
        // the screen.
        m_totalDebtor = total(u"settlementSumDebtor"_s, 20);
        m_totals = total(u"settlementRemain"_s, 18);
        m_totalCreditor = total(u"settlementSumCreditor"_s, 20);
        m_totalDebtor->setStyleSheet(u"color: #d81b60"_s);
        totals->addStretch(1);
        column->addLayout(totals);
    }
    column->addWidget(buildButtons(body));
    setBody(body);

    ProviderContainer &scope = *context.scope;
    SettlementNotifier *settlement = scope.notifier(currentSettlementProvider);
    connect(settlement, &NotifierBase::changed, this, &SettlementPage::showSettlement);
    SettlementResultNotifier *results = scope.notifier(currentSettlementResultProvider);
    connect(results, &NotifierBase::changed, this,
            [this, results] { showResult(results->state()); });
    const std::shared_ptr<DocFormProviders> holder = scope.read(docFormProvidersProvider);
    DocResultNotifier *documents = &holder->result();
    // The signal brings no value; the slot reads the notifier's state. documentSaved takes that
    // state by value, because it goes on after an await, when the notifier may already hold
    // another result.
    connect(documents, &NotifierBase::changed, this, [this, documents] {
        // A hidden screen (the pane behind a route) leaves the joining to the shown one.
        if (isVisible())
            documentSaved(documents->state());
    });
    auto *paid = scope.notifier(chequePayStatusProvider);
    connect(paid, &NotifierBase::changed, this, [this, paid] {
        const ApiResult<ChequePay> &r = paid->state();
        // Only plain values are handed on, so chequeSaved does not depend on the notifier's state
        // after it has waited. A result without data has no cheque to look up and is passed over.
        if (isVisible() && apiResultHasNoError(r) && r.data())
            chequeSaved(TransType::ChequePay, r.actionType, r.data()->id, r.data()->customerRef);
    });
    auto *received = scope.notifier(chequeRecStatusProvider);
    connect(received, &NotifierBase::changed, this, [this, received] {
        const ApiResult<ChequeRec> &r = received->state();
        if (isVisible() && apiResultHasNoError(r) && r.data())
            chequeSaved(TransType::ChequeRec, r.actionType, r.data()->id, r.data()->customerRef);
    });
    auto *navigation = scope.read(navigationStackProvider);
    connect(navigation, &NavigationStackNotifier::keyChanged, this, [this, navigation] {
        if (m_wide && navigation->type())
            showKind(*navigation->type());
    });
    // A kind set before the page was opened sends no keyChanged to it, so it is read once here.
    if (m_wide && navigation->type())
        showKind(*navigation->type());
    showSettlement();
}

QWidget *SettlementPage::buildTopBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 0);
    auto *title = new QLabel(Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s}, bar);
    title->setObjectName(u"settlementTitle"_s);
    row->addWidget(title, 1);
    auto *label = new QLabel(idText(), bar);
    row->addWidget(label);
    m_id = new QLineEdit(bar);
    m_id->setObjectName(u"settlementId"_s);
    label->setBuddy(m_id);
    // The search mark only points at what Enter does.
    m_id->addAction(namedIcon(u"edit-find"_s), QLineEdit::TrailingPosition);
    row->addWidget(m_id, 1);
    // Enter loads the settlement of the typed number; leaving the field by other means loads
    // nothing.
    connect(m_id, &QLineEdit::returnPressed, this, [this] { loadSettlementById(m_id->text()); });
    return bar;
}

QWidget *SettlementPage::buildButtons(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(10);
    row->addStretch(1);
    const auto button = [&](const QString &name, const QString &icon, const Tr &text) {
        auto *b = new QPushButton(namedIcon(icon), text, bar);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    m_save = button(u"settlementSave"_s, u"document-save"_s,
                    Tr {u"پاشەکەوت"_s, u"ذخیره"_s, u"Save"_s});
    m_addLines
        = button(u"settlementAddLines"_s, u"list-add"_s, Tr {u"زیادکردن"_s, u"افزودن"_s, u"Add"_s});
    m_newDocument
        = button(u"settlementNewDocument"_s, u"document-new"_s, Tr {u"نوێ"_s, u"جدید"_s, u"New"_s});
    m_delete
        = button(u"settlementDelete"_s, u"edit-delete"_s, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
    connect(m_save, &QPushButton::clicked, this, [this] { submitSettlement(); });
    connect(m_addLines, &QPushButton::clicked, this, [this] { addLinesFromTurnover(); });
    // NON leaves the kind of the document to newDocumentForParty. A wide page puts the new
    // document in its first tab, a narrow one in a dialog.
    connect(m_newDocument, &QPushButton::clicked, this,
            [this] { openNewDocument(TransType::NON, m_wide); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSettlement(); });
    return bar;
}

// Brings the tab of the kind to the front, and for income and expense also sees that the form is
// set to the right one of the two.
void SettlementPage::showKind(TransType kind)
{
    const std::optional<int> tab = settlementTabOfKind(kind);
    if (!tab)
        return;
    selectTab(*tab);
    // The income tile and the expense tile share the tab: an unsaved document of the other
    // kind gives way to a blank one of the kind asked for; a saved one stays.
    const bool income = kind == TransType::Income;
    if (*tab == 3 && (income || kind == TransType::Outgo)) {
        // Asked for Outgo while an unsaved income is open: id is 0, type is true and income is
        // false, so the two differ and a blank expense takes its place. With an id other than 0
        // the form is left alone.
        const InOut &edited = scope().read(inOutEditProvider);
        if (edited.id == 0 && edited.type != income)
            newInOutAction(scope(), income);
    }
}

QStackedWidget *SettlementPage::tabPages() const
{
    // Made on demand as when chosen: what is shown stays the same.
    auto *self = const_cast<SettlementPage *>(this);
    for (qsizetype i = 0; i < m_tabBuilt.size(); ++i)
        self->buildTab(int(i));
    return m_pages;
}

void SettlementPage::buildTab(int index)
{
    if (index < 0 || index >= m_tabBuilt.size() || m_tabBuilt[index])
        return;
    // Marked before the page is made, so a call that comes in during the building does not make a
    // second one.
    m_tabBuilt[index] = true;
    QWidget *standIn = m_pages->widget(index);
    const bool current = m_pages->currentIndex() == index;
    m_pages->insertWidget(index, settlementTabPage(index, context(), m_pages));
    delete standIn;
    if (current)
        m_pages->setCurrentIndex(index);
}

// Builds one tab per timer turn, so input is handled in between. With four tabs it runs for 1, 2
// and 3 and then stops, as 3 + 1 is not below 4. The timers are bound to the page and do not fire
// after it is gone.
void SettlementPage::buildLaterTabs(int from)
{
    buildTab(from);
    if (from + 1 < m_tabBuilt.size())
        QTimer::singleShot(1, this, [this, from] { buildLaterTabs(from + 1); });
}

// Only the tab bar is set; its currentChanged signal builds the page and turns the stack. Without
// a tab bar, or with an index outside it, nothing happens.
void SettlementPage::selectTab(int index)
{
    if (m_tabBar && index >= 0 && index < m_tabBar->count())
        m_tabBar->setCurrentIndex(index);
}

void SettlementPage::showSettlement()
{
    const Settle settle = scope().read(currentSettlementProvider);
    // A number being typed is not overwritten by a change of the settlement that arrives
    // meanwhile.
    if (!m_id->hasFocus())
        m_id->setText(toLocalDigits(currentProfile(), QString::number(settle.id)));
    // Shown for a stored settlement on a wide page, since deleteSettlement works through the lines
    // panel, which a narrow page does not have.
    m_delete->setVisible(m_wide && settle.id > 0);
    if (m_totals) {
        // With a creditor sum of 500 and a debtor sum of 200 the difference is 300 and is drawn
        // green. With the sums the other way round it is -300 and pink, and so is a difference of
        // zero.
        const double difference = settle.sumCreditor - settle.sumDebtor;
        m_totalDebtor->setText(amountText(settle.sumDebtor));
        m_totals->setText(u"("_s + amountText(difference) + u")"_s);
        m_totals->setStyleSheet(difference > 0 ? u"color: #2e7d32"_s : u"color: #d81b60"_s);
        m_totalCreditor->setText(amountText(settle.sumCreditor));
    }
    fillLineList();
}

// The cards are set from the whole settlement each time, not changed one by one. On a wide page
// there is no card model and the lines panel shows the lines instead.
void SettlementPage::fillLineList()
{
    if (!m_cards)
        return;
    const Settle settle = scope().read(currentSettlementProvider);
    QList<Trans> lines;
    lines.reserve(settle.items.size());
    for (const SettleItem &item : settle.items)
        lines.append(item.trans);
    m_cards->setLines(lines);
}

bool SettlementPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeCurrentListLine();
        // Returning true ends the handling of the key here; the list itself does not see it.
        return true;
    }
    return FeaturePage::eventFilter(watched, event);
}

QCoro::Task<void> SettlementPage::removeCurrentListLine()
{
    const QModelIndex current = m_list ? m_list->currentIndex() : QModelIndex();
    if (!current.isValid())
        co_return;
    const qint64 transId = current.data(Qt::UserRole).toLongLong();
    // The card gives only an id, so the line is looked up in the settlement as it stands now. If
    // it has left the settlement in the meantime, nothing is removed.
    const std::optional<SettleItem> line
        = scope().notifier(currentSettlementProvider)->findSettleItemOfTrans(transId);
    if (!line)
        co_return;
    QCoro::Task<void> remove = removeSettleItemOfRow(this, scope(), line->trans.id);
    co_await remove;
}

void SettlementPage::showResult(const ApiResult<Settle> &result)
{
    // Several pages can listen to the same result; a hidden one stays silent, so the user is not
    // told twice.
    if (!isVisible())
        return;
    if (!apiResultHasNoError(result)) {
        showResultErrorDialog(this, result);
        return;
    }
    // Starting, reading and empty actions pass without a message. For the other actions a toast
    // names the settlement's id, or 0 when the result has no data.
    if (result.actionType == ActionType::NEW || result.actionType == ActionType::GET
        || result.actionType == ActionType::NON)
        return;
    const qint64 id = result.data() ? result.data()->id : 0;
    showResultToast(this, idText().str() + toLocalDigits(currentProfile(), QString::number(id)));
}

// The common last step after picked lines, a saved document or a saved cheque, and what the Save
// button does. The answer of the save is not read here; messages come from showResult when the
// result provider changes.
QCoro::Task<void> SettlementPage::submitSettlement()
{
    QPointer<SettlementPage> self(this);
    QCoro::Task<bool> save = saveSettlementIfStored(this, scope());
    co_await save;
}

QCoro::Task<void> SettlementPage::loadSettlementById(const QString &text)
{
    QPointer<SettlementPage> self(this);
    // The text is a reference to a temporary of the Enter handler, so it is parsed before the
    // first await and not used after it. A text that gives no id ends the call without a message.
    const std::optional<qint64> id = settlementIdOfText(text);
    if (!id)
        co_return;
    WaitDialogHandle wait = showWaitDialog(this);
    QCoro::Task<ApiResult<Settle>> load = loadSettlementAction(scope(), *id);
    co_await load;
    // The handle belongs to the coroutine, so the wait dialog is closed even if the page has gone.
    wait.close();
    // The focus has to go first, because showSettlement does not write into a focused id field.
    // After that the field shows the id of the settlement now held, which is the former one if the
    // load changed nothing.
    if (self)
        m_id->clearFocus();
    if (self)
        showSettlement();
}

QCoro::Task<void> SettlementPage::openNewDocument(TransType kind, bool inTab)
{
    QPointer<SettlementPage> self(this);
    using T = TransType;
    // Cheques have pages of their own and open in a dialog, whatever inTab says. The right to
    // create is checked before a page is made.
    if (kind == T::ChequeRec || kind == T::ChequePay) {
        if (!mayAct(scope(), kind, Act::Create)) {
            openErrorMessageDialog(this, settlementAccessDeniedText());
            co_return;
        }
        const PageContext inner = innerContext(context(), u"dialog"_s, nullptr, false);
        QWidget *page = kind == T::ChequeRec
            ? static_cast<QWidget *>(new ChequeRecPage(inner, std::nullopt))
            : static_cast<QWidget *>(new ChequePayPage(inner, std::nullopt));
        QCoro::Task<void> shown = showPageDialog(this, page);
        co_await shown;
        co_return;
    }
    const Account party = scope().read(selectedPartyAccountProvider);
    const Settle settle = scope().read(currentSettlementProvider);
    // The kind asked for may be NON, so the document is made first and the right is checked for
    // the type it came out with.
    const Doc doc = newDocumentForParty(kind, settle.type, party);
    if (!mayAct(scope(), doc.type, Act::Create)) {
        openErrorMessageDialog(this, settlementAccessDeniedText());
        co_return;
    }
    const std::shared_ptr<DocFormProviders> holder = scope().read(docFormProvidersProvider);
    // All three are set before a form is refreshed or made, so that the form in the tab and the
    // one in the dialog start from the same new document. The id 0 stands for one not stored yet.
    holder->id = 0;
    holder->doc = doc;
    holder->edit().setState(doc);
    if (inTab && m_tabBar) {
        selectTab(0);
        if (auto *form = qobject_cast<DocPage *>(m_pages->widget(0)))
            form->refresh();
        co_return;
    }
    auto *form = new DocPage(innerContext(context(), u"dialog"_s, nullptr, false), 0, doc);
    form->state().returnResult = true;
    QPointer<DocPage> shownForm(form);
    // After a save the form closes the window it stands in, which is the dialog by then; that ends
    // the wait below.
    connect(form, &DocPage::saved, form, [shownForm] {
        if (shownForm && shownForm->window())
            shownForm->window()->close();
    });
    QCoro::Task<void> shown = showPageDialog(this, form);
    co_await shown;
}

QCoro::Task<void> SettlementPage::addLinesFromTurnover()
{
    QPointer<SettlementPage> self(this);
    const Account party = scope().read(selectedPartyAccountProvider);
    // Set before the picker makes its report page, so that the report opens on the settlement's
    // party.
    presetTurnoverForAccount(scope(), party.id, party.name);
    QCoro::Task<QList<Trans>> pick = m_pickLines(this);
    const QList<Trans> lines = co_await pick;
    // The page may have been closed while the picking went on; its scope is not touched then.
    if (!self)
        co_return;
    addPickedLines(scope(), lines);
    QCoro::Task<void> save = submitSettlement();
    co_await save;
}

QCoro::Task<void> SettlementPage::deleteSettlement()
{
    QPointer<SettlementPage> self(this);
    QCoro::Task<std::optional<int>> ask
        = showYesNoDialog(this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
                          Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                              u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                              u"are you sure you want to delete this?"_s});
    const std::optional<int> answer = co_await ask;
    // Only the answer 1 goes on. A dialog closed without an answer gives no value, which counts as
    // 0 and so as a no.
    if (!self || answer.value_or(0) != 1 || !m_panel)
        co_return;
    WaitDialogHandle wait = showWaitDialog(this);
    QCoro::Task<LineRemoval> removal = m_panel->deleteAllLines();
    const LineRemoval outcome = co_await removal;
    wait.close();
    // Having had nothing to remove is not reported as an error. The wait dialog is closed above,
    // so it does not stand over the message.
    if (self && !outcome.ok() && outcome.status != LineRemoval::Status::Nothing)
        openErrorMessageDialog(this, outcome.message);
}

QCoro::Task<void> SettlementPage::documentSaved(ApiResult<Doc> result)
{
    const ActionType action = result.actionType;
    if (!apiResultHasNoError(result) || !result.data()
        || (action != ActionType::ADD && action != ActionType::UPDATE && action != ActionType::DEL))
        co_return;
    const Account party = scope().read(selectedPartyAccountProvider);
    const Doc &doc = *result.data();
    // A document without a line of the selected party does not concern this settlement, and
    // nothing is changed or saved.
    const std::optional<Trans> line = partyLineOfDoc(doc, party);
    if (!line)
        co_return;
    // A document without items of its own is described by its two sides, so the list becomes from
    // and to, two lines in all.
    QList<Trans> lines = doc.items;
    if (lines.isEmpty())
        lines << doc.from << doc.to;
    applySavedDocument(*scope().notifier(currentSettlementProvider), action, *line, lines);
    // The panel heard of the document before its line joined.
    if (m_panel)
        m_panel->reload();
    QCoro::Task<void> save = submitSettlement();
    co_await save;
}

QCoro::Task<void> SettlementPage::chequeSaved(TransType kind, ActionType action, qint64 chequeId,
                                              qint64 customerRef)
{
    QPointer<SettlementPage> self(this);
    if (action != ActionType::ADD && action != ActionType::UPDATE && action != ActionType::DEL)
        co_return;
    const Account party = scope().read(selectedPartyAccountProvider);
    // A cheque without a customer, or of a customer who is not the settlement's party, ends here
    // before any lines are read.
    if (customerRef <= 0 || !belongsToParty(party, chequePersonAccount(customerRef)))
        co_return;
    SettlementNotifier *settlement = scope().notifier(currentSettlementProvider);
    if (action == ActionType::DEL) {
        // A removed cheque's lines are gone with it: its line is the one held.
        for (const SettleItem &item : settlement->state().items)
            if (item.trans.type == kind && item.trans.idRef == chequeId
                && belongsToParty(party, item.trans.accountRef)) {
                // The line was found by kind and cheque id together, since the same number can
                // occur for a document of another kind, and by the party's account.
                settlement->removeSettleItem(item.trans.id);
                if (m_panel)
                    m_panel->reload();
                QCoro::Task<void> save = submitSettlement();
                co_await save;
                // The loop must not go on: the list it walks through has just been changed.
                co_return;
            }
        co_return;
    }
    const SettlementCalls calls = scope().read(settlementCallsProvider);
    // The call may be left unset; the settlement then stays as it is.
    if (!calls.sourceLines)
        co_return;
    // The result of a cheque does not bring its journal lines, so they are read here, and the
    // party's own line is picked from them below.
    QCoro::Task<ApiResult<QList<Trans>>> read = calls.sourceLines(kind, chequeId);
    const ApiResult<QList<Trans>> lines = co_await read;
    if (!self || !apiResultHasNoError(lines))
        co_return;
    const QList<Trans> all = lines.data().value_or(QList<Trans>());
    const std::optional<Trans> line = partyLineOfCheque(customerRef, all, party);
    if (!line)
        co_return;
    applySavedDocument(*scope().notifier(currentSettlementProvider), action, *line, all);
    // The panel is asked after the line has joined the settlement, so the rows it reads can
    // include it.
    if (m_panel)
        m_panel->reload();
    QCoro::Task<void> save = submitSettlement();
    co_await save;
}

} // namespace kv
