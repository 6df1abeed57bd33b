/*
 * Builds the page that shows, edits, creates and deletes one customer. The page state keeps the
 * loaded customer apart from the typed texts and the active tick, and each build of the body fills
 * its widgets from both, so edits outlive a rebuild. load() fetches the customer, showCustomer()
 * picks the layout and builds the body, and values chosen in pickers come back through
 * changeCustomer(), which builds again. save() lays the typed texts over the customer, checks the
 * name and the right, writes, and takes the server's record as the new base. Coroutines check
 * through a QPointer after a wait that the page still exists before they touch it.
 */
#include "features/customers/customer_form.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "api/image_address.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/customers/customer_account_panel.h"
#include "features/customers/customer_actions.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_page_start.h"
#include "features/customers/customer_rules.h"
#include "features/location_tracking.h"
#include "features/page_state.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "features/selectors.h"
#include "features/visits/places.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/image_with_action_button.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"
#include "widgets/wait_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// The mini setting is asked first, so a wide window with it on still gets the mini form; the width
// decides only between columns and tabs.
CustomerFormLayout customerFormLayout(bool miniForm, bool wide)
{
    if (miniForm)
        return CustomerFormLayout::mini;
    return wide ? CustomerFormLayout::sideBySide : CustomerFormLayout::tabbed;
}

// The keys of the text fields a layout shows: six in the mini form, twelve in the other two.
// customerFromForm() takes typed texts by this list, so a field added to a layout must be listed
// here under the same key or its text is not saved. Type, group, visitor and city are missing
// because their tiles change the customer directly.
QStringList customerFormFieldKeys(CustomerFormLayout layout)
{
    QStringList keys {u"name"_s, u"code"_s, u"nationalCode"_s, u"tel"_s, u"mobile"_s,
                      u"description"_s};
    if (layout != CustomerFormLayout::mini)
        keys << u"email"_s << u"visitorPercent"_s << u"street"_s << u"state"_s << u"zip"_s
             << u"addressPrint"_s;
    return keys;
}

// Lays the typed texts over a copy of the stored customer. What the form does not show, or the
// user did not touch, keeps its stored value, so a save from the mini form leaves the e-mail and
// the address parts as they were.
Customer customerFromForm(const Customer &stored, const QHash<QString, QString> &typed,
                          std::optional<bool> active, CustomerFormLayout layout)
{
    Customer c = stored;
    const QStringList shown = customerFormFieldKeys(layout);
    // Both tests are needed. After a switch from the full to the mini form the map still holds
    // texts of fields no longer shown, and the list of keys keeps those out of the record. A typed
    // empty text does count here: tel "100" edited to "" is stored as "".
    const auto value = [&](const QString &key, const QString &fallback) {
        return shown.contains(key) && typed.contains(key) ? typed.value(key) : fallback;
    };
    // Trimmed, so a name of blanks alone becomes empty and is stopped by customerNameMessage().
    c.name = value(u"name"_s, c.name).trimmed();
    c.code = value(u"code"_s, c.code);
    c.nationalCode = value(u"nationalCode"_s, c.nationalCode);
    c.tel = value(u"tel"_s, c.tel);
    c.mobile = value(u"mobile"_s, c.mobile);
    c.description = value(u"description"_s, c.description);
    c.email = value(u"email"_s, c.email);
    c.addressPrint = value(u"addressPrint"_s, c.addressPrint);
    // Address parts are optional and follow another rule than the plain fields: an empty text
    // keeps the stored part, so an unset street stays unset and does not become an empty string.
    const auto part = [&](const QString &key, const std::optional<QString> &stored) {
        if (!shown.contains(key) || !typed.contains(key) || typed.value(key).isEmpty())
            return stored;
        return std::optional<QString>(typed.value(key));
    };
    c.address.street = part(u"street"_s, c.address.street);
    c.address.state = part(u"state"_s, c.address.state);
    c.address.zip = part(u"zip"_s, c.address.zip);
    // An emptied field means 0 percent, while a text that parseAmountText() cannot read leaves the
    // stored percent unchanged.
    if (shown.contains(u"visitorPercent"_s) && typed.contains(u"visitorPercent"_s)) {
        const QString text = typed.value(u"visitorPercent"_s).trimmed();
        if (text.isEmpty())
            c.visitorPercent = 0;
        else if (const std::optional<double> percent = parseAmountText(text))
            c.visitorPercent = *percent;
    }
    // Unset until the user toggles the box, so an untouched box cannot overwrite the stored flag.
    if (active)
        c.active = *active;
    return c;
}

// Id 0 marks a customer not yet stored. Other ids show the name as it is in the given record, not
// the one being typed.
QString customerFormTitle(const Customer &customer)
{
    if (customer.id == 0)
        return Tr {u"کڕیاری نوێ"_s, u"مشتری جدید"_s, u"New Customer"_s};
    return customer.name;
}

// An empty result means the name holds. save() and startNew() both stop on any other result and
// show it under the name field.
QString customerNameMessage(const QString &name)
{
    if (!name.trimmed().isEmpty())
        return {};
    return Tr {u"تکایە ناوی هەڵبژێرە."_s, u"لطفا نام را تعیین کنید"_s, u"Plase Enter Name"_s};
}

namespace {

Tr saveText()
{
    return Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s};
}

// The pointer may be null; the callers test it and then behave as if the mini form were on.
std::shared_ptr<AppSettings> settingsOf(ProviderContainer &scope)
{
    return scope.read(appSettingsProvider);
}

// Idle, the button shows the customer's coordinates after its text.
QString customerLocationLabel(CustomerFormState::Locating state, const Customer &c)
{
    using Locating = CustomerFormState::Locating;
    // Shared by the loading and the idle state; loading shows it without coordinates.
    const Tr getLocation {u"وەرگرتنی شوێن"_s, u"ثبت موقعیت"_s, u"Get Location"_s};
    switch (state) {
    case Locating::fail:
        return Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s};
    case Locating::success:
        return Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s};
    case Locating::loading:
        return getLocation;
    case Locating::idle:
        break;
    }
    // Reached by the idle state alone, the others having returned above. Coordinates 36.5 and 44
    // give "Get Location", a gap and "36.5 , 44", with the digits of the current language profile.
    const LanguageProfile &p = currentProfile();
    return getLocation.str() + u"       "_s + toLocalDigits(p, QString::number(c.latitudes))
        + u" , "_s + toLocalDigits(p, QString::number(c.longitudes));
}

} // namespace

// Takes or makes the page state, sets the default pickers and the delete question, and ends with
// load(), which needs the state in place.
CustomerPage::CustomerPage(const PageContext &context, std::optional<qint64> id, bool returnFlag,
                           QWidget *parent)
    : FeaturePage(context, u"customerPage"_s, QString(), parent)
{
    // The second function decides whether a kept state fits this page: its id must equal the one
    // asked for. save() and startNew() change the id in the state, so a page opened for a new
    // customer, with no id, does not pick up a form that has since been saved as number 7.
    m_state = &pageState<CustomerFormState>(
        u"CustomerFormState"_s, context, this,
        [id, returnFlag] {
            auto s = std::make_unique<CustomerFormState>();
            s->id = id;
            s->returnFlag = returnFlag;
            return s;
        },
        [id](const CustomerFormState &s) { return s.id == id; });
    m_pickGroup = [this](QWidget *over, ItemgroupPart part) {
        SelectorListOptions options;
        options.showAll = false;
        options.showEditButton = false;
        return pickItemGroup(scope(), over, part, options);
    };
    m_pickVisitor = [](QWidget *over) {
        CustomerListFilter visitors;
        visitors.type = 3;
        return showCustomerPicker(over, visitors, {.showNoneEntry = true});
    };
    // Answer 1 alone is yes. A dialog left without an answer gives an empty optional, which
    // compares unequal to 1 and so counts as no.
    m_confirmDelete = [this]() -> QCoro::Task<bool> {
        const std::optional<int> answer = co_await showYesNoDialog(
            this, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
            Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                u"are you sure you want to delete this?"_s});
        co_return answer == 1;
    };

    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(u"customerFormSize"_s);
    m_toggle->setFlat(true);
    m_toggle->setIcon(namedIcon(u"zoom-fit-best"_s));
    m_toggle->setToolTip(Tr {u"فۆرمی بچووک"_s, u"فرم کوچک"_s, u"Mini form"_s});
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        std::shared_ptr<AppSettings> settings = settingsOf(scope());
        const bool mini = settings ? settings->loadCustomerMiniForm() : true;
        // Written before showCustomer(), which reads the setting again to choose the layout.
        if (settings)
            settings->writeBool(u"customertminiform"_s, !mini);
        showCustomer();
    });
    addTitleAction(m_toggle);
    // With a kept state that already has its customer, this builds the form at once and asks for
    // nothing.
    load();
}

// The tiles look the pickers up when they are clicked, so replacing them works even after the form
// is built. An empty function keeps the present picker.
void CustomerPage::setPickers(GroupPicker group, VisitorPicker visitor)
{
    if (group)
        m_pickGroup = std::move(group);
    if (visitor)
        m_pickVisitor = std::move(visitor);
}

// Drops the customer, which makes load() fetch it again. The typed texts and the active tick stay
// in the state and are laid over the fresh record.
void CustomerPage::refresh()
{
    m_state->customer.reset();
    load();
}

// Shows the customer the state already holds, or fetches it behind a loading view. A success
// replaces that view with the form; a failure stays in it as an error message.
void CustomerPage::load()
{
    if (m_state->customer) {
        showCustomer();
        return;
    }
    // The builder returns nothing because this view serves for loading and error alone:
    // showCustomer() sets a new body once the customer is there.
    auto *view = loadView<Customer>([](const Customer &, QWidget *) { return nullptr; });
    view->setValue(AsyncValue<Customer>::loading());
    setBody(view);
    // Until the answer comes the title is that of a new customer, whatever id is being loaded.
    setTitle(customerFormTitle(createCustomer({.id = 0})));
    QPointer<CustomerPage> self(this);
    auto loading = loadCustomerByIdOrNew(&scope(), m_state->id);
    QCoro::connect(std::move(loading), this, [self, view](const ApiResult<Customer> &result) {
        if (!self)
            return;
        // A success without a record counts as a failure too, since the form cannot be built
        // without a customer.
        if (!isSuccess(result) || !result.data()) {
            if (view)
                view->setValue(AsyncValue<Customer>::error(errorMessageOf(result)));
            return;
        }
        self->m_state->customer = *result.data();
        self->showCustomer();
    });
}

// Without a stored customer or a visit form service an empty widget stands in, so the Visit tab
// keeps its place and the tabs after it keep their numbers.
QWidget *CustomerPage::buildVisit(const Customer &c)
{
    const FeatureServices services = scope().read(featureServicesProvider);
    if (c.id < 1 || !services.visitForm)
        return new QWidget;
    PageContext inside = context();
    inside.parent = nullptr;
    return services.visitForm(inside, c);
}

// Gets the visit that stands beside the customer and hands it to the visit editor. showCustomer()
// starts it on each build and does not wait for it, so it works on its own copy of the customer
// and reaches the page through a guarded pointer.
QCoro::Task<void> CustomerPage::loadVisit()
{
    const FeatureServices services = scope().read(featureServicesProvider);
    const Customer c = *m_state->customer;
    if (m_layout == CustomerFormLayout::mini || c.id < 1 || !services.customerVisit
        || !services.editVisit)
        co_return;
    QPointer<CustomerPage> self(this);
    // The visit beside the customer: his last, else a new one, while the wait dialog shows.
    CustomerPageStartSteps steps;
    // The mini form has returned above, so these two are fixed: the tabbed form counts as wide
    // here because it has a visit tab to fill.
    steps.miniForm = false;
    steps.wideLayout = true;
    steps.selectedCustomerId = c.id;
    // Shared by the opening and the closing step, so both work on one handle, and closing does not
    // depend on the page still being there.
    auto wait = std::make_shared<WaitDialogHandle>();
    steps.showWait = [self, wait] {
        if (self)
            *wait = showWaitDialog(self);
    };
    steps.closeWait = [wait] { wait->close(); };
    // Side by side the start asks for the accounts, before the visit.
    if (m_layout == CustomerFormLayout::sideBySide)
        steps.reloadAccounts = [self](qint64 id) {
            // The accounts are asked for only while this customer is still the selected one;
            // otherwise the answer would belong to another customer's panel.
            if (self && self->scope().read(selectedCustomerProvider).id == id)
                loadSelectedCustomerAccounts(self->scope());
        };
    steps.loadVisit = [load = services.customerVisit, c](qint64) { return load(c); };
    steps.editVisit = [self, edit = services.editVisit](const Visit &visit) {
        if (self)
            edit(&self->scope(), visit);
    };
    co_await runCustomerPageStart(steps);
}

// Builds the whole form again from the state, which must hold a customer. The order matters: the
// layout is chosen first because the body, the visit and the buttons depend on it, and
// updateButtons() needs the buttons that buildBody() makes. The focus goes to the name after each
// build.
void CustomerPage::showCustomer()
{
    std::shared_ptr<AppSettings> settings = settingsOf(scope());
    m_layout = customerFormLayout(settings ? settings->loadCustomerMiniForm() : true, isWide());
    const Customer &c = *m_state->customer;
    setTitle(customerFormTitle(c));
    setBody(buildBody(c));
    loadVisit();
    updateButtons();
    if (QLineEdit *name = m_fields.value(u"name"_s))
        name->setFocus();
}

// Makes a text field whose typed text wins over the stored value: with tel "100" stored and "200"
// typed, a rebuild shows "200". The field is also filed in m_fields, from where the focus and the
// Enter key find it.
QLineEdit *CustomerPage::addField(QFormLayout *form, const QString &key, const QString &label,
                                  const QString &value, bool numeric)
{
    auto *edit = new QLineEdit(m_state->typed.value(key, value));
    edit->setObjectName(u"customer_"_s + key);
    // A hint for on-screen keyboards; it does not stop other characters, so readers of the text
    // must still cope with them.
    if (numeric)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's edits and not for texts set by code, so filling a field does
    // not mark it as typed.
    connect(edit, &QLineEdit::textEdited, this,
            [this, key](const QString &text) { m_state->typed.insert(key, text); });
    form->addRow(label, edit);
    m_fields.insert(key, edit);
    return edit;
}

// Makes a row for a value chosen in a picker. An empty value shows as "…" and gets no clear
// button; nor does a tile without a clear function, such as the customer type.
QWidget *CustomerPage::addTile(QFormLayout *form, const QString &key, const QString &title,
                               const QString &value, std::function<void()> pick,
                               std::function<void()> clear)
{
    auto *row = new QWidget;
    row->setObjectName(u"customerTile_"_s + key);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(value.isEmpty() ? u"…"_s : value, row);
    button->setObjectName(u"customerTilePick_"_s + key);
    connect(button, &QPushButton::clicked, this, std::move(pick));
    layout->addWidget(button, 1);
    if (clear && !value.isEmpty()) {
        auto *clearButton = new QPushButton(materialIcon(IconCode::Clear), QString(), row);
        clearButton->setObjectName(u"customerTileClear_"_s + key);
        clearButton->setToolTip(Tr {u"سڕینەوە"_s, u"پاک کردن"_s, u"Clear"_s});
        connect(clearButton, &QPushButton::clicked, this, std::move(clear));
        layout->addWidget(clearButton);
    }
    form->addRow(title, row);
    m_tiles.insert(key, row);
    return row;
}

// Builds the fields that each layout shows, in a short and a full version. Mini leaves out type,
// group, price, e-mail, visitor and the visitor's percent, in step with customerFormFieldKeys().
QWidget *CustomerPage::buildCommon(const Customer &c, bool mini)
{
    auto *box = new QWidget;
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The avatar with the id beside it.
    QWidget *avatar = buildAvatar(c);
    auto *id = new QLabel(c.id == 0 ? QString() : toLocalDigits(currentProfile(), QString::number(c.id)));
    id->setObjectName(u"customerId"_s);
    id->setAlignment(Qt::AlignCenter);
    // The cast relies on buildAvatar() returning a widget whose layout is a QHBoxLayout; a change
    // of layout there must be followed here.
    static_cast<QHBoxLayout *>(avatar->layout())->addWidget(id, 0, Qt::AlignVCenter);
    static_cast<QHBoxLayout *>(avatar->layout())->addStretch();
    form->addRow(avatar);
    addField(form, u"name"_s, Tr {u"ناو"_s, u"نام"_s, u"Name"_s}, c.name);
    // Hidden until save() or startNew() finds no name. It is made anew with each body, so a
    // rebuild takes an old message away.
    m_nameMessage = new QLabel;
    m_nameMessage->setObjectName(u"customerNameMessage"_s);
    m_nameMessage->setStyleSheet(u"color: palette(link);"_s);
    m_nameMessage->hide();
    form->addRow(QString(), m_nameMessage);

    // Type, group and visitor are offered only to managers and to users with the FULL right on
    // customers. Without it the values stay in the record and are saved back unchanged.
    const UserAccess access = currentUserAccess(scope());
    const bool full = isManagerRole(access.role)
        || (access.hasAccess && access.hasAccess(TransType::Customer, Act::FULL));
    if (!mini && full) {
        addTile(
            form, u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, c.type ? c.type->name : QString(),
            [this] {
                // The picker answers later, when the page may be gone, hence the guarded pointer.
                // A picker closed without a choice changes nothing.
                QPointer<CustomerPage> self(this);
                QCoro::connect(m_pickGroup(this, ItemgroupPart::CustomersType), this,
                               [self](const std::optional<Itemgroup> &g) {
                                   if (self && g)
                                       self->changeCustomer(customerCopyWith(
                                           *self->m_state->customer, {.type = *g}));
                               });
            },
            {});
    }
    const QString phone = Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s};
    const QString mobile = Tr {u"موبایل"_s, u"موبایل"_s, u"Mobile"_s};
    addField(form, u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}, c.code);
    addField(form, u"nationalCode"_s, Tr {u"کۆدی تایبهت"_s, u"کد ملی"_s, u"National Code"_s},
             c.nationalCode);
    // The mini form numbers its two numbers, in the profile's digits.
    const auto numbered = [mini](const QString &label, int n) {
        return mini ? label + u"   "_s + toLocalDigits(currentProfile(), QString::number(n))
                    : label;
    };
    addField(form, u"tel"_s, numbered(phone, 1), c.tel, true);
    addField(form, u"mobile"_s, numbered(mobile, 2), c.mobile, true);
    if (!mini) {
        if (full) {
            addTile(
                form, u"group"_s, Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s},
                c.cat ? c.cat->name : QString(),
                [this] {
                    QPointer<CustomerPage> self(this);
                    QCoro::connect(m_pickGroup(this, ItemgroupPart::CustomersGroup), this,
                                   [self](const std::optional<Itemgroup> &g) {
                                       if (self && g)
                                           self->changeCustomer(customerCopyWith(
                                               *self->m_state->customer,
                                               {.cat = *g, .catRef = g->id}));
                                   });
                },
                [this] {
                    // The group goes as a pair: cat supplies the name on the tile and catRef the
                    // id, and a pick sets both as well.
                    Customer changed = *m_state->customer;
                    changed.cat = Itemgroup();
                    changed.catRef.reset();
                    changeCustomer(changed);
                });
        }
        auto *price = new QComboBox;
        price->setObjectName(u"customerPriceType"_s);
        for (const CustomerPriceType &t : customerPriceTypes())
            price->addItem(t.text.str(), t.number);
        // A customer without a price type is looked up as 0. findData() gives -1 for a number not
        // in the list, which qMax turns into the first entry instead of an empty box.
        price->setCurrentIndex(qMax(0, price->findData(c.priceType.value_or(0))));
        // Stored without changeCustomer(): the box already shows the choice, so no rebuild is
        // needed. activated fires for the user's choice alone, not for the index set above.
        connect(price, &QComboBox::activated, this, [this, price](int index) {
            Customer changed = *m_state->customer;
            changed.priceType = price->itemData(index).toLongLong();
            m_state->customer = changed;
        });
        form->addRow(Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}, price);
        addField(form, u"email"_s, Tr {u"ئیمەیڵ"_s, u"ایمیل"_s, u"Email"_s}, c.email);
        if (full) {
            // The colon is put before a real name only. An empty text must stay empty, or
            // addTile() would show a clear button with nothing to clear.
            addTile(
                form, u"visitor"_s, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s},
                c.visitorName.isEmpty() ? QString() : u": "_s + c.visitorName,
                [this] {
                    QPointer<CustomerPage> self(this);
                    QCoro::connect(m_pickVisitor(this), this,
                                   [self](const std::optional<Customer> &v) {
                                       // An answer with an id of 0 or less names no visitor and
                                       // leaves the present one in place; removing him is the
                                       // clear button's work.
                                       if (!self || !v || v->id <= 0)
                                           return;
                                       Customer changed = *self->m_state->customer;
                                       changed.visitorRef = v->id;
                                       changed.visitorName = v->name;
                                       self->changeCustomer(changed);
                                   });
                },
                [this] {
                    Customer changed = *m_state->customer;
                    changed.visitorRef = 0;
                    changed.visitorName.clear();
                    changeCustomer(changed);
                });
        }
        // The text is formatted for display and is read back only if the user edits it, so an
        // untouched percent is saved as stored and not as rounded for the screen.
        addField(form, u"visitorPercent"_s,
                 Tr {u"نرخی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Price"_s}.str() + u" %"_s,
                 toLocalDigits(currentProfile(), formatNumber(c.visitorPercent)), true);
    }
    m_active = new QCheckBox(Tr {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s});
    m_active->setObjectName(u"customer_active"_s);
    m_active->setChecked(m_state->active.value_or(c.active));
    // Connected after setChecked(), so filling the box is not taken for the user's choice and the
    // state's flag stays unset until a real toggle.
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_state->active = on; });
    form->addRow(QString(), m_active);
    addField(form, u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s},
             c.description);
    return box;
}

// Builds the address fields, the printed address and the location buttons, for the tabbed and the
// side-by-side form. The city is chosen from the places, the rest is typed.
QWidget *CustomerPage::buildAddress(const Customer &c)
{
    auto *box = new QWidget;
    auto *form = new QFormLayout(box);
    addTile(form, u"city"_s, Tr {u"شار"_s, u"شهر"_s, u"City"_s}, c.address.city.value_or(QString()),
            [this] {
                QPointer<CustomerPage> self(this);
                QCoro::connect(openPlacePicker(this, scope()), this,
                               [self](const std::optional<Place> &p) {
                                   if (!self || !p)
                                       return;
                                   // Starts from the customer as it is when the picker answers,
                                   // and sets the city's name together with the id of its place.
                                   Customer changed = *self->m_state->customer;
                                   changed.address = withAddressCity(changed.address, p->name);
                                   changed.placeRef = p->id;
                                   self->changeCustomer(changed);
                               });
            },
            [this] {
                Customer changed = *m_state->customer;
                changed.address = withAddressCity(changed.address, QString());
                changeCustomer(changed);
            });
    addField(form, u"street"_s, Tr {u"شەقام"_s, u"خیابان"_s, u"Street"_s},
             c.address.street.value_or(QString()));
    addField(form, u"state"_s, Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s},
             c.address.state.value_or(QString()));
    addField(form, u"zip"_s, Tr {u"زیپ کۆد"_s, u"کدپستی"_s, u"zip"_s},
             c.address.zip.value_or(QString()));
    m_addressPrint = new QPlainTextEdit(m_state->typed.value(u"addressPrint"_s, c.addressPrint));
    m_addressPrint->setObjectName(u"customer_addressPrint"_s);
    // Room for about eight lines: with a line spacing of 16 pixels the limit is 16 * 8 + 12 = 140.
    m_addressPrint->setMaximumHeight(m_addressPrint->fontMetrics().lineSpacing() * 8 + 12);
    // textChanged also fires for texts set by code, unlike textEdited on the line fields. The
    // first text goes in through the constructor, before this connection, so it is not recorded as
    // typed.
    connect(m_addressPrint, &QPlainTextEdit::textChanged, this, [this] {
        m_state->typed.insert(u"addressPrint"_s, m_addressPrint->toPlainText());
    });
    form->addRow(Tr {u"ناونیشانی چاپ"_s, u"آدرس چاپی"_s, u"Printed address"_s}, m_addressPrint);
    m_getLocation = new QPushButton;
    m_getLocation->setObjectName(u"customerGetLocation"_s);
    m_getLocation->setText(customerLocationLabel(m_state->locating, c));
    // Disabled while a position is being fetched; locate() turns away a second start as well.
    m_getLocation->setEnabled(m_state->locating != CustomerFormState::Locating::loading);
    if (m_state->locating == CustomerFormState::Locating::success)
        m_getLocation->setStyleSheet(
            u"color: white; background-color: #2e7d32; text-align: center; padding: 6px;"_s);
    else
        m_getLocation->setIcon(namedIcon(u"mark-location"_s));
    connect(m_getLocation, &QPushButton::clicked, this, [this] { locate(); });
    form->addRow(QString(), m_getLocation);
    m_showLocation = new QPushButton(Tr {u"شوێن"_s, u"نمایش موقعیت"_s, u"Show location"_s});
    m_showLocation->setObjectName(u"customerShowLocation"_s);
    // A longitude of 0 is read as no position stored, and the button is then hidden.
    m_showLocation->setVisible(c.longitudes != 0);
    connect(m_showLocation, &QPushButton::clicked, this, [this] {
        if (!openMapAt(m_state->customer->latitudes, m_state->customer->longitudes))
            showLaunchFailure(
                this, Tr {u"نەخشە ناکرێتەوە"_s, u"نقشه باز نشد"_s, u"Could not open the map"_s});
    });
    form->addRow(QString(), m_showLocation);
    return box;
}

QWidget *CustomerPage::buildAccountPanel(const Customer &c)
{
    // A customer made offline and not yet sent has no accounts on the server yet.
    if (c.id < 1)
        return new QWidget;
    const bool administrator = isManagerRole(currentUserAccess(scope()).role);
    // The last argument is false only side by side, the one layout in which loadVisit() asks for
    // the accounts itself.
    auto *panel = new CustomerAccountPanel(context(), c, administrator, nullptr,
                                           m_layout != CustomerFormLayout::sideBySide);
    // The window's width decides here, not the layout: a mini form in a wide window gets the
    // profile button as well.
    if (!isWide())
        return panel;
    // The customer's user account, from the wide window (the narrow one has its tab).
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *profile = new QPushButton(namedIcon(u"user-identity"_s),
                                    Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s}.str() + u' '
                                        + Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s}.str());
    profile->setObjectName(u"customerAccountProfile"_s);
    profile->setMinimumHeight(50);
    profile->setMaximumWidth(500);
    connect(profile, &QPushButton::clicked, this, [this] {
        if (router() && m_state->customer)
            pushRoute(*router(), routes::signUpInfo, std::optional(*m_state->customer));
    });
    column->addWidget(panel, 1);
    column->addWidget(profile);
    return box;
}

// Returns a row with the round picture and its edit button. A customer without an image of his own
// gets a reference built from his id, such as "7.webp" for customer 7.
QWidget *CustomerPage::buildAvatar(const Customer &c)
{
    auto *picture = new NetworkImage;
    picture->setOptions({.width = 96,
                         .height = 96,
                         .placeholder = u"assets/placeholder.png"_s,
                         .shape = NetworkImage::Shape::Circle});
    Imagex image = c.image.value_or(
        buildImageRef(c.id, QString::number(c.id) + u".webp"_s, MediaFieldname::customer));
    // A new customer, or a run that reaches no server, shows the placeholder.
    if (c.id < 1 || !scope().read(featureServicesProvider).contactServer) {
        image.address = picture->options().placeholder;
        image.isLocal = true;
    }
    picture->setImage(image);
    auto *editable = buildEditableImage(picture);
    editable->setObjectName(u"customerAvatar"_s);
    editable->button()->setObjectName(u"customerAvatarEdit"_s);
    // The picture belongs to a stored customer: the upload is named by its id.
    editable->button()->setEnabled(c.id >= 1);
    connect(editable, &ImageWithActionButton::triggered, this, [this] {
        if (!router() || !m_state->customer || m_state->customer->id < 1)
            return;
        pushRoute(*router(), routes::imagePicker, customerAvatarUpload(*m_state->customer));
    });
    // The stretch before the picture is half of a pair: buildCommon() adds the id and a closing
    // stretch to this same row, and together they centre picture and id.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(editable, 0, Qt::AlignCenter);
    row->addSpacing(16);
    return holder;
}

// Describes the upload of one picture: the customer's present image or, without one, a reference
// to his id with ".webp" in the avatar folder. The names come from the id, so the customer must be
// stored; the avatar button checks that before it opens the picker.
UploadRequest customerAvatarUpload(const Customer &customer)
{
    UploadRequest upload;
    upload.ownerId = customer.id;
    upload.kind = MediaFieldname::customer;
    upload.folder = serverAddress() + u"/public/avatar/customer/"_s;
    const Imagex current = customer.image.value_or(initImagex(
        customer.id, upload.folder, QString::number(customer.id) + u".webp"_s));
    upload.images = {current};
    // The entity the uploaded file is filed under.
    upload.quality = 2;
    return upload;
}

// Builds the whole body for the chosen layout: the parts in a scroll area, the buttons below it so
// they stay in view while the form scrolls.
QWidget *CustomerPage::buildBody(const Customer &c)
{
    // These point to widgets of the previous body and must be emptied before addField() and
    // addTile() fill them again. m_tabs goes back to null because two of the layouts make no tabs.
    m_fields.clear();
    m_tiles.clear();
    m_tabs = nullptr;
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    switch (m_layout) {
    case CustomerFormLayout::mini: {
        auto *column = new QVBoxLayout;
        column->addWidget(buildCommon(c, true));
        column->addWidget(buildAccountPanel(c));
        column->addStretch();
        auto *holder = new QWidget;
        holder->setLayout(column);
        holder->setMaximumWidth(isWide() ? 450 : QWIDGETSIZE_MAX);
        layout->addWidget(holder);
        break;
    }
    // The order of the tabs is a contract: 0 Common, 1 Visit, 2 Account, 3 Address, 4 Profile.
    // updateButtons() and the tab handler below go by these numbers.
    case CustomerFormLayout::tabbed: {
        m_tabs = new QTabWidget;
        m_tabs->setObjectName(u"customerTabs"_s);
        m_tabs->addTab(buildCommon(c, false), Tr {u"گشتی"_s, u"عمومی"_s, u"Common"_s});
        m_tabs->addTab(buildVisit(c), Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s});
        m_tabs->addTab(buildAccountPanel(c), Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s});
        m_tabs->addTab(buildAddress(c), Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s});
        // Managers alone get this tab. It stays empty because choosing it for a stored customer
        // opens another page instead.
        if (isManagerRole(currentUserAccess(scope()).role))
            m_tabs->addTab(new QWidget, Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s});
        // The remembered tab may not exist in this build: tab 4 with four tabs present becomes 3.
        // It is set before the connection below, so the handler does not run while the new buttons
        // are still to be made.
        m_tabs->setCurrentIndex(qBound(0, m_state->tab, m_tabs->count() - 1));
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            // The profile is a page of its own, so the tabs go back to the first before it opens.
            // setCurrentIndex(0) calls this handler again with index 0, which stores the tab and
            // updates the buttons; hence the return here without doing either.
            if (index == 4 && m_state->customer->id >= 1) {
                m_state->tab = 0;
                m_tabs->setCurrentIndex(0);
                pushRoute(*router(), routes::signUpInfo, std::optional(*m_state->customer));
                return;
            }
            m_state->tab = index;
            updateButtons();
        });
        layout->addWidget(m_tabs);
        break;
    }
    // A stored customer gets four columns, 400 + 50 + 400 + 50 + 340 + 50 + 350 = 1640 pixels
    // before the layout's own margins and spacing. A customer with an id below 1 has no accounts
    // or visit to show and gets two: 400 + 50 + 350 = 800.
    case CustomerFormLayout::sideBySide: {
        const auto header = [](const QString &text, QWidget *part) {
            auto *box = new QWidget;
            auto *v = new QVBoxLayout(box);
            auto *label = new QLabel(text);
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            v->addWidget(label);
            v->addWidget(part);
            v->addStretch();
            return box;
        };
        QWidget *common = header(Tr {u"گشتی"_s, u"عمومی"_s, u"Common"_s}, buildCommon(c, false));
        common->setFixedWidth(400);
        layout->addWidget(common, 0, Qt::AlignTop);
        layout->addSpacing(50);
        if (c.id >= 1) {
            QWidget *account = buildAccountPanel(c);
            account->setFixedWidth(400);
            layout->addWidget(account, 0, Qt::AlignTop);
            layout->addSpacing(50);
        }
        if (c.id >= 1) {
            QWidget *visit = header(Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s}, buildVisit(c));
            visit->setFixedWidth(340);
            layout->addWidget(visit, 0, Qt::AlignTop);
            layout->addSpacing(50);
        }
        QWidget *address = header(Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}, buildAddress(c));
        address->setFixedWidth(350);
        layout->addWidget(address, 0, Qt::AlignTop);
        layout->addStretch();
        break;
    }
    }
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(saveText(), body);
    m_save->setObjectName(u"customerSave"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_new = new QPushButton(Tr {u"نوێ"_s, u"جدید"_s, u"New"_s}, body);
    m_new->setObjectName(u"customerNew"_s);
    connect(m_new, &QPushButton::clicked, this, [this] { startNew(); });
    m_item = new QPushButton(Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}, body);
    m_item->setObjectName(u"customerItem"_s);
    connect(m_item, &QPushButton::clicked, this, &CustomerPage::openMenu);
    buttons->addWidget(m_save);
    buttons->addWidget(m_new);
    buttons->addStretch();
    buttons->addWidget(m_item);
    outer->addLayout(buttons);
    // Enter in a field saves, as the default button would in a dialog.
    for (QLineEdit *edit : std::as_const(m_fields))
        connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    return body;
}

// Fetches the device's position into the customer on the form. Nothing is written to the server
// here; the position goes along with the next save().
QCoro::Task<void> CustomerPage::locate()
{
    using Locating = CustomerFormState::Locating;
    if (m_state->locating == Locating::loading || !m_state->customer)
        co_return;
    // Set before the rebuild, which draws the button from this state, disabled and without
    // coordinates.
    m_state->locating = Locating::loading;
    showCustomer();
    QPointer<CustomerPage> self(this);
    const CheckedPosition checked = co_await getCheckedPosition();
    if (!self)
        co_return;
    // A refusal or a failed fix leaves the customer as it was.
    if (!checked.position || !self->m_state->customer) {
        self->m_state->locating = Locating::idle;
        self->showCustomer();
        co_return;
    }
    const GeoPosition &fix = *checked.position;
    // Copied after the wait and not before it, so a group or city picked in the meantime is kept.
    Customer changed = *self->m_state->customer;
    changed.latitudes = fix.latitude;
    changed.longitudes = fix.longitude;
    MapPosition position;
    position.latitude = fix.latitude;
    position.longitude = fix.longitude;
    position.accuracy = fix.accuracy;
    // A fix without a valid time leaves the position's timestamp at its default.
    if (fix.timestamp.isValid())
        position.timestamp = DateTime::fromQDateTime(fix.timestamp);
    changed.position = position;
    // Set before changeCustomer(), whose rebuild draws the button from this state.
    self->m_state->locating = Locating::success;
    self->changeCustomer(changed);
}

// Takes a changed but unsaved customer into the state and builds the form again. The typed texts
// are kept apart from it, so picking a group does not lose a half-typed name.
void CustomerPage::changeCustomer(const Customer &customer)
{
    m_state->customer = customer;
    showCustomer();
}

// Managers may always write. For others id 0 needs the Create right and every other id, one below
// 0 included, the Update right. Without an access function the answer is no.
bool CustomerPage::mayWrite(const Customer &customer) const
{
    const UserAccess access = currentUserAccess(scope());
    if (isManagerRole(access.role))
        return true;
    return access.hasAccess
        && access.hasAccess(TransType::Customer, customer.id == 0 ? Act::Create : Act::Update);
}

// Shows the buttons that fit the tab and the user's right. On Visit and Account both Save and New
// are hidden; on Address Save may show but New does not. The layouts without tabs count as tab 0,
// whatever tab the state remembers.
void CustomerPage::updateButtons()
{
    if (!m_save)
        return;
    const int tab = m_layout == CustomerFormLayout::tabbed ? m_state->tab : 0;
    m_save->setVisible(tab != 1 && tab != 2 && mayWrite(*m_state->customer));
    m_new->setVisible(tab == 0);
}

// Checks the form, writes the customer and shows the stored record. It runs from the button and
// from Enter in a field; m_writing turns away a second start while a write is under way.
QCoro::Task<void> CustomerPage::save()
{
    if (!m_state->customer || m_writing)
        co_return;
    QPointer<CustomerPage> self(this);
    const Customer customer
        = customerFromForm(*m_state->customer, m_state->typed, m_state->active, m_layout);
    // The name is checked before the wait dialog opens, so a missing name costs no request and the
    // cursor goes straight to the field.
    const QString message = customerNameMessage(customer.name);
    m_nameMessage->setText(message);
    m_nameMessage->setVisible(!message.isEmpty());
    if (!message.isEmpty()) {
        if (QLineEdit *name = m_fields.value(u"name"_s))
            name->setFocus();
        co_return;
    }
    // Checked again here: the button is hidden without the right, Enter is not.
    if (!mayWrite(customer)) {
        showResultToast(this, Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s});
        co_return;
    }
    // Set before the first wait, since from there on the user's next Enter could come in.
    m_writing = true;
    WaitDialogHandle wait = showWaitDialog(this);
    // Two statements: g++ 12 destroys the result of a co_await inside ?: twice.
    ApiResult<Customer> result;
    // Id 0 alone creates a record; every other id updates one, matching the rights asked for in
    // mayWrite().
    if (customer.id == 0)
        result = co_await createCustomerRecord(&scope(), customer);
    else
        result = co_await updateCustomerRecord(&scope(), customer);
    // Closed before the check on the page, so the dialog does not stay open when the page has
    // gone.
    wait.close();
    if (!self)
        co_return;
    m_writing = false;
    if (!isSuccess(result) || !result.data()) {
        // What was typed stays in the fields and the state; only the message shows.
        const QString reason = errorMessageOf(result);
        showResultErrorDialog(this, result);
        Q_EMIT refused(reason);
        co_return;
    }
    const Customer stored = *result.data();
    showResultToast(this, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str()
                              + toLocalDigits(currentProfile(), QString::number(stored.id)));
    // The server's record becomes the new base. The typed texts and the tick must go with it, or
    // they would cover the stored values on the next build. The id moves along so that the state
    // belongs to the stored customer and the next save updates it.
    m_state->customer = stored;
    m_state->id = stored.id;
    m_state->typed.clear();
    m_state->active.reset();
    Q_EMIT saved(stored);
    // When the form was opened to return a customer, closing the dialog hands the record to the
    // caller and ends the work here. If there is no dialog to close, the form goes on with the
    // stored customer.
    if (m_state->returnFlag && DialogRoute::closeWith(this, QVariant::fromValue(stored)))
        co_return;
    showCustomer();
}

// Replaces the form with an empty customer, provided the present one has a name. Nothing is
// written: the texts typed so far are dropped with the old form.
QCoro::Task<void> CustomerPage::startNew()
{
    if (!m_state->customer)
        co_return;
    const Customer typed
        = customerFromForm(*m_state->customer, m_state->typed, m_state->active, m_layout);
    const QString message = customerNameMessage(typed.name);
    m_nameMessage->setText(message);
    m_nameMessage->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        co_return;
    QPointer<CustomerPage> self(this);
    // Asking without an id gives a new customer. If none comes, the present form and its typed
    // texts stay as they are.
    const ApiResult<Customer> fresh = co_await loadCustomerByIdOrNew(&scope(), std::nullopt);
    if (!self || !fresh.data())
        co_return;
    m_state->customer = *fresh.data();
    m_state->id = 0;
    m_state->typed.clear();
    m_state->active.reset();
    showCustomer();
}

// Deletes the stored customer after a question, then leaves the page. It checks the right itself
// and does not rely on the menu having hidden the entry.
QCoro::Task<void> CustomerPage::remove()
{
    if (!m_state->customer || m_writing)
        co_return;
    const Customer customer = *m_state->customer;
    const UserAccess access = currentUserAccess(scope());
    // A customer with id 0 was never stored, so there is nothing to delete, not even for a
    // manager.
    const bool allowed = customer.id != 0
        && (isManagerRole(access.role)
            || (access.hasAccess && access.hasAccess(TransType::Customer, Act::Delete)));
    if (!allowed)
        co_return;
    QPointer<CustomerPage> self(this);
    const bool yes = co_await m_confirmDelete();
    if (!self || !yes)
        co_return;
    // Set after the question: a user who says no leaves the page free to save.
    m_writing = true;
    WaitDialogHandle wait = showWaitDialog(this);
    const ApiResult<Customer> result = co_await deleteCustomerRecord(&scope(), customer);
    wait.close();
    if (!self)
        co_return;
    m_writing = false;
    // Success is enough here, no record need come back; the message below takes its id from the
    // copy made at the start.
    if (!isSuccess(result)) {
        showResultErrorDialog(this, result);
        Q_EMIT refused(errorMessageOf(result));
        co_return;
    }
    showResultToast(this,
                    Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}.str()
                        + toLocalDigits(currentProfile(), QString::number(customer.id)));
    // The empty answer tells a caller waiting in createCustomerOnTheSpot() that there is no
    // customer to use. Outside a dialog the page goes back instead.
    if (!DialogRoute::closeWith(this, QVariant()))
        handleBack();
}

void CustomerPage::openMenu()
{
    if (!m_state->customer)
        return;
    // The turnover and sales entries keep this copy and open for the customer as he was when the
    // menu appeared. Delete and sms read the state when they are chosen.
    const Customer c = *m_state->customer;
    auto *menu = new QMenu(this);
    menu->setObjectName(u"customerMenu"_s);
    // The menu is made anew for each opening, since its entries depend on the customer and the
    // user's rights, and frees itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (c.id >= 1) {
        QAction *turnover
            = menu->addAction(Tr {u"دۆخی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s});
        turnover->setObjectName(u"customerTurnover"_s);
        connect(turnover, &QAction::triggered, this,
                [this, c] { openCustomerTurnover(scope(), router(), c); });
        QAction *sold = menu->addAction(
            Tr {u"کاڵای فرۆشراو"_s, u"صورت فروش کالا"_s, u"Product Sold To Customers"_s});
        sold->setObjectName(u"customerProductsSold"_s);
        connect(sold, &QAction::triggered, this,
                [this, c] { openCustomerOrderItemsReport(scope(), router(), c); });
        const UserAccess access = currentUserAccess(scope());
        if (isManagerRole(access.role)
            || (access.hasAccess && access.hasAccess(TransType::Customer, Act::Delete))) {
            QAction *del = menu->addAction(namedIcon(u"edit-delete"_s),
                                           Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
            del->setObjectName(u"customerDelete"_s);
            connect(del, &QAction::triggered, this, [this] { remove(); });
        }
        QAction *sms = menu->addAction(namedIcon(u"mail-send"_s), Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s});
        sms->setObjectName(u"customerSms"_s);
        connect(sms, &QAction::triggered, this, [this] { sendStateMessage(); });
    }
    // popup() returns at once and the menu lives on after this method, which is why it is
    // allocated with new.
    menu->popup(m_item->mapToGlobal(QPoint(0, 0)));
}

// Sends a stored customer the message about his account. A success is noted in the state's copy
// alone, without a rebuild, and messageSent reports success and failure alike.
QCoro::Task<void> CustomerPage::sendStateMessage()
{
    if (!m_state->customer || m_state->customer->id < 1)
        co_return;
    QPointer<CustomerPage> self(this);
    // The stored customer: its debt is the server's, not what is being typed.
    QCoro::Task<ApiResult<bool>> sending = sendCustomerStateSms(this, &scope(), *m_state->customer);
    const ApiResult<bool> sent = co_await std::move(sending);
    if (!self)
        co_return;
    if (apiResultHasNoError(sent) && self->m_state->customer)
        self->m_state->customer->dateSendSms = DateTime::currentDateTime();
    Q_EMIT messageSent(apiResultHasNoError(sent));
}

// Opens an empty form in a dialog and waits for the customer made there. The true passed to the
// page sets the return flag, which makes save() close the dialog with the stored record. A dialog
// dismissed, or closed with an empty answer, gives nothing back.
QCoro::Task<std::optional<Customer>> createCustomerOnTheSpot(const PageContext &context,
                                                             QWidget *over)
{
    auto *page = new CustomerPage(context, std::nullopt, true);
    const std::optional<QVariant> answer = co_await showDialogRoute(over, page);
    if (!answer || !answer->canConvert<Customer>())
        co_return std::nullopt;
    co_return answer->value<Customer>();
}

} // namespace kv
