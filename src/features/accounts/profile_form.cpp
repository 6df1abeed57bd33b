#include "features/accounts/profile_form.h"

#include "api/api_environment.h"
#include "api/image_address.h"
#include "api/server_settings.h"
#include "api/session.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/preference_sheets.h"
#include "features/role_names.h"
#include "features/route_extras.h"
#include "features/routes.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/image_with_action_button.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString fieldName(const char16_t *name)
{
    return QString::fromUtf16(name);
}

} // namespace

ProfileForm::ProfileForm(const PageContext &context, const Profile &profile,
                         const Customer &customer, ProfileOperations operations, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(&pageState<ProfileFormState>(
          u"profileFormState"_s, context, this,
          [&] {
              return std::make_unique<ProfileFormState>(
                  profile, customer, currentUserAccess(*context.scope).role, std::move(operations));
          },
          // A page shows the form anew for another account (after a registration).
          [&](const ProfileFormState &held) {
              return held.profile().id == profile.id && held.customer().id == customer.id;
          }))
{
    setObjectName(u"profileForm"_s);
    const LanguageProfile &lang = currentProfile();
    setLayoutDirection(lang.textDirection);
    const bool admin = m_state->administrator();

    // The page that shows the form gives it its title bar (state()->title()) and says where
    // back leads.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    auto *content = new QWidget;
    content->setObjectName(u"profileColumn"_s);
    content->setMaximumWidth(450);
    centre->addStretch();
    centre->addWidget(content, 1);
    centre->addStretch();
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(10);

    // The language button reads left to right: "language: fa (فارسی )", isolated so that the
    // name in another script does not turn it around.
    auto *language = new QPushButton(u"\u2066language: "_s + lang.editionCode + u" ("_s
                                     + lang.displayName + u" )\u2069"_s);
    language->setObjectName(u"language"_s);
    language->setLayoutDirection(Qt::LeftToRight);
    language->setProperty("kvRole", u"outlined"_s);
    connect(language, &QPushButton::clicked, this, [this] {
        auto *sheet = new LanguageSheet(m_context.scope, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    column->addWidget(language);

    if (!m_state->isGuest()) {
        const QString file = QString::number(m_state->profile().id) + u".webp"_s;
        auto *picture = new NetworkImage;
        picture->setOptions({.width = 96,
                             .height = 96,
                             .placeholder = u"assets/placeholder.png"_s,
                             .shape = NetworkImage::Shape::Circle});
        // A run that reaches no server shows the placeholder.
        Imagex image = buildImageRef(m_state->profile().id, file, MediaFieldname::profile);
        if (!m_context.scope->read(featureServicesProvider).contactServer) {
            image.address = picture->options().placeholder;
            image.isLocal = true;
        }
        picture->setImage(image);
        auto *editable = buildEditableImage(picture);
        editable->setObjectName(u"picture"_s);
        editable->button()->setObjectName(u"editPicture"_s);
        connect(editable, &ImageWithActionButton::triggered, this, &ProfileForm::openPicturePicker);
        column->addWidget(editable, 0, Qt::AlignCenter);
        auto *id = new QLabel(toLocalDigits(lang, QString::number(m_state->profile().id)));
        id->setObjectName(u"profileId"_s);
        id->setAlignment(Qt::AlignCenter);
        column->addWidget(id);
    }

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    const ProfileFormFields initial = m_state->initialFields();
    const auto addLine
        = [&](const char16_t *name, const Tr &label, const QString &text, bool latin, bool secret) {
              auto *edit = new QLineEdit(text);
              edit->setObjectName(fieldName(name));
              if (latin)
                  edit->setLayoutDirection(Qt::LeftToRight);
              if (secret)
                  edit->setEchoMode(QLineEdit::Password);
              QLabel *error = errorLabel();
              form->addRow(label, withError(edit, error));
              m_fields.insert(fieldName(name), edit);
              m_errors.insert(fieldName(name), error);
              connect(edit, &QLineEdit::returnPressed, this, &ProfileForm::submit);
              connect(edit, &QLineEdit::textEdited, this,
                      [this] { m_state->keepTyped(fields()); });
              return edit;
          };
    addLine(ProfileField::fullName, Tr {u"ناوی سیانی"_s, u"نام کامل"_s, u"Full Name"_s},
            initial.fullName, false, false);
    addLine(ProfileField::userName, Tr {u"ناوی بهكارهێنهر"_s, u"نام کاربری"_s, u"User Name"_s},
            initial.userName, true, false);
    m_address = new QPlainTextEdit;
    m_address->setObjectName(fieldName(ProfileField::address));
    m_address->setTabChangesFocus(true);
    // Lines start at the profile's start side.
    QTextOption lines = m_address->document()->defaultTextOption();
    lines.setTextDirection(lang.textDirection);
    lines.setAlignment(lang.textDirection == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute
                                                             : Qt::AlignLeft | Qt::AlignAbsolute);
    m_address->document()->setDefaultTextOption(lines);
    m_address->setPlainText(initial.address);
    connect(m_address, &QPlainTextEdit::textChanged, this,
            [this] { m_state->keepTyped(fields()); });
    const int line = m_address->fontMetrics().lineSpacing();
    m_address->setMinimumHeight(line * 4 + 12);
    m_address->setMaximumHeight(line * 10 + 12);
    form->addRow(Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}, m_address);

    m_location = new QPushButton;
    m_location->setObjectName(u"location"_s);
    m_location->setIcon(materialIcon(IconCode::LocationPin));
    m_location->setProperty("kvRole", u"outlined"_s);
    connect(m_location, &QPushButton::clicked, this, [this] { m_state->requestLocation(); });
    form->addRow(QString(), m_location);

    m_type = new QComboBox;
    m_type->setObjectName(u"type"_s);
    for (const auto &[role, name] : roleNames())
        m_type->addItem(name, enumIndex(role));
    m_type->setCurrentIndex(m_type->findData(enumIndex(userTypeRole(m_state->profile().role))));
    m_type->setEnabled(admin);
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_state->setRole(enumFromIndex<AppRoles>(m_type->itemData(index).toInt()));
    });
    form->addRow(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, m_type);

    // Masked for everyone, administrators included.
    QLineEdit *password
        = addLine(ProfileField::password, Tr {u"وشەی نهێنی"_s, u"رمز عبور"_s, u"Password"_s},
                  initial.password, true, true);
    if (!m_state->passwordRequired())
        password->setPlaceholderText(
            m_state->isNew()
                ? Tr {u"بەتاڵ: وشەیەکی هەڕەمەکی"_s, u"خالی: رمز تصادفی"_s,
                      u"Empty: a random password"_s}
                      .str()
                : Tr {u"بەتاڵ: ناگۆڕێت"_s, u"خالی: بدون تغییر"_s, u"Empty: unchanged"_s}.str());
    if (!admin) {
        QLineEdit *confirm
            = addLine(ProfileField::confirmPassword,
                      Tr {u"وشەی نھێنی دوبارە بكەوە"_s, u"تکرار رمز عبور"_s, u"Confirm Password"_s},
                      initial.confirmPassword, true, true);
        // Checked as the user types.
        const auto recheck = [this] {
            const auto error = m_state->validateConfirm(
                m_fields.value(fieldName(ProfileField::password))->text(),
                m_fields.value(fieldName(ProfileField::confirmPassword))->text());
            QLabel *label = m_errors.value(fieldName(ProfileField::confirmPassword));
            label->setText(error.value_or(QString()));
            label->setVisible(error.has_value());
        };
        connect(confirm, &QLineEdit::textEdited, this, recheck);
        connect(password, &QLineEdit::textEdited, this, recheck);
    } else {
        auto *random = new QPushButton(u"Random Password"_s);
        random->setObjectName(u"randomPassword"_s);
        random->setProperty("kvRole", u"outlined"_s);
        connect(random, &QPushButton::clicked, this,
                [this, password] { password->setText(m_state->offerRandomPassword()); });
        form->addRow(QString(), random);
        m_active = new QCheckBox(Tr {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s});
        m_active->setObjectName(u"active"_s);
        m_active->setChecked(m_state->profile().active == 1);
        connect(m_active, &QCheckBox::clicked, this, [this](bool on) {
            QPointer<ProfileForm> self(this);
            [](QPointer<ProfileForm> page, bool value) -> QCoro::Task<void> {
                auto change = page->m_state->setActive(value);
                const ApiResult<Profile> answer = co_await change;
                if (!page || page->m_state->isNew())
                    co_return;
                if (apiResultHasNoError(answer)) {
                    showResultToast(page, QString());
                } else {
                    page->m_active->setChecked(!value);
                    showResultErrorDialog(page, answer);
                }
            }(self, on);
        });
        form->addRow(QString(), m_active);
    }
    column->addLayout(form);

    m_save = new QPushButton(m_state->saveLabel());
    m_save->setObjectName(u"save"_s);
    m_save->setProperty("kvRole", u"raised"_s);
    connect(m_save, &QPushButton::clicked, this, &ProfileForm::submit);
    column->addWidget(m_save);

    if (admin && m_state->canSendSms()) {
        auto *activation = new QPushButton(Tr {u"Send Activating Message"_s, u"ارسال کد فعالسازی"_s,
                                               u"Send Activating Message"_s});
        activation->setObjectName(u"sendActivation"_s);
        connect(activation, &QPushButton::clicked, this, [this] {
            QPointer<ProfileForm> self(this);
            [](QPointer<ProfileForm> page) -> QCoro::Task<void> {
                auto sending = page->m_state->sendActivationMessage();
                const ApiResult<QString> answer = co_await sending;
                if (page && !apiResultHasNoError(answer))
                    showResultErrorDialog(page, answer);
            }(self);
        });
        column->addWidget(activation);
        auto *account = new QPushButton(
            Tr {u"Send Account To User"_s, u"ارسال اطلاعات حساب"_s, u"Send Account To User"_s});
        account->setObjectName(u"sendAccount"_s);
        connect(account, &QPushButton::clicked, this, [this] {
            QPointer<ProfileForm> self(this);
            [](QPointer<ProfileForm> page) -> QCoro::Task<void> {
                auto sending = page->m_state->sendAccountMessage(serverSettings().companyName,
                                                                 serverSettings().updateLink);
                const ApiResult<QString> answer = co_await sending;
                if (page && !apiResultHasNoError(answer))
                    showResultErrorDialog(page, answer);
            }(self);
        });
        column->addWidget(account);
    }

    if (m_state->isNew() || m_state->isGuest()) {
        auto *login = new QPushButton(Tr {u"چونەژور"_s, u"ورود"_s, u"Login"_s});
        login->setObjectName(u"login"_s);
        login->setProperty("kvRole", u"text"_s);
        connect(login, &QPushButton::clicked, this, [this] {
            if (AuthStatusNotifier::instance().isAuthenticated())
                setSignedOut();
            if (m_context.router)
                goRoute(*m_context.router, routes::login);
        });
        column->addWidget(login);
    }
    if (m_state->isNew() && !(m_context.router && (m_context.router->stack().size() > 1))) {
        auto *cancel = new QPushButton(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s});
        cancel->setObjectName(u"cancel"_s);
        cancel->setProperty("kvRole", u"text"_s);
        connect(cancel, &QPushButton::clicked, this, &ProfileForm::goBackOrHome);
        column->addWidget(cancel);
    }
    if (!m_state->isNew() && !m_state->isGuest()) {
        auto *remove
            = new QPushButton(Tr {u"سڕینەوەی هەژمار"_s, u"حذف حساب"_s, u"Delete Account"_s});
        remove->setObjectName(u"deleteAccount"_s);
        remove->setProperty("kvRole", u"text"_s);
        connect(remove, &QPushButton::clicked, this, &ProfileForm::deleteAccount);
        column->addWidget(remove);
    }
    column->addStretch();

    connect(m_state, &ProfileFormState::changed, this, &ProfileForm::showState);
    showState();
}

QLineEdit *ProfileForm::field(const QString &name) const
{
    return m_fields.value(name);
}

QString ProfileForm::fieldError(const QString &name) const
{
    QLabel *label = m_errors.value(name);
    return label && !label->isHidden() ? label->text() : QString();
}

ProfileFormFields ProfileForm::fields() const
{
    const auto text = [this](const char16_t *name) {
        QLineEdit *edit = m_fields.value(fieldName(name));
        return edit ? edit->text() : QString();
    };
    ProfileFormFields f;
    f.fullName = text(ProfileField::fullName);
    f.userName = text(ProfileField::userName);
    f.address = m_address ? m_address->toPlainText() : QString();
    f.password = text(ProfileField::password);
    f.confirmPassword = text(ProfileField::confirmPassword);
    return f;
}

void ProfileForm::showErrors(const QHash<QString, QString> &errors)
{
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        it.value()->setText(errors.value(it.key()));
        it.value()->setVisible(errors.contains(it.key()));
    }
}

void ProfileForm::showState()
{
    m_location->setText(m_state->locationLabel());
    m_location->setEnabled(m_state->locationState() != ProfileFormState::LocationState::loading);
    m_save->setEnabled(!m_busy && !m_state->registered());
}

void ProfileForm::submit()
{
    if (m_busy || m_state->registered())
        return;
    const ProfileFormFields f = fields();
    const QHash<QString, QString> errors = m_state->validate(f);
    showErrors(errors);
    if (!errors.isEmpty())
        return;
    m_busy = true;
    showState();
    QPointer<ProfileForm> self(this);
    [](QPointer<ProfileForm> page, ProfileFormFields values) -> QCoro::Task<void> {
        const bool wasForced = currentUser().mustChangePassword;
        const qint64 id = page->m_state->profile().id;
        auto saving = page->m_state->save(values);
        const ApiResult<Profile> answer = co_await saving;
        if (!page)
            co_return;
        page->m_busy = false;
        page->showState();
        if (!apiResultHasNoError(answer)) {
            showResultErrorDialog(page, answer);
            co_return;
        }
        showResultToast(page, Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s});
        page->showGeneratedPassword(values.userName);
        if (page->m_state->registered()) {
            // A visitor signs in with the new account; an account made for a customer is
            // shown as it now is.
            if (!page->m_state->isGuest())
                Q_EMIT page->registered();
            else if (page->m_context.router)
                goRoute(*page->m_context.router, routes::login);
            co_return;
        }
        page->m_fields.value(fieldName(ProfileField::password))->clear();
        if (QLineEdit *confirm = page->m_fields.value(fieldName(ProfileField::confirmPassword)))
            confirm->clear();
        // The user's own new password lifts the demand to replace it.
        if (id == currentUser().id && answer.data()) {
            Profile me = currentUser();
            me.mustChangePassword = answer.data()->mustChangePassword;
            setCurrentUser(me);
            if (wasForced && !me.mustChangePassword && page->m_context.router)
                goRoute(*page->m_context.router, routes::root);
        }
    }(self, f);
}

void ProfileForm::showGeneratedPassword(const QString &userName)
{
    const std::optional<QString> password = m_state->takeGeneratedPassword();
    if (!password)
        return;
    // On the window: a registration replaces this form by the account as it now is.
    auto *dialog = new GeneratedPasswordDialog(userName, *password, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ProfileForm::openPicturePicker()
{
    if (!m_context.router)
        return;
    const qint64 id = m_state->profile().id;
    UploadRequest upload;
    upload.ownerId = id;
    upload.kind = MediaFieldname::profile;
    upload.folder = serverAddress() + u"/public/avatar/profile/"_s;
    // The picture shown above, which the picker replaces.
    upload.images = {initImagex(id, upload.folder, QString::number(id) + u".webp"_s)};
    upload.quality = 10;
    pushRoute(*m_context.router, routes::imagePicker, upload);
}

GeneratedPasswordDialog::GeneratedPasswordDialog(const QString &userName, const QString &password,
                                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"generatedPassword"_s);
    setWindowTitle(Tr {u"وشەی نهێنی"_s, u"رمز عبور"_s, u"Password"_s});
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        Tr {u"وشەی نهێنیی هەژماری «%1» تەنها ئەم جارە پیشان دەدرێت. بیدە بە خاوەنەکەی؛ لە "
            u"یەکەم چوونەژوورەوەدا دەبێت بیگۆڕێت."_s,
            u"رمز عبور حساب «%1» فقط همین یک بار نمایش داده می‌شود. آن را به صاحب حساب بدهید؛ "
            u"او باید در اولین ورود آن را عوض کند."_s,
            u"The password of the account \u201C%1\u201D is shown only this once. Give it to its "
            u"owner, who must change it at the first sign-in."_s}
            .str()
            .arg(u"\u2068"_s + userName + u"\u2069"_s));
    text->setObjectName(u"message"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_password = new QLineEdit(password);
    m_password->setObjectName(u"password"_s);
    m_password->setReadOnly(true);
    m_password->setLayoutDirection(Qt::LeftToRight);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(m_password->font().pointSizeF());
    m_password->setFont(fixed);
    layout->addWidget(m_password);
    auto *buttons = new QHBoxLayout;
    m_copy = new QPushButton(namedIcon(u"edit-copy"_s), Tr {u"کۆپی"_s, u"کپی"_s, u"Copy"_s});
    m_copy->setObjectName(u"copy"_s);
    m_copy->setProperty("kvRole", u"outlined"_s);
    // Enter closes the dialog wherever the focus is; the copy is a click or the space bar.
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_password->text());
        showResultToast(this, Tr {u"کۆپی کرا"_s, u"کپی شد"_s, u"Copied"_s});
    });
    auto *ok = new QPushButton(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s});
    ok->setObjectName(u"ok"_s);
    ok->setProperty("kvRole", u"raised"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_copy);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void ProfileForm::deleteAccount()
{
    QPointer<ProfileForm> self(this);
    [](QPointer<ProfileForm> page) -> QCoro::Task<void> {
        ChoiceDialogOptions options;
        options.yesNo = true;
        auto asking
            = showChoiceDialog(page, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
                               Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
                                   u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
                                   u"are you sure you want to delete this?"_s},
                               options);
        const std::optional<int> answer = co_await asking;
        if (!page || answer != 1)
            co_return;
        auto removing = page->m_state->remove();
        const ApiResult<QJsonObject> result = co_await removing;
        if (!page)
            co_return;
        if (!apiResultHasNoError(result)) {
            // The server's own words, not a bare "Delete Account".
            showResultErrorDialog(page, result);
            co_return;
        }
        Q_EMIT page->removed();
        if (page->m_context.router && page->m_context.router->stack().size() > 1)
            page->m_context.router->pop();
    }(self);
}

void ProfileForm::goBackOrHome()
{
    if (m_context.router && (m_context.router->stack().size() > 1))
        m_context.router->pop();
    setCurrentPage(*m_context.scope, u"dashboard"_s);
}

} // namespace kv
