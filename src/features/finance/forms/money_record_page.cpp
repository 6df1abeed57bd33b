/*
 * Builds the form shared by the money records and handles the end of a save or removal. Edits
 * leave through the virtual hooks for typed text, date and first balance, so the derived form
 * holds the record while this page holds the widgets. The buttons start the derived form's save
 * and remove, whose outcomes come back through finishSave and finishRemoval. buildForm has to run
 * before checkName or openItemSheet's callers rely on the fields, as the pointers are null until
 * then.
 */
#include "features/finance/forms/money_record_page.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/money_forms.h"
#include "platform/router/router.h"
#include "widgets/account_state_field.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"
#include "widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

MoneyRecordPage::MoneyRecordPage(const PageContext &context, const QString &objectName,
                                 const QString &title, QWidget *parent)
    : FeaturePage(context, objectName, title, parent)
{
    // Holds the page through a QPointer, since the function may be called after the page is gone;
    // the answer is then no, and nothing is deleted.
    m_confirmDelete = [page = QPointer<MoneyRecordPage>(this)]() -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        QCoro::Task<bool> ask = confirmDeletion(page);
        co_return co_await ask;
    };
}

QLineEdit *MoneyRecordPage::textField(QWidget *parent, const QString &name, const QString &label,
                                      const QString &value)
{
    auto *field = new QLineEdit(value, parent);
    field->setObjectName(name);
    field->setPlaceholderText(
        Tr {label + u" بنووسە"_s, label + u" را وارد کنید"_s, u"Enter "_s + label});
    // textEdited fires for the user's typing and not for setText, so filling the field from code
    // is not reported as an edit. The object name doubles as the key given to keepTyped.
    connect(field, &QLineEdit::textEdited, this,
            [this, name](const QString &text) { keepTyped(name, text); });
    return field;
}

namespace {

// The label above its field.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *caption = plainLabel(label, box);
    // The buddy links the caption to its field, so a shortcut in the caption would move the focus
    // there.
    caption->setBuddy(field);
    column->addWidget(caption);
    // The field was created under the card; from here the box owns it and takes it along when
    // destroyed.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

} // namespace

// Returns a scroll area without a parent, so the caller has to place it and thereby own it. A
// second call points the member fields at the new widgets; the old ones are not deleted here.
QWidget *MoneyRecordPage::buildForm(const MoneyRecordView &view, QWidget *kindRow)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *card = new QFrame;
    card->setObjectName(u"moneyRecordCard"_s);
    card->setMaximumWidth(600);
    auto *column = new QVBoxLayout(card);

    auto *top = new QHBoxLayout;
    m_id = new QLineEdit(toLocalDigits(currentProfile(), QString::number(view.id)), card);
    m_id->setObjectName(u"id"_s);
    m_id->setReadOnly(true);
    m_id->setFixedWidth(80);
    top->addWidget(labelled(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, m_id, card));
    m_date = new MaskedDateField(card);
    m_date->setLabel(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s});
    // Set before the signal is connected, so the initial value does not come back through
    // dateChosen as if the user had picked it.
    m_date->setValue(view.date);
    connect(m_date, &MaskedDateField::valueCommitted, this,
            [this](const DateTime &date) { dateChosen(date); });
    top->addWidget(m_date, 1);
    column->addLayout(top);
    // A null row is simply left out; a given one passes into the card's ownership.
    if (kindRow) {
        kindRow->setParent(card);
        column->addWidget(kindRow);
    }

    const Tr nameLabel {u"ناو"_s, u"نام"_s, u"Name"_s};
    m_name = textField(card, u"name"_s, nameLabel, view.name);
    column->addWidget(labelled(nameLabel, m_name, card));
    m_nameMessage = plainLabel(card);
    m_nameMessage->setObjectName(u"nameMessage"_s);
    m_nameMessage->setProperty("kvRole", u"error"_s);
    // Takes no room until checkName has something to say.
    m_nameMessage->hide();
    column->addWidget(m_nameMessage);

    const BalanceShown first = firstBalanceShown(view.first);
    m_first = new AccountStateAmountField(card);
    m_first->setObjectName(u"firstBalance"_s);
    m_first->setLabelAbove(true);
    m_first->setLabel(Tr {u"بونی دەسپێک حیساب"_s, u"اولیه حساب"_s, u"Bank Account First Balance"_s});
    // Filled before the connection below, for the same reason as the date.
    m_first->setValues(first.amount, first.side);
    // The side is dropped because the two amounts are enough: firstBalanceShown works it out again
    // from them on a rebuild.
    connect(m_first, &AccountStateAmountField::changed, this,
            [this](double creditor, double debtor, AccountStateType) {
                firstBalanceChanged(creditor, debtor);
            });
    column->addWidget(m_first);
    column->addSpacing(8);
    const BalanceShown present = presentStateShown(view.account);
    m_last = new AccountStateAmountField(card);
    m_last->setObjectName(u"lastSituation"_s);
    m_last->setLabelAbove(true);
    m_last->setLabel(Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s});
    m_last->setValues(present.amount, present.side);
    // The ledger's state is for display only, so no change signal is connected for it.
    m_last->setReadOnly(true);
    column->addWidget(m_last);

    const Tr descriptionLabel {u"تێبینی"_s, u"توضیح"_s, u"Description"_s};
    m_description = textField(card, u"description"_s, descriptionLabel, view.description);
    column->addWidget(labelled(descriptionLabel, m_description, card));
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    m_cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}, card);
    m_cancel->setObjectName(u"cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { popRouteIfPossible(router()); });
    m_save = new QPushButton(namedIcon(u"document-save"_s),
                             Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}, card);
    m_save->setObjectName(u"save"_s);
    m_save->setDefault(true);
    // The returned task is dropped on purpose of this connection: a QCoro task starts at once and
    // runs on without its handle, so its outcome is not seen here.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_item = new QPushButton(namedIcon(u"view-more-symbolic"_s),
                             Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}, card);
    m_item->setObjectName(u"item"_s);
    connect(m_item, &QPushButton::clicked, this, &MoneyRecordPage::openItemSheet);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_save);
    bottom->addStretch(1);
    bottom->addWidget(m_item);
    column->addLayout(bottom);

    // Enter in a text field saves, as the Save button does.
    for (QLineEdit *field : {m_name, m_description})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    // Tab goes from the date's inner entry to the name, past the kind's row if there is one.
    setTabOrder(m_date->entry(), m_name);

    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    // In a wide window the card stays at the top centre, no wider than the maximum set above.
    centre->addWidget(card, 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(holder);
    return scroll;
}

// Gives an empty text before the form is built. Outer spaces are cut, so "  Till 1 " becomes "Till
// 1".
QString MoneyRecordPage::typedName() const
{
    return m_name ? m_name->text().trimmed() : QString();
}

// Unlike the name, the description is returned untrimmed.
QString MoneyRecordPage::typedDescription() const
{
    return m_description ? m_description->text() : QString();
}

// A name of spaces alone counts as empty, because the check uses the trimmed text. A valid name
// also clears and hides a message left from an earlier try.
bool MoneyRecordPage::checkName()
{
    const bool empty = typedName().isEmpty();
    m_nameMessage->setText(empty ? QString(Tr {u"ناو بنووسە"_s, u"نام را وارد کنید"_s,
                                               u"Enter the name: it is required"_s})
                                 : QString());
    m_nameMessage->setVisible(empty);
    if (empty)
        m_name->setFocus();
    return !empty;
}

void MoneyRecordPage::openItemSheet()
{
    QList<QWidget *> tiles;
    // Stays null when deletion is not allowed, which also skips the connection further down.
    IconTextTile *del = nullptr;
    // Asked each time the sheet opens; runRemoval asks again on its own, as the answer may have
    // changed while the sheet stood open.
    if (mayDelete()) {
        del = new IconTextTile(namedIcon(u"edit-delete"_s),
                               Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        del->setObjectName(u"itemDelete"_s);
        tiles.append(del);
    }
    auto *turnover = new IconTextTile(namedIcon(u"view-financial-list"_s),
                                      Tr {u"دۆخی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s});
    turnover->setObjectName(u"itemTurnover"_s);
    // Added after the optional delete tile, so the sheet has at least this one entry.
    tiles.append(turnover);
    // Kept open under the confirmation and the wait dialog: only its own result closes it.
    m_sheet = showItemListSheet(this, tiles, ItemListSheet::Closing::Kept);
    if (del)
        connect(del, &IconTextTile::tapped, this, [this] { remove(); });
    // The sheet stays open beneath the report.
    connect(turnover, &IconTextTile::tapped, this, [this] { openTurnover(); });
}

QString MoneyRecordPage::accessDeniedText()
{
    return Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

// The id matters only on success, where it goes into the notice; callers pass 0 with a failure.
void MoneyRecordPage::finishSave(bool ok, const QString &error, qint64 id)
{
    if (!ok) {
        openErrorMessageDialog(this, error);
        return;
    }
    showResultToast(this, savedNoticeText(id));
}

void MoneyRecordPage::finishRemoval(bool ok, const QString &error, qint64 id)
{
    // Leaves before the closing steps, so the user can try again from the same sheet.
    if (!ok) {
        openErrorMessageDialog(this, error);
        return;
    }
    // The notice comes first and the pop last, because closing the page can end its life and
    // nothing here may touch it afterwards. The sheet is held by a QPointer, so one that is
    // already gone is skipped.
    showResultToast(this, deletedNoticeText(id));
    if (m_sheet)
        m_sheet->close();
    // This page by its key: a page pushed over it meanwhile is not closed in its place.
    if (router())
        router()->popIfCurrent(context().state.pageKey);
}

} // namespace kv
