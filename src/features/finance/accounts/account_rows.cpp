/*
 * Shows accounts as painted cards and turns a chosen card into a pushed route. Typing, Enter,
 * scrolling and changed forms all end in a page fetch, which the state object runs through its
 * picker with the one filter they share. The picker's change signal then makes the model copy the
 * rows and the view refresh its error panel and end label. The delegate paints from the model's
 * copy, and openRow reads the same copy to find the form to open. The view connects its signals
 * before it starts the first load.
 */
#include "features/finance/accounts/account_rows.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/finance/bank/bank_account_records.h"
#include "features/finance/cash/cash_box_records.h"
#include "features/routes.h"
#include "models/trans_type.h"
#include "widgets/async_value_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Goes into the filter's take and into each fetchPage call, so that one constant keeps the two
// equal.
constexpr int pageSize = 20;

QString amountText(double value)
{
    return toLocalDigits(currentProfile(), formatAmount(value));
}

} // namespace

AccountListFilter accountRowsFilter()
{
    AccountListFilter filter;
    filter.refTable = {TransType::CashBox, TransType::BankAccounts};
    filter.take = pageSize;
    return filter;
}

bool openAccountRow(Router &router, const Account &account)
{
    if (account.refTable == TransType::CashBox) {
        pushRoute(router, routes::cashbox, account.refID);
        return true;
    }
    if (account.refTable == TransType::BankAccounts) {
        pushRoute(router, routes::bankAccounts, account.refID);
        return true;
    }
    return false;
}

QString accountRowKindText(const Account &account)
{
    return transTypeName(account.refTable);
}

QString accountRowNumberText(const Account &account)
{
    // Isolated left to right, so a right-to-left card still reads "31 #5".
    return toLocalDigits(currentProfile(),
                         u"\u2066%1 #%2\u2069"_s.arg(int(account.refTable)).arg(account.refID));
}

// The picker keeps a pointer to m_filter, so m_filter must stay declared before m_rows: it is then
// built first and destroyed last.
AccountRowsState::AccountRowsState(AccountRepository repository, QObject *parent)
    : QObject(parent)
    , m_filter(accountRowsFilter())
    , m_rows(std::make_unique<AccountPickerNotifier>(&m_filter, std::move(repository)))
{
}

// A failed load is no end: with an error set this answers false even when there is no next page
// key.
bool AccountRowsState::ended() const
{
    return !m_rows->state().nextPageKey && m_rows->state().error.isEmpty();
}

QCoro::Task<void> AccountRowsState::fetch(int page)
{
    // The pane can be closed while the page loads. The guarded pointer is checked after the wait,
    // before a member is touched or a signal sent.
    QPointer<AccountRowsState> self(this);
    m_fetching = true;
    Q_EMIT fetchingChanged();
    co_await m_rows->fetchPage(page, pageSize);
    if (!self)
        co_return;
    m_fetching = false;
    Q_EMIT fetchingChanged();
}

QCoro::Task<void> AccountRowsState::search(const QString &text)
{
    // The filter has to change before the fetch starts, because the picker reads it through its
    // pointer. Page 1 begins the list again for the new text.
    m_filter.contain = text;
    return fetch(1);
}

QCoro::Task<void> AccountRowsState::reload()
{
    m_filter.refreshFromServer = true;
    return fetch(1);
}

QCoro::Task<void> AccountRowsState::fetchNext()
{
    const PickerPageState<Account> &s = m_rows->state();
    // Scrolling calls this many times near the end, so a running load, a missing next page or an
    // error makes it do nothing. Empty requestedKeys means no page was asked for yet, and the
    // first one is left to search or reload. The lambda gives the caller a finished task to await
    // and captures nothing, so its coroutine depends on no object that dies with this statement.
    if (m_fetching || !s.nextPageKey || !s.error.isEmpty() || s.requestedKeys.isEmpty())
        return []() -> QCoro::Task<void> { co_return; }();
    return fetch(*s.nextPageKey);
}

AccountRowModel::AccountRowModel(AccountPickerNotifier *rows, QObject *parent)
    : QAbstractListModel(parent)
    , m_source(rows)
{
    // The rows are copied between the begin and end of a reset, so views never see a count that
    // differs from the data. If the picker is gone, the guarded pointer is null and the list
    // becomes empty.
    const auto update = [this] {
        beginResetModel();
        m_rows = m_source ? m_source->state().items : QList<Account>();
        endResetModel();
    };
    connect(rows, &NotifierBase::changed, this, update);
    // Takes over what the picker already holds, since the signal tells only of later changes.
    update();
}

int AccountRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

Account AccountRowModel::accountAt(int row) const
{
    // QList::value answers a default Account for a row out of range, so callers need no check of
    // their own before reading.
    return m_rows.value(row);
}

QVariant AccountRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Account &a = m_rows.at(index.row());
    switch (role) {
    // The delegate paints the card itself, yet the name is still needed here: the list's keyboard
    // search matches the display text, and screen readers ask for the accessible one.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return a.name;
    default:
        return {};
    }
}

void AccountRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text cleared, the style draws just the background, selection and focus, and the
    // card's own text is not painted over a second copy of the name.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const auto *model = qobject_cast<const AccountRowModel *>(index.model());
    const Account account = model ? model->accountAt(index.row()) : Account();
    const QPalette &pal = opt.palette;
    const bool selected = opt.state & QStyle::State_Selected;
    // On a selected card all three colours become the highlighted text colour, as the link and red
    // tones could be unreadable on the highlight.
    const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    const QColor primary = selected ? text : pal.color(QPalette::Link);
    const QColor error = selected ? text : QColor(0xB3, 0x26, 0x1E);
    const QFontMetrics fm(opt.font);
    // All four lines of the card have this height, and sizeHint repeats the sum, so change both
    // together. With a font height of 16 a line is 20 and the card 4 * 20 + 24 = 104; less the 6
    // px margins, 92 remain, of which the lines and their gaps take 85.
    const int line = fm.height() + 4;
    const QRect r = opt.rect.adjusted(12, 6, -12, -6);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The kind in a chip on the leading side, its number and the owner's id trailing.
    const QString kind = accountRowKindText(account);
    QRect top(r.left(), r.top(), r.width(), line);
    QFont bold = opt.font;
    bold.setBold(true);
    if (!kind.isEmpty()) {
        // The chip is its text plus 16 px, but at most half the row, which leaves room for the
        // number: in a 276 px row it stops at 138 and the kind is elided. Alignment flags can
        // follow the text direction, a rectangle cannot, so the chip is placed by hand for right
        // to left.
        const int chipWidth = qMin(fm.horizontalAdvance(kind) + 16, r.width() / 2);
        const bool rtl = opt.direction == Qt::RightToLeft;
        const QRect chip(rtl ? top.right() - chipWidth : top.left(), top.top(), chipWidth, line);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pal.color(QPalette::AlternateBase));
        painter->drawRoundedRect(chip, line / 2.0, line / 2.0);
        painter->setPen(text);
        painter->drawText(chip, Qt::AlignCenter,
                          fm.elidedText(kind, Qt::ElideRight, chipWidth - 8));
    }
    painter->setFont(bold);
    painter->setPen(primary);
    painter->drawText(top, Qt::AlignTrailing | Qt::AlignVCenter, accountRowNumberText(account));

    // The name, in a muted box.
    const QRect nameBox(r.left(), top.bottom() + 4, r.width(), line);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.color(QPalette::Window));
    painter->drawRoundedRect(nameBox, 4, 4);
    painter->setPen(text);
    // Measured with the bold font because the painter still has it from the number above. The 12
    // px taken off are the 6 px inset on both sides.
    painter->drawText(
        nameBox.adjusted(6, 0, -6, 0), Qt::AlignLeading | Qt::AlignVCenter,
        QFontMetrics(bold).elidedText(account.name, Qt::ElideRight, nameBox.width() - 12));

    // "Debtor" over the debtor total leading, "Creditor" over the creditor total trailing.
    painter->setFont(opt.font);
    const QRect captions(r.left(), nameBox.bottom() + 4, r.width(), line);
    const QRect amounts(r.left(), captions.bottom(), r.width(), line);
    painter->setPen(text);
    painter->drawText(captions, Qt::AlignLeading | Qt::AlignVCenter,
                      Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s});
    painter->drawText(captions, Qt::AlignTrailing | Qt::AlignVCenter,
                      Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s});
    painter->setFont(bold);
    painter->setPen(error);
    painter->drawText(amounts, Qt::AlignLeading | Qt::AlignVCenter, amountText(account.debtor));
    painter->setPen(primary);
    painter->drawText(amounts, Qt::AlignTrailing | Qt::AlignVCenter, amountText(account.creditor));

    painter->setPen(pal.color(QPalette::Mid));
    // Drawn on the full item rectangle, not the inset one, so the divider lies on the edge between
    // two cards.
    painter->drawLine(opt.rect.bottomLeft() + QPoint(8, 0), opt.rect.bottomRight() - QPoint(8, 0));
    // The view paints its other items with this same painter, so pen, brush, font and hints go
    // back to what they were.
    painter->restore();
}

QSize AccountRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Four lines as paint lays them out, plus 24 px for margins and gaps. The width falls back to
    // 300 while the option has none. The index plays no part, which the view's uniform item sizes
    // rely on.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 300,
                 (option.fontMetrics.height() + 4) * 4 + 24);
}

AccountRowsView::AccountRowsView(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(new AccountRowsState({}, this))
{
    setObjectName(u"accountRows"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"accountRowsSearch"_s);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    m_search->setClearButtonEnabled(true);
    // textEdited comes from the user's typing and not from setText, so code can fill the field
    // without starting a search.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->search(text); });
    // Enter writes the text into the filter and reloads, which asks the repository; calling search
    // first would start a second fetch.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_state->rows().filter().contain = m_search->text();
        m_state->reload();
    });
    layout->addWidget(m_search);

    m_list = new QListView(this);
    m_list->setObjectName(u"accountCards"_s);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_model = new AccountRowModel(&m_state->rows(), m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AccountRowDelegate(m_list));
    // A key press arrives as activated and a mouse click as clicked. A double click can send both,
    // and openRow drops the repeat.
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    // The list scrolls by pixels, so the next page is asked for within 4 px of the bottom: with a
    // maximum of 500, from 496 on.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_list->verticalScrollBar()->maximum() - 4)
            m_state->fetchNext();
    });
    layout->addWidget(m_list, 1);

    m_end = new QLabel(
        Tr {u"هیچ شتێکیتر نەدۆزرایەوە!"_s, u"موارد بیشتر وجود ندارد!"_s, u"No More Items Found!"_s},
        this);
    m_end->setObjectName(u"accountRowsEnd"_s);
    m_end->setAlignment(Qt::AlignCenter);
    m_end->hide();
    layout->addWidget(m_end);
    m_error = new LoadErrorPanel(this);
    m_error->setObjectName(u"accountRowsError"_s);
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] { m_state->reload(); });
    layout->addWidget(m_error);

    connect(&m_state->rows(), &NotifierBase::changed, this, &AccountRowsView::showState);
    connect(m_state, &AccountRowsState::fetchingChanged, this, &AccountRowsView::showState);
    // A cash box or bank account saved or removed on its form shows here when the form closes.
    if (ProviderContainer *scope = context.scope) {
        scope->listen(cashBoxResultProvider, this,
                      [this](const auto &, const auto &) { m_state->reload(); });
        scope->listen(bankAccountResultProvider, this,
                      [this](const auto &, const auto &) { m_state->reload(); });
    }
    setFocusProxy(m_search);
    // Sets the labels from the state before any load. The reload comes last because its task runs
    // at once up to its first wait and already emits fetchingChanged, which showState must be
    // connected to hear.
    showState();
    m_state->reload();
}

bool AccountRowsView::openRow(int row)
{
    if (!m_context.router || row < 0 || row >= m_model->rowCount())
        return false;
    // A click and the activation of a double click open one form, not two.
    const Account account = m_model->accountAt(row);
    const RouterState top = m_context.router->current();
    // The name of the form this row would open; it stays empty for other kinds, which skip the
    // check below and get false from openAccountRow.
    const QString form = account.refTable == TransType::CashBox ? routes::cashbox.routeName()
        : account.refTable == TransType::BankAccounts           ? routes::bankAccounts.routeName()
                                                                : QString();
    // Both the route name and the id must match: with cash box 5 on top a second request for 5 is
    // dropped, while one for box 6 still pushes its form.
    if (!form.isEmpty() && top.name == form
        && RouteValue<RecordId>::read(top.extra) == std::optional<RecordId>(account.refID))
        return false;
    return openAccountRow(*m_context.router, account);
}

void AccountRowsView::showState()
{
    const PickerPageState<Account> &s = m_state->rows().state();
    m_error->setError(s.error);
    // Hidden during a load, so the label does not flash while page 1 is fetched again. The number
    // of rows is not looked at.
    m_end->setVisible(m_state->ended() && !m_state->fetching());
}

} // namespace kv
