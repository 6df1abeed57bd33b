// The user account screens against the development server: the access editor (its steps,
// its flags and a refused store), the profile form (field rules, passwords that are never
// built in and those made up shown once, the picture, activation, registration, removal, no
// connection), the sign-up pages, the home header's own account and the profile list with its
// picker.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/access_rights.h"
#include "api/auth_operations.h"
#include "api/error_decoding.h"
#include "features/access/access_editor.h"
#include "features/home/home_tab.h"
#include "features/accounts/profile_form.h"
#include "widgets/profile_list.h"
#include "features/accounts/sign_up_pages.h"
#include "features/route_extras.h"
#include "features/shared_providers.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/network_image.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include "widgets/async_value_view.h"

#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Fixes the role that the screens see. The role the server sees comes from the session token
// instead, so a test can show an administrator's page while the server treats the user as a
// manager. The role is captured by value and so outlives this call.
FeatureServices servicesFor(AppRoles role)
{
    FeatureServices services;
    services.userAccess = [role] { return test::accessOf(u"fa"_s, role); };
    return services;
}

// The account of a user name as the server holds it.
std::optional<Profile> serverProfile(const QString &userName)
{
    // The search text may match other accounts too, so the exact user name is picked from up to
    // 100 hits. A failed request gives nullopt just as an unknown name does.
    ListQueryArgs args(100);
    args.contain = userName;
    const auto users = QCoro::waitFor(repoListProfiles(args));
    if (!users.data())
        return std::nullopt;
    for (const Profile &p : *users.data()) {
        if (p.username == userName)
            return p;
    }
    return std::nullopt;
}

// Tells whether the server takes this name and password. The token is written only when the answer
// holds one; making it the session token is left to the caller.
bool signsIn(const QString &user, const QString &password, Token *token = nullptr)
{
    Credential c;
    c.username = user;
    c.password = password;
    const auto answer = QCoro::waitFor(remoteLogin(c));
    if (token && answer.data())
        *token = *answer.data();
    return apiResultHasNoError(answer);
}

void useToken(const QString &user)
{
    Token token;
    QVERIFY(signsIn(user, user + u"-pass-26"_s, &token));
    sessionToken().setAccessToken(token.accessToken);
}

// Error dialogs open once an answer has come, so the window is polled for up to five seconds. Null
// means that none appeared; the callers check for it before they read the message.
ErrorMessageDialog *waitForErrorDialog(QWidget *window)
{
    ErrorMessageDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = window->findChild<ErrorMessageDialog *>()); }, 5000);
    return dialog;
}

// Answers every request with one small picture and keeps the paths asked for.
class PictureServer
{
public:
    // The picture is encoded once and sent for each request, whatever its path. Port 0 lets the
    // system pick a free port, which address() reports. The server is the context of the first
    // connection and the socket that of the second, so the handlers end with the objects they use.
    PictureServer()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QBuffer buffer(&m_picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The path is the second word of the request line: "GET /a/7.webp HTTP/1.1"
                    // gives "/a/7.webp".
                    const QByteArray head = socket->readAll();
                    paths << QString::fromLatin1(head.split(' ').value(1));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                                  + QByteArray::number(m_picture.size())
                                  + "\r\nConnection: close\r\n\r\n" + m_picture);
                    // The reply announces that the connection closes, and Qt writes the pending
                    // bytes before it does so.
                    socket->disconnectFromHost();
                });
        });
    }
    QString address() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    QStringList paths;

private:
    QTcpServer m_server;
    QByteArray m_picture;
};

} // namespace

// The cases share one server and several process-wide values, namely the session token, the access
// map and the current user. init() puts these back, so a case may change them and the next one
// still starts from the same state. Unless a case signs someone else in, requests go out as the
// owner, also those of serverProfile().
class TestUserAccounts : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        // The labels and messages compared below are those of this profile, so it is set before a
        // screen is built.
        test::useProfile(u"fa"_s);
    }

    void init()
    {
        // Every case starts from the seeded accounts.
        m_server.peer.stop();
        // The restart and the new database undo the accounts, passwords and rights that the last
        // case changed on the server; the lines after them do the same for the values kept in this
        // process.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Online, true);
        sessionToken().setAccessToken(test::PeerServer::token()); // the owner
        accessMap() = defaultAccessMap();
        setCurrentUser(guestProfile());
    }

    void accessEditorSteps()
    {
        // The store callback hands the row back as stored, so this case needs no answer from the
        // server.
        AccessEditorState state([](Access row) -> QCoro::Task<ApiResult<Access>> {
            co_return ApiResultData<Access>(row);
        });
        QCOMPARE(state.step(), 0);
        QVERIFY(!state.stepEnabled(1) && !state.stepEnabled(2));
        // A step opens only after the choices before it, so a jump to the last step is ignored
        // here.
        state.setStep(2);
        QCOMPARE(state.step(), 0);
        // Each choice moves on by one step: the role leads to 1, the part to 2.
        state.chooseRole(AppRoles::CUSTOMER);
        state.choosePart(TransType::PreSell);
        QCOMPARE(state.step(), 2);
        QCOMPARE(state.header(), u"طرف حساب  >>  پیش فاکتور فروش"_s);
        QVERIFY(state.isChecked(Act::Read)); // 31 holds bit 4
        for (Act act : {Act::Create, Act::Delete, Act::Update, Act::FULL})
            QVERIFY(!state.isChecked(act));

        // Back to the first step by its header; another role leads through the second again.
        state.setStep(0);
        // A new role returns to the choice of a part, although a part had been chosen before.
        state.chooseRole(AppRoles::MANAGER);
        QCOMPARE(state.step(), 1);
        state.choosePart(TransType::Flags);
        // The number of rows depends on the part: this one has two, and the second has a label of
        // its own.
        QCOMPARE(state.rows().size(), 2);
        QCOMPARE(state.rows().at(1).label, u"ویرایش قیمت فروش"_s);
        QVERIFY(state.isChecked(Act::Read));
        QVERIFY(!state.isChecked(Act::Create));

        // Unchecking View on FULL clears bit 4 only.
        state.setStep(1);
        state.choosePart(TransType::Sell);
        auto stored = state.setChecked(Act::Read, false);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(stored)));
        // All rights together are 2^28 - 1 = 268435455. View is bit 4, worth 16, and 268435455 -
        // 16 = 268435439, so the other bits stay set while FULL no longer counts as checked.
        QCOMPARE(accessMap()[TransType::Sell][AppRoles::MANAGER], 268435439);
        QVERIFY(!state.isChecked(Act::FULL));
        for (Act act : {Act::Create, Act::Delete, Act::Update})
            QVERIFY(state.isChecked(act));
        auto all = state.setChecked(Act::FULL, true);
        QCoro::waitFor(all);
        // Checking FULL brings back the whole value, with the View bit that was cleared above.
        QCOMPARE(state.value(), 268435455);
    }

    // The owner's change is stored on the server; a refused one (a manager may not change
    // rights) comes back to the old value and shows the server's answer.
    void accessEditorStoresOrRestores_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("stored");
        QTest::newRow("owner") << u"admin"_s << true;
        QTest::newRow("manager refused") << u"manager"_s << false;
    }
    void accessEditorStoresOrRestores()
    {
        QFETCH(QString, user);
        QFETCH(bool, stored);
        // The page is built for an administrator in both rows, and only the token differs. The
        // manager therefore gets as far as the request, and it is the server that refuses.
        useToken(user);
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        auto *page = f.show(new AccessEditorPage(f.context()));
        // Keyboard focus needs an active window, so the keys below wait for it.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QVERIFY(!page->stepHeader(1)->isEnabled());
        // Keyboard only: Enter on the focused role, then on a part.
        QAbstractButton *seller = page->findChild<QAbstractButton *>(u"role_SELLER"_s);
        seller->setFocus();
        QTest::keyClick(seller, Qt::Key_Return);
        QCOMPARE(page->state()->step(), 1);
        QAbstractButton *sell = page->findChild<QAbstractButton *>(u"part_Sell"_s);
        sell->setFocus();
        QTest::keyClick(sell, Qt::Key_Return);
        QCOMPARE(page->flagHeader()->text(), u"فروشنده  >>  فروش"_s);
        QCheckBox *add = page->flagBox(Act::Create);
        QVERIFY(!add->isChecked());
        add->click();
        QVERIFY(add->isChecked()); // at once, before the answer
        // Create is bit 5, worth 32. The seller had no rights on this part before, so the value is
        // 32 while the request runs and 0 again after a refusal.
        QCOMPARE(accessMap()[TransType::Sell][AppRoles::SELLER], 32);
        // The answer decides what stays, so the checks below wait until the save is over.
        QTRY_VERIFY(!page->state()->saving());
        QCOMPARE(add->isChecked(), stored);
        QCOMPARE(accessMap()[TransType::Sell][AppRoles::SELLER], stored ? 32 : 0);
        if (!stored) {
            ErrorMessageDialog *dialog = waitForErrorDialog(f.window.get());
            QVERIFY(dialog);
            QVERIFY2(dialog->message().contains(u"Forbidden"_s), qPrintable(dialog->message()));
            dialog->okButton()->click();
        }
        // The server is asked for its own rows, since the local map alone would not show whether
        // the change had been stored there.
        const auto rows = QCoro::waitFor(repoListAccesses(ListQueryArgs(allRecordsTake)));
        const bool onServer
            = std::any_of(rows.data()->begin(), rows.data()->end(), [](const Access &a) {
                  return a.groupRef == AppRoles::SELLER && a.typeRef == TransType::Sell
                      && a.value == 32;
              });
        QCOMPARE(onServer, stored);
        // Escape backs out one step at a time.
        page->handleBack();
        QCOMPARE(page->state()->step(), 1);
    }

    void rolesRouteIsForTheOwner()
    {
        test::FeatureFixture manager(servicesFor(AppRoles::MANAGER));
        // Each widget is declared after its fixture and so is destroyed before it, while the
        // context it was built from still exists.
        std::unique_ptr<QWidget> refused(buildAccessEditorRoute(manager.context()));
        QCOMPARE(refused->objectName(), u"accessRefused"_s);
        test::FeatureFixture owner(servicesFor(AppRoles::ADMIN));
        std::unique_ptr<QWidget> editor(buildAccessEditorRoute(owner.context()));
        QVERIFY(qobject_cast<AccessEditorPage *>(editor.get()));
    }

    void userNameRules_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("good");
        QTest::newRow("customer, short number") << u"CUSTOMER"_s << u"091234"_s << false;
        QTest::newRow("customer, letters") << u"CUSTOMER"_s << u"abcdefghijk"_s << false;
        QTest::newRow("customer, mobile") << u"CUSTOMER"_s << u"09123456789"_s << true;
        QTest::newRow("seller, short") << u"SELLER"_s << u"ali_1"_s << true;
        QTest::newRow("seller, hyphen") << u"SELLER"_s << u"ali-1"_s << false;
        QTest::newRow("seller, blank") << u"SELLER"_s << u"ali 1"_s << false;
        // An unknown role is not held to the mobile number that a customer needs, so this short
        // name passes.
        QTest::newRow("unknown role") << u"NON"_s << u"ali_1"_s << true;
    }
    void userNameRules()
    {
        QFETCH(QString, role);
        QFETCH(QString, name);
        QFETCH(bool, good);
        Profile p = guestProfile();
        p.role = role;
        ProfileFormState state(p, Customer(), AppRoles::ADMIN);
        // validateUserName() returns an error or nothing, so a good name is one that gives no
        // value.
        QCOMPARE(!state.validateUserName(name).has_value(), good);
    }

    void typeChangeChangesTheRule()
    {
        Profile p = registrationProfile();
        ProfileFormState state(p, Customer(), AppRoles::ADMIN);
        // A new registration starts as a customer, whose user name must be a mobile number; as a
        // seller the same name passes.
        QVERIFY(state.validateUserName(u"ali_1"_s));
        state.setRole(AppRoles::SELLER);
        QVERIFY(!state.validateUserName(u"ali_1"_s));
        QCOMPARE(state.profile().role, u"SELLER"_s);
        // Nobody else changes the type.
        ProfileFormState plain(p, Customer(), AppRoles::SELLER);
        plain.setRole(AppRoles::ADMIN);
        QCOMPARE(plain.profile().appRole, AppRoles::CUSTOMER);
        QCOMPARE(userTypeRole(u"NON"_s), AppRoles::CUSTOMER);
    }

    void randomPasswordsAreStrong()
    {
        QSet<QString> seen;
        QString all;
        for (int i = 0; i < 200; ++i) {
            const QString p = randomAccountPassword();
            QCOMPARE(p.size(), 16);
            seen.insert(p);
            all += p;
        }
        // A set drops duplicates, so 200 entries mean that no password came up twice.
        QCOMPARE(seen.size(), 200);
        // A requested length of 4 is raised to 12, so a caller cannot ask for a very short
        // password.
        QCOMPARE(randomAccountPassword(4).size(), 12);
        // The kinds of character are looked for in all the passwords joined together, so this does
        // not ask for each kind in each password.
        for (const QRegularExpression &kind :
             {QRegularExpression(u"[a-z]"_s), QRegularExpression(u"[A-Z]"_s),
              QRegularExpression(u"[0-9]"_s), QRegularExpression(u"[^a-zA-Z0-9]"_s)})
            QVERIFY(kind.match(all).hasMatch());
    }

    // Masked for everyone; a non-administrator types it twice, and the two must agree.
    void passwordFieldsOfTheForm()
    {
        test::FeatureFixture f(servicesFor(AppRoles::SELLER));
        auto *form = f.show(new ProfileForm(f.context(), registrationProfile(), Customer()));
        QLineEdit *password = form->field(u"password"_s);
        QLineEdit *confirm = form->field(u"confirm_password"_s);
        QVERIFY(confirm);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);
        QVERIFY(password->text().isEmpty());
        QVERIFY(!form->typeChoice()->isEnabled());
        QCOMPARE(form->saveButton()->text(), u"ثبت نام"_s);
        QVERIFY(form->findChild<QPushButton *>(u"login"_s));
        form->field(u"full_name"_s)->setText(u"Sara"_s);
        form->field(u"user_name"_s)->setText(u"09120000001"_s);
        password->setFocus();
        QTest::keyClicks(password, u"first-pass"_s);
        QTest::keyClicks(confirm, u"other-pass"_s);
        // The mismatch shows while typing, before a save is tried.
        QCOMPARE(form->fieldError(u"confirm_password"_s), u"رمز عبور ها یکی نیست"_s);
        // Enter would save the form, but the two fields disagree and stop it before a request: the
        // server has counted no registration.
        QTest::keyClick(confirm, Qt::Key_Return);
        QCOMPARE(m_server.peer.requestCount(u"register"_s), 0);

        test::FeatureFixture g(servicesFor(AppRoles::ADMIN));
        auto *admin = g.show(new ProfileForm(g.context(), registrationProfile(), Customer()));
        // An administrator has no second password field, may choose the type and can have a
        // password made up.
        QVERIFY(!admin->field(u"confirm_password"_s));
        QCOMPARE(admin->field(u"password"_s)->echoMode(), QLineEdit::Password);
        QVERIFY(admin->typeChoice()->isEnabled());
        admin->findChild<QPushButton *>(u"randomPassword"_s)->click();
        QCOMPARE(admin->field(u"password"_s)->text().size(), 16);
    }

    // An empty password leaves the password as it is; the active switch sends the flag alone.
    void editingKeepsThePassword()
    {
        const std::optional<Profile> seller = serverProfile(u"seller"_s);
        QVERIFY(seller);
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        auto *form = f.show(new ProfileForm(f.context(), *seller, Customer()));
        // The password is not filled in from the account; the field starts empty, and left empty
        // it means no change.
        QVERIFY(form->field(u"password"_s)->text().isEmpty());
        QCOMPARE(form->field(u"user_name"_s)->text(), u"seller"_s);
        form->field(u"full_name"_s)->setText(u"Seller Renamed"_s);
        QTest::keyClick(form->field(u"full_name"_s), Qt::Key_Return);
        // The state takes the new name once the save has gone through, which makes it the sign to
        // wait for.
        QTRY_COMPARE(form->state()->profile().name, u"Seller Renamed"_s);
        QVERIFY(signsIn(u"seller"_s, u"seller-pass-26"_s));
        // The sign-in with the old password and the unset flag together show that saving with an
        // empty field did not count as a new password.
        QVERIFY(!serverProfile(u"seller"_s)->mustChangePassword);

        QVERIFY(form->activeSwitch()->isChecked());
        // The switch saves by itself, without the save button. The old password is still accepted
        // afterwards, so the change of the flag left it alone.
        form->activeSwitch()->click();
        QTRY_COMPARE(form->state()->profile().active, 0);
        QCOMPARE(serverProfile(u"seller"_s)->active, 0);
        QVERIFY(signsIn(u"seller"_s, u"seller-pass-26"_s));

        // A password set for someone else is theirs to replace.
        form->field(u"password"_s)->setText(u"given-by-admin"_s);
        form->submit();
        // Each try reads the account from the server again, so the wait ends when the new password
        // has been stored there.
        QTRY_VERIFY(serverProfile(u"seller"_s)->mustChangePassword);
        QVERIFY(signsIn(u"seller"_s, u"given-by-admin"_s));
    }

    // A new account without a typed password gets a random one; the form does not register
    // it twice; its user must replace the password, and the account message carries a
    // one-time code instead of it.
    void newAccountByAnAdministrator()
    {
        QList<Profile> sent;
        ProfileOperations ops;
        // Notes each profile on its way to the real registration. That is how the test learns the
        // password that the form made up, and how it counts the requests.
        ops.registerAccount = [&sent](Profile p) {
            sent.append(p);
            return repoRegister(p);
        };
        Customer customer;
        customer.id = 4;
        customer.name = u"Cab Traders"_s;
        customer.mobile = u"07701234567"_s;
        // No account is passed in for this customer, so a new profile is drawn up with the
        // customer's name and an empty user name.
        const AccountOfCustomer account = accountForCustomer(4, std::nullopt, customer);
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        auto *form = f.show(new ProfileForm(f.context(), account.profile, customer, ops));
        QCOMPARE(form->field(u"full_name"_s)->text(), u"Cab Traders"_s);
        QVERIFY(form->field(u"user_name"_s)->text().isEmpty());
        // As a customer the account would need a mobile number as its user name; a seller may be
        // called cab_traders.
        form->state()->setRole(AppRoles::SELLER);
        form->field(u"user_name"_s)->setText(u"cab_traders"_s);
        QSignalSpy registered(form, &ProfileForm::registered);
        form->submit();
        QTRY_COMPARE(registered.size(), 1);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().password.size() >= 12);
        QVERIFY(!form->saveButton()->isEnabled());
        // submit() is called directly and so passes by the disabled button: the form itself has to
        // stop the second registration.
        form->submit();
        test::letTurnsPass(); // the turns in which a second request would go
        QCOMPARE(sent.size(), 1);

        const std::optional<Profile> made = serverProfile(u"cab_traders"_s);
        QVERIFY(made);
        QVERIFY(made->mustChangePassword);
        QCOMPARE(made->appRole, AppRoles::SELLER);
        QVERIFY(signsIn(u"cab_traders"_s, sent.first().password));

        // The message is built from the account as the server returned it, whose activekey is the
        // code that goes to the user in place of the password.
        ProfileFormState shown(*made, customer, AppRoles::ADMIN);
        const QString message = shown.accountMessageText(u"Shop"_s, u"https://get.example"_s);
        QVERIFY(message.contains(u"cab_traders"_s));
        QVERIFY(message.contains(made->activekey));
        QVERIFY(!made->activekey.isEmpty());
        QVERIFY(!message.contains(sent.first().password));
        QVERIFY(message.endsWith(u"\r\n download: https://get.example"_s));
    }

    // A password that the form made up for an account is shown once to the administrator,
    // with a copy button; the account signs in with it and must replace it. One the
    // administrator typed is theirs to pass on.
    void generatedPasswordShownOnce_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("random");
        // This column follows from who chose the password: one made up by the form, whether by its
        // button or at saving, leads to the dialog, and one the administrator typed does not.
        QTest::addColumn<bool>("shown");
        QTest::newRow("new, empty field") << u"cab_traders"_s << QString() << false << true;
        QTest::newRow("new, random") << u"cab_traders"_s << QString() << true << true;
        QTest::newRow("new, typed") << u"cab_traders"_s << u"typed-by-admin"_s << false << false;
        QTest::newRow("existing, random") << u"seller"_s << QString() << true << true;
        QTest::newRow("existing, random then typed")
            << u"seller"_s << u"typed-by-admin"_s << true << false;
    }
    void generatedPasswordShownOnce()
    {
        QFETCH(QString, userName);
        QFETCH(QString, typed);
        QFETCH(bool, random);
        QFETCH(bool, shown);
        Customer customer;
        customer.id = 4;
        customer.name = u"Cab Traders"_s;
        const bool existing = userName == u"seller"_s;
        const Profile account = existing ? *serverProfile(userName)
                                         : accountForCustomer(4, std::nullopt, customer).profile;
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        auto *form = f.show(new ProfileForm(f.context(), account, customer));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        if (!existing) {
            form->state()->setRole(AppRoles::SELLER);
            form->field(u"user_name"_s)->setText(userName);
        }
        QLineEdit *password = form->field(u"password"_s);
        if (random)
            QTest::mouseClick(form->findChild<QPushButton *>(u"randomPassword"_s), Qt::LeftButton);
        if (!typed.isEmpty()) {
            password->setFocus();
            // Typing replaces the whole text, so in the last row the made-up password is gone and
            // the typed one counts.
            password->selectAll();
            QTest::keyClicks(password, typed);
        }
        // Read before the save, because the form of an existing account empties this field
        // afterwards.
        const QString offered = password->text();
        QTest::keyClick(form->field(u"full_name"_s), Qt::Key_Return);
        // The end of the save shows in two ways: the field of an existing account becomes empty,
        // and a new account counts as registered.
        QTRY_VERIFY(existing ? password->text().isEmpty() : form->state()->registered());
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no dialog may open unasked
        auto *dialog = f.window->findChild<GeneratedPasswordDialog *>();
        QCOMPARE(bool(dialog), shown);
        if (!shown) {
            QVERIFY(signsIn(userName, typed));
            return;
        }
        const QString given = dialog->passwordField()->text();
        // With an empty field the password is made up only at saving and there is nothing to
        // compare it with, so its length is checked; after the button it must be the one that
        // stood in the field.
        QVERIFY(given.size() >= 12);
        if (random)
            QCOMPARE(given, offered);
        QVERIFY(dialog->passwordField()->isReadOnly());
        QVERIFY(dialog->findChild<QLabel *>(u"message"_s)->text().contains(userName));
        QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), given);
        QTest::keyClick(dialog, Qt::Key_Return);
        // Enter closes the dialog, but the object may go away some turns later, so its
        // disappearance is waited for.
        QTRY_VERIFY(!f.window->findChild<GeneratedPasswordDialog *>());
        QVERIFY(signsIn(userName, given));
        QVERIFY(serverProfile(userName)->mustChangePassword);
        // Shown once: a later save that makes up nothing shows nothing.
        if (existing) {
            QTest::keyClick(form->field(u"full_name"_s), Qt::Key_Return);
            // The button is disabled while a save runs. Waiting for disabled and then for enabled
            // makes sure that the second save began and ended before the dialog is looked for.
            QTRY_VERIFY(!form->saveButton()->isEnabled());
            QTRY_VERIFY(form->saveButton()->isEnabled());
            test::letTurnsPass();
            QTest::qWait(50); // a while in which no dialog may open
            QVERIFY(!f.window->findChild<GeneratedPasswordDialog *>());
        }
    }

    // The picture's edit button opens the image picker for the account's own picture.
    void pictureOpensTheImagePicker()
    {
        const std::optional<Profile> seller = serverProfile(u"seller"_s);
        QVERIFY(seller);
        test::FeatureFixture f(servicesFor(AppRoles::SELLER));
        QList<RouteDef> routes = test::fixtureRoutes();
        routes.append({u"imagePicker"_s, u"/imagePicker"_s});
        // The router is replaced before the form gets its context, with one more route that the
        // edit button can go to.
        f.router = std::make_unique<Router>(routes);
        f.router->go(u"/"_s);
        auto *form = f.show(new ProfileForm(f.context(), *seller, Customer()));
        auto *edit = form->findChild<QAbstractButton *>(u"editPicture"_s);
        QVERIFY(edit && edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(f.router->current().name, u"imagePicker"_s);
        // The upload request travels as the extra value of the route. It names the file after the
        // account, so an id of 12 would give 12.webp in the avatar folder.
        const auto upload = f.router->current().extra.value<UploadRequest>();
        QVERIFY(upload.name.isEmpty());
        QCOMPARE(upload.ownerId, seller->id);
        QCOMPARE(upload.kind, MediaFieldname::profile);
        QCOMPARE(upload.folder, m_server.peer.address() + u"/public/avatar/profile/"_s);
        QCOMPARE(upload.images.size(), 1);
        const QString file = QString::number(seller->id) + u".webp"_s;
        QCOMPARE(upload.images.first().filename, file);
        QCOMPARE(upload.images.first().address, upload.folder + file);
        QCOMPARE(upload.quality, 10);
        // The guest's registration has no picture.
        auto *guest = f.show(new ProfileForm(f.context(), registrationProfile(), Customer()));
        QVERIFY(!guest->findChild<QWidget *>(u"picture"_s));
    }

    // The home header shows the user's own account: the avatar is its picture, the refresh
    // reads its customer record again.
    void homeHeaderShowsTheOwnAccount()
    {
        Profile user = *serverProfile(u"visitor"_s);
        // Only the copy held here gets this name. The server keeps its own, so a change of the
        // name shows that the refresh has read the record again.
        user.customer.name = u"stale name"_s;
        setCurrentUser(user);
        {
            PictureServer pictures;
            // The address is a function shared by the process. The guard puts the old one back
            // even when a check leaves the block early, and it runs before pictures, which the new
            // function refers to, is destroyed.
            const auto server = std::exchange(apiEnvironment().serverAddress,
                                              [&pictures] { return pictures.address(); });
            const auto restore
                = qScopeGuard([&server] { apiEnvironment().serverAddress = server; });
            HomeHeader header(user, false, true);
            auto *picture = header.findChild<NetworkImage *>(u"avatarPicture"_s);
            QVERIFY(picture);
            QTRY_COMPARE(picture->state(), NetworkImage::State::Loaded);
            // One request and no more, for the picture named after the user's id.
            QCOMPARE(pictures.paths,
                     QStringList {u"/public/avatar/profile/%1.webp"_s.arg(user.id)});
            // Without a server to ask, the placeholder stays.
            HomeHeader offline(user, false, false);
            QVERIFY(!offline.findChild<NetworkImage *>(u"avatarPicture"_s));
        }

        test::FeatureFixture f(servicesFor(AppRoles::VISITOR), 900);
        auto *tab = f.show(new HomeDashboardTab(f.context()));
        // The header is looked up on each call, so the check also holds if the refresh puts a new
        // one in its place.
        const auto nameLine
            = [tab] { return tab->findChild<HomeHeader *>(u"homeHeader"_s)->nameLine(); };
        QVERIFY(nameLine().startsWith(u"stale name"_s));
        QTest::mouseClick(tab->findChild<QToolButton *>(u"refresh"_s), Qt::LeftButton);
        QTRY_VERIFY2(nameLine().startsWith(u"کاوە ئەحمەد"_s), qPrintable(nameLine()));
        // The refreshed customer must arrive in two places, the current user and the state behind
        // the customer form.
        QCOMPARE(currentUser().customer.id, user.customerId);
        QCOMPARE(f.scope->notifier(customerFormProvider)->state().name, u"کاوە ئەحمەد"_s);
    }

    // The user of such an account replaces the password before anything else.
    void ownPasswordReplacedAtFirstSignIn()
    {
        const QString chosen = u"Start-pass-1234"_s;
        Profile fresh = registrationProfile();
        fresh.username = u"newseller"_s;
        fresh.name = u"New Seller"_s;
        fresh.password = chosen;
        fresh.role = u"SELLER"_s;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(repoRegister(fresh)))); // by the owner
        Token token;
        QVERIFY(signsIn(u"newseller"_s, chosen, &token));
        // The session passes from the owner to the new user, who from here on changes their own
        // password.
        sessionToken().setAccessToken(token.accessToken);
        const auto own = QCoro::waitFor(getProfileByUserName(u"newseller"_s));
        QVERIFY(own.data() && own.data()->mustChangePassword);
        setCurrentUser(*own.data());

        test::FeatureFixture f(servicesFor(AppRoles::SELLER));
        auto *form = f.show(new ProfileForm(f.context(), *own.data(), Customer()));
        // An empty password field otherwise means no change. While the password must be replaced
        // it is an error, so this submit only marks the field.
        form->submit();
        QCOMPARE(form->fieldError(u"password"_s), u"این فیلد الزامی است"_s);
        form->field(u"password"_s)->setText(u"mine-at-last"_s);
        form->field(u"confirm_password"_s)->setText(u"mine-at-last"_s);
        form->submit();
        // Both copies must lose the flag: the current user held here and the account on the
        // server.
        QTRY_VERIFY(!currentUser().mustChangePassword);
        QVERIFY(!serverProfile(u"newseller"_s)->mustChangePassword);
        QVERIFY(signsIn(u"newseller"_s, u"mine-at-last"_s));
    }

    // A visitor who registers goes to the sign-in page; a registration that fails shows the
    // server's words.
    void registrationSwitchesToSignIn()
    {
        // Without a token the registration is a visitor's own and not one made by an
        // administrator.
        sessionToken().setAccessToken(QString());
        test::FeatureFixture f(servicesFor(AppRoles::GUEST));
        // The route starts elsewhere, so finding the sign-in page later shows that the
        // registration led there.
        f.router->go(u"/doc"_s);
        auto *page = f.show(new SignUpPage(f.context()));
        ProfileForm *form = page->form();
        QCOMPARE(page->title(), u"ثبت نام"_s);
        form->field(u"full_name"_s)->setText(u"Rahim"_s);
        form->field(u"user_name"_s)->setText(u"09121112233"_s);
        form->field(u"password"_s)->setText(u"rahim-pass"_s);
        form->field(u"confirm_password"_s)->setText(u"rahim-pass"_s);
        form->submit();
        QTRY_COMPARE(f.router->current().name, u"login"_s);
        QVERIFY(signsIn(u"09121112233"_s, u"rahim-pass"_s));

        // The same user name a second time, in a new fixture and page: the server refuses it, and
        // the form must not count as registered.
        test::FeatureFixture g(servicesFor(AppRoles::GUEST));
        auto *again = g.show(new SignUpPage(g.context()));
        again->form()->field(u"full_name"_s)->setText(u"Rahim"_s);
        again->form()->field(u"user_name"_s)->setText(u"09121112233"_s);
        again->form()->field(u"password"_s)->setText(u"rahim-pass"_s);
        again->form()->field(u"confirm_password"_s)->setText(u"rahim-pass"_s);
        again->form()->submit();
        ErrorMessageDialog *dialog = waitForErrorDialog(g.window.get());
        QVERIFY(dialog);
        QVERIFY2(dialog->message().contains(u"username exists"_s), qPrintable(dialog->message()));
        QVERIFY(!again->form()->state()->registered());
    }

    void failedDeleteShowsTheServersError()
    {
        const std::optional<Profile> manager = serverProfile(u"manager"_s);
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        auto *form = f.show(new ProfileForm(f.context(), *manager, Customer()));
        // Deleting asks first, and the request follows a Yes. The server refuses this one, so the
        // account must still be there at the end.
        form->deleteAccount();
        ChoiceDialog *question = nullptr;
        QTRY_VERIFY((question = f.window->findChild<ChoiceDialog *>()));
        question->button(ChoiceDialog::Yes)->click();
        ErrorMessageDialog *dialog = waitForErrorDialog(f.window.get());
        QVERIFY(dialog);
        QVERIFY2(dialog->message().contains(u"Forbidden"_s), qPrintable(dialog->message()));
        QVERIFY(serverProfile(u"manager"_s));
    }

    // Without a connection nothing is reported saved: the change is refused and shown.
    void withoutConnectionNothingIsSaved()
    {
        // Read while the server can still be reached. The connection is cut and the counts are
        // cleared after it, so the last check can show that neither save sent a request.
        const std::optional<Profile> seller = serverProfile(u"seller"_s);
        m_server.setRoad(WorkMode::Both, false);
        m_server.peer.reset();
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        auto *form = f.show(new ProfileForm(f.context(), *seller, Customer()));
        form->field(u"full_name"_s)->setText(u"Offline Name"_s);
        form->submit();
        ErrorMessageDialog *dialog = waitForErrorDialog(f.window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), test::RepositoryFixture::refusalFa());
        // The typed name must not reach the state, which still holds the name that the server has.
        QCOMPARE(form->state()->profile().name, seller->name);
        dialog->okButton()->click();

        auto *fresh = f.show(new ProfileForm(f.context(), registrationProfile(), Customer()));
        fresh->field(u"full_name"_s)->setText(u"Someone"_s);
        fresh->field(u"user_name"_s)->setText(u"09120000009"_s);
        // save() is called on the state and not through the form, so its answer can be compared
        // directly.
        auto saving = fresh->state()->save(fresh->fields());
        const auto answer = QCoro::waitFor(saving);
        QCOMPARE(answer.errorText(), std::optional(test::RepositoryFixture::refusalFa()));
        QVERIFY(!fresh->state()->registered());
        QVERIFY(m_server.peer.stats().value(u"requests"_s).toObject().isEmpty());
    }

    void signUpInfoForACustomerWithoutAccount()
    {
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        // Customer 4 has no account, so the page offers a registration, without a delete button.
        // Customer 3 has one, and the same page opens it with its user name and the delete button.
        auto *page = f.show(new SignUpInfoPage(f.context(), 4));
        QTRY_VERIFY(page->form());
        ProfileForm *form = page->form();
        QVERIFY(form->state()->isNew());
        QCOMPARE(form->field(u"full_name"_s)->text(), u"Cab Traders"_s);
        QVERIFY(form->field(u"user_name"_s)->text().isEmpty());
        QCOMPARE(form->state()->profile().appRole, AppRoles::CUSTOMER);
        QCOMPARE(form->state()->profile().customerId, 4);
        QVERIFY(form->findChild<QPushButton *>(u"login"_s));
        QVERIFY(form->findChild<QPushButton *>(u"cancel"_s));
        QVERIFY(!form->findChild<QPushButton *>(u"deleteAccount"_s));

        auto *own = f.show(new SignUpInfoPage(f.context(), 3));
        QTRY_VERIFY(own->form());
        QCOMPARE(own->form()->field(u"user_name"_s)->text(), u"customer"_s);
        QVERIFY(own->form()->findChild<QPushButton *>(u"deleteAccount"_s));
    }

    // A failed load stays on the page with its reason, a way back and "Retry", which loads
    // again; the form then stands under the same title bar, which takes the form's title.
    void signUpInfoFailedLoadRetries()
    {
        test::FeatureFixture f(servicesFor(AppRoles::ADMIN));
        int calls = 0;
        // Fails the first time and succeeds from the second on; the count shows that Retry made
        // exactly one more call.
        AccountLoader loader = [&calls](qint64 id) -> QCoro::Task<ApiResult<AccountOfCustomer>> {
            if (++calls == 1)
                co_return ApiResultFailure<AccountOfCustomer>(u"سرور در دسترس نیست"_s);
            co_return ApiResultData<AccountOfCustomer>(accountForCustomer(id, std::nullopt, {}));
        };
        auto *page = f.show(new SignUpInfoPage(f.context(), 4, loader));
        auto *view = page->findChild<AsyncValueViewBase *>();
        QVERIFY(view);
        QTRY_VERIFY(view->isShowingError());
        QCOMPARE(view->errorText(), u"سرور در دسترس نیست"_s);
        auto *back = page->findChild<QToolButton *>(u"back"_s);
        QVERIFY(back && back->isVisible());
        QPushButton *retry = view->errorPanel()->retryButton();
        QVERIFY(retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(page->form());
        QCOMPARE(calls, 2);
        QVERIFY(!view->isShowingError());
        // Comparing the pointer shows that the same button is still there and that the form did
        // not bring a second one.
        QCOMPARE(page->findChildren<QToolButton *>(u"back"_s), QList<QToolButton *> {back});
        QVERIFY(back->isVisible());
        QCOMPARE(page->title(), page->form()->state()->title());
    }

    void profileListPages()
    {
        ProfileListNotifier list;
        // Nine accounts in pages of four come as 4, 4 and 1. The full first page leaves a key for
        // the next one; after the short third page there is none.
        QCoro::waitFor(list.fetchProfilePage(1, 4));
        QCOMPARE(list.state().items.size(), 4);
        QCOMPARE(list.state().nextPageKey, std::optional(2));
        QCoro::waitFor(list.fetchProfilePage(2, 4));
        QCoro::waitFor(list.fetchProfilePage(3, 4));
        QCOMPARE(list.state().items.size(), 9);
        QCOMPARE(list.state().nextPageKey, std::nullopt);
        QCOMPARE(list.loadedItems().size(), 9);
        // From here on the count shows which searches reach the server.
        const int asked = m_server.peer.requestCount(u"Profiles"_s);

        // A short search text, or one that finds something, is answered from memory.
        list.filter().contain = u"AD"_s;
        QCoro::waitFor(list.fetchProfilePage(1, 4));
        QCOMPARE(list.state().items.size(), 1);
        QCOMPARE(list.state().items.first().username, u"admin"_s);
        // Two letters without a hit give an empty list and no request; with three letters, as
        // below, the search goes on to the server.
        list.filter().contain = u"zq"_s;
        QCoro::waitFor(list.fetchProfilePage(1, 4));
        QVERIFY(list.state().items.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"Profiles"_s), asked);
        // Three letters that find nothing, or a forced search, ask the server.
        list.filter().contain = u"zzz"_s;
        QCoro::waitFor(list.fetchProfilePage(1, 4));
        QCOMPARE(m_server.peer.requestCount(u"Profiles"_s), asked + 1);
        list.filter().contain = u"sel"_s;
        // The seller is already in memory and would match, so the request here comes from the flag
        // alone.
        list.filter().refreshFromServer = true;
        QCoro::waitFor(list.fetchProfilePage(1, 4));
        QCOMPARE(m_server.peer.requestCount(u"Profiles"_s), asked + 2);
        QCOMPARE(list.state().items.size(), 1);
    }

    // A removal without a connection is refused: the list keeps the profile.
    void offlineRemovalIsAFailure()
    {
        ProfileListNotifier list;
        QCoro::waitFor(list.fetchProfilePage(1, 20));
        // This is a copy, because the list it comes from is emptied further down and the same
        // profile is then removed from another list.
        const Profile seller
            = *std::find_if(list.state().items.begin(), list.state().items.end(),
                            [](const Profile &p) { return p.username == u"seller"_s; });
        m_server.setRoad(WorkMode::Both, false);
        const auto removed = QCoro::waitFor(list.removeProfile(seller));
        QVERIFY(!apiResultHasNoError(removed));
        QCOMPARE(list.state().items.size(), 9);
        // Nor is there a list without the server.
        QCoro::waitFor(list.fetchProfilePage(1, 20));
        // The offline fetch leaves an empty list, not the old page, whereas the refused removal
        // above left the nine profiles in place.
        QVERIFY(list.state().items.isEmpty());
        m_server.setRoad(WorkMode::Online, true);
        // A new notifier loads the list afresh, and with the connection back the removal goes
        // through: nine become eight.
        ProfileListNotifier online;
        QCoro::waitFor(online.fetchProfilePage(1, 20));
        const auto gone = QCoro::waitFor(online.removeProfile(seller));
        QVERIFY(apiResultHasNoError(gone));
        QCOMPARE(online.state().items.size(), 8);
    }

    void pickerByKeyboard()
    {
        test::FeatureFixture f;
        auto *picker = new ProfilePicker({}, f.window.get());
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QTRY_COMPARE(picker->list()->model()->rowCount(), 9);
        picker->searchField()->setFocus();
        QTest::keyClicks(picker->searchField(), u"er"_s);
        // Typing narrows the list after a short while and not necessarily at once, so the row
        // count is polled.
        QTRY_VERIFY(picker->list()->model()->rowCount() < 9);
        // Down is pressed in the search field but moves the current row of the list, so the
        // keyboard focus need not leave the field.
        QTest::keyClick(picker->searchField(), Qt::Key_Down);
        // Read before Enter, to compare the row that was current with the profile that is then
        // chosen.
        const QString second = picker->list()->currentIndex().data().toString();
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QVERIFY(picker->chosen());
        QVERIFY(second.contains(picker->chosen()->username));
        // The picker is destroyed here, before the fixture whose window is its parent.
        delete picker;
    }
};

// Widgets and the clipboard need an application object with an event loop, which this macro sets
// up.
QTEST_MAIN(TestUserAccounts)
#include "test_user_accounts.moc"
