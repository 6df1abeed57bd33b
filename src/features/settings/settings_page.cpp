#include "features/settings/settings_page.h"

#include "api/media_repository.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/page_title.h"
#include "features/route_extras.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "features/tile_button.h"
#include "models/imagex.h"
#include "models/model_context.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"
#include "widgets/setting_tiles.h"
#include "widgets/icons.h"
#include "widgets/image_with_action_button.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A text box of two to five lines that reports when it loses the focus.
class MultiLineField : public QPlainTextEdit
{
public:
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
        if (onFinished && document()->isModified()) {
            document()->setModified(false);
            onFinished();
        }
    }

private:
    void fitHeight() { setFixedHeight(fontMetrics().lineSpacing() * 3 + 16); }
};

QString twoWords(const Tr &first, const Tr &second)
{
    return first.str() + u' ' + second.str();
}

const Tr companyWord {u"کۆمپانیا"_s, u"شرکت"_s, u"Company"_s};
const Tr trackingWord {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s};
const Tr taxWord {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s};

} // namespace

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

SettingsPage::SettingsPage(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(pageState<SettingsState>(u"settingsState"_s, context, this, [&] {
        return std::make_unique<SettingsState>(context.scope->read(appSettingsProvider),
                                               currentUser().appRole);
    }))
{
    setObjectName(u"settingsPage"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        routePageTitle(context, Tr {u"ڕێکخستنەکان"_s, u"تنظیمات"_s, u"Settings"_s}, this));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"settingsList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    build();
}

QWidget *SettingsPage::tile(const QString &key) const
{
    return findChild<QWidget *>(key);
}

void SettingsPage::refresh()
{
    for (const auto &refresher : std::as_const(m_refreshers))
        refresher();
}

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

void SettingsPage::addRowText(QFormLayout *form, const QString &name, const QString &title,
                              bool multiLine, bool numeric, bool enabled)
{
    const bool editable = enabled && m_state.mayEdit(SettingsState::rowEditor(name));
    const QPointer<SettingsPage> self(this);
    const auto save = [self, name](const QString &text) {
        if (!self)
            return;
        QCoro::connect(self->m_state.saveRowText(name, text), self.data(),
                       [self, name](const QString &error) {
                           // Taken or refused, the field shows the value in force again.
                           self->m_state.forgetTyped(name);
                           self->finish(name, error);
                       });
    };
    if (multiLine) {
        auto *box = new MultiLineField;
        box->setObjectName(name);
        box->setTabChangesFocus(true);
        box->setEnabled(editable);
        box->onFinished = [box, save] { save(box->toPlainText()); };
        connect(box, &QPlainTextEdit::textChanged, this, [this, box, name] {
            if (box->toPlainText() != SettingsState::rowText(name))
                m_state.keepTyped(name, box->toPlainText());
            else
                m_state.forgetTyped(name);
        });
        m_refreshers.append([this, box, name] {
            const QString stored = SettingsState::rowText(name);
            const QString shown = m_state.typedOr(name, stored);
            box->setPlainText(shown);
            box->document()->setModified(shown != stored);
        });
        form->addRow(title, box);
        return;
    }
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEnabled(editable);
    if (numeric)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter, and the loss of the focus after an edit, both end the edit once.
    connect(edit, &QLineEdit::editingFinished, this, [edit, save] {
        if (edit->isModified()) {
            edit->setModified(false);
            save(edit->text());
        }
    });
    connect(edit, &QLineEdit::textEdited, this,
            [this, name](const QString &text) { m_state.keepTyped(name, text); });
    m_refreshers.append([this, edit, name] {
        const QString stored = SettingsState::rowText(name);
        const QString shown = m_state.typedOr(name, stored);
        edit->setText(shown);
        // A typed text not yet taken is saved when its edit ends.
        edit->setModified(shown != stored);
    });
    form->addRow(title, edit);
}

void SettingsPage::addRowSwitch(QFormLayout *form, const QString &name, const QString &title)
{
    auto *tile = new SwitchSettingTile;
    tile->setObjectName(name);
    tile->setLabel(title);
    tile->setEnabled(m_state.mayEdit(SettingsState::rowEditor(name)));
    connect(tile, &SwitchSettingTile::toggled, this, [this, name](bool on) {
        const QPointer<SettingsPage> self(this);
        QCoro::connect(m_state.saveRowSwitch(name, on), this,
                       [self, name](const QString &error) { self->finish(name, error); });
    });
    m_refreshers.append([tile, name] { tile->setValue(SettingsState::rowSwitch(name)); });
    form->addRow(tile);
}

void SettingsPage::addPreferenceSwitch(QFormLayout *form, const QString &key,
                                       const QString &title, bool defaultValue,
                                       SettingEditor editor)
{
    auto *tile = new SwitchSettingTile;
    tile->setObjectName(key);
    tile->setLabel(title);
    tile->setEnabled(m_state.mayEdit(editor));
    connect(tile, &SwitchSettingTile::toggled, this,
            [this, key](bool on) { finish(key, m_state.saveBool(key, on)); });
    m_refreshers.append(
        [this, tile, key, defaultValue] { tile->setValue(m_state.readBool(key, defaultValue)); });
    form->addRow(tile);
}

void SettingsPage::addChoice(QFormLayout *form, const QString &key, const QString &title,
                             const QStringList &items, std::function<QString()> current,
                             std::function<void(const QString &)> pick, bool enabled)
{
    auto *tile = new ChoiceSettingTile;
    tile->setObjectName(key);
    tile->setLabel(title);
    tile->setItems(items);
    tile->setEnabled(enabled);
    connect(tile, &ChoiceSettingTile::picked, this, [pick](const QString &text) { pick(text); });
    m_refreshers.append([tile, current] {
        const QSignalBlocker quiet(tile);
        tile->setValue(current());
    });
    form->addRow(tile);
}

void SettingsPage::build()
{
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    auto *list = new QWidget;
    list->setMaximumWidth(700);
    centre->addWidget(list);
    m_column = new QVBoxLayout(list);
    m_column->setContentsMargins(12, 0, 12, 24);

    const bool manager = m_state.isManager();

    // ---- Common ----
    QFormLayout *common = section(Tr {u"گشتی"_s, u"عمومی"_s, u"Common"_s});
    {
        QWidget *logoTile = firmLogoTile(m_context, manager);
        common->addRow(Tr {u"لوگو"_s, u"لوگو"_s, u"Logo"_s}, logoTile);
    }
    addRowText(common, u"company_name"_s,
               Tr {u"ناوی کۆمپانیا"_s, u"نام شرکت شما"_s, u"Your Company Name"_s});
    addRowText(common, u"company_titel"_s,
               twoWords(Tr {u"ناونیشان"_s, u"عنوان"_s, u"Titel"_s}, companyWord));
    addRowText(common, u"company_contact"_s,
               twoWords(Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s}, companyWord), true);
    addRowText(common, u"factor_tel"_s, Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s});
    addRowText(common, u"companyTelegram"_s, u"Telegram"_s);
    addRowText(common, u"companyWhatsapp"_s, u"Whatsapp"_s);
    addRowText(common, u"titelReport"_s, u"Titel Report"_s, true);

    MenuTile::Options bannerOptions;
    bannerOptions.title = Tr {u"Banner"_s, u"بنر"_s, u"Banner"_s};
    bannerOptions.icon = namedIcon(u"viewimage"_s);
    bannerOptions.disabled = !manager;
    bannerOptions.direction = currentProfile().textDirection;
    auto *banner = new MenuTile(bannerOptions);
    banner->setObjectName(u"banner"_s);
    banner->setEnabled(manager);
    connect(banner, &MenuTile::tapped, this, &SettingsPage::openBanner);
    common->addRow(banner);

    auto *dark = new SwitchSettingTile;
    dark->setObjectName(u"darkMode"_s);
    dark->setLabel(u"Dark"_s);
    connect(dark, &SwitchSettingTile::toggled, this, [this](bool on) {
        setDarkMode(*m_context.scope, on);
        finish(u"darkMode"_s, QString());
    });
    m_refreshers.append([this, dark] { dark->setValue(m_state.readBool(u"darkMode"_s, false)); });
    common->addRow(dark);

    addRowText(common, u"CurrencyDefualt"_s, Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, false,
               false, !SettingsState::isMultiCurrency());

    {
        auto *scaleRow = new QWidget;
        scaleRow->setObjectName(u"scale"_s);
        auto *row = new QHBoxLayout(scaleRow);
        row->setContentsMargins(0, 0, 0, 0);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(u"scaleSlider"_s);
        slider->setRange(0, int(SettingsState::scaleSteps().size()) - 1);
        slider->setPageStep(1);
        slider->setTickPosition(QSlider::TicksBelow);
        auto *value = new QLabel;
        value->setObjectName(u"scaleValue"_s);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(u"0.00"_s));
        row->addWidget(slider, 1);
        row->addWidget(value);
        connect(slider, &QSlider::valueChanged, this, [value](int position) {
            value->setText(QString::number(SettingsState::scaleSteps().value(position)));
        });
        // The new scale is applied when the slider is let go (or moved by keys).
        connect(slider, &QSlider::sliderReleased, this,
                [slider] { Q_EMIT slider->actionTriggered(QAbstractSlider::SliderMove); });
        connect(slider, &QSlider::actionTriggered, this, [this, slider](int) {
            QMetaObject::invokeMethod(
                this,
                [this, slider] {
                    if (slider->isSliderDown())
                        return;
                    const QString error = m_state.saveScale(slider->value());
                    finish(u"scale"_s, error);
                    // The theme is applied again, at the stored scale: every open page takes
                    // the new size at once and keeps what it holds.
                    if (error.isEmpty())
                        m_context.scope->notifier(themeSettingsProvider)
                            ->update([](ThemeChoice &choice) { ++choice.revision; });
                },
                Qt::QueuedConnection);
        });
        m_refreshers.append([this, slider, value] {
            const QSignalBlocker quiet(slider);
            slider->setValue(m_state.scalePosition());
            value->setText(QString::number(SettingsState::scaleSteps().value(slider->value())));
        });
        common->addRow(u"Scale"_s, scaleRow);
    }

    addRowSwitch(common, u"software_allowNegativeProductSell"_s,
                 Tr {u"رێگەپێدانی فرۆشی کاڵا بونی سفر"_s, u"اجازه فروش کالای ناموجود"_s,
                     u"Allow Negative Product Sell"_s});
    addRowSwitch(common, u"software_showNegativeProductClient"_s,
                 Tr {u"نیشاندانی کاڵاکان بە بونی سفر بۆ بەکارهێنەران"_s,
                     u"نمایش کالاهای ناموجود برای کاربر"_s, u"Show Negative Product Client"_s});
    addPreferenceSwitch(common, u"showNegativeProduct"_s,
                        Tr {u"نیشاندانی کاڵاکان بە بونی سفر بۆ بەڕێوەبەر"_s,
                            u"نمایش کالاهای ناموجود برای خودم"_s, u"Show Negative Product"_s},
                        true, SettingEditor::notCustomer);
    addChoice(
        common, u"SoftWare_UseLastSellPrice"_s, u"Sell Price Change"_s,
        SettingsState::sellPriceChoices(),
        [] { return SettingsState::rowText(u"SoftWare_UseLastSellPrice"_s); },
        [this](const QString &text) {
            QCoro::connect(m_state.saveRowText(u"SoftWare_UseLastSellPrice"_s, text), this,
                           [this](const QString &error) {
                               finish(u"SoftWare_UseLastSellPrice"_s, error);
                           });
        },
        manager);
    addPreferenceSwitch(common, u"showCustomerListPicture"_s,
                        Tr {u"نیشاندانی وێنە لە لیستی کڕیاران"_s, u"نمایش عکس در لیست مشتریان"_s,
                            u"Show Customer List Picture"_s},
                        false, SettingEditor::anyone);
    addPreferenceSwitch(common, u"showProductListPicture"_s,
                        Tr {u"نیشاندانی وێنە لە لیستی کاڵاکان"_s, u"نمایش عکس در لیست کالا"_s,
                            u"show Picture List Picture"_s},
                        false, SettingEditor::anyone);
    addPreferenceSwitch(common, u"enableNotify"_s,
                        Tr {u"Enable Notify"_s, u"دریافت اعلان"_s, u"Enable Notify"_s}, true,
                        SettingEditor::anyone);
    addPreferenceSwitch(common, u"moneyCompact"_s, u"money compact"_s, false,
                        SettingEditor::anyone);
    addPreferenceSwitch(common, u"numberCompact"_s, u"number compact"_s, false,
                        SettingEditor::anyone);
    addPreferenceSwitch(common, u"ordersQueue"_s,
                        Tr {u"Queue Orders"_s, u"صف کردن درخواستها"_s, u"Queue Orders"_s}, false,
                        SettingEditor::notCustomer);
    {
        auto *language = new QLabel(u"English"_s);
        language->setObjectName(u"language"_s);
        common->addRow(u"Language"_s, language);
    }
    addPreferenceSwitch(common, u"showProductSubImage"_s,
                        Tr {u"نیشاندانی وێنەی گروپەکانی کاڵا"_s, u"نمایش عکس گروههای کالا"_s,
                            u"Show Product Sub Image"_s},
                        true, SettingEditor::anyone);
    {
        const Tr defaultCustomer {u"کەس/کۆمپانیا بنەڕەت لە وەسڵی فرۆش"_s,
                                  u"انتخاب طرف حساب پیش فرض در فاکتور فروش"_s,
                                  u"Select Default Customer"_s};
        auto *holder = new QWidget;
        holder->setObjectName(u"selectDefaultCustomerId"_s);
        auto *row = new QVBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        const auto makeTile = [this, row, holder] {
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
        m_refreshers.append(makeTile);
        common->addRow(defaultCustomer, holder);
        addPreferenceSwitch(common, u"selectDefaultCustomer"_s, defaultCustomer, false,
                            SettingEditor::notCustomer);
    }
    {
        auto *font = new NumberSettingTile;
        font->setObjectName(u"tablePrintFont"_s);
        font->setRange(1, 100);
        connect(font, &NumberSettingTile::valueChanged, this, [this](double size) {
            finish(u"tablePrintFont"_s, m_state.saveTablePrintFont(size));
        });
        m_refreshers.append([this, font] {
            const QSignalBlocker quiet(font);
            font->setValue(m_state.settings().readDouble(u"tablePrintFont"_s, 9));
        });
        common->addRow(Tr {u"قەبارەی نوسینی خانەکە"_s, u"فونت درون جدول"_s, u"cellFontSize"_s},
                       font);
    }
    {
        auto *perPage = new QLineEdit;
        perPage->setObjectName(u"numberOfRecordPerPageList"_s);
        perPage->setEnabled(m_state.mayEdit(SettingEditor::notCustomer));
        perPage->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(perPage, &QLineEdit::editingFinished, this, [this, perPage] {
            if (!perPage->isModified())
                return;
            perPage->setModified(false);
            finish(u"numberOfRecordPerPageList"_s, m_state.saveRecordsPerPage(perPage->text()));
        });
        m_refreshers.append([this, perPage] {
            perPage->setText(QString::number(m_state.settings().loadRecordsPerPage()));
            perPage->setModified(false);
        });
        common->addRow(Tr {u"ژمارەی لۆودی ڕێکۆرد"_s, u"تعداد لود رکورد در لیست"_s,
                           u"number of record per page"_s},
                       perPage);
    }
    addRowText(common, u"factor_tax"_s, twoWords(taxWord, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}),
               false, true);
    addRowText(common, u"price_tax"_s,
               twoWords(taxWord, Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}), false, true);
    addRowSwitch(common, u"sell_productReservedMode"_s,
                 Tr {u"حاڵەتی تەرخانکراوی کاڵا بۆ فرۆش"_s, u"مد رزرو در فروش"_s,
                     u"Reserved Mode"_s});
    if (manager) {
        addRowSwitch(common, u"needActivatingUser"_s,
                     Tr {u"پشتڕاستکردنەوەی بەکارهێنەر دوای تۆمارکردن"_s,
                         u"تایید کاربر بعد از ثبت نام"_s, u"Need Activating User"_s});
        addRowSwitch(common, u"openStore"_s,
                     Tr {u"open Store"_s, u"فروشگاه باز"_s, u"open Store"_s});
    }
    addChoice(
        common, u"softwareMode"_s, Tr {u"Software Mode"_s, u"نوع نرم افزار"_s, u"Software Mode"_s},
        SettingsState::softwareModeChoices(), [this] { return m_state.softwareModeText(); },
        [this](const QString &text) { finish(u"softwareMode"_s, m_state.saveSoftwareMode(text)); });
    addChoice(
        common, u"visitorCommissionMode"_s, u"Visitor Commission Mode"_s,
        SettingsState::visitorCommissionChoices(),
        [] { return SettingsState::rowText(u"visitorCommissionMode"_s); },
        [this](const QString &text) {
            QCoro::connect(m_state.saveRowText(u"visitorCommissionMode"_s, text), this,
                           [this](const QString &error) {
                               finish(u"visitorCommissionMode"_s, error);
                           });
        });
    addChoice(
        common, u"unitMode"_s, u"Sell Unit"_s, SettingsState::unitModeChoices(),
        [this] { return m_state.unitModeText(); },
        [this](const QString &text) { finish(u"unitMode"_s, m_state.saveUnitMode(text)); });
    addChoice(
        common, u"workMode"_s, Tr {u"Work Mode"_s, u"حالت کارکرد"_s, u"Work Mode"_s},
        SettingsState::workModeChoices(), [this] { return m_state.workModeText(); },
        [this](const QString &text) { finish(u"workMode"_s, m_state.saveWorkMode(text)); });

    // ---- Visitory ----
    QFormLayout *visitory = section(Tr {u"سەردانکەر"_s, u"ویزیتوری"_s, u"Visitory"_s});
    addRowSwitch(visitory, u"visitorTracking"_s,
                 twoWords(trackingWord, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}));
    addRowText(visitory, u"visitorTrackingPeriod"_s,
               twoWords(Tr {u"دەورە"_s, u"دوره"_s, u"Period"_s}, trackingWord), false, true);
    addRowText(visitory, u"visitorTrackingInterval"_s,
               twoWords(Tr {u"مەودا"_s, u"فاصله"_s, u"Interval"_s}, trackingWord), false, true);
    addPreferenceSwitch(visitory, u"trackInBackground"_s, u"tracking In Background"_s, false,
                        SettingEditor::notCustomer);
    addPreferenceSwitch(visitory, u"forceLocationManager"_s, u"force LocationManager"_s, false,
                        SettingEditor::notCustomer);
    addRowSwitch(visitory, u"sell_visitorCustomerLimit"_s,
                 Tr {u"مەندوبی تایبەت بە کڕیار"_s, u"محدود کردن ویزیتور به مشتریهای خودش"_s,
                     u"Visitor Customer Limit"_s});
    addRowSwitch(visitory, u"sell_visitorProductLimit"_s,
                 Tr {u"مەندوبی تایبەت بۆ کاڵا"_s, u"محدود کردن ویزیتور به گروه کالا "_s,
                     u"Visitor Product Limit"_s});
    addRowSwitch(visitory, u"factorVisitorByCustomerVisitor"_s,
                 Tr {u"دیاریکردنی سەردانکەری فاکتۆر بەپێی سەردانکەری کڕیار"_s,
                     u"تعیین ویزیتور فاکتور بر اساس ویزیتور مشتری"_s,
                     u"تعيين زائر الفاتورة حسب زائر العميل"_s});

    // ---- Dashboard Items ----
    QFormLayout *dashboard
        = section(Tr {u"ئایتەمەکانی داشبۆرد"_s, u"آیتمهای داشبورد"_s, u"Dashboard Items"_s});
    for (const DashboardItemChoice &item : m_state.dashboardItems()) {
        auto *tile = new SwitchSettingTile;
        const QString key = u"InfoType."_s + item.kindName;
        tile->setObjectName(key);
        tile->setLabel(item.label);
        tile->setEnabled(manager);
        connect(tile, &SwitchSettingTile::toggled, this, [this, key, kind = item.kindName](bool on) {
            finish(key, m_state.saveDashboardItem(kind, on));
        });
        m_refreshers.append([this, tile, kind = item.kindName] {
            tile->setValue(m_state.dashboardItemShown(kind));
        });
        dashboard->addRow(tile);
    }
    m_column->addStretch();
    m_scroll->setWidget(body);
    refresh();
}

void SettingsPage::openBanner()
{
    if (!m_state.isManager())
        return;
    const QPointer<SettingsPage> self(this);
    QCoro::connect(MediaRepository().list({8, u"banner"_s}), this,
                   [self](const ApiResult<QList<MediaFile>> &result) {
                       if (!self || !apiResultHasNoError(result) || !self->m_context.router)
                           return;
                       UploadRequest upload;
                       upload.kind = MediaFieldname::banner;
                       upload.folder = modelContext().serverAddress + u"/public/media/banner/"_s;
                       for (const MediaFile &file : result.data().value_or(QList<MediaFile>()))
                           upload.images.append(initImagex(0, upload.folder, file.filename));
                       pushRoute(*self->m_context.router, routes::imagePicker, upload);
                   });
}

void SettingsPage::pickDefaultCustomer()
{
    const FeatureServices services = m_context.scope->read(featureServicesProvider);
    if (!services.pickCustomer)
        return;
    const QPointer<SettingsPage> self(this);
    QCoro::connect(services.pickCustomer(this), this,
                   [self](const std::optional<Customer> &customer) {
                       if (!self || !customer)
                           return;
                       self->finish(u"selectDefaultCustomerId"_s,
                                    self->m_state.saveDefaultCustomer(*customer));
                   });
}

} // namespace kv
