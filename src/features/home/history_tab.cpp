/*
 * Builds the home page's history: six stacked section pages, two of them grids of journal lines
 * that load page by page. A grid page fetches its first page when first shown and the next when
 * its scroll bar reaches the end, until a short page comes; lines and grid rows grow together. The
 * Offline command and the type chips write to the page's filter, and a refresh starts over from
 * it. Row actions and outcomes travel through one process-wide signal, from which each page takes
 * those tagged for it. The tab keeps the page in view and the section chips in step.
 */
#include "features/home/history_tab.h"

#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/navigation.h"
#include "features/pending_page.h"
#include "features/tile_button.h"
#include "models/market.h"
#include "widgets/data_grid.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"
#include "widgets/wide_layout.h"
#include "widgets/icons.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TransActionResults &TransActionResults::instance()
{
    // Created at the first call and kept until the process ends, so publishers and pages meet on
    // the same object whichever comes first.
    static TransActionResults results;
    return results;
}

TransListPage::TransListPage(const PageContext &context, TransListFilter *filter,
                             QWidget *sectionBar, HistoryPageState::Lister lister,
                             QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(filter, std::move(lister))
{
    setObjectName(u"transListPage"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto *bar = new QHBoxLayout;
    if (sectionBar) {
        bar->addWidget(sectionBar, 1);
        bar->addSpacing(20);
    }
    bar->addWidget(buildCommands());
    column->addLayout(bar);
    // Decided once, while the page is built: a later resize neither adds nor removes the type bar.
    // The tab creates its pages without a parent, so window() would give the page itself; the
    // context's window comes first.
    if (isWideLayout(context.window ? context.window : window()))
        column->addWidget(buildTypeBar());

    auto *gridArea = new QWidget;
    // Grid and error box share the one cell, which lets the box lie over the grid instead of
    // pushing it aside.
    auto *stack = new QGridLayout(gridArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid;
    m_grid->setObjectName(u"historyGrid"_s);
    QList<GridColumn> columns;
    // This column has no field of its own: it carries the View action, and its footer counts the
    // rows.
    GridColumn actions;
    actions.title = Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s};
    actions.width = 90;
    actions.minWidth = 90;
    actions.editable = false;
    actions.inFilterMenu = false;
    actions.footer = GridFooterKind::Count;
    actions.rowActions = GridRowAction::View;
    columns.append(actions);
    for (const QString &key : historyColumnKeys(currencyTable().size() > 1)) {
        GridColumn c;
        c.field = key;
        c.title = historyColumnTitle(key);
        const bool number = key == u"creditor" || key == u"debtor" || key.endsWith(u"Base"_s);
        // The type and the sum are chosen apart: "docRef" is a Number without a footer sum, while
        // "creditorBase" is a Number that is summed and shown as an amount.
        c.type = number || key == u"id" || key.endsWith(u"Ref"_s) ? GridColumnType::Number
                                                                    : GridColumnType::Text;
        // "currencyRef" ends in "Ref" and was made a Number just above; this turns it back to
        // text.
        if (key == u"currencyRef")
            c.type = GridColumnType::Text;
        c.width = key == u"id" || key == u"idRef" || key == u"docRef" || key == u"currencyRef"
            ? 120
            : 160;
        c.minWidth = 60;
        // Hidden, yet it must stay among the columns' data: the View action finds its line by the
        // row's id.
        c.hidden = key == u"id";
        c.editable = false;
        c.footer = number ? GridFooterKind::Sum : GridFooterKind::None;
        // The profile's digits; amounts in the shop's number form.
        if (number)
            c.formatter = [](const QVariant &v) {
                return toLocalDigits(currentProfile(), formatAmount(v.toDouble()));
            };
        else
            c.formatter = [](const QVariant &v) {
                return toLocalDigits(currentProfile(), v.toString());
            };
        columns.append(c);
    }
    m_grid->setColumns(columns);
    stack->addWidget(m_grid, 0, 0);
    // A failed load shows over the grid, with a way to try again.
    m_errorBox = new QFrame;
    m_errorBox->setObjectName(u"historyError"_s);
    m_errorBox->setProperty("kvRole", u"card"_s);
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    m_error = new QLabel;
    m_error->setObjectName(u"errorText"_s);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_retry = new QPushButton(namedIcon(u"view-refresh"_s),
                              Tr {u"هەوڵدانەوە"_s, u"تلاش دوباره"_s, u"Retry"_s});
    m_retry->setObjectName(u"retry"_s);
    connect(m_retry, &QPushButton::clicked, this, &TransListPage::loadNextPage);
    errorColumn->addWidget(m_error);
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    m_errorBox->hide();
    stack->addWidget(m_errorBox, 0, 0, Qt::AlignCenter);
    column->addWidget(gridArea, 1);

    // Reaching the end may be signalled again while a page is under way or after the last one;
    // loadNextPage ignores those calls.
    connect(m_grid->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_grid->view()->verticalScrollBar()->maximum())
            loadNextPage();
    });
    connect(&TransActionResults::instance(), &TransActionResults::published, this,
            &TransListPage::react);
    // Opening a row's document goes through the shared outcome, tagged for this page.
    connect(m_grid, &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &context) {
                if (action != GridRowAction::View)
                    return;
                // The row holds cell values only, so the full line is looked up in m_lines by id.
                // An id that is not there opens nothing.
                const qint64 id = context.row.value(u"id"_s).toLongLong();
                for (const Trans &line : std::as_const(m_lines))
                    if (line.id == id) {
                        TransActionResults::instance().publish(ApiResult<Trans>(
                            line, std::nullopt, std::nullopt, ActionType::GET, m_state.tag()));
                        return;
                    }
            });
}

QWidget *TransListPage::buildCommands()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adds the button to the row as well as returning it, so the order of the calls below is the
    // order on screen.
    const auto command = [&](const QString &name, const QString &icon, const QString &text) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setIcon(namedIcon(icon));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        layout->addWidget(button);
        return button;
    };
    connect(command(u"refresh"_s, u"view-refresh"_s,
                    Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}),
            &QToolButton::clicked, this, &TransListPage::refresh);
    auto *offline = command(u"offline"_s, u"network-disconnect"_s,
                            Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s});
    offline->setCheckable(true);
    // Set before the signal is connected: a filter already offline would otherwise call refresh
    // from here, while the constructor has not yet made the grid that refresh clears.
    offline->setChecked(m_state.filter().localOnly);
    // The page's own filter: the receipts-and-payments page switches its own list.
    connect(offline, &QToolButton::toggled, this, [this](bool on) {
        m_state.filter().localOnly = on;
        refresh();
    });
    connect(command(u"bestFit"_s, u"zoom-fit-best"_s,
                    Tr {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s}),
            &QToolButton::clicked, this, [this] { m_grid->view()->resizeColumnsToContents(); });
    return row;
}

QWidget *TransListPage::buildTypeBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(u"typeFilterBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s});
    row->addWidget(title);
    // A filter without a tab is treated as the "All" section, here and in chooseKindLabels.
    const TabTransList section = m_state.filter().tab.value_or(TabTransList::ALL);
    QStringList labels = historyKindLabels(section, currentUserAccess(*m_context.scope));
    labels.removeFirst(); // "All" is choosing nothing
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const QString &label : std::as_const(labels)) {
        auto *chip = new QToolButton;
        chip->setObjectName(u"kindChip"_s);
        chip->setText(label);
        chip->setCheckable(true);
        // Every toggle gathers the checked chips anew, so the filter follows the whole choice and
        // not just the chip touched. It starts no load; the Filters button does.
        connect(chip, &QToolButton::toggled, this, [this, chips] {
            QStringList chosen;
            for (QToolButton *c : chips->findChildren<QToolButton *>())
                if (c->isChecked())
                    chosen << c->text();
            chooseKindLabels(chosen);
        });
        chipRow->addWidget(chip);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(chips);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Measured after the chips are in place, since the size hint counts them.
    scroll->setFixedHeight(chips->sizeHint().height() + 16);
    row->addWidget(scroll, 1);
    auto *apply = new QPushButton(namedIcon(u"view-filter"_s),
                                  Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s});
    apply->setObjectName(u"applyFilters"_s);
    connect(apply, &QPushButton::clicked, this, &TransListPage::refresh);
    row->addWidget(apply);
    return bar;
}

void TransListPage::chooseKindLabels(const QStringList &labels)
{
    // Nothing chosen lists the whole section again.
    const QList<TransType> kinds = kindsOfHistoryLabels(labels);
    // The test is on the kinds found, not on the labels, so labels that match no kind also fall
    // back to the section's full set.
    m_state.filter().typerefs = kinds.isEmpty()
        ? transTypesForFilter(m_state.filter().tab.value_or(TabTransList::ALL))
        : kinds;
}

QString TransListPage::errorText() const
{
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // page lies behind another section, and a standing error would read as none.
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

void TransListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A section never opened costs no request. Later shows keep the lines, and a page already
    // refreshed before its first show does not load twice.
    if (!m_started) {
        m_started = true;
        loadNextPage();
    }
}

void TransListPage::refresh()
{
    // Marks answers still on their way as outdated. With a load of generation 3 running, this
    // makes it 4, and the late answer is dropped instead of being added to the new list.
    ++m_generation;
    // The dropped answer will not clear this flag, so it is cleared here; left set, it would stop
    // the load below.
    m_loading = false;
    m_lastPage = false;
    // Emptied before the grid, because clearing the rows can move the scroll bar and so call
    // loadNextPage, which counts these lines to choose its page.
    m_lines.clear();
    m_grid->model()->setRows({});
    m_started = true;
    loadNextPage();
}

void TransListPage::loadNextPage()
{
    if (m_loading || m_lastPage)
        return;
    m_loading = true;
    m_errorBox->hide();
    // At least 1, as it divides the line count below.
    const int take = qMax(1, m_state.filter().take);
    // Only full pages precede another load, so the division is exact: with 50 a page, 0 lines ask
    // for page 1 and 100 lines for page 3.
    const int page = int(m_lines.size()) / take + 1;
    const int generation = m_generation;
    const QPointer<TransListPage> self(this);
    QCoro::connect(m_state.loadPage(page), this,
                   [self, page, take, generation](const ApiResult<QList<Trans>> &result) {
                       // An outdated answer leaves m_loading alone, for it now belongs to the
                       // newer load.
                       if (!self || generation != self->m_generation)
                           return;
                       self->m_loading = false;
                       // The lines stay as they were and m_loading is off again, so Retry works
                       // out the same page number. pageLoaded is sent for a failure too.
                       if (!apiResultHasNoError(result)) {
                           self->m_error->setText(errorMessageOf(result));
                           self->m_errorBox->show();
                           self->m_errorBox->raise();
                           Q_EMIT self->pageLoaded(page);
                           return;
                       }
                       // An answer without data counts as an empty page, which ends the list.
                       const QList<Trans> lines = result.data().value_or(QList<Trans>());
                       QList<GridRowData> rows;
                       for (const Trans &line : lines) {
                           GridRowData row;
                           const QHash<QString, QString> cells = historyRow(line);
                           for (auto it = cells.begin(); it != cells.end(); ++it)
                               row.insert(it.key(), it.value());
                           // Amounts stay numbers, so the footer sums and sorting see them.
                           for (const char16_t *key : {u"creditor", u"debtor", u"creditorBase",
                                                       u"debtorBase"}) {
                               const QString k = QString::fromUtf16(key);
                               // A missing or unreadable amount becomes 0.
                               row.insert(k, row.value(k).toString().toDouble());
                           }
                           rows.append(row);
                       }
                       self->m_lines += lines;
                       self->m_grid->model()->appendRows(rows);
                       // A total that fills its pages exactly takes one request more: 100 lines at
                       // 50 a page end with an empty page 3.
                       self->m_lastPage = lines.size() < take;
                       Q_EMIT self->pageLoaded(page);
                   });
}

void TransListPage::react(const ApiResult<Trans> &result)
{
    const HistoryReaction reaction = historyReaction(result, m_state.tag(), true);
    if (!reaction.concerned)
        return;
    // An error ends the reaction; otherwise reload, toast and opening are independent, and one
    // outcome may ask for several.
    if (reaction.error) {
        openErrorMessageDialog(this, *reaction.error);
        return;
    }
    if (reaction.reload)
        refresh();
    if (reaction.toast)
        showResultToast(this, *reaction.toast);
    if (reaction.open)
        open(*reaction.open);
}

void TransListPage::open(const HistoryDocument &document)
{
    Q_EMIT documentRequested(document);
    // Without a route the document belongs to the home page's entry pane, so that page is made
    // current. Otherwise the route is pushed with the document's id as its argument.
    if (!document.route) {
        setCurrentPage(*m_context.scope, u"entry"_s);
        return;
    }
    if (m_context.router)
        m_context.router->pushNamed(*document.route, {}, QVariant::fromValue(document.id));
}

// ---- The tab ----

HistoryTab::HistoryTab(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_sections(historySections(currentUserAccess(*context.scope).editionCode))
    , m_recPayFilter(std::make_unique<TransListFilter>(recPayHistoryFilter()))
{
    setObjectName(u"historyTab"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages);
    // The index is both the section's enum value and its place in the stack, which setSection and
    // page() rely on. Each value therefore gets a page, even one without a chip; leaving one out
    // would shift those after it.
    for (int index = 0; index < 6; ++index) {
        const TabTransList section = TabTransList(index);
        QWidget *page = nullptr;
        if (section == TabTransList::ALL)
            page = new TransListPage(context, &sharedHistoryFilter(), buildSectionBar());
        else if (section == TabTransList::RECPAY)
            page = new TransListPage(context, m_recPayFilter.get(), buildSectionBar());
        else {
            // The invoice, cheque and income lists come with their own domains.
            page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->addWidget(buildSectionBar());
            const auto found = std::find_if(m_sections.begin(), m_sections.end(),
                                            [section](const HistorySection &s) {
                                                return s.section == section;
                                            });
            // A section missing from m_sections gets a pending page with an empty title.
            column->addWidget(new PendingPage(found != m_sections.end() ? found->label : QString()),
                              1);
        }
        page->setProperty("section", index);
        m_pages->addWidget(page);
    }
    // Comes after the loop so that the chips of all the bars exist and get checked.
    setSection(TabTransList::ALL);
}

QWidget *HistoryTab::buildSectionBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"sectionBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(bar);
    group->setExclusive(true);
    for (const HistorySection &s : std::as_const(m_sections)) {
        auto *chip = new QToolButton;
        chip->setObjectName(u"section_"_s + enumName(s.section));
        chip->setText(s.label);
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The section's value serves as the button's id, so a click gives the section back and
        // setSection finds the chip by it.
        group->addButton(chip, int(s.section));
        row->addWidget(chip);
    }
    row->addStretch();
    // idClicked answers clicks only, so the setChecked calls in setSection do not lead back here.
    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { setSection(TabTransList(id)); });
    // Each page has a bar of its own; the groups are kept so that a choice made on one bar shows
    // on the others.
    m_chipGroups.append(group);
    return bar;
}

void HistoryTab::setSection(TabTransList section)
{
    m_section = section;
    // The group has no button for a section without a chip; the page still changes and the chips
    // stay as they were.
    m_pages->setCurrentIndex(int(section));
    for (QButtonGroup *group : std::as_const(m_chipGroups))
        if (QAbstractButton *chip = group->button(int(section)))
            chip->setChecked(true);
}

QWidget *HistoryTab::page(TabTransList section) const
{
    return m_pages->widget(int(section));
}

TransListPage *HistoryTab::linesPage(TabTransList section) const
{
    // Null for the sections that show a pending page, so callers must check the answer.
    return qobject_cast<TransListPage *>(page(section));
}

} // namespace kv
