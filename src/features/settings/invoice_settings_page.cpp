/*
 * Builds the form on which the template of a printed invoice is edited, and keeps its controls in
 * step with the state object that holds the template. Controls write their values into that state
 * as the user changes them, and leave behind refreshers that copy the state's values back into
 * them. A choice that can change the whole template queues refresh(), which runs the refreshers
 * while the template's lists have the same keys and otherwise builds the body again. The save and
 * the header picture's upload and removal run as tasks whose callbacks check that the page still
 * exists. A save without an error closes the page.
 */
#include "features/settings/invoice_settings_page.h"

#include "features/page_state.h"
#include "features/settings/settings_page.h"

#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/tile_button.h"
#include "models/model_context.h"
#include "widgets/in_sight.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/floating_message.h"
#include "widgets/icons.h"
#include "widgets/image_with_action_button.h"
#include "widgets/item_list_sheet.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"
#include "widgets/setting_tiles.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The order is fixed by the caller and is the same in each language: nameWord with companyWord
// gives "Name Company" from their third texts.
QString twoWords(const Tr &first, const Tr &second)
{
    return first.str() + u' ' + second.str();
}

const Tr printWord {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s};
const Tr printerWord {u"printer"_s, u"چاپگر"_s, u"printer"_s};
const Tr nameWord {u"ناو"_s, u"نام"_s, u"Name"_s};
const Tr companyWord {u"کۆمپانیا"_s, u"شرکت"_s, u"Company"_s};
const Tr settingsWord {u"ڕێکخستنەکان"_s, u"تنظیمات"_s, u"Settings"_s};

// The tile is made without a parent; the layout it is added to gives it one, so a caller must
// place what it gets.
SwitchSettingTile *switchTile(const QString &name, const QString &title, bool on,
                              std::function<void(bool)> changed)
{
    auto *tile = new SwitchSettingTile;
    tile->setObjectName(name);
    tile->setLabel(title);
    tile->setValue(on);
    // Connected after setValue, so the starting value is not taken for a change by the user. The
    // tile is the receiver too, which ends the connection with it.
    QObject::connect(tile, &SwitchSettingTile::toggled, tile, std::move(changed));
    return tile;
}

NumberSettingTile *numberTile(const QString &key, double minimum, double maximum, double value,
                              std::function<void(double)> changed)
{
    auto *box = new NumberSettingTile;
    box->setObjectName(key);
    box->setRange(minimum, maximum);
    box->setValue(value);
    // With the handler connected last, opening the page never writes to the field, even when the
    // stored value lies outside the tile's range.
    QObject::connect(box, &NumberSettingTile::valueChanged, box, std::move(changed));
    return box;
}

using Refreshers = QList<std::function<void()>>;

// Shows the value in the tile, reporting nothing: what the template holds is already there.
void showSwitch(SwitchSettingTile *tile, bool on)
{
    // The blocker lasts until the function returns. A toggled signal sent from here would run the
    // user's handler: for the remote switch that would set the remote state again and queue one
    // more refresh.
    const QSignalBlocker quiet(tile);
    if (tile->value() != on)
        tile->setValue(on);
}

void showNumber(NumberSettingTile *tile, double value)
{
    const QSignalBlocker quiet(tile);
    // A box that already shows the value is left alone, so a refresh caused by another control
    // does not disturb it.
    if (tile->value() != value)
        tile->setValue(value);
}

void showChoice(ChoiceSettingTile *tile, const QString &value)
{
    // A picked signal from here would act as a choice by the user: the template or page size would
    // be chosen a second time and another refresh queued.
    const QSignalBlocker quiet(tile);
    if (tile->value() != value)
        tile->setValue(value);
}

// A number tile of a field of the template being edited: each value it reports is the
// field's at once; the refresher shows the field of the template in force.
NumberSettingTile *fieldNumber(InvoiceSettingsState *state, Refreshers &refreshers,
                               const QString &key, double minimum, double maximum,
                               double InvoicePrintSettings::*field)
{
    // The handler asks for current() at each change and keeps no reference to the template,
    // because choosing a template or size can put other values in force while this tile lives on.
    NumberSettingTile *tile = numberTile(key, minimum, maximum, state->current().*field,
                                         [state, field](double v) { state->current().*field = v; });
    refreshers.append([tile, state, field] { showNumber(tile, state->current().*field); });
    return tile;
}

// For fields that are bool. The printDirect and show settings hold 1 or 0 and get their switches
// by hand in build().
SwitchSettingTile *fieldSwitch(InvoiceSettingsState *state, Refreshers &refreshers,
                               const QString &key, const QString &title,
                               bool InvoicePrintSettings::*field)
{
    SwitchSettingTile *tile = switchTile(key, title, state->current().*field,
                                         [state, field](bool on) { state->current().*field = on; });
    refreshers.append([tile, state, field] { showSwitch(tile, state->current().*field); });
    return tile;
}

// One switch per entry of a list of the template (header blocks, columns, footer blocks),
// titled by its key, turning the entry's "show".
template<typename Entry, typename Title>
void addEntrySwitches(QFormLayout *form, InvoiceSettingsState *state, Refreshers &refreshers,
                      const QString &prefix, QList<Entry> InvoicePrintSettings::*list, Title title)
{
    const QList<Entry> &entries = state->current().*list;
    // The prefix keeps the object names apart: header and footer blocks share one key type, so the
    // same key may stand in both lists, and control() finds a tile by its name.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        // The callbacks keep the position i, not a reference to the entry, since a chosen template
        // brings entries of its own. The position stays right because refresh() keeps these tiles
        // only while the keys are the same and in the same order.
        SwitchSettingTile *tile
            = switchTile(prefix + enumName(entry.key), title(entry.key), entry.show,
                         [state, list, i](bool on) { (state->current().*list)[i].show = on; });
        refreshers.append([tile, state, list, i] {
            const QList<Entry> &now = state->current().*list;
            if (i < now.size())
                showSwitch(tile, now.at(i).show);
        });
        form->addRow(tile);
    }
}

// The keys of a list of the template, in their order: the tiles the page has for it.
template<typename Entry>
QStringList entryKeys(const InvoicePrintSettings &t, QList<Entry> InvoicePrintSettings::*list)
{
    // Only the keys count, not whether an entry is shown: turning a switch leaves the result
    // equal, while a reordered list makes it differ.
    QStringList keys;
    for (const Entry &entry : t.*list)
        keys.append(enumName(entry.key));
    return keys;
}

// What the page builds a tile for: a template with other list entries needs other tiles.
QStringList shapeOf(const InvoicePrintSettings &t)
{
    // The "|" marks where one list ends. Without it, header a, b with details c would equal header
    // a with details b, c; with it and no columns they read a b | | c and a | | b c.
    return entryKeys(t, &InvoicePrintSettings::printInfosHeader) + QStringList {u"|"_s}
    + entryKeys(t, &InvoicePrintSettings::printColumns) + QStringList {u"|"_s}
    + entryKeys(t, &InvoicePrintSettings::printInfosDetails);
}

QPlainTextEdit *textBox(const QString &name, const QString &text,
                        std::function<void(const QString &)> changed)
{
    auto *box = new QPlainTextEdit(text);
    box->setObjectName(name);
    // Tab moves on to the next control of the form instead of typing a tab into the text.
    box->setTabChangesFocus(true);
    // Room for about five lines in the box's own font: a line spacing of 16 gives 16 * 5 + 12 = 92
    // pixels. Longer text scrolls inside the box.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 5 + 12);
    // textChanged carries no text, so the handler reads the box. The first text went in through
    // the constructor, before this connection, and is not reported.
    QObject::connect(box, &QPlainTextEdit::textChanged, box,
                     [box, changed] { changed(box->toPlainText()); });
    return box;
}

// A text box of a field of the template; the refresher shows the field in force.
QPlainTextEdit *fieldText(InvoiceSettingsState *state, Refreshers &refreshers, const QString &name,
                          QString InvoicePrintSettings::*field)
{
    QPlainTextEdit *box = textBox(name, state->current().*field, [state, field](const QString &v) {
        state->current().*field = v;
    });
    refreshers.append([box, state, field] {
        const QString &now = state->current().*field;
        // setPlainText moves the cursor to the start and drops the undo history, so a text that is
        // already right must not be set again.
        if (box->toPlainText() == now)
            return;
        const QSignalBlocker quiet(box);
        box->setPlainText(now);
    });
    return box;
}

} // namespace

InvoiceSettingsPage::InvoiceSettingsPage(const PageContext &context, QWidget *parent)
    // Back saves, as Escape does (handleBack), and the save leaves.
    : FeaturePage(context, u"invoiceSettingsPage"_s,
                  Tr {u"ڕێکخستنی فاکتورە"_s, u"تنظیم فاکتور"_s, u"inviceSetiing"_s}, parent)
    , m_state(pageState<InvoiceSettingsState>(u"invoiceSettingsState"_s, context, this, [&] {
        return std::make_unique<InvoiceSettingsState>(context.scope->read(appSettingsProvider),
                                                      currentUserAccess(*context.scope).role);
    }))
{
    // The printed invoice reads right to left, and so does the screen that shapes it.
    setLayoutDirection(Qt::RightToLeft);
    // The scroll area is made once and outlives the bodies that build() puts into it, which lets
    // refresh() carry the scroll position over.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setBody(m_scroll);
    // Held as a function so that another way of picking a file can take its place. It gives a
    // path, or nothing when the user gives up; the Select button treats an unset function in the
    // same way.
    m_headerChooser = [this]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), QString(), u"Images (*.png *.jpg *.jpeg *.webp *.bmp)"_s);
        // The file dialog returns an empty string when it is cancelled.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    // Comes last, as build() reads the state and hands its finished body to m_scroll.
    build();
}

// Null when no control has the name. The names must stay unique within the page, because the first
// match is returned and refresh() uses it to find the control that had the focus.
QWidget *InvoiceSettingsPage::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// Must not be called straight from a signal of one of the page's tiles: the second path deletes
// the body and the sending tile with it. Handlers in build() therefore queue the call.
void InvoiceSettingsPage::refresh()
{
    // A template or size chosen changes every value of the page: the same controls show the
    // new values, so the keyboard stays where it was.
    if (shapeOf(m_state.current()) == m_shape) {
        for (const auto &refresher : std::as_const(m_refreshers))
            refresher();
        return;
    }
    // A template with other blocks or columns needs other tiles: the page is built again, and
    // the control in use (the nearest named one around the focus) takes the focus back.
    QString focused;
    // The place of the focused widget among the descendants of the named control, or -1 when the
    // named control has the focus itself.
    int focusedPart = -1;
    if (QWidget *now = QApplication::focusWidget(); now && isAncestorOf(now)) {
        QWidget *named = now;
        // The climb ends at the page at the latest, since the page is known to be an ancestor of
        // the focused widget. Reaching it means no named control was around the focus, and nothing
        // is remembered.
        while (named != this && named->objectName().isEmpty())
            named = named->parentWidget();
        if (named != this) {
            focused = named->objectName();
            // The inner widget has no name to find it by later, but a control of the same kind
            // built again has its parts in the same order, so the index is enough.
            focusedPart = int(named->findChildren<QWidget *>().indexOf(now));
        }
    }
    // Read before build(), which deletes the body that this position belongs to.
    const int at = m_scroll->verticalScrollBar()->value();
    build();
    m_scroll->verticalScrollBar()->setValue(at);
    // The test for an empty name is needed because findChild with a null name matches any child. A
    // control that the new template does not have gives null, and the focus is then left alone.
    if (QWidget *again = focused.isEmpty() ? nullptr : control(focused)) {
        // The old body is already deleted here, so the lookup can only have found a new control.
        // If it has fewer parts than the old one, the control itself takes the focus.
        const QList<QWidget *> parts = again->findChildren<QWidget *>();
        (focusedPart >= 0 && focusedPart < parts.size() ? parts.at(focusedPart) : again)->setFocus();
    }
}

void InvoiceSettingsPage::reportError(const QString &error)
{
    // Stored even when empty, so a success clears the error of an earlier attempt; only a real
    // error brings up the message.
    m_lastError = error;
    if (!error.isEmpty())
        Messenger::of(this)->showSnackBar(messageIcon(MessageIcon::Error), error, 6000, true,
                                          Messenger::Placement::ReplaceCurrent);
}

// Adds a heading and an empty form below it to the column. The caller fills the form, and sections
// appear in the order of these calls.
QFormLayout *InvoiceSettingsPage::section(QVBoxLayout *column, const QString &title)
{
    auto *head = new QLabel(title);
    head->setObjectName(u"sectionHead"_s);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setStyleSheet(u"color: palette(highlight); padding-top: 12px;"_s);
    column->addWidget(head);
    auto *form = new QFormLayout;
    // Some styles keep fields at their preferred width; here the tiles are to fill the row.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addLayout(form);
    return form;
}

void InvoiceSettingsPage::save()
{
    // A second request while one is running is dropped. Two finished saves would otherwise each
    // pop the router, and the second pop would close the screen underneath.
    if (m_saving)
        return;
    m_saving = true;
    setBusy(true);
    const QPointer<InvoiceSettingsPage> self(this);
    QCoro::connect(m_state.save(), this, [self](const QString &error) {
        if (!self)
            return;
        // Cleared before the outcome is reported, so that a receiver of saveFinished may start
        // another save, and so that the button works again after an error.
        self->m_saving = false;
        self->setBusy(false);
        self->reportError(error);
        // Sent for success and failure alike, and before the pop, while the page is still in
        // place.
        Q_EMIT self->saveFinished(error);
        // A local copy that was not written keeps the screen open, so the user sees why; a
        // server that did not take the copy is told over the window as the screen leaves.
        if (!error.isEmpty())
            return;
        if (const QString note = self->m_state.serverNote(); !note.isEmpty())
            showFloatingMessage(self->window(), note);
        // The last step, since the pop may take the page away: nothing may use self after it.
        // Without a router the page stays open.
        if (self->context().router)
            self->context().router->pop();
    });
}

// Makes the header part of the form: the picture, its two buttons and the switch that turns it on.
// Its refreshers go into the list that build() has just cleared, so it may only be called from
// there.
QWidget *InvoiceSettingsPage::buildHeaderImage()
{
    auto *box = new QWidget;
    box->setObjectName(u"headerImageBox"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel;
    picture->setObjectName(u"headerImage"_s);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedHeight(200);
    picture->setFrameShape(QFrame::StyledPanel);
    // Captures just the label, by pointer, so that the refresher and the loader's callback can
    // both hold a copy of it.
    const auto showImage = [picture](const QImage &image) {
        if (image.isNull()) {
            picture->setPixmap({});
            picture->setText(u"No image available"_s);
            return;
        }
        picture->setText(QString());
        // The picture is fitted into 660 by 196, which stays below the label's fixed height of 200
        // that also has to hold the frame. A picture of 1200 by 400 is limited by its height: 196
        // / 400 = 0.49, so it shows at 588 by 196. Smaller pictures are enlarged in the same way.
        picture->setPixmap(QPixmap::fromImage(
            image.scaled(QSize(660, 196), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    };
    showImage(invoiceHeaderImage());
    m_refreshers.append([showImage] { showImage(invoiceHeaderImage()); });
    // The mark is set before the request and stays set if that fails, so building the page again
    // sends no second one. Without a server address it is left unset, and a later build can still
    // look.
    if (!invoiceHeaderLookedUp() && !modelContext().serverAddress.isEmpty()) {
        // Not loaded after sign-in yet: look for the server's header once this run.
        invoiceHeaderLookedUp() = true;
        Imagex header;
        header.filename = u"invoiceheader.webp"_s;
        header.address = modelContext().serverAddress + u"/public/media/invoiceheader.webp"_s;
        // Used only to fetch: it stays hidden, and the label shows the result. As a child of the
        // box it is deleted with the body.
        auto *loader = new NetworkImage(box);
        loader->hide();
        loader->setOptions({.width = 1200, .height = 400});
        // Connected before setImage starts the load, so that a state reported at once is not
        // missed.
        connect(loader, &NetworkImage::stateChanged, box,
                [loader, showImage](NetworkImage::State state) {
                    if (state == NetworkImage::State::Loaded) {
                        // Stored first and then read back, so the label shows the same image that
                        // later refreshes will read.
                        setInvoiceHeader(loader->pixmap().toImage());
                        showImage(invoiceHeaderImage());
                    }
                });
        loader->setImage(header);
    }
    column->addWidget(picture);

    auto *row = new QHBoxLayout;
    auto *select = new QPushButton(namedIcon(u"document-open"_s),
                                   Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Select"_s});
    select->setObjectName(u"selectHeader"_s);
    // The body can be built again while an upload or removal is running, so new buttons have to
    // start out disabled then.
    select->setEnabled(!m_headerBusy);
    connect(select, &QPushButton::clicked, this, [this] {
        const std::optional<QString> path = m_headerChooser ? m_headerChooser() : std::nullopt;
        if (!path)
            return;
        // Set before the task starts, because finishHeaderImage() clears it and the queued refresh
        // below tests it.
        m_headerBusy = true;
        const QPointer<InvoiceSettingsPage> self(this);
        QCoro::connect(m_state.uploadHeader(*path), this, [self](const QString &error) {
            if (self)
                self->finishHeaderImage(error, Tr {u"ئاپلۆد"_s, u"آپلود"_s, u"Upload"_s});
        });
        // The picked picture shows at once, before the server has it.
        QTimer::singleShot(0, this, [self] {
            // If the upload is already over, finishHeaderImage() has refreshed the page and there
            // is nothing left to show early.
            if (self && self->m_headerBusy)
                self->refresh();
        });
    });
    auto *remove = new QPushButton(namedIcon(u"edit-delete"_s),
                                   Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
    remove->setObjectName(u"deleteHeader"_s);
    remove->setEnabled(!m_headerBusy);
    connect(remove, &QPushButton::clicked, this, [this] {
        m_headerBusy = true;
        const QPointer<InvoiceSettingsPage> self(this);
        QCoro::connect(m_state.removeHeader(), this, [self](const QString &error) {
            if (self)
                self->finishHeaderImage(error, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        });
    });
    // Both buttons follow one flag, so an upload and a removal are not offered while either is
    // known to be under way.
    m_refreshers.append([this, select, remove] {
        select->setEnabled(!m_headerBusy);
        remove->setEnabled(!m_headerBusy);
    });
    row->addWidget(select);
    row->addWidget(remove);
    // The switch's title would otherwise sit against the buttons and read as one of them.
    row->addSpacing(32);
    SwitchSettingTile *active
        = switchTile(u"imageHeaderActive"_s, Tr {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s},
                     m_state.current().imageHeaderActive,
                     [this](bool on) { m_state.current().imageHeaderActive = on; });
    m_refreshers.append(
        [this, active] { showSwitch(active, m_state.current().imageHeaderActive); });
    row->addWidget(active, 1);
    column->addLayout(row);
    return box;
}

// Opens the sheet and returns without waiting; the choice arrives later through the tap handlers.
// The object name tells a real printer's tile ("printer") from the notice that there is none
// ("noPrinter").
ItemListSheet *InvoiceSettingsPage::choosePrinter()
{
    QList<QWidget *> tiles;
    for (const QString &name : InvoiceSettingsState::printerNames()) {
        MenuTile::Options options;
        options.title = name;
        options.icon = namedIcon(u"printer"_s);
        options.direction = layoutDirection();
        auto *tile = new MenuTile(options);
        tile->setObjectName(u"printer"_s);
        tiles.append(tile);
    }
    if (tiles.isEmpty()) {
        // An empty sheet would look broken; say why there is nothing to choose.
        MenuTile::Options options;
        options.title = Tr {u"هیچ چاپکەرێک نەدۆزرایەوە"_s, u"هیچ چاپگری پیدا نشد"_s,
                            u"No printer was found"_s};
        options.icon = namedIcon(u"printer"_s);
        options.direction = layoutDirection();
        auto *none = new MenuTile(options);
        none->setObjectName(u"noPrinter"_s);
        tiles.append(none);
    }
    ItemListSheet *sheet = showItemListSheet(this, tiles);
    const QPointer<InvoiceSettingsPage> self(this);
    for (QWidget *tile : std::as_const(tiles)) {
        // The cast holds because both branches above put only MenuTile objects into the list.
        auto *menu = static_cast<MenuTile *>(tile);
        if (menu->objectName() != u"printer"_s)
            continue;
        // Copied out of the tile, so the handler does not depend on the tile's options when it
        // runs.
        const QString name = menu->options().title;
        // The sheet is the receiver, so the handler ends with it; the page may go first, which is
        // why it is checked separately.
        connect(menu, &MenuTile::tapped, sheet, [self, sheet, name] {
            // Stored with the template only when the screen's save runs.
            if (self)
                self->m_state.setPrinter(name);
            sheet->close();
            // Queued so that the tap is fully handled before refresh() replaces the printer's tile
            // on the page.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->refresh();
            });
        });
    }
    return sheet;
}

// The common end of an upload and a removal; the success text names which of the two it was.
void InvoiceSettingsPage::finishHeaderImage(const QString &error, const QString &success)
{
    // Must come before refresh(), whose refreshers read the flag to enable the buttons again.
    m_headerBusy = false;
    m_lastError = error;
    if (error.isEmpty())
        showSaveOutcome(this, success);
    else
        openErrorMessageDialog(this, error);
    // Needed after a failure too: the picture and the buttons then show what the state holds now,
    // not what was attempted.
    refresh();
    Q_EMIT headerImageFinished(error);
}

// Makes a whole new body from the template in force, for the constructor and for a refresh() that
// finds other list entries. Each control gets its starting value, its handler and, where its value
// can change from elsewhere, a refresher.
void InvoiceSettingsPage::build()
{
    // The old refreshers hold plain pointers to tiles of the body that is deleted at the end of
    // this method; running one afterwards would use a deleted tile.
    m_refreshers.clear();
    // Remembered for refresh(), which compares it with the template then in force to decide
    // whether these tiles still fit.
    m_shape = shapeOf(m_state.current());
    Refreshers &refreshers = m_refreshers;
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    auto *list = new QWidget;
    // The form stops widening here, so its fields do not stretch across a wide window.
    list->setMaximumWidth(700);
    centre->addWidget(list);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(20, 0, 20, 50);
    // Used for starting values only. The handlers below call current() again, as the template may
    // have been changed by the time they run.
    InvoicePrintSettings &t = m_state.current();
    const bool manager = m_state.isManager();
    const QPointer<InvoiceSettingsPage> self(this);
    // After a choice that changes the template's values: the controls show them.
    const auto refreshLater = [self] {
        // Queued, not called: refresh() can delete the body, and with it the tile whose signal is
        // still being handled.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->refresh();
        });
    };

    QFormLayout *common = section(column, Tr {u"گشتی"_s, u"عمومی"_s, u"Common"_s});
    for (const auto &[key, title] :
         {std::pair {u"company_name"_s, twoWords(nameWord, companyWord)},
          std::pair {u"factor_tel"_s,
                     twoWords(Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s}, companyWord)}}) {
        const QString name = key; // a lambda cannot capture a structured binding everywhere
        // These two rows belong to the firm and not to the template: each is saved as soon as its
        // edit ends, without the page's Save button.
        auto *edit = new QLineEdit(SettingsState::rowText(name));
        edit->setObjectName(name);
        edit->setEnabled(m_state.rows().mayEdit(SettingsState::rowEditor(name)));
        // The firm's rows in force, unless an edit is under way.
        refreshers.append([edit, name] {
            if (!edit->isModified() && edit->text() != SettingsState::rowText(name))
                edit->setText(SettingsState::rowText(name));
        });
        connect(edit, &QLineEdit::editingFinished, this, [self, edit, name] {
            // editingFinished can come twice for one edit, at Enter and again when the focus
            // leaves. The modified flag lets only the first one save, and a visit without typing
            // saves nothing.
            if (!edit->isModified())
                return;
            edit->setModified(false);
            QCoro::connect(self->m_state.rows().saveRowText(name, edit->text()), self.data(),
                           [self, edit, name](const QString &error) {
                               // A text that could not be stored gives way to the one in force, so
                               // the field does not show a value that was never saved.
                               if (!error.isEmpty())
                                   edit->setText(SettingsState::rowText(name));
                               self->reportError(error);
                               Q_EMIT self->firmRowFinished(name, error);
                           });
        });
        common->addRow(title, edit);
    }
    {
        // The firm's logo, edited as on the settings screen.
        QWidget *logoTile = firmLogoTile(context(), manager);
        common->addRow(Tr {u"لوگو"_s, u"لوگو"_s, u"Logo"_s}, logoTile);
    }
    auto *defaultTile = new ChoiceSettingTile;
    defaultTile->setObjectName(u"printDefault"_s);
    defaultTile->setItems(InvoiceSettingsState::templateNames());
    defaultTile->setValue(m_state.editedTemplateName());
    refreshers.append(
        [this, defaultTile] { showChoice(defaultTile, m_state.editedTemplateName()); });
    connect(defaultTile, &ChoiceSettingTile::picked, this, [this, refreshLater](const QString &n) {
        m_state.chooseTemplate(n);
        refreshLater();
    });
    // The title in the form's label column, so the list lines up with the fields.
    common->addRow(twoWords(printWord, Tr {u"default"_s, u"پیش فرض"_s, u"default"_s}), defaultTile);

    auto *label = new QLineEdit(t.printerlable);
    label->setObjectName(u"printerlable"_s);
    label->setEnabled(manager);
    // The label is taken over at Enter or when the focus leaves, not at each key.
    connect(label, &QLineEdit::editingFinished, this,
            [this, label] { m_state.setPrinterLabel(label->text()); });
    refreshers.append([this, label] {
        if (label->text() != m_state.current().printerlable)
            label->setText(m_state.current().printerlable);
    });
    common->addRow(twoWords(nameWord, printerWord), label);

    auto *size = new ChoiceSettingTile;
    size->setObjectName(u"pageSize"_s);
    size->setItems(InvoiceSettingsState::pageSizeNames());
    size->setValue(enumName(t.pageSize));
    refreshers.append([this, size] { showChoice(size, enumName(m_state.current().pageSize)); });
    connect(size, &ChoiceSettingTile::picked, this, [this, refreshLater](const QString &n) {
        m_state.choosePageSize(n);
        refreshLater();
    });
    // The title in the form's label column, so the list lines up with the fields.
    common->addRow(twoWords(Tr {u"قەبارە"_s, u"اندازه"_s, u"size"_s}, printWord), size);

    // The printer's tile shows its value in its options: a printer chosen puts a new tile in
    // the same place.
    auto *printerHolder = new QWidget;
    auto *printerRow = new QVBoxLayout(printerHolder);
    printerRow->setContentsMargins(0, 0, 0, 0);
    // Reads the state each time it is called, so the same function makes the first tile and any
    // later one that replaces it.
    const auto printerTile = [this, refreshLater] {
        const InvoicePrintSettings &now = m_state.current();
        const bool mayChoose = m_state.isManager();
        MenuTile::Options printerOptions;
        printerOptions.title = printerWord;
        printerOptions.value = now.printername;
        printerOptions.icon = namedIcon(u"printer"_s);
        // The clear button needs both a printer to clear and a user who may choose one.
        printerOptions.clearable = mayChoose && !now.printername.isEmpty();
        printerOptions.disabled = !mayChoose;
        printerOptions.direction = Qt::RightToLeft;
        auto *printer = new MenuTile(printerOptions);
        printer->setObjectName(u"printername"_s);
        connect(printer, &MenuTile::tapped, this, [this, refreshLater] {
            // The tile's disabled option was fixed when the tile was made, so the right to choose
            // is asked again at the tap.
            if (!m_state.isManager())
                return;
            // Without a chooser function the sheet is opened, and it queues its own refresh after
            // a choice. A chooser answers directly, so the refresh is queued here.
            if (!m_chooser) {
                choosePrinter();
                return;
            }
            if (const auto name = m_chooser(InvoiceSettingsState::printerNames())) {
                m_state.setPrinter(*name);
                refreshLater();
            }
        });
        connect(printer, &MenuTile::cleared, this, [this, refreshLater] {
            // An empty name stands for no printer; the tile made for it has no clear button.
            m_state.setPrinter(QString());
            refreshLater();
        });
        return printer;
    };
    printerRow->addWidget(printerTile());
    refreshers.append([this, printerRow, printerTile] {
        // The row holds exactly one widget, made by printerTile(), so index 0 and the cast are
        // right as long as nothing else is added to it.
        auto *shown = static_cast<MenuTile *>(printerRow->itemAt(0)->widget());
        if (shown->options().value == m_state.current().printername)
            return;
        // Asked before the tile is hidden, because hiding takes the focus away.
        const bool focused = shown->hasFocus();
        MenuTile *next = printerTile();
        // replaceWidget hands back the old layout item, which the caller must delete; the old tile
        // itself is not deleted by this.
        delete printerRow->replaceWidget(shown, next);
        // Deleted only once control is back in the event loop, and hidden until then so that it
        // does not lie over the new tile.
        shown->deleteLater();
        shown->hide();
        if (focused)
            next->setFocus();
    });
    common->addRow(printerHolder);

    // A stored value other than 1 shows as off and stays as it is until the user turns the switch,
    // which writes 1 or 0. The "show" switch works the same way.
    SwitchSettingTile *direct
        = switchTile(u"printDirect"_s, u"Direct Print"_s, t.printDirect == 1,
                     [this](bool on) { m_state.current().printDirect = on ? 1 : 0; });
    common->addRow(direct);
    SwitchSettingTile *show = switchTile(u"show"_s, u"Show"_s, t.show == 1,
                                         [this](bool on) { m_state.current().show = on ? 1 : 0; });
    common->addRow(show);
    refreshers.append([this, direct, show] {
        showSwitch(direct, m_state.current().printDirect == 1);
        showSwitch(show, m_state.current().show == 1);
    });
    // The title itself says whether the setting is online or offline, so it has to be made again
    // whenever the state changes.
    const auto remoteTitle = [this] {
        return twoWords(settingsWord,
                        m_state.remoteOn() ? Tr {u"Online"_s, u"آنلاین"_s, u"Online"_s}
                                           : Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s});
    };
    SwitchSettingTile *remote = switchTile(u"invoiceRemoteSettingOnOff"_s, remoteTitle(),
                                           m_state.remoteOn(), [this, refreshLater](bool on) {
                                               // Takes effect at once, not at the save. If the
                                               // change was refused, the queued refresh puts the
                                               // switch and its title back to what remoteOn() says.
                                               reportError(m_state.setRemoteOn(on));
                                               refreshLater();
                                           });
    refreshers.append([this, remote, remoteTitle] {
        showSwitch(remote, m_state.remoteOn());
        remote->setLabel(remoteTitle());
    });
    common->addRow(remote);
    InvoiceSettingsState *state = &m_state;
    using P = InvoicePrintSettings;
    // The number tiles of the section: key and title, limits, field.
    const struct
    {
        QString key;
        QString title;
        double minimum;
        double maximum;
        // A pointer to the member, so that one loop can make tiles for different fields: the
        // "rowheight" entry, for example, edits P::rowheight between 1 and 100.
        double P::*field;
    } commonNumbers[] = {
        {u"8cmheightcalibration"_s, u"8cm height calibration"_s, 0, 1000, &P::heightCalibration},
        {u"rowheight"_s, u"rowheight"_s, 1, 100, &P::rowheight},
        {u"inviceMarginRight"_s, u"inviceMarginRight"_s, 1, 100, &P::inviceMarginR},
        {u"inviceMarginLeft"_s, u"inviceMarginLeft"_s, 1, 100, &P::inviceMarginL},
    };
    // The titles are the settings' own names, the same in every edition: read as written.
    for (const auto &n : commonNumbers)
        common->addRow(isolatedCode(n.title),
                       fieldNumber(state, refreshers, n.key, n.minimum, n.maximum, n.field));
    common->addRow(fieldSwitch(state, refreshers, u"printInstalmentOnOff"_s,
                               twoWords(printWord, Tr {u"قیست"_s, u"قسط"_s, u"Instalment"_s}),
                               &P::printInstalmentOnOff));

    const Tr templateWord {u"قاڵب"_s, u"قالب"_s, u"Template"_s};
    QFormLayout *header = section(column, Tr {u"وردەکاری سەردێڕ"_s, u"جزئیات سرصفحه"_s,
                                              u"header details"_s});
    auto *headerLayout = new ChoiceSettingTile;
    headerLayout->setObjectName(u"headerTemplate"_s);
    headerLayout->setItems(templateLayoutNames());
    headerLayout->setValue(t.headerTemplate);
    // No refresh is needed: the layout's name changes no other control here, and shapeOf() does
    // not look at it. The footer's layout is handled the same way.
    connect(headerLayout, &ChoiceSettingTile::picked, this,
            [this](const QString &n) { m_state.current().headerTemplate = n; });
    refreshers.append(
        [this, headerLayout] { showChoice(headerLayout, m_state.current().headerTemplate); });
    // The title in the form's label column, so the list lines up with the fields.
    header->addRow(templateWord, headerLayout);
    header->addRow(buildHeaderImage());
    header->addRow(
        Tr {u"قەبارەی نوسینی سەرپەڕەی فاکتۆر"_s, u"فونت سرصفحه جدول"_s, u"headerfontsize"_s},
        fieldNumber(state, refreshers, u"headerfontSize"_s, 1, 100, &P::headerfontSize));
    header->addRow(
        fieldSwitch(state, refreshers, u"showTimeinDate"_s, u"Show Time"_s, &P::showTimeinDate));
    // Serves the header and the footer switches, whose lists have the same key type; spaces around
    // the printed label are cut off for the tile.
    const auto infoTitle = [](InfoPrintNames key) { return printInfoLabel(key).trimmed(); };
    addEntrySwitches(header, state, refreshers, u"header_"_s, &P::printInfosHeader, infoTitle);
    header->addRow(fieldText(state, refreshers, u"headerText"_s, &P::headerText));

    QFormLayout *columns = section(column, Tr {u"وردەکاری ستوونی"_s, u"جزئیات ستون"_s,
                                               u"column details"_s});
    columns->addRow(Tr {u"قەبارەی نوسینی خانەکە"_s, u"فونت درون جدول"_s, u"cellFontSize"_s},
                    fieldNumber(state, refreshers, u"cellfontSize"_s, 1, 100, &P::cellfontSize));
    addEntrySwitches(columns, state, refreshers, u"column_"_s, &P::printColumns,
                     [](ColumnsPrintNames key) { return printColumnTitle(key); });
    columns->addRow(fieldText(state, refreshers, u"bodyText"_s, &P::bodyText));

    QFormLayout *footer = section(column, Tr {u"وردەکارییەکانی ژێرەوە"_s, u"جزئیات پاورقی"_s,
                                              u"footer details"_s});
    auto *footerLayout = new ChoiceSettingTile;
    footerLayout->setObjectName(u"footerTemplate"_s);
    footerLayout->setItems(templateLayoutNames());
    footerLayout->setValue(t.footerTemplate);
    connect(footerLayout, &ChoiceSettingTile::picked, this,
            [this](const QString &n) { m_state.current().footerTemplate = n; });
    refreshers.append(
        [this, footerLayout] { showChoice(footerLayout, m_state.current().footerTemplate); });
    // The title in the form's label column, so the list lines up with the fields.
    footer->addRow(templateWord, footerLayout);
    footer->addRow(
        u"footer font Size,"_s,
        fieldNumber(state, refreshers, u"footerfontSize,"_s, 1, 100, &P::footerfontSize));
    addEntrySwitches(footer, state, refreshers, u"details_"_s, &P::printInfosDetails, infoTitle);
    footer->addRow(fieldText(state, refreshers, u"signtureText"_s, &P::signtureText));
    footer->addRow(fieldText(state, refreshers, u"footerText"_s, &P::footerText));

    auto *saveButton
        = new QPushButton(namedIcon(u"dialog-ok-apply"_s), Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    saveButton->setObjectName(u"save"_s);
    connect(saveButton, &QPushButton::clicked, this, &InvoiceSettingsPage::save);
    column->addSpacing(12);
    column->addWidget(saveButton);
    column->addStretch();
    // Set only when the body is complete: a scroll area needs the widget's layout to be in place
    // before it takes the widget.
    m_scroll->setWidget(body); // deletes the previous body
}

} // namespace kv
