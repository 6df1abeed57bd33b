/*
 * Edits, in three steps, which acts a role may do on a part of the program: choose the role,
 * choose the part, tick the flags. The state object holds the step and the choices, reads and
 * writes the bits in the shared access map and emits changed(), from which the page redraws
 * itself. A click on a flag goes through toggle() to setChecked(), which changes the map at once,
 * sends the row to the store and handles a failure. The route opens the editor for administrators
 * and a refusal page for other roles.
 */
#include "features/access/access_editor.h"

#include "api/access_rights.h"
#include "api/auth_operations.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/access_refused_page.h"
#include "features/page_state.h"
#include "features/role_names.h"
#include "features/tile_button.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QList<std::pair<TransType, QString>> accessPartNames()
{
    return {
        {TransType::Customer, Tr {u"کڕیاران"_s, u"مشتریان"_s, u"Customers"_s}},
        {TransType::Product, Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}},
        {TransType::Sell, Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s}},
        {TransType::PreSell, Tr {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s}},
        {TransType::RevertSell, Tr {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s}},
        {TransType::Buy, Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s}},
        {TransType::RevertBuy,
         Tr {u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s}},
        {TransType::CashRecDoc, Tr {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s}},
        {TransType::CashPayDoc, Tr {u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s}},
        {TransType::CardRecDoc, Tr {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s}},
        {TransType::CardPayDoc, Tr {u"پێدان به کارت"_s, u"پرداخت کارت"_s, u"Card Pay"_s}},
        {TransType::Income, Tr {u"داهات"_s, u"درآمد"_s, u"Income"_s}},
        {TransType::Outgo, Tr {u"خهرج"_s, u"هزینه"_s, u"Expense"_s}},
        {TransType::ChequeRec, Tr {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s}},
        {TransType::ChequePay, Tr {u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s}},
        {TransType::Flags, u"Flags"_s},
    };
}

QList<AccessFlagRow> accessFlagRows(TransType part)
{
    // This part reuses the Read and Create bits for two rights of its own. Its two rows against
    // the five of other parts are what showState() relies on to notice that the boxes must be
    // rebuilt.
    if (part == TransType::Flags) {
        const QString price = Tr {u"گۆڕین"_s, u"ویرایش"_s, u"Edit"_s}.str() + u' '
            + Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}.str();
        return {{Act::Read, Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}}, {Act::Create, price}};
    }
    return {
        {Act::Read, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}},
        {Act::Create, Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}},
        {Act::Delete, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}},
        {Act::Update, Tr {u"گۆڕین"_s, u"ویرایش"_s, u"Edit"_s}},
        {Act::FULL, Tr {u"هەمو"_s, u"همه"_s, u"All"_s}},
    };
}

namespace {

QString titleText()
{
    return Tr {u"دەستپێگەیشتن"_s, u"دسترسی"_s, u"Access"_s};
}

template<typename K> QString nameOf(const QList<std::pair<K, QString>> &names, K key)
{
    for (const auto &[k, name] : names) {
        if (k == key)
            return name;
    }
    // A key without a name gives an empty text, so header() would show a gap on that side.
    return {};
}

} // namespace

AccessEditorState::AccessEditorState(AccessStore store, QObject *parent)
    : QObject(parent)
    , m_store(store ? std::move(store) : AccessStore(&repoUpdateAccess))
{
    initDefaultAccessMap();
}

void AccessEditorState::setStep(int step)
{
    // Ignored requests emit nothing, so a caller that needs a redraw after one must ask for it
    // itself.
    if (step < 0 || step > 2 || !stepEnabled(step) || step == m_step)
        return;
    m_step = step;
    Q_EMIT changed();
}

void AccessEditorState::back()
{
    if (m_step > 0) {
        --m_step;
        Q_EMIT changed();
    }
}

void AccessEditorState::chooseRole(AppRoles role)
{
    m_role = role;
    // Goes straight to the next step without setStep() and its checks. The part chosen earlier is
    // kept.
    m_step = 1;
    Q_EMIT changed();
}

void AccessEditorState::choosePart(TransType part)
{
    m_part = part;
    m_step = 2;
    Q_EMIT changed();
}

QString AccessEditorState::header() const
{
    return nameOf(roleNames(), m_role) + u"  >>  "_s + nameOf(accessPartNames(), m_part);
}

qint64 AccessEditorState::value() const
{
    // A part or role missing from the map reads as 0, which is no right at all.
    return accessMap().value(m_part).value(m_role, 0);
}

bool AccessEditorState::isChecked(Act act) const
{
    const qint64 bits = ActBits(act);
    // An act that covers several bits counts as ticked only when all are set: with bits 6, a value
    // of 2 is not enough.
    return (value() & bits) == bits;
}

QCoro::Task<ApiResult<Access>> AccessEditorState::setChecked(Act act, bool checked)
{
    // Part and role are copied because the user may choose others while the store runs; a failure
    // must restore the cell that was changed.
    const TransType part = m_part;
    const AppRoles role = m_role;
    // Kept for a failed store. It is written back only if the cell still holds this call's value:
    // if this call wrote 3 and a later one 7, the 7 stays.
    const qint64 old = value();
    const qint64 bits = ActBits(act);
    // Ticking bits 2 on a value of 5 gives 7; unticking bits 4 from 7 gives 3. The other bits stay
    // as they were.
    const qint64 changedValue = checked ? (old | bits) : (old & ~bits);
    accessMap()[part][role] = changedValue;
    ++m_pending;
    // Emitted before the wait, so the page shows the new value while the store is still running.
    Q_EMIT changed();

    // The state may be deleted during the wait. After it, the code uses locals and the shared map,
    // and reaches members only through this pointer.
    QPointer<AccessEditorState> self(this);
    Access row;
    row.groupRef = role;
    row.typeRef = part;
    row.value = changedValue;
    QCoro::Task<ApiResult<Access>> store = m_store(row);
    ApiResult<Access> result = co_await store;
    // The table is the run's, whether or not the page is still open.
    if (!apiResultHasNoError(result) && accessMap().value(part).value(role) == changedValue)
        accessMap()[part][role] = old;
    // The pending count and the signal belong to the state, so both are skipped once it is gone.
    if (self) {
        --self->m_pending;
        Q_EMIT self->changed();
    }
    co_return result;
}

// Builds the headers and the role and part lists once. The flag boxes wait for buildFlags(), as
// their rows depend on the chosen part.
AccessEditorPage::AccessEditorPage(const PageContext &context, AccessStore store, QWidget *parent)
    // The back control, as Escape, leaves the page on the first step and steps back on the
    // others (handleBack).
    : FeaturePage(context, u"accessEditorPage"_s, titleText(), parent)
    , m_state(&pageState<AccessEditorState>(u"accessEditorState"_s, context, this, [&] {
        return std::make_unique<AccessEditorState>(std::move(store));
    }))
{
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    body->setObjectName(u"stepper"_s);
    body->setMaximumWidth(400);
    centre->addStretch();
    centre->addWidget(body, 1);
    centre->addStretch();
    setBody(page);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    // Step headers: a number and a name each, in reading order.
    auto *headers = new QHBoxLayout;
    const QStringList stepNames
        = {Tr {u"ڕۆڵ"_s, u"نقش"_s, u"Role"_s}, Tr {u"بەش"_s, u"بخش"_s, u"Part"_s}, titleText()};
    for (int i = 0; i < 3; ++i) {
        auto *header = new QToolButton;
        header->setObjectName(u"step%1"_s.arg(i));
        // Steps count from 0 in the code but from 1 on screen, in the profile's digits.
        header->setText(toLocalDigits(currentProfile(), QString::number(i + 1)) + u"  "_s
                        + stepNames[i]);
        header->setToolButtonStyle(Qt::ToolButtonTextOnly);
        header->setAutoRaise(true);
        header->setCheckable(true);
        // A click flips the checkable header by itself. When setStep() ignores the request, as for
        // the current step, no changed() follows, so the direct showState() puts the mark back.
        connect(header, &QToolButton::clicked, this, [this, i] {
            m_state->setStep(i);
            showState();
        });
        headers->addWidget(header);
        m_headers.append(header);
    }
    column->addLayout(headers);

    m_steps = new QStackedWidget;
    column->addWidget(m_steps, 1);
    const auto choiceList = [](const QString &name) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(name);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget;
        new QVBoxLayout(inner);
        scroll->setWidget(inner);
        return scroll;
    };
    auto *roles = choiceList(u"roleStep"_s);
    for (const auto &[role, name] : roleNames()) {
        auto *tile = new EnterButton(name);
        // Named after the enumeration value, not the label, so the object name is the same in
        // every language.
        tile->setObjectName(u"role_"_s + enumName(role));
        tile->setProperty("kvRole", u"tile"_s);
        // The handler keeps its own copy of the role, since the loop variable only refers to an
        // element of the list.
        connect(tile, &QPushButton::clicked, this, [this, r = role] { m_state->chooseRole(r); });
        roles->widget()->layout()->addWidget(tile);
    }
    // The cast holds because choiceList() installs a QVBoxLayout; QLayout itself has no
    // addStretch(). The stretch keeps the tiles at the top.
    static_cast<QVBoxLayout *>(roles->widget()->layout())->addStretch();
    m_roleStep = roles;
    auto *parts = choiceList(u"partStep"_s);
    for (const auto &[part, name] : accessPartNames()) {
        auto *tile = new EnterButton(name);
        tile->setObjectName(u"part_"_s + enumName(part));
        tile->setProperty("kvRole", u"tile"_s);
        connect(tile, &QPushButton::clicked, this, [this, p = part] { m_state->choosePart(p); });
        parts->widget()->layout()->addWidget(tile);
    }
    static_cast<QVBoxLayout *>(parts->widget()->layout())->addStretch();
    m_partStep = parts;
    m_flagStep = new QWidget;
    m_flagStep->setObjectName(u"flagStep"_s);
    auto *flags = new QVBoxLayout(m_flagStep);
    m_flagHeader = new QLabel;
    m_flagHeader->setObjectName(u"flagHeader"_s);
    QFont bold = m_flagHeader->font();
    bold.setBold(true);
    m_flagHeader->setFont(bold);
    flags->addWidget(m_flagHeader);
    m_steps->addWidget(m_roleStep);
    m_steps->addWidget(m_partStep);
    m_steps->addWidget(m_flagStep);

    connect(m_state, &AccessEditorState::changed, this, &AccessEditorPage::showState);
    // Draws the starting state, for which no signal arrives.
    showState();
}

QList<QAbstractButton *> AccessEditorPage::choices(int step) const
{
    // Any step other than 0 gives the part list, so the flags are reached through flagBox()
    // instead.
    QWidget *list = step == 0 ? m_roleStep : m_partStep;
    return list->findChildren<QAbstractButton *>();
}

QCheckBox *AccessEditorPage::flagBox(Act act) const
{
    for (const auto &[a, box] : m_boxes) {
        if (a == act)
            return box;
    }
    // Null until the flags are first built, and for an act the current part does not offer, such
    // as Delete under Flags.
    return nullptr;
}

void AccessEditorPage::buildFlags()
{
    for (const auto &entry : std::as_const(m_boxes))
        delete entry.second;
    m_boxes.clear();
    auto *column = static_cast<QVBoxLayout *>(m_flagStep->layout());
    // Removes the stretch left by the previous build, or the new boxes would land below it. On the
    // first build the last item is the header label, which has no spacer and stays. An item taken
    // from a layout belongs to the caller, hence the delete.
    if (QLayoutItem *stretch = column->itemAt(column->count() - 1);
        stretch && stretch->spacerItem())
        delete column->takeAt(column->count() - 1);
    for (const AccessFlagRow &row : m_state->rows()) {
        auto *box = new QCheckBox(row.label);
        box->setObjectName(u"flag_"_s + enumName(row.act));
        // Uses clicked, not toggled: showState() sets the boxes from code, and that must not send
        // a store request.
        connect(box, &QCheckBox::clicked, this,
                [this, act = row.act](bool checked) { toggle(act, checked); });
        column->addWidget(box);
        m_boxes.append({row.act, box});
    }
    column->addStretch();
}

void AccessEditorPage::showState()
{
    const int step = m_state->step();
    for (int i = 0; i < m_headers.size(); ++i) {
        m_headers[i]->setEnabled(m_state->stepEnabled(i));
        // The current step and those before it are marked.
        m_headers[i]->setChecked(i <= step);
    }
    if (step == 2) {
        m_flagHeader->setText(m_state->header());
        // Parts with the same rows share the boxes; moving between Flags and another part rebuilds
        // them. A click on a box leaves the part as it is, so the box is not deleted while its own
        // signal is being handled.
        if (m_boxes.size() != m_state->rows().size()
            || (m_boxes.size() == 2) != (m_state->part() == TransType::Flags))
            buildFlags();
        // Every box is read again, because one change can affect an act that covers several bits,
        // and a failed store may have restored the old value.
        for (const auto &[act, box] : std::as_const(m_boxes))
            box->setChecked(m_state->isChecked(act));
    }
    QWidget *shown = step == 0 ? m_roleStep : step == 1 ? m_partStep : m_flagStep;
    // Only a real change of step moves the focus, so ticking a flag leaves the keyboard where it
    // is.
    if (m_steps->currentWidget() != shown) {
        m_steps->setCurrentWidget(shown);
        // The first choice takes the keyboard.
        const QList<QAbstractButton *> first = shown->findChildren<QAbstractButton *>();
        if (!first.isEmpty())
            first.first()->setFocus();
    }
}

void AccessEditorPage::toggle(Act act, bool checked)
{
    QPointer<AccessEditorPage> self(this);
    // The lambda captures nothing and takes everything as parameters, which the coroutine copies
    // into its own frame. Captures would live in the temporary lambda, gone before the wait ends.
    [](QPointer<AccessEditorPage> page, Act a, bool on) -> QCoro::Task<void> {
        auto store = page->m_state->setChecked(a, on);
        const ApiResult<Access> result = co_await store;
        // The page may have been closed during the wait; the store has still run, but there is
        // nowhere to show its outcome.
        if (!page)
            co_return;
        if (apiResultHasNoError(result))
            showResultToast(page, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
        else
            showResultErrorDialog(page, result);
    }(self, act, checked);
}

void AccessEditorPage::handleBack()
{
    // On the flags this returns to the parts, then to the roles; from there the base page handles
    // it.
    if (m_state->step() > 0) {
        m_state->back();
        return;
    }
    FeaturePage::handleBack();
}

QWidget *buildAccessEditorRoute(const PageContext &context)
{
    // The role is checked when the route is built, and the context's scope must be set because it
    // is dereferenced here.
    if (currentUserAccess(*context.scope).role == AppRoles::ADMIN)
        return new AccessEditorPage(context);
    return new AccessRefusedPage(context);
}

} // namespace kv
