/*
 * Builds the sign-in screen over SignInState, which holds the credential and does the signing in.
 * Edits go from the fields to the state as they are typed. Two paths lead back: a change
 * notification redraws the checkbox, icons and labels, and credentialReset refills the fields.
 * Questions, the wait dialog and errors reach the user through callbacks handed to the state.
 * These and the signal are connected before the state starts, which is put off until the window
 * has shown its first frame.
 */
#include "features/signin/sign_in_page.h"

#include "api/image_address.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "widgets/in_sight.h"
#include "widgets/form_fields.h"
#include "features/preference_sheets.h"
#include "features/signin/sign_in_state.h"
#include "features/tile_button.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"
#include "platform/window/window_manager.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/network_image.h"
#include "widgets/widget_style.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int logoHeight = 96;

// The screen's start (its server calls) waits for the window's first frame, so as not to delay
// it.
QCoro::Task<void> startAfterFirstFrame(QPointer<SignInState> state)
{
    QCoro::Task<void> shown = WindowManager::instance().firstFrameShown();
    co_await shown;
    // The state may be gone after the wait, which leaves the pointer null, or may have been
    // started by another page meanwhile, so both are checked here.
    if (state && !state->started())
        co_await state->start();
}

} // namespace

SignInPage::SignInPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"signInPage"_s, Untitled {}, parent)
{
    const LanguageProfile &profile = currentProfile();
    ProviderContainer *scope = context.scope;
    // A notification from the state runs showState(), which leaves the field texts alone. Those
    // are refilled on credentialReset, connected further down, so toggling the mask or the
    // checkbox does not disturb what is being typed.
    m_state = scope->watch(signInStateProvider, this, [this](SignInState *) { showState(); });

    auto *frame = new QWidget;
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(8, 8, 8, 8);

    // Top bar: theme, connection, language.
    auto *top = new QHBoxLayout;
    m_theme = new QToolButton;
    m_theme->setObjectName(u"themeItem"_s);
    m_theme->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_theme->setAutoRaise(true);
    const bool dark = scope->read(themeSettingsProvider).mode == ThemeMode::dark;
    m_theme->setIcon(namedIcon(dark ? u"weather-clear-night"_s : u"weather-clear"_s));
    m_theme->setText(dark ? u"dark"_s : u"light"_s);
    connect(m_theme, &QToolButton::clicked, this, [this, scope] {
        auto *sheet = new ThemeSheet(scope, window());
        sheet->open();
    });
    m_connection = new QLabel;
    m_connection->setObjectName(u"connectionChip"_s);
    m_connection->setMargin(4);
    const auto showConnection = [this](bool reachable) {
        m_connection->setText(connectionStatusText(reachable));
        m_connection->setStyleSheet(
            u"QLabel { color: %1; background: palette(base); border: 1px solid %1;"
            u" border-radius: 10px; padding: 2px 10px; }"_s
                .arg((reachable ? colourRoles().positive : colourRoles().negative).name()));
    };
    showConnection(connectionState().serverReachable.value());
    connect(&connectionState().serverReachable, &ObservableBool::changed, this, showConnection);
    auto *language = new QToolButton;
    language->setObjectName(u"languageItem"_s);
    language->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    language->setAutoRaise(true);
    language->setIcon(namedIcon(u"preferences-desktop-locale"_s));
    language->setText(profile.editionCode == u"ku"_s ? u"ku"_s : u"fa"_s);
    connect(language, &QToolButton::clicked, this, [this, scope] {
        auto *sheet = new LanguageSheet(scope, window());
        sheet->open();
    });
    top->addWidget(m_theme);
    top->addStretch();
    top->addWidget(m_connection);
    top->addStretch();
    top->addWidget(language);
    outer->addLayout(top);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    auto *content = new QWidget;
    content->setObjectName(u"signInForm"_s);
    content->setMaximumWidth(400);
    content->setMinimumWidth(320);
    centre->addStretch();
    centre->addWidget(content, 1);
    centre->addStretch();
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    setBody(frame);

    auto *column = new QVBoxLayout(content);
    column->setSpacing(10);
    m_logo = new QLabel;
    m_logo->setObjectName(u"logo"_s);
    m_logo->setPixmap(bundledLogo());
    m_logo->setAlignment(Qt::AlignCenter);
    column->addWidget(m_logo);
    // Loads out of sight; the label takes its picture only once it is there.
    m_logoLoader = new NetworkImage(this);
    m_logoLoader->hide();
    m_logoLoader->setOptions({.width = logoHeight * 4, .height = logoHeight});
    // A failed load changes nothing here, so the bundled logo that showLogo() put up stays.
    connect(m_logoLoader, &NetworkImage::stateChanged, this, [this](NetworkImage::State state) {
        if (state == NetworkImage::State::Loaded)
            m_logo->setPixmap(m_logoLoader->pixmap());
    });
    m_company = new QLabel(settingValues().companyName);
    m_company->setObjectName(u"companyName"_s);
    m_company->setAlignment(Qt::AlignCenter);
    // Plain text keeps a company name with angle brackets in it from being read as markup.
    m_company->setTextFormat(Qt::PlainText);
    QFont bold = m_company->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_company->setFont(bold);
    column->addWidget(m_company);

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_server = new QLineEdit;
    m_server->setObjectName(u"server"_s);
    // Addresses read left to right.
    m_server->setLayoutDirection(Qt::LeftToRight);
    m_server->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_serverError = errorLabel();
    m_userName = new QLineEdit;
    m_userName->setObjectName(u"username"_s);
    m_userName->setLayoutDirection(Qt::LeftToRight);
    m_userNameError = errorLabel();
    m_password = new QLineEdit;
    m_password->setObjectName(u"password"_s);
    m_password->setLayoutDirection(Qt::LeftToRight);
    m_password->setEchoMode(QLineEdit::Password);
    m_obscureAction
        = m_password->addAction(namedIcon(u"view-visible"_s), QLineEdit::TrailingPosition);
    m_obscureAction->setObjectName(u"obscure"_s);
    connect(m_obscureAction, &QAction::triggered, this, [this] { m_state->toggleObscure(); });
    m_passwordError = errorLabel();
    auto *pastePassword = new QToolButton;
    pastePassword->setObjectName(u"pastePassword"_s);
    pastePassword->setIcon(namedIcon(u"edit-paste"_s));
    pastePassword->setToolTip(Tr {u"لکاندن"_s, u"جاگذاری"_s, u"Paste"_s});
    // The text goes to the state and not straight into the field: setText() emits no textEdited,
    // so the state would miss it. The field is filled by the credentialReset that follows.
    connect(pastePassword, &QToolButton::clicked, this,
            [this] { m_state->pastePassword(QGuiApplication::clipboard()->text()); });
    form->addRow(Tr {u"سێرڤەر"_s, u"سرور"_s, u"Server"_s}, withError(m_server, m_serverError));
    form->addRow(Tr {u"ناوی بهكارهێنهر"_s, u"نام کاربری"_s, u"User Name"_s},
                 withError(m_userName, m_userNameError));
    form->addRow(Tr {u"وشەی نهێنی"_s, u"رمز عبور"_s, u"Password"_s},
                 withError(m_password, m_passwordError, pastePassword));
    column->addLayout(form);

    // textEdited fires for the user's own edits and not for setText(), so showCredential() can
    // refill the fields without the texts coming back here.
    connect(m_server, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_state->setServerText(t); });
    // While the user types, the address is only noted. It becomes the server in use when the field
    // is left or Enter is pressed, so half an address builds no client and loads no logo.
    connect(m_server, &QLineEdit::editingFinished, this, [this] {
        m_state->commitServer();
        showLogo();
    });
    connect(m_userName, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_state->setUserName(t); });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_state->setPassword(t); });
    for (QLineEdit *field : {m_server, m_userName, m_password})
        connect(field, &QLineEdit::returnPressed, this, &SignInPage::submit);

    auto *saveRow = new QHBoxLayout;
    m_save = new QCheckBox(Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s});
    m_save->setObjectName(u"savePassword"_s);
    connect(m_save, &QCheckBox::toggled, this, [this](bool on) { m_state->setSavePassword(on); });
    auto *forgot = new QPushButton(
        Tr {u"وشەی نهێنی لەبیر کردوە?"_s, u"فراموشی رمز عبور؟"_s, u"Forgot Password?"_s});
    forgot->setObjectName(u"forgotPassword"_s);
    forgot->setProperty("kvRole", u"text"_s);
    connect(forgot, &QPushButton::clicked, this, [] { logError(u"Forgot Password!"_s); });
    saveRow->addWidget(m_save);
    saveRow->addStretch();
    saveRow->addWidget(forgot);
    column->addLayout(saveRow);

    auto *settingsRow = new QHBoxLayout;
    const QString settingsWord = Tr {u"ڕێکخستنەکان"_s, u"تنظیمات"_s, u"Settings"_s};
    auto *copy = new QPushButton(namedIcon(u"edit-copy"_s),
                                 Tr {u"copy"_s, u"کپی"_s, u"copy"_s}.str() + u' ' + settingsWord);
    copy->setObjectName(u"copySettings"_s);
    copy->setProperty("kvRole", u"outlined"_s);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_state->copySettingsText()); });
    auto *paste
        = new QPushButton(namedIcon(u"edit-paste"_s),
                          Tr {u"لکاندن"_s, u"جاگذاری"_s, u"لکاندن"_s}.str() + u' ' + settingsWord);
    paste->setObjectName(u"pasteSettings"_s);
    paste->setProperty("kvRole", u"outlined"_s);
    connect(paste, &QPushButton::clicked, this, [this] {
        QPointer<SignInPage> self(this);
        // The closure is a temporary that is gone once the coroutine first suspends, so it
        // captures nothing: page and text are parameters, which the coroutine keeps in its own
        // frame. The page is checked again after the wait, as it may be closed by then.
        [](QPointer<SignInPage> page, QString text) -> QCoro::Task<void> {
            auto pasted = page->m_state->pasteSettings(text);
            const bool taken = co_await pasted;
            if (page && taken && page->m_state->passwordWanted())
                page->m_password->setFocus();
        }(self, QGuiApplication::clipboard()->text());
    });
    settingsRow->addWidget(copy);
    settingsRow->addWidget(paste);
    column->addLayout(settingsRow);

    m_login = new QPushButton(Tr {u"چونەژور"_s, u"ورود"_s, u"Login"_s});
    m_login->setObjectName(u"login"_s);
    m_login->setProperty("kvRole", u"raised"_s);
    m_login->setDefault(true);
    connect(m_login, &QPushButton::clicked, this, &SignInPage::submit);
    column->addWidget(m_login);

    auto *credit = new QPushButton(profile.developedBy);
    credit->setObjectName(u"credit"_s);
    credit->setProperty("kvRole", u"text"_s);
    const QString site
        = profile.website.startsWith(u"http"_s) ? profile.website : u"https://"_s + profile.website;
    connect(credit, &QPushButton::clicked, this, [site] { QDesktopServices::openUrl(QUrl(site)); });
    column->addWidget(credit, 0, Qt::AlignCenter);
    m_version = new QLabel;
    m_version->setObjectName(u"version"_s);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setLayoutDirection(Qt::LeftToRight);
    markAsCode(m_version); // the version as the build names it
    column->addWidget(m_version);
    column->addStretch();

    setTabOrder(m_server, m_userName);
    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, pastePassword);
    setTabOrder(pastePassword, m_save);
    setTabOrder(m_save, forgot);
    setTabOrder(forgot, copy);
    setTabOrder(copy, paste);
    setTabOrder(paste, m_login);

    // Comes before the start is scheduled, because the state asks and reports through these
    // callbacks. Without the ask callback, pasteSettings() would take an address unasked.
    installPrompts();
    connect(m_state, &SignInState::credentialReset, this, &SignInPage::showCredential);
    // A state that is already started holds its credential; a second start would read the settings
    // again and overwrite what the user has typed.
    if (!m_state->started()) {
        // Queued, so that it runs from the event loop after the constructor has returned. If the
        // page is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(
            this,
            [state = QPointer<SignInState>(m_state)] {
                [[maybe_unused]] QCoro::Task<void> run = startAfterFirstFrame(state);
            },
            Qt::QueuedConnection);
    }
    // A page built on a started state gets no credentialReset for what the state already holds, so
    // the first fill is done by hand.
    showCredential();
    showState();
}

void SignInPage::handleBack()
{
    if (router())
        router()->pop();
}

// The wait dialog is a child of the window and not of the page, so it would stay open over the
// next page if it were not removed here.
SignInPage::~SignInPage()
{
    if (m_wait)
        m_wait->deleteLater();
}

// The state knows no widgets and calls these closures to ask, wait and report. Some calls come
// after a wait for the server or the user, when the page may be gone, so each closure holds it
// through a QPointer and tests that.
void SignInPage::installPrompts()
{
    QPointer<SignInPage> self(this);
    SignInPrompts prompts;
    prompts.ask = [self](QString title, QString message) -> QCoro::Task<std::optional<int>> {
        QWidget *context = self ? self->window() : nullptr;
        auto question = showYesNoDialog(context, title, message);
        co_return co_await question;
    };
    prompts.showWait = [self] {
        if (!self)
            return;
        auto *wait = new QProgressDialog(self->window());
        wait->setObjectName(u"waitDialog"_s);
        wait->setLabelText(Tr {u"چاوەڕێ بکە..."_s, u"لطفاً صبر کنید..."_s, u"Please wait..."_s});
        // An empty range turns the bar into a busy indicator, as there is no progress to count.
        // The minimum duration of 0 matters too: by default Qt holds the dialog back for 4
        // seconds.
        wait->setRange(0, 0);
        wait->setCancelButton(nullptr);
        wait->setWindowModality(Qt::WindowModal);
        wait->setMinimumDuration(0);
        // The dialog deletes itself on close and the QPointer m_wait then turns null, so closeWait
        // and the destructor can test it without further bookkeeping.
        wait->setAttribute(Qt::WA_DeleteOnClose);
        wait->show();
        self->m_wait = wait;
    };
    prompts.closeWait = [self] {
        if (self && self->m_wait)
            self->m_wait->close();
    };
    prompts.showError = [self](QString message) {
        if (self)
            openErrorMessageDialog(self, message);
    };
    prompts.notify = [self](QString message) {
        if (self)
            Messenger::of(self)->showSnackBar(namedIcon(u"dialog-warning"_s), message, 4000);
    };
    m_state->setPrompts(prompts);
}

// The field shows dns, the address as the user gave it, while the logo follows server, the address
// in use. The two differ until an edit is committed.
void SignInPage::showCredential()
{
    const Credential &c = m_state->credential();
    m_server->setText(c.dns);
    m_userName->setText(c.username);
    m_password->setText(c.password);
    showLogo();
}

QPixmap SignInPage::bundledLogo()
{
    // Drawn from the icon rendered at build time: the first frame loads no image plugin.
    return namedIcon(u"applications-office"_s).pixmap(logoHeight, logoHeight);
}

void SignInPage::showLogo()
{
    const QString server = m_state->credential().server;
    // Before the start there is no server yet; shell tests keep the screens off the network.
    if (server.isEmpty() || !scope().read(featureServicesProvider).contactServer)
        return;
    const Imagex logo = firmLogoRef(server);
    // showState() comes here at each notification, and this comparison keeps the picture from
    // being loaded again every time. The address is noted before the load, so a picture that fails
    // is not asked for again until the address changes.
    if (logo.address == m_logoAddress)
        return;
    m_logoAddress = logo.address;
    // The bundled logo goes up at once, so the old server's picture does not stay while the new
    // one loads.
    m_logo->setPixmap(bundledLogo());
    m_logoLoader->setImage(logo);
}

void SignInPage::showState()
{
    m_password->setEchoMode(m_state->obscure() ? QLineEdit::Password : QLineEdit::Normal);
    m_obscureAction->setIcon(
        namedIcon(m_state->obscure() ? u"view-visible"_s : u"view-hidden"_s));
    {
        // Without the block, setChecked() would emit toggled, setSavePassword() would write the
        // setting and notify, and showState() would be entered again.
        const QSignalBlocker block(m_save);
        m_save->setChecked(m_state->savePassword());
    }
    m_login->setEnabled(!m_state->signingIn());
    m_version->setText(m_state->versionText());
    showLogo();
    m_company->setText(settingValues().companyName);
    m_company->setVisible(!settingValues().companyName.isEmpty());
}

QLabel *SignInPage::errorLabelOf(const QLineEdit *field) const
{
    if (field == m_server)
        return m_serverError;
    if (field == m_userName)
        return m_userNameError;
    if (field == m_password)
        return m_passwordError;
    return nullptr;
}

// isHidden() tells whether the label itself was hidden, so the answer is right even while the page
// is not on screen, when isVisible() would be false for all the labels.
QString SignInPage::fieldError(const QLineEdit *field) const
{
    QLabel *label = errorLabelOf(field);
    return label && !label->isHidden() ? label->text() : QString();
}

// All three fields are checked before the result is decided, so the messages appear together and
// the focus goes to the topmost bad field. With an empty server and the password abc, both get a
// message and the server field gets the focus.
bool SignInPage::validate()
{
    const struct
    {
        QLineEdit *field;
        std::optional<QString> error;
    } checks[] = {
        {m_server, SignInState::validateServer(m_server->text())},
        {m_userName, SignInState::validateUserName(m_userName->text())},
        {m_password, SignInState::validatePassword(m_password->text())},
    };
    QLineEdit *firstBad = nullptr;
    for (const auto &check : checks) {
        QLabel *label = errorLabelOf(check.field);
        label->setText(check.error.value_or(QString()));
        label->setVisible(check.error.has_value());
        check.field->setProperty("kvError", check.error.has_value());
        // Qt does not evaluate a style sheet rule again when a property it looks at changes.
        // Taking the style off and putting it back makes it see the new kvError.
        check.field->style()->unpolish(check.field);
        check.field->style()->polish(check.field);
        if (check.error && !firstBad)
            firstBad = check.field;
    }
    if (firstBad)
        firstBad->setFocus();
    return !firstBad;
}

// Enter in a field lands here even while the login button is disabled; signInFromScreen() turns
// the call away while a sign-in is running. The texts come from the fields, so what was checked is
// what is passed on.
void SignInPage::submit()
{
    if (!validate())
        return;
    m_state->signInFromScreen(m_server->text(), m_userName->text(), m_password->text());
}

} // namespace kv
