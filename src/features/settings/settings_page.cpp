/*
 * Builds one scrolling form of settings and keeps its controls in step with the stored values.
 * build() turns the keys of layoutKeys() into tiles through addTile(), and a tile carries its key
 * as object name, by which tile() and showValues() find it again. A change goes from the control
 * to m_state, and the message that comes back goes to finish(), which redraws the controls and
 * emits saveFinished. Server rows and switch preferences are redrawn by showValues(), other live
 * tiles by the closures in m_refreshers. Redrawing writes into controls that also save, so a new
 * tile must tell a shown value from a user's edit.
 */
#include "features/settings/settings_page.h"

#include "api/statistics_loader.h"
#include "features/reports/statistics_panel.h"

#include "api/media_repository.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/shared_ops.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/page_state.h"
#include "features/route_extras.h"
#include "features/routes.h"
#include "features/tile_button.h"
#include "models/imagex.h"
#include "models/model_context.h"
#include "widgets/icons.h"
#include "widgets/image_with_action_button.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"
#include "widgets/setting_tiles.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A text box of two to five lines that reports when it loses the focus.
class MultiLineField : public QPlainTextEdit
{
public:
    // May be left empty; it is called only when the text was edited since it was last shown or
    // saved.
    std::function<void()> onFinished;

    MultiLineField() { fitHeight(); }

protected:
    // Three lines high in the font of the moment: a new scale resizes it.
    void changeEvent(QEvent *event) override
    {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fitHeight();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        // The modified flag tells an edit from a mere visit. It is cleared before the callback, so
        // losing the focus again while the save is still running does not save twice.
        if (onFinished && document()->isModified()) {
            document()->setModified(false);
            onFinished();
        }
    }

private:
    // The 16 pixels are added to three text lines: a line spacing of 17 gives 17 * 3 + 16 = 67.
    void fitHeight() { setFixedHeight(fontMetrics().lineSpacing() * 3 + 16); }
};

} // namespace

// The logo is one fixed file, 0.webp, in the server's profile folder, so showing it and replacing
// it use the same name. The handler keeps its own copy of the context because it runs long after
// this function has returned. Without a router a press does nothing.
QWidget *firmLogoTile(const PageContext &context, bool manager)
{
    Imagex logo;
    logo.filename = u"0.webp"_s;
    logo.address = modelContext().serverAddress + u"/public/avatar/profile/0.webp"_s;
    auto *image = new NetworkImage;
    image->setOptions({.width = 135});
    image->setImage(logo);
    auto *logoTile = new ImageWithActionButton;
    logoTile->setObjectName(u"logo"_s);
    logoTile->setImage(image);
    logoTile->setButtonShown(manager);
    logoTile->setIcon(namedIcon(u"document-edit"_s));
    QObject::connect(logoTile, &ImageWithActionButton::triggered, logoTile, [context] {
        if (context.router) {
            UploadRequest upload;
            upload.kind = MediaFieldname::profile;
            upload.folder = modelContext().serverAddress + u"/public/avatar/profile/"_s;
            upload.images = {initImagex(0, upload.folder, u"0.webp"_s)};
            pushRoute(*context.router, routes::imagePicker, upload);
        }
    });
    return logoTile;
}

// m_state is a reference, so the page does not own its state. The lambda given to pageState()
// captures the constructor's arguments by reference and may run only during that call.
SettingsPage::SettingsPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"settingsPage"_s, Tr {u"ڕێکخستنەکان"_s, u"تنظیمات"_s, u"Settings"_s},
                  parent)
    , m_state(pageState<SettingsState>(u"settingsState"_s, context, this, [&] {
        return std::make_unique<SettingsState>(context.scope->read(appSettingsProvider),
                                               currentUserAccess(*context.scope).role);
    }))
{
    // The builder ignores the value it is handed: tiles are created bare and read serverSettings()
    // when they are filled. The view has to exist before refresh(), which asks it for its content.
    m_view = loadView<ServerSettings>(
        [this](const ServerSettings &, QWidget *) -> QWidget * { return build(); });
    setBody(m_view);
    refresh();
    // The figures of the dashboard are read again a moment after the page opens, so that they
    // carry the visibility of the items this page sets.
    QTimer::singleShot(10, this, [this] {
        // The scope is read when the timer fires, and the timer is dropped if the page dies first.
        // The task is held only to be let go: a QCoro coroutine starts at once and runs on after
        // its Task object is gone.
        [[maybe_unused]] QCoro::Task<ApiResult<QList<StatisticsItem>>> reading = loadStatistics(
            scope().read(statisticsFilterProvider)->value, scope().read(appSettingsProvider));
    });
}

QWidget *SettingsPage::tile(const QString &key) const
{
    // Searches the whole widget tree below the page. The result is null for a row that was hidden
    // from this user, and also during build(), when the tiles do not yet belong to the page.
    return findChild<QWidget *>(key);
}

void SettingsPage::refresh()
{
    // The rows were read from the server at sign-in and are held in memory: they are there at
    // once. Once shown, a change updates the tiles in place, so the focus stays.
    if (!m_view->content())
        m_view->setValue(AsyncValue<ServerSettings>::data(serverSettings()));
    // build() only creates the controls, so they are filled here on the first pass as well as on
    // later ones.
    showInForce();
}

// Each save redraws all the tiles, not just the changed one. A refresher therefore has to be
// cheap, and must never start a save itself, or finish() would be entered again from within.
void SettingsPage::showInForce()
{
    showValues();
    for (const auto &refresher : std::as_const(m_refreshers))
        refresher();
}

// The common end of the saves, where an empty error means the value was stored. The error is kept
// and the controls are redrawn before the signal goes out, so a listener finds lastError() and the
// tiles already settled.
void SettingsPage::finish(const QString &key, const QString &error)
{
    m_lastError = error;
    // Whatever came of it, the controls show the value in force: the old one when refused.
    refresh();
    if (!error.isEmpty())
        Messenger::of(this)->showSnackBar(messageIcon(MessageIcon::Error), error, 4000, true,
                                          Messenger::Placement::ReplaceCurrent);
    Q_EMIT saveFinished(key, error);
}

// Appends a heading and an empty form to m_column, which build() must have set by then. The form
// belongs to that column, and the caller only adds rows to it.
QFormLayout *SettingsPage::section(const QString &title)
{
    auto *head = new QLabel(title);
    head->setObjectName(u"sectionHead"_s);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setStyleSheet(u"color: palette(highlight); padding-top: 12px;"_s);
    m_column->addWidget(head);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_column->addLayout(form);
    return form;
}

// The key is looked up among the server rows, then the switch preferences, then the page's own
// tiles, and the first match wins. An own tile whose key also names a server row would never be
// built.
void SettingsPage::addTile(QFormLayout *form, const QString &key)
{
    if (const ServerSettingRow *row = findServerSettingRow(key)) {
        addServerRow(form, *row);
        return;
    }
    if (const SwitchPreference *preference = findSwitchPreference(key)) {
        addPreferenceSwitch(form, *preference);
        return;
    }
    static const QHash<QString, void (SettingsPage::*)(QFormLayout *)> ownTiles = {
        {u"logo"_s, &SettingsPage::addLogo},
        {u"banner"_s, &SettingsPage::addBanner},
        {u"darkMode"_s, &SettingsPage::addDarkMode},
        {u"scale"_s, &SettingsPage::addScale},
        {u"language"_s, &SettingsPage::addLanguage},
        {u"selectDefaultCustomerId"_s, &SettingsPage::addDefaultCustomer},
        {u"tablePrintFont"_s, &SettingsPage::addPrintFont},
        {u"numberOfRecordPerPageList"_s, &SettingsPage::addRecordsPerPage},
        {u"softwareMode"_s, &SettingsPage::addSoftwareMode},
        {u"unitMode"_s, &SettingsPage::addUnitMode},
        {u"workMode"_s, &SettingsPage::addWorkMode},
    };
    const auto own = ownTiles.constFind(key);
    // A key that is found nowhere stops a debug build here. In a release build its row is simply
    // left out.
    Q_ASSERT(own != ownTiles.constEnd());
    if (own != ownTiles.constEnd())
        (this->*own.value())(form);
}

// The save runs asynchronously and the page may be closed before the answer comes, hence the
// guarded pointer in the handler.
void SettingsPage::saveRow(const QString &name, const QString &text)
{
    const QPointer<SettingsPage> self(this);
    QCoro::connect(m_state.saveRowText(name, text), this, [self, name](const QString &error) {
        if (!self)
            return;
        // Taken or refused, the field shows the value in force again.
        self->m_state.forgetTyped(name);
        // The typed text has to be forgotten before this call, because finish() redraws through
        // typedOr() and would otherwise bring a refused text back.
        self->finish(name, error);
    });
}

void SettingsPage::addServerRow(QFormLayout *form, const ServerSettingRow &row)
{
    const bool editable = m_state.mayEdit(row.editor);
    // A row hidden this way gets no widget at all, so tile() returns null for its key and
    // showValues() passes over it. Other rows the user may not edit are shown disabled.
    if (row.hiddenFromOthers && !editable)
        return;
    const QString name = row.key;
    const QString title = row.title;
    switch (row.tile) {
    case SettingTile::none:
        return;
    case SettingTile::toggle: {
        auto *tile = new SwitchSettingTile;
        tile->setObjectName(name);
        tile->setLabel(title);
        tile->setEnabled(editable);
        // A switch is stored as a word: turning it on sends "Yes", which showValues() later parses
        // back to true.
        connect(tile, &SwitchSettingTile::toggled, this,
                [this, name](bool on) { saveRow(name, on ? u"Yes"_s : u"No"_s); });
        form->addRow(tile);
        return;
    }
    case SettingTile::choice: {
        auto *tile = new ChoiceSettingTile;
        tile->setObjectName(name);
        tile->setLabel(title);
        tile->setItems(row.choices);
        tile->setEnabled(editable);
        connect(tile, &ChoiceSettingTile::picked, this,
                [this, name](const QString &text) { saveRow(name, text); });
        form->addRow(tile);
        return;
    }
    case SettingTile::lines: {
        auto *box = new MultiLineField;
        box->setObjectName(name);
        // Tab then leaves the box, which ends the edit and saves it, instead of putting a tab
        // character into the text.
        box->setTabChangesFocus(true);
        box->setEnabled(editable);
        // The box owns this callback, so the pointer captured in it cannot outlive the box.
        box->onFinished = [this, box, name] { saveRow(name, box->toPlainText()); };
        // What is typed stays in the state until its edit ends (showValues sets text quietly).
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, box, name] { m_state.keepTyped(name, box->toPlainText()); });
        form->addRow(title, box);
        return;
    }
    case SettingTile::line:
    case SettingTile::number: {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        // With more than one currency the default currency's text is not edited here.
        const bool open = name != u"CurrencyDefualt" || !SettingsState::isMultiCurrency();
        edit->setEnabled(editable && open);
        if (row.tile == SettingTile::number)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Enter, and the loss of the focus after an edit, both end the edit once. A number
        // shows the profile's digits and is stored in Latin ones.
        const bool numeric = row.tile == SettingTile::number;
        // textEdited is raised by the user's typing and not by setText(), so filling the field in
        // showValues() leaves no draft behind.
        connect(edit, &QLineEdit::textEdited, this,
                [this, name](const QString &text) { m_state.keepTyped(name, text); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, name, numeric] {
            if (edit->isModified()) {
                // Qt raises editingFinished for Enter and may raise it again when the focus
                // leaves. With the flag cleared first, the second signal finds nothing to save.
                edit->setModified(false);
                saveRow(name, numeric ? toLatinNumberText(edit->text()) : edit->text());
            }
        });
        form->addRow(title, edit);
        return;
    }
    }
}

// Preferences are written on this device without waiting, so the message from saveBool() goes
// straight to finish(). The key is copied into the handler, which outlives this call.
void SettingsPage::addPreferenceSwitch(QFormLayout *form, const SwitchPreference &preference)
{
    auto *tile = new SwitchSettingTile;
    tile->setObjectName(preference.key);
    tile->setLabel(preference.title);
    tile->setEnabled(m_state.mayEdit(preference.editor));
    connect(tile, &SwitchSettingTile::toggled, this,
            [this, key = preference.key](bool on) { finish(key, m_state.saveBool(key, on)); });
    form->addRow(tile);
}

// The kind of each control is found by casting, not by the row's tile type. MultiLineField has no
// meta-object of its own and is recognised as the QPlainTextEdit it derives from.
void SettingsPage::showValues()
{
    for (const ServerSettingRow &row : serverSettingRows()) {
        // Null covers both rows without a tile and rows that addServerRow() hid.
        QWidget *control = row.tile == SettingTile::none ? nullptr : tile(row.key);
        if (!control)
            continue;
        const QString text = row.show(serverSettings());
        // A text typed and not yet saved shows again, and its edit's end saves it.
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            // A draft holds the digits as they were typed, so the stored number is put into the
            // profile's digits before the two are compared.
            const QString stored
                = row.tile == SettingTile::number ? toLocalDigits(currentProfile(), text) : text;
            const QString shown = m_state.typedOr(row.key, stored);
            edit->setText(shown);
            // setText() clears the modified flag, so it is set again for a draft. With 5 stored
            // and 7 typed, the field shows 7 and counts as modified, and ending the edit saves the
            // 7. Without this the draft would be shown but never sent.
            edit->setModified(shown != stored);
        } else if (auto *box = qobject_cast<QPlainTextEdit *>(control)) {
            const QString shown = m_state.typedOr(row.key, text);
            // Setting the text raises textChanged, whose handler would record the stored text as a
            // draft. That draft would then hide any later value of the row.
            const QSignalBlocker quiet(box);
            box->setPlainText(shown);
            box->document()->setModified(shown != text);
        } else if (auto *toggle = qobject_cast<SwitchSettingTile *>(control)) {
            // A text that reads as neither yes nor no shows as off.
            toggle->setValue(parseYesNo(text).value_or(false));
        } else if (auto *choice = qobject_cast<ChoiceSettingTile *>(control)) {
            // Showing the value must not reach the picked handler, which would save the row again.
            const QSignalBlocker quiet(choice);
            choice->setValue(text);
        }
    }
    for (const SwitchPreference &preference : switchPreferences())
        if (auto *toggle = qobject_cast<SwitchSettingTile *>(tile(preference.key)))
            toggle->setValue(m_state.readBool(preference.key, preference.defaultValue));
}

// current gives the text to show and pick stores a chosen one. As finish() redraws after pick(), a
// refused choice falls back to what current() returns. Both functions are copied into closures
// that outlive this call, so whatever they capture must live as long as the page.
void SettingsPage::addChoice(QFormLayout *form, const QString &key, const QString &title,
                             const QStringList &items, std::function<QString()> current,
                             std::function<QString(const QString &)> pick)
{
    auto *tile = new ChoiceSettingTile;
    tile->setObjectName(key);
    tile->setLabel(title);
    tile->setItems(items);
    connect(tile, &ChoiceSettingTile::picked, this,
            [this, key, pick](const QString &text) { finish(key, pick(text)); });
    m_refreshers.append([tile, current] {
        const QSignalBlocker quiet(tile);
        tile->setValue(current());
    });
    form->addRow(tile);
}

void SettingsPage::addLogo(QFormLayout *form)
{
    form->addRow(Tr {u"لوگو"_s, u"لوگو"_s, u"Logo"_s},
                 firmLogoTile(context(), m_state.isManager()));
}

// The role is read once, when the tile is built, and no refresher updates it. openBanner() checks
// the role again before it asks for the list.
void SettingsPage::addBanner(QFormLayout *form)
{
    const bool manager = m_state.isManager();
    MenuTile::Options bannerOptions;
    bannerOptions.title = Tr {u"Banner"_s, u"بنر"_s, u"Banner"_s};
    bannerOptions.icon = namedIcon(u"viewimage"_s);
    bannerOptions.disabled = !manager;
    bannerOptions.direction = currentProfile().textDirection;
    auto *banner = new MenuTile(bannerOptions);
    banner->setObjectName(u"banner"_s);
    banner->setEnabled(manager);
    connect(banner, &MenuTile::tapped, this, &SettingsPage::openBanner);
    form->addRow(banner);
}

void SettingsPage::addDarkMode(QFormLayout *form)
{
    auto *dark = new SwitchSettingTile;
    dark->setObjectName(u"darkMode"_s);
    dark->setLabel(u"Dark"_s);
    // No message is taken from setDarkMode(), so finish() is called with an empty one and reports
    // the key as stored.
    connect(dark, &SwitchSettingTile::toggled, this, [this](bool on) {
        setDarkMode(*context().scope, on);
        finish(u"darkMode"_s, QString());
    });
    m_refreshers.append([this, dark] { dark->setValue(m_state.readBool(u"darkMode"_s, false)); });
    form->addRow(dark);
}

// The slider works in positions of scaleSteps(), not in scales: position 4 stands for 1.1.
// Dragging changes only the label, while saving waits for the release or a key press.
void SettingsPage::addScale(QFormLayout *form)
{
    auto *scaleRow = new QWidget;
    scaleRow->setObjectName(u"scale"_s);
    auto *row = new QHBoxLayout(scaleRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(u"scaleSlider"_s);
    // Eight steps give the range 0 to 7, so each position is a valid index.
    slider->setRange(0, int(SettingsState::scaleSteps().size()) - 1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    auto *value = new QLabel;
    value->setObjectName(u"scaleValue"_s);
    // Room for four characters is kept free, so the slider does not change its width as the label
    // goes from "1" to "1.1".
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(u"0.00"_s));
    row->addWidget(slider, 1);
    row->addWidget(value);
    connect(slider, &QSlider::valueChanged, this, [value](int position) {
        value->setText(toLocalDigits(currentProfile(),
                                     QString::number(SettingsState::scaleSteps().value(position))));
    });
    // The new scale is applied when the slider is let go (or moved by keys).
    connect(slider, &QSlider::sliderReleased, this,
            [slider] { Q_EMIT slider->actionTriggered(QAbstractSlider::SliderMove); });
    // Qt raises actionTriggered before value() takes the new position, so the save is queued and
    // reads the value afterwards. The release handler above raises the same signal, which brings
    // dragging and keys onto one path.
    connect(slider, &QSlider::actionTriggered, this, [this, slider](int) {
        QMetaObject::invokeMethod(
            this,
            [this, slider] {
                // Moves made during a drag end here. Dragging from position 4 to 7 saves once,
                // after the release.
                if (slider->isSliderDown())
                    return;
                const QString error = m_state.saveScale(slider->value());
                finish(u"scale"_s, error);
                // The theme is applied again, at the stored scale: every open page takes
                // the new size at once and keeps what it holds.
                if (error.isEmpty())
                    context()
                        .scope->notifier(themeSettingsProvider)
                        ->update([](ThemeChoice &choice) { ++choice.revision; });
            },
            Qt::QueuedConnection);
    });
    m_refreshers.append([this, slider, value] {
        const QSignalBlocker quiet(slider);
        slider->setValue(m_state.scalePosition());
        // The blocker also silences the handler that writes the label, so the label is set by hand
        // here.
        value->setText(toLocalDigits(
            currentProfile(), QString::number(SettingsState::scaleSteps().value(slider->value()))));
    });
    form->addRow(u"Scale"_s, scaleRow);
}

// A plain label with fixed text: it has no handler and no refresher.
void SettingsPage::addLanguage(QFormLayout *form)
{
    auto *language = new QLabel(u"English"_s);
    language->setObjectName(u"language"_s);
    form->addRow(u"Language"_s, language);
}

// A MenuTile gets its text through the options it is constructed with, so a refresh replaces the
// tile inside a lasting holder. The holder carries the key, which keeps tile() working across
// replacements. The row's title comes from the selectDefaultCustomer preference, which must
// therefore stay in the preference table.
void SettingsPage::addDefaultCustomer(QFormLayout *form)
{
    auto *holder = new QWidget;
    holder->setObjectName(u"selectDefaultCustomerId"_s);
    auto *row = new QVBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    const auto makeTile = [this, row, holder] {
        // deleteLater() keeps the old tile alive until control is back in the event loop, so a
        // tile whose own signal is still being handled is not destroyed under it.
        for (MenuTile *old : holder->findChildren<MenuTile *>())
            old->deleteLater();
        const QString name = defaultInvoiceCustomer().name;
        MenuTile::Options options;
        options.title = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
        options.value = name;
        options.icon = namedIcon(u"user-identity"_s);
        options.direction = currentProfile().textDirection;
        auto *tile = new MenuTile(options);
        connect(tile, &MenuTile::tapped, this, &SettingsPage::pickDefaultCustomer);
        row->addWidget(tile);
    };
    // Nothing is made here: the holder stays empty until showInForce() first runs the refreshers.
    m_refreshers.append(makeTile);
    // Titled as the switch that puts the customer on fresh invoices.
    form->addRow(findSwitchPreference(u"selectDefaultCustomer"_s)->title, holder);
}

void SettingsPage::addPrintFont(QFormLayout *form)
{
    auto *font = new NumberSettingTile;
    font->setObjectName(u"tablePrintFont"_s);
    // The same limits are applied again in saveTablePrintFont(), so the two places have to change
    // together.
    font->setRange(1, 100);
    connect(font, &NumberSettingTile::valueChanged, this,
            [this](double size) { finish(u"tablePrintFont"_s, m_state.saveTablePrintFont(size)); });
    m_refreshers.append([this, font] {
        // Without the blocker, showing a changed size would raise valueChanged, and its handler
        // would save and refresh again. Until a size has been stored, 9 is shown.
        const QSignalBlocker quiet(font);
        font->setValue(m_state.settings().readDouble(u"tablePrintFont"_s, 9));
    });
    form->addRow(Tr {u"قەبارەی نوسینی خانەکە"_s, u"فونت درون جدول"_s, u"cellFontSize"_s}, font);
}

void SettingsPage::addRecordsPerPage(QFormLayout *form)
{
    auto *perPage = new QLineEdit;
    perPage->setObjectName(u"numberOfRecordPerPageList"_s);
    perPage->setEnabled(m_state.mayEdit(SettingEditor::notCustomer));
    perPage->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(perPage, &QLineEdit::editingFinished, this, [this, perPage] {
        // The signal also comes when the focus passes through an untouched field, which must not
        // cause a write.
        if (!perPage->isModified())
            return;
        perPage->setModified(false);
        // An entry of 0 is refused by saveRecordsPerPage(), and the refresher run by finish() then
        // puts the stored number back.
        finish(u"numberOfRecordPerPageList"_s,
               m_state.saveRecordsPerPage(toLatinNumberText(perPage->text())));
    });
    m_refreshers.append([this, perPage] {
        perPage->setText(
            toLocalDigits(currentProfile(), QString::number(m_state.settings().loadRecordsPerPage())));
        perPage->setModified(false);
    });
    form->addRow(
        Tr {u"ژمارەی لۆودی ڕێکۆرد"_s, u"تعداد لود رکورد در لیست"_s, u"number of record per page"_s},
        perPage);
}

// The shown value and the picked one both travel as texts of softwareModeChoices(), and the save
// finds the number by matching the text. A new mode therefore needs its text in that list.
void SettingsPage::addSoftwareMode(QFormLayout *form)
{
    addChoice(
        form, u"softwareMode"_s, Tr {u"Software Mode"_s, u"نوع نرم افزار"_s, u"Software Mode"_s},
        SettingsState::softwareModeChoices(), [this] { return m_state.softwareModeText(); },
        [this](const QString &text) { return m_state.saveSoftwareMode(text); });
}

// The three words are the same in each language, so they are matched as they are when saved.
void SettingsPage::addUnitMode(QFormLayout *form)
{
    addChoice(
        form, u"unitMode"_s, u"Sell Unit"_s, SettingsState::unitModeChoices(),
        [this] { return m_state.unitModeText(); },
        [this](const QString &text) { return m_state.saveUnitMode(text); });
}

void SettingsPage::addWorkMode(QFormLayout *form)
{
    addChoice(
        form, u"workMode"_s, Tr {u"Work Mode"_s, u"حالت کارکرد"_s, u"Work Mode"_s},
        SettingsState::workModeChoices(), [this] { return m_state.workModeText(); },
        [this](const QString &text) { return m_state.saveWorkMode(text); });
}

// The position of a list decides its heading: list 0 goes under the first title in build(), list 1
// under the second. A key must be spelled exactly as in the row, preference or own-tile table that
// answers it, odd spellings included.
const QList<QStringList> &SettingsPage::layoutKeys()
{
    // The server rows and preferences by their keys, and the tiles of their own, in the
    // order of the list: "Common", then "Visitory".
    static const QList<QStringList> keys = {
        {u"logo"_s,
         u"company_name"_s,
         u"company_titel"_s,
         u"company_contact"_s,
         u"factor_tel"_s,
         u"companyTelegram"_s,
         u"companyWhatsapp"_s,
         u"titelReport"_s,
         u"banner"_s,
         u"darkMode"_s,
         u"CurrencyDefualt"_s,
         u"scale"_s,
         u"software_allowNegativeProductSell"_s,
         u"software_showNegativeProductClient"_s,
         u"showNegativeProduct"_s,
         u"SoftWare_UseLastSellPrice"_s,
         u"showCustomerListPicture"_s,
         u"showProductListPicture"_s,
         u"enableNotify"_s,
         u"moneyCompact"_s,
         u"numberCompact"_s,
         u"ordersQueue"_s,
         u"language"_s,
         u"showProductSubImage"_s,
         u"selectDefaultCustomerId"_s,
         u"selectDefaultCustomer"_s,
         u"tablePrintFont"_s,
         u"numberOfRecordPerPageList"_s,
         u"factor_tax"_s,
         u"price_tax"_s,
         u"sell_productReservedMode"_s,
         u"needActivatingUser"_s,
         u"openStore"_s,
         u"softwareMode"_s,
         u"visitorCommissionMode"_s,
         u"unitMode"_s,
         u"workMode"_s},
        {u"visitorTracking"_s, u"visitorTrackingPeriod"_s, u"visitorTrackingInterval"_s,
         u"trackInBackground"_s, u"forceLocationManager"_s, u"sell_visitorCustomerLimit"_s,
         u"sell_visitorProductLimit"_s, u"factorVisitorByCustomerVisitor"_s},
    };
    return keys;
}

// Joins the sections in order. The dashboard switches are left out, because build() makes them
// from m_state, and a listed key may have no widget if its row is hidden from the user.
QStringList SettingsPage::tileKeys()
{
    QStringList keys;
    for (const QStringList &section : layoutKeys())
        keys += section;
    return keys;
}

QWidget *SettingsPage::build()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"settingsList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The closures of an earlier build hold pointers to its tiles, so they have to go before new
    // ones are added.
    m_refreshers.clear();
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    auto *list = new QWidget;
    // In a wide window the list stops growing at 700 pixels and the rest of the width stays empty.
    list->setMaximumWidth(700);
    centre->addWidget(list);
    m_column = new QVBoxLayout(list);
    m_column->setContentsMargins(12, 0, 12, 24);

    const QList<Tr> titles = {Tr {u"گشتی"_s, u"عمومی"_s, u"Common"_s},
                              Tr {u"سەردانکەر"_s, u"ویزیتوری"_s, u"Visitory"_s}};
    // The loop runs over the titles, so layoutKeys() must hold at least as many lists. A list
    // without a title would not be shown.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QFormLayout *form = section(titles.at(i));
        for (const QString &key : layoutKeys().at(i))
            addTile(form, key);
    }

    // ---- Dashboard Items ----
    QFormLayout *dashboard
        = section(Tr {u"ئایتەمەکانی داشبۆرد"_s, u"آیتمهای داشبورد"_s, u"Dashboard Items"_s});
    const auto items = m_state.dashboardItems();
    for (const DashboardItemChoice &item : items) {
        auto *tile = new SwitchSettingTile;
        // The object name equals the key under which saveDashboardItem() stores the choice, so
        // saveFinished reports the stored key.
        const QString key = u"InfoType."_s + item.kindName;
        tile->setObjectName(key);
        tile->setLabel(item.label);
        tile->setEnabled(m_state.isManager());
        connect(tile, &SwitchSettingTile::toggled, this,
                [this, key, kind = item.kindName](bool on) {
                    finish(key, m_state.saveDashboardItem(kind, on));
                });
        // These switches are in neither table that showValues() walks, so they need refreshers of
        // their own.
        m_refreshers.append([this, tile, kind = item.kindName] {
            tile->setValue(m_state.dashboardItemShown(kind));
        });
        dashboard->addRow(tile);
    }
    m_column->addStretch();
    // Qt wants the layout in place before the scroll area takes the widget, so this comes last.
    m_scroll->setWidget(body);
    return m_scroll;
}

// Fetches the present banners first and opens the picker only once they have arrived, so that it
// starts from what the server holds.
void SettingsPage::openBanner()
{
    if (!m_state.isManager())
        return;
    const QPointer<SettingsPage> self(this);
    QCoro::connect(MediaRepository().list({8, u"banner"_s}), this,
                   [self](const ApiResult<QList<MediaFile>> &result) {
                       // If the page is gone, the request failed or there is no router, nothing
                       // opens and no message is shown.
                       if (!self || !apiResultHasNoError(result) || !self->context().router)
                           return;
                       UploadRequest upload;
                       upload.kind = MediaFieldname::banner;
                       upload.folder = modelContext().serverAddress + u"/public/media/banner/"_s;
                       // In the order the banners were given, the oldest first among equals.
                       QList<MediaFile> files = result.data().value_or(QList<MediaFile>());
                       // Indexes 2, 1, 1 for the files 5, 6, 7 give the order 6, 7, 5: the stable
                       // sort keeps 6 before 7 as they were received.
                       std::stable_sort(files.begin(), files.end(),
                                        [](const MediaFile &a, const MediaFile &b) {
                                            return a.index < b.index;
                                        });
                       for (const MediaFile &file : files)
                           upload.images.append(initImagex(file.id, upload.folder, file.filename));
                       // An empty list still opens the picker, with no images in it.
                       pushRoute(*self->context().router, routes::imagePicker, upload);
                   });
}

void SettingsPage::pickDefaultCustomer()
{
    const FeatureServices services = context().scope->read(featureServicesProvider);
    // The customer picker is supplied as a service. Where none is set, a tap does nothing.
    if (!services.pickCustomer)
        return;
    const QPointer<SettingsPage> self(this);
    QCoro::connect(services.pickCustomer(this), this,
                   [self](const std::optional<Customer> &customer) {
                       // No customer means the choice was not made: the old one stays and
                       // saveFinished is not emitted.
                       if (!self || !customer)
                           return;
                       // The save updates defaultInvoiceCustomer() before finish() runs, so the
                       // rebuilt tile already shows the new name.
                       self->finish(u"selectDefaultCustomerId"_s,
                                    self->m_state.saveDefaultCustomer(*customer));
                   });
}

} // namespace kv
