// The account turnover, the database log and the monthly statement: the rows and cards of a
// journal line, the columns over the currencies, the rights of a line's Edit and Delete, the
// roll printout read back as PDF, and the screens against the development server (its log of
// inserted, changed and removed lines, the action letters, load-all, a failed page with Retry,
// a preset account, picking, the statement's pages and its offline text).

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/access_rights.h"
#include "api/accounting_operations.h"
#include "api/repository_rule.h"
#include "api/server_settings.h"
#include "core/date_format.h"
#include "core/number_format.h"
#include "features/finance/accounts/trans_report_rows.h"
#include "features/finance/accounts/trans_roll_print.h"
#include "features/history/history_filters.h"
#include "features/history/history_state.h"
#include "features/invoices/print/receipt_print.h"
#include "features/reports/account_report_cards.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/db_log_report.h"
#include "features/reports/monthly_report.h"
#include "models/log_action.h"
#include "models/market.h"
#include "models/user.h"
#include "widgets/async_value_view.h"
#include "widgets/choice_dialog.h"
#include "widgets/filter_dialog.h"
#include "widgets/paged_list.h"
#include "widgets/report_page.h"
#include "widgets/sheet_exchange.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPdfDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Opens finished PDF bytes so a test can read their pages and text. The member order matters: the
// buffer points at bytes and the document reads through the buffer, so they are built in that
// order and torn down in reverse.
struct ReadPdf
{
    QByteArray bytes;
    QBuffer buffer {&bytes};
    QPdfDocument document;
    explicit ReadPdf(QByteArray pdf)
        : bytes(std::move(pdf))
    {
        // The buffer has to be open for reading before the document loads from it.
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    // Text of one page with whitespace stripped, because the spacing a PDF reader gives back
    // depends on the layout. Expected words must therefore be written without spaces: "Cab
    // Traders" is looked for as "CabTraders".
    QString text(int page = 0)
    {
        return document.getAllText(page).text().remove(QRegularExpression(u"\\s"_s));
    }
};

// A journal line with fixed identity and chosen figures. The arguments run creditor, debtor,
// creditor reserved, debtor reserved; the remains, the owner, the action and its time stay unset,
// and a test that needs them sets them itself.
Trans lineWith(double creditor, double debtor, double creditorReserved = 0,
               double debtorReserved = 0)
{
    Trans t;
    t.id = 41;
    // Cards show this reference rather than the id, so a test expects "#7" in local digits, not
    // "#41".
    t.idRef = 7;
    t.type = TransType::CashRec;
    t.account.name = u"Cab Traders"_s;
    t.creditor = creditor;
    t.debtor = debtor;
    t.creditorReserved = creditorReserved;
    t.debtorReserved = debtorReserved;
    // Matches the default currency that useCurrencies sets, so a line counts as being in the base
    // currency unless a test changes it.
    t.currencyRef = 1;
    t.date = *DateTime::fromIso(u"2024-05-03T09:05:07"_s);
    return t;
}

// Replaces the currency table with ids 1 to count, named C1, C2 and so on. The table goes in first
// so that id 1 is there to become the default; count must therefore be at least 1.
void useCurrencies(int count)
{
    QList<Currency> list;
    for (int i = 1; i <= count; ++i)
        list.append({i, u"C%1"_s.arg(i), {}, {}, SyncFlag::NON});
    setCurrencyTable(list);
    setDefaultCurrencyById(1);
}

// Starts from the guest profile and overrides the id, name and role, so the other fields keep the
// guest's values. The default id 5 is the user that the rights tests compare a line's owner with.
void signInAs(AppRoles role, qint64 id = 5)
{
    Profile user = guestProfile();
    user.id = id;
    user.username = u"user"_s;
    user.appRole = role;
    setCurrentUser(user);
}

// A GraphQL call to the development server as its sample session.
QJsonObject post(const test::PeerServer &peer, const QString &query)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(peer.address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("authorization", "Bearer " + test::PeerServer::token().toUtf8());
    QNetworkReply *reply
        = network.post(request, QJsonDocument(QJsonObject {{u"query"_s, query}}).toJson());
    // A nested event loop makes the call synchronous. The reply finishes through events, so
    // connecting after the post still catches its signal.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A failed call, or an answer without data, ends as an empty object and not as an error. A
    // field read from it then gives 0, which is why the caller checks that the new document's id
    // is above 0.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(u"data"_s).toObject();
}

// Reads one report page straight from the fetch function, without a page widget, blocking until
// the coroutine is done. The record store is new on each call, so two calls share no rows.
ReportPageResult fetched(TransListFilter filter, int page, int take)
{
    return QCoro::waitFor(fetchTransReportPage(std::move(filter), {page, take},
                                               std::make_shared<TransReportRecords>()));
}

// Field names in column order, so an index found in this list is also the column's index in the
// grid.
QStringList fieldsOf(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.field;
    return out;
}

// One account of the statement as the server sends it. The first debit is ten times the id, so
// account 4 has 40, which the card test looks for; the months without a key here test the reading
// of missing figures.
QJsonObject monthlyAccount(int id, const QJsonArray &labels = {})
{
    return {{u"accountId"_s, id},
            {u"accountName"_s, u"A%1"_s.arg(id)},
            {u"monthLabels"_s, labels},
            {u"debitMonth1"_s, 10.0 * id},
            {u"creditMonth2"_s, 5.0}};
}

// The dialog route shown over the window, once it is.
DialogRoute *shownDialog()
{
    DialogRoute *found = nullptr;
    (void)QTest::qWaitFor([&] {
        // The dialog may appear only after events have run, hence the polling. A route that exists
        // but is hidden does not end the wait.
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((found = qobject_cast<DialogRoute *>(w)) && found->isVisible())
                return true;
        return false;
    });
    return found;
}

} // namespace

// Runs against one development server started for the whole class. Before each test the database,
// texts, access map, user and currencies are set anew, and afterwards the user and profile are put
// back, so tests may change these freely. Other settings, such as the firm's name or the list
// view, are restored by the test that changes them.
class TestAccountReports : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    // A server that does not start fails here, and Qt Test then skips the test functions instead
    // of failing them one by one.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"en"_s);
    }
    void init()
    {
        m_server.freshDatabase();
        // Texts and digits are set apart: labels come out in Persian from here, while numbers
        // follow the profile. Under the "en" profile the expected digits are Arabic-Indic, such as
        // "١٢".
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
        initDefaultAccessMap();
        // The administrator signs in once the default access map is in place, so the screens open
        // with its rights; tests about rights sign in again with another role.
        signInAs(AppRoles::ADMIN);
        // One currency is the plain case, without a currency column. Tests that need more call
        // this again.
        useCurrencies(1);
    }
    // Qt Test runs this after a failed test too, so a seller's sign-in or the "fa" profile does
    // not leak into the next one.
    void cleanup()
    {
        setCurrentUser(guestProfile());
        test::useProfile(u"en"_s);
    }

    // The action letters compare exactly; any other is the account's first balance.
    void logRowsReadTheActionLetters_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("text");
        QTest::newRow("I") << u"I"_s << u"اضافه"_s;
        QTest::newRow("U") << u"U"_s << u"بروزرسانی"_s;
        QTest::newRow("D") << u"D"_s << u"حذف"_s;
        QTest::newRow("lower d") << u"d"_s << u"اولیه حساب"_s;
        // A null text stands for a line whose action is not set at all, as opposed to one holding
        // an unknown letter.
        QTest::newRow("none") << QString() << u"اولیه حساب"_s;
    }
    void logRowsReadTheActionLetters()
    {
        QFETCH(QString, letter);
        QFETCH(QString, text);
        Trans line = lineWith(50, 0);
        // Null is told apart from empty here, so the "none" case leaves the optional without a
        // value.
        if (!letter.isNull())
            line.action = letter;
        const GridRowData row = databaseLogRow(line);
        QCOMPARE(row.value(u"action"_s).toString(), text);
        // The turnover's row must lack the key altogether, even though the same line carries an
        // action letter in most cases.
        QVERIFY(!accountTurnoverRow(line).contains(u"action"_s));
    }

    // The default currency repeats its amounts in the base columns; a currency the list does
    // not hold shows its id and the row still builds.
    void rowCellsOverTheCurrencies()
    {
        useCurrencies(2);
        Trans line = lineWith(120, 0);
        line.debtorRemain = 30;
        GridRowData row = accountTurnoverRow(line);
        // Currency 1 is the default, so the 120 of the creditor cell stands in the base cell
        // unchanged.
        QCOMPARE(row.value(u"creditorBase"_s).toDouble(), 120.0);
        QCOMPARE(row.value(u"currency"_s).toString(), u"C1"_s);
        QCOMPARE(row.value(u"debtorRemain"_s).toDouble(), 30.0);
        QCOMPARE(row.value(u"account"_s).toString(), u"Cab Traders"_s);
        QCOMPARE(row.value(u"date"_s).toString(), formatDateTime(line.date));
        // The table holds ids 1 and 2 only, so 9 has no name to show and the cell falls back to
        // the number.
        line.currencyRef = 9;
        row = accountTurnoverRow(line);
        QCOMPARE(row.value(u"currency"_s).toString(), u"9"_s);
        QCOMPARE(row.value(u"id"_s).toLongLong(), 41);
    }

    // Several currencies add three columns to either report: 14 becomes 17 and 11 becomes 14.
    // Three currencies add no more than two do, so what counts is whether there is more than one.
    // The log itself has three columns more than the turnover.
    void columnsFollowTheCurrencies_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<int>("currencies");
        QTest::addColumn<int>("columns");
        QTest::newRow("log, one currency") << true << 1 << 14;
        QTest::newRow("log, two") << true << 2 << 17;
        QTest::newRow("turnover, one") << false << 1 << 11;
        QTest::newRow("turnover, three") << false << 3 << 14;
    }
    void columnsFollowTheCurrencies()
    {
        QFETCH(bool, log);
        QFETCH(int, currencies);
        QFETCH(int, columns);
        useCurrencies(currencies);
        const QList<GridColumn> grid = transReportColumns(log, severalCurrencies());
        QCOMPARE(grid.size(), columns);
        QCOMPARE(fieldsOf(grid).contains(u"currency"_s), currencies > 1);
        QCOMPARE(fieldsOf(grid).contains(u"dateAct"_s), log);
        // The first column counts the rows in its footer; the empty log later reads its 0 from
        // there.
        QCOMPARE(grid.first().footer, GridFooterKind::Count);
    }

    // The log's and the turnover's dates, user numbers and amounts show in the profile's
    // digits, in the grid and on the cards; the sheet still reads the rows' own text.
    void linesInTheProfilesDigits_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("log");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("ref");
        QTest::newRow("log, persian") << u"fa"_s << true << u"۱۲"_s << u"#۷"_s;
        QTest::newRow("log, kurdish") << u"en"_s << true << u"١٢"_s << u"#٧"_s;
        // The turnover has no acting user, so the expected user stays empty and is not compared.
        QTest::newRow("turnover, persian") << u"fa"_s << false << QString() << u"#۷"_s;
        QTest::newRow("turnover, kurdish") << u"en"_s << false << QString() << u"#٧"_s;
    }
    void linesInTheProfilesDigits()
    {
        QFETCH(QString, profile);
        QFETCH(bool, log);
        QFETCH(QString, user);
        QFETCH(QString, ref);
        test::useProfile(profile);
        // Two currencies bring in the currency column, so the widest set of columns is checked for
        // digits.
        useCurrencies(2);
        Trans line = lineWith(1250, 0);
        line.creditorRemain = 300;
        line.userAct = 12;
        line.action = u"U"_s;
        line.dateAct = *DateTime::fromIso(u"2024-06-01T16:30:00"_s);
        static const QRegularExpression latin(u"[0-9]"_s);

        const GridRowData row = log ? databaseLogRow(line) : accountTurnoverRow(line);
        ReportPageOptions options;
        options.reportKey = u"transReport"_s;
        options.columns = transReportColumns(log, severalCurrencies());
        // The page is answered from memory with this one row, so the grid is tested without asking
        // the server.
        options.fetch = [row](ReportPageRequest) -> QCoro::Task<ReportPageResult> {
            co_return ReportPageResult {{row}, true, std::nullopt};
        };
        PagedGridView frame(options);
        frame.reload();
        QTRY_COMPARE(frame.loadedRows(), 1);
        const DataGrid &grid = *frame.grid();
        GridModel *model = frame.grid()->model();
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString field = model->columns().at(c).field;
            const QString text = model->data(model->index(0, c), Qt::DisplayRole).toString();
            // The currency column is left out because its name, C1, has a Latin digit of its own.
            // Empty cells prove nothing and are skipped, and the field name is kept in front so a
            // failure tells which cell it was.
            if (field != u"description"_s && field != u"currency"_s && !text.isEmpty())
                shown << field + u'=' + text;
        }
        QVERIFY2(!shown.join(u' ').contains(latin), qPrintable(shown.join(u' ')));
        const int dateColumn = int(fieldsOf(model->columns()).indexOf(u"date"_s));
        // indexOf gives -1 for a missing field, so this also proves that the date column is there,
        // after the first one.
        QVERIFY(dateColumn > 0);
        if (log)
            QVERIFY(shown.contains(u"userAct="_s + user));
        const GridSheet sheet = gridSheet(grid);
        QVERIFY(sheet.rows.first().contains(formatDateTime(line.date)));
        // contains on a string list compares whole cells, so the amount must be exactly "1250":
        // Latin digits, no grouping and no currency sign.
        QVERIFY(sheet.rows.first().contains(u"1250"_s));

        TransLineCard card(line, {.log = log});
        QStringList texts;
        // Gathering the text of each label on the card catches a Latin digit in parts that have no
        // accessor of their own.
        for (QLabel *l : card.findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(!texts.join(u' ').contains(latin), qPrintable(texts.join(u' ')));
        QVERIFY(texts.contains(ref));
        if (log)
            QCOMPARE(card.userActLabel()->text(), user);
        else
            QVERIFY(card.remainLabel()->text().startsWith(
                toLocalDigits(currentProfile(), formatAmount(300, {.currency = 1}))));
    }

    // The sign, the amount and its chip of a card; the status of the turnover's card.
    void cardFigures_data()
    {
        // Pins which figure a card picks. The plain creditor and debtor go before the reserved
        // ones: debtor 20 with creditor reserved 50 shows "-" and 20. Reserved figures count when
        // the plain ones are zero, and a line of zeros shows as an increase of 0.
        QTest::addColumn<Trans>("line");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("amount");
        QTest::newRow("creditor reserved")
            << lineWith(0, 0, 50, 0) << u"+"_s << u"افزایش"_s << 50.0;
        QTest::newRow("debtor reserved") << lineWith(0, 0, 0, 50) << u"-"_s << u"کاهش"_s << 50.0;
        QTest::newRow("all zero") << lineWith(0, 0) << u"+"_s << u"افزایش"_s << 0.0;
        QTest::newRow("debtor before reserved")
            << lineWith(0, 20, 50, 0) << u"-"_s << u"کاهش"_s << 20.0;
    }
    void cardFigures()
    {
        QFETCH(Trans, line);
        QFETCH(QString, sign);
        QFETCH(QString, change);
        QFETCH(double, amount);
        TransLineCard card(line, {.log = true});
        QCOMPARE(card.signLabel()->text(), sign);
        QCOMPARE(card.changeLabel()->text(), change);
        // The label keeps the bare number as a property, so the amount can be compared without its
        // digits, grouping or currency.
        QCOMPARE(card.amountLabel()->property("value").toDouble(), amount);
        // The tone goes with the sign: minus is shown as an error, plus as primary, including the
        // line of zeros.
        QCOMPARE(card.amountLabel()->property("tone").toString(),
                 sign == u"-"_s ? u"error"_s : u"primary"_s);
        // A log line without user and action still shows its change: user 0, the first balance.
        QVERIFY(card.changeBox());
        QCOMPARE(card.userActLabel()->text(), u"٠"_s);
        QCOMPARE(card.actionLabel()->text(), u"اولیه حساب"_s);
    }

    void turnoverCardStatus()
    {
        // Neither remain is set on this line, so it stands for a zero balance: shown on the
        // creditor side, in the primary tone and with a closing " =".
        TransLineCard even(lineWith(10, 0), {});
        QCOMPARE(even.statusLabel()->text(), u"بستانکار"_s);
        QCOMPARE(even.remainLabel()->property("tone").toString(), u"primary"_s);
        QVERIFY(even.remainLabel()->text().endsWith(u" ="_s));
        QVERIFY(even.remainLabel()->text().startsWith(
            toLocalDigits(currentProfile(), formatAmount(0, {.currency = 1}))));
        Trans owing = lineWith(0, 10);
        // A debtor remain of 70 turns the status, the tone and the mark: debtor, error and no "=".
        owing.debtorRemain = 70;
        TransLineCard debtor(owing, {});
        QCOMPARE(debtor.statusLabel()->text(), u"بدهکار"_s);
        QCOMPARE(debtor.remainLabel()->property("tone").toString(), u"error"_s);
        QVERIFY(!debtor.remainLabel()->text().contains(u'='));
        TransLineCard hidden(owing, {.showAccount = false});
        // The label is not made at all when the account is hidden, so the accessor gives null;
        // code that uses it has to check.
        QVERIFY(!hidden.accountLabel());
    }

    // Edit and Delete follow the rights on the line's kind, with the owner's acts on the
    // user's own lines; a pre-invoice is no exception.
    void lineRights_data()
    {
        // Role and kind travel as plain integers and are cast back in the test. The seller's two
        // rows differ only in who owns the line, so they show that the owner's rights decide
        // there, while the manager may act on a line that is not his.
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::newRow("seller, own pre-invoice")
            << int(AppRoles::SELLER) << int(TransType::PreSell) << true << true << true;
        QTest::newRow("seller, another's pre-invoice")
            << int(AppRoles::SELLER) << int(TransType::PreSell) << false << false << false;
        QTest::newRow("visitor, another's pre-invoice")
            << int(AppRoles::VISITOR) << int(TransType::PreSell) << false << false << false;
        QTest::newRow("manager, any sale")
            << int(AppRoles::MANAGER) << int(TransType::Sell) << false << true << true;
    }
    void lineRights()
    {
        QFETCH(int, role);
        QFETCH(int, kind);
        QFETCH(bool, own);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        signInAs(AppRoles(role), 5);
        Trans line = lineWith(0, 30);
        line.type = TransType(kind);
        // The signed-in user is 5, so an owner of 6 makes the line another's.
        line.ownerRef = own ? 5 : 6;
        // Read after the sign-in, because the session's access belongs to the current user.
        const UserAccess access = sessionUserAccess();
        QCOMPARE(turnoverLineMayEdit(line, access, 5), edit);
        QCOMPARE(turnoverLineMayDelete(line, access, 5), remove);
    }

    void noDeleteWithoutTheRightOnSell()
    {
        Trans sale = lineWith(0, 30);
        sale.type = TransType::Sell;
        // Update on sales is granted and Delete is not, so the two buttons must part ways on one
        // and the same card.
        const UserAccess noDelete
            = test::accessOf(u"ku"_s, AppRoles::SELLER, {{TransType::Sell, Act::Update}});
        // The rights are worked out beforehand and given to the card as flags, the same two
        // functions that lineRights checks.
        TransLineCard card(sale,
                           {.mayEdit = turnoverLineMayEdit(sale, noDelete, 5),
                            .mayDelete = turnoverLineMayDelete(sale, noDelete, 5)});
        QVERIFY(card.button(u"edit"_s));
        QVERIFY(!card.button(u"delete"_s));
        // Order and print do not hang on the Edit or Delete flags.
        QVERIFY(card.button(u"order"_s) && card.button(u"print"_s));
    }

    // The log's letters travel as "action"; none chosen, or an empty text, sends null.
    void actionLettersAreSent_data()
    {
        QTest::addColumn<std::optional<QString>>("letters");
        QTest::addColumn<QJsonValue>("sent");
        QTest::newRow("none") << std::optional<QString>() << QJsonValue(QJsonValue::Null);
        // This text is empty but not null, so the optional holds a value; it still has to be sent
        // as null.
        QTest::newRow("empty") << std::optional<QString>(u""_s) << QJsonValue(QJsonValue::Null);
        // The letters go out in the order they were chosen and are not sorted.
        QTest::newRow("U then I") << std::optional<QString>(u"UI"_s) << QJsonValue(u"UI"_s);
    }
    void actionLettersAreSent()
    {
        QFETCH(std::optional<QString>, letters);
        QFETCH(QJsonValue, sent);
        TransListFilter f;
        f.action = letters;
        // A missing key would read as Undefined, which is not equal to Null, so this also proves
        // that "action" is sent when no letter is chosen.
        QCOMPARE(transListVariables(f).toObject().value(u"action"_s), sent);
    }

    // Only the tiles lead to the table; the other views lead to the tiles. Toggling twice from the
    // item view therefore ends in the table and not back where it began.
    void viewToggles()
    {
        QCOMPARE(toggledReportView(ListViewMode::ITEM), ListViewMode::TILE);
        QCOMPARE(toggledReportView(ListViewMode::TILE), ListViewMode::TABLE);
        QCOMPARE(toggledReportView(ListViewMode::TABLE), ListViewMode::TILE);
        QCOMPARE(toggledReportView(ListViewMode::TILE2), ListViewMode::TILE);
    }

    // The roll printouts read back: 80 mm wide, 50 points a line and 80 for the header; the
    // receipts 500 and 380 points high.
    void rollPrintoutsReadBack()
    {
        Trans zeroRef = lineWith(25, 0);
        // With no reference to print, the line is expected to show its own id, 9876, in place of
        // "#0".
        zeroRef.idRef = 0;
        zeroRef.id = 9876;
        const QList<Trans> lines {lineWith(10, 0), lineWith(0, 0), zeroRef, lineWith(0, 4)};
        const TransLinesPrintJob job = transLinesPrintJob(lines, u"Cab Traders"_s);
        // Four lines go in and three come out: the line of zeros has nothing to print and is
        // dropped.
        QCOMPARE(job.lines.size(), 3);
        // Three lines of 50 points and the header's 80 make 230.
        QCOMPARE(job.pageHeight, 230.0);
        // 14.17 points are 5 mm, at 72 points to 25.4 mm; the page width of 226.77 is 80 mm by the
        // same rule.
        QVERIFY(qAbs(job.format.marginLeft - 14.17) < 0.01);
        ReadPdf pdf(transLinesPdf(job));
        QCOMPARE(pdf.document.pageCount(), 1);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 226.77) < 0.05);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).height() - 230) < 0.05);
        const QString text = pdf.text();
        // The page runs right to left; the reader gives the row in either order.
        QVERIFY2(text.contains(u"9876#"_s) || text.contains(u"#9876"_s), qPrintable(text));
        QVERIFY(!text.contains(u"#0"_s) && !text.contains(u"0#"_s));
        QVERIFY(text.contains(u"CabTraders"_s));

        // The single line is dropped as well, which leaves a page of the header's 80 points. It
        // must still be a readable page with text, not an empty file.
        ReadPdf empty(transLinesPdf(transLinesPrintJob({lineWith(0, 0)}, QString())));
        QCOMPARE(empty.document.pageCount(), 1);
        QVERIFY(qAbs(empty.document.pagePointSize(0).height() - 80) < 0.05);
        QVERIFY(!empty.text().isEmpty());

        Doc doc;
        doc.id = 12;
        doc.type = TransType::CashRecDoc;
        ReadPdf receipt(buildRollPrintPdf(receiptPrintJob(lineWith(10, 0))));
        ReadPdf docReceipt(buildRollPrintPdf(documentReceiptPrint(doc)));
        QVERIFY(qAbs(receipt.document.pagePointSize(0).height() - 500) < 0.05);
        // A lower bound only, unlike the line's receipt, whose height is fixed at 500.
        QVERIFY(docReceipt.document.pagePointSize(0).height() >= 380 - 0.05); // grows to hold its head
        QVERIFY(qAbs(docReceipt.document.pagePointSize(0).width() - 226.77) < 0.05);
        // Under the firm's name and telephone and "receipt" with the kind, the head dates the
        // document and the print; the print time stands in parentheses, the only ones while
        // the document has no attachment reference, which follows its id in parentheses.
        const ServerSettings settingsBefore = serverSettings();
        // Settings are shared by the whole process, so a copy was taken first and is put back once
        // the heads are checked.
        serverSettings().companyName = u"KelvoShop"_s;
        serverSettings().factorTel = u"07501112233"_s;
        doc.date = DateTime(2026, 4, 2, 8, 30);
        const QString printed = ReadPdf(buildRollPrintPdf(documentReceiptPrint(doc))).text();
        for (const QString &part : {u"KelvoShop"_s, u"07501112233"_s, u"2026-04-02"_s,
                                    QDate::currentDate().toString(u"yyyy-MM-dd"_s)})
            QVERIFY2(printed.contains(part), qPrintable(part + u" in "_s + printed));
        // The print time accounts for the one pair. A second pair would mean that an empty
        // attachment reference had been printed as "()".
        QCOMPARE(printed.count(u'('), 1);
        QCOMPARE(printed.count(u')'), 1);
        const QDateTime at(QDate(2026, 5, 3), QTime(9, 5, 7));
        // Passing the print time in makes the head predictable. Under this profile the hours,
        // minutes and seconds are not padded, so five past nine reads "9:5:7".
        const QString head = buildRollReceiptHeader(documentReceiptPrint(doc), at);
        for (const QString &part :
             {u"(2026-05-03 9:5:7)"_s, Tr {u"پسوڵە"_s, u"رسید"_s, u"receipt"_s}.str(),
              Tr {u"بەرواری دروستکردن"_s, u"تاریخ ایجاد"_s, u"Date Create"_s}.str(),
              Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}.str()})
            QVERIFY2(head.contains(part), qPrintable(part));
        // A line's receipt: the firm, "receipt" with the line's kind and its date.
        Trans paid = lineWith(10, 0);
        paid.date = DateTime(2026, 4, 2, 8, 30);
        const QString lineHead = ReadPdf(buildRollPrintPdf(receiptPrintJob(paid))).text();
        QVERIFY2(lineHead.contains(u"KelvoShop"_s) && lineHead.contains(u"2026-04-02"_s),
                 qPrintable(lineHead));
        QVERIFY(buildRollReceiptHeader(receiptPrintJob(paid))
                    .contains(Tr {u"پسوڵە"_s, u"رسید"_s, u"receipt"_s}.str()));
        // Put back before the last printout, which looks only at the document's id and reference.
        serverSettings() = settingsBefore;
        doc.attachRef = u"A17"_s;
        const QString referenced = ReadPdf(buildRollPrintPdf(documentReceiptPrint(doc))).text();
        // Right-to-left layout lets the reader return id and reference in either order and with
        // the parentheses mirrored, so four spellings of the same print are accepted.
        QVERIFY2(referenced.contains(u"12(A17)"_s) || referenced.contains(u"(A17)12"_s)
                     || referenced.contains(u")A17(12"_s) || referenced.contains(u"12)A17("_s),
                 qPrintable(referenced));
    }

    // A zero remain or amount prints as a bare "0", with no side and no sign. Otherwise the side
    // follows the remain and the sign follows the amount, and the reserved 8 stands in where the
    // plain figures are zero.
    void rollLineTexts_data()
    {
        QTest::addColumn<Trans>("line");
        QTest::addColumn<QString>("remain");
        QTest::addColumn<QString>("amount");
        Trans credited = lineWith(10, 0);
        credited.creditorRemain = 40;
        Trans owing = lineWith(0, 0, 0, 8);
        owing.debtorRemain = 15;
        QTest::newRow("all zero") << lineWith(0, 0) << u"0"_s << u"0"_s;
        QTest::newRow("credit") << credited << formatAmount(40) + u" بستانکار"_s
                                << u"+"_s + formatAmount(10);
        QTest::newRow("debtor reserved")
            << owing << formatAmount(15) + u" بدهکار"_s << u"-"_s + formatAmount(8);
    }
    void rollLineTexts()
    {
        QFETCH(Trans, line);
        QFETCH(QString, remain);
        QFETCH(QString, amount);
        QCOMPARE(turnoverRemainText(line), remain);
        QCOMPARE(turnoverAmountText(line), amount);
    }

    // The profile changes the calendar as well as the form: "en" gives the Gregorian date with
    // unpadded time, "fa" the Solar Hijri date with padded time. The same moment is 2024-05-03 and
    // 1403/02/14, in Latin digits both times.
    void printTimeByProfile()
    {
        const QDateTime at(QDate(2024, 5, 3), QTime(9, 5, 7));
        QCOMPARE(formatPrintDateTime(at), u"2024-05-03 9:5:7"_s);
        test::useProfile(u"fa"_s);
        QCOMPARE(formatPrintDateTime(at), u"1403/02/14 09:05:07"_s);
    }

    // The server's log: a document's line inserted, changed and removed shows "I", "U" and "D"
    // with the acting user and time; the letters U then I ask only those kinds.
    void logOfInsertUpdateDelete()
    {
        // The three mutations below leave one journal line with three log entries. Its description
        // "logged" is what later sets these entries apart from the sample's own log.
        const QJsonObject made
            = post(m_server.peer,
                   u"mutation { DocCreate(newdocData: {subject: \"log\", Transactions: ["
                   "{accountRef: 1101001, codingRef: 1101, typeRef: 1, debtor: 5, description: "
                   "\"logged\"}]}) "
                   "{ id } }"_s);
        const int doc = made.value(u"DocCreate"_s).toObject().value(u"id"_s).toInt();
        QVERIFY(doc > 0);
        TransListFilter logs;
        logs.logs = true;
        // Narrows the log to the line made above, so the exact row counts hold whatever else the
        // log contains.
        logs.contain = u"logged"_s;
        ReportPageResult page = fetched(logs, 1, 20);
        QVERIFY(!page.error);
        QCOMPARE(page.rows.size(), 1);
        // The update needs the line's own id, so that it changes this line and the log shows "U"
        // under the same id.
        const qint64 lineId = page.rows.first().value(u"id"_s).toLongLong();
        post(m_server.peer,
             u"mutation { DocUpdate(updatedocData: {id: %1, Transactions: ["
             "{id: %2, accountRef: 1101001, codingRef: 1101, typeRef: 1, debtor: 9, "
             "description: \"logged\"}]}) { id } }"_s.arg(doc)
                 .arg(lineId));
        // Removing the document takes its line with it, and that is logged as the line's own
        // removal.
        post(m_server.peer, u"mutation { DocRemove(id: %1) { id } }"_s.arg(doc));

        page = fetched(logs, 1, 20);
        QStringList actions;
        for (const GridRowData &row : page.rows) {
            // The entries share the line's id, so an id alone does not identify a row of the log.
            QCOMPARE(row.value(u"id"_s).toLongLong(), lineId);
            QVERIFY(!row.value(u"dateAct"_s).toString().isEmpty());
            QVERIFY(!row.value(u"userAct"_s).toString().isEmpty());
            actions << row.value(u"action"_s).toString();
        }
        // Newest first: the removal, then the change, then the insertion.
        QCOMPARE(actions, (QStringList {u"حذف"_s, u"بروزرسانی"_s, u"اضافه"_s}));

        // Chips U then I: "UI", and the server answers those kinds only.
        logs.action = QString();
        // Each toggle appends its letter to the text, so the order of the taps is the order sent.
        toggleActionLetter(logs.action, u'U');
        toggleActionLetter(logs.action, u'I');
        QCOMPARE(logs.action.value_or(QString()), u"UI"_s);
        page = fetched(logs, 1, 20);
        actions.clear();
        for (const GridRowData &row : page.rows)
            actions << row.value(u"action"_s).toString();
        // The answer keeps the log's order, newest first. Only the removal is gone, and the order
        // of the letters plays no part.
        QCOMPARE(actions, (QStringList {u"بروزرسانی"_s, u"اضافه"_s}));
    }

    // The log grid through its page: a first page of 20, then load-all shows every line once;
    // an empty log counts 0; a failed page shows its error with Retry in the grid and the cards.
    void logGridLoadAllAndFailure()
    {
        test::FeatureFixture fixture;
        auto *page = fixture.show(new DatabaseLogReportPage(fixture.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() >= 20, 10000);
        // Load-all is asked for once the grid is idle, so its request is not mixed up with the
        // first page's.
        QTRY_VERIFY(!frame->isFetching());
        frame->loadAllRows();
        QTRY_VERIFY_WITH_TIMEOUT(frame->reachedLastPage(), 10000);
        // Load-all does not carry on from the pages already shown: it asks for page 1 again with a
        // large take, and that answer must replace the first 20 rows and not be added to them.
        QCOMPARE(frame->requests().last(), (ReportPageRequest {1, reportLoadAllTake}));
        // Counted by a read of its own with the page's filter, so the grid is checked against the
        // server and not against itself.
        const int total = int(fetched(page->filter(), 1, 5000).rows.size());
        // More than two pages of 20, without which load-all would show little.
        QVERIFY(total > 40);
        QCOMPARE(frame->loadedRows(), total);
        // A line changed twice stands in the log three times: each entry once.
        QSet<QString> ids;
        for (const Trans &line : page->gridRecords())
            ids.insert(u"%1 %2 %3"_s.arg(line.id).arg(
                line.action.value_or(QString()), line.dateAct ? line.dateAct->toIso() : QString()));
        QCOMPARE(ids.size(), qsizetype(total));

        // The fault strikes twice: once for the grid's reload and once for the cards' first page.
        // The cards' Retry is the third call and goes through.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"status"_s},
                                             {u"status"_s, 500},
                                             {u"operation"_s, u"transactionLogs"_s},
                                             {u"count"_s, 2}}}});
        frame->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!frame->errorPanel()->errorText().isEmpty(), 10000);
        QCOMPARE(frame->loadedRows(), 0);
        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards()->errorPanel()->errorText().isEmpty(), 10000);
        QVERIFY(page->cards()->items().isEmpty());
        // A failed page must not pass for the end of the list, or there would be nothing left to
        // retry.
        QVERIFY(!page->cards()->atEnd());
        page->cards()->errorPanel()->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->cards()->items().size() >= 20, 10000);
        // The failed first page, then the same page again.
        QCOMPARE(page->cards()->pagesAsked().mid(0, 2), (QList<int> {1, 1}));

        // A text that matches nothing gives a true empty answer, which ends the list without an
        // error, unlike the failure above.
        page->search(u"no line holds this"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page->cards()->atEnd(), 10000);
        QVERIFY(page->cards()->items().isEmpty());
        page->toggleView();
        // The grid's Retry reads with the searched text now in the filter, so it reaches the last
        // page with no rows and a footer of 0.
        frame->errorPanel()->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(frame->reachedLastPage(), 10000);
        QCOMPARE(frame->grid()->model()->rowCount(), 0);
        QCOMPARE(frame->grid()->footerText(0), toLocalDigits(currentProfile(), u"0"_s));
    }

    // A preset for another account reloads the open turnover, grid and cards; the cards hide
    // their account row and the heading names the account. Picking returns the ticked lines.
    void presetAccountAndPicking()
    {
        test::FeatureFixture fixture;
        const QJsonArray lines = test::serverRows(m_server.peer, u"accounting.lines"_s);
        // The map is sorted by account, so the first two keys are a repeatable choice of two
        // accounts that do have lines.
        QMap<qint64, int> perAccount;
        for (const QJsonValue &l : lines)
            ++perAccount[l.toObject().value(u"accountRef"_s).toInteger()];
        QVERIFY(perAccount.size() >= 2);
        const qint64 first = perAccount.firstKey();
        const qint64 second = std::next(perAccount.begin()).key();
        // Set before the page is built, so its first load is already for this account.
        presetTurnoverForAccount(*fixture.scope, first, u"First"_s);
        auto *page = fixture.show(new AccountTurnoverReportPage(fixture.context(), true));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() > 0 && !frame->isFetching(), 10000);
        presetTurnoverForAccount(*fixture.scope, second, u"Second"_s);
        // Right after a preset the old rows may still be there and no fetch may have begun, so
        // being idle is not enough. The wait also looks at whose line comes first.
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isFetching() && frame->loadedRows() > 0
                                     && page->gridRecords().first().accountRef == second,
                                 10000);
        for (const Trans &line : page->gridRecords())
            QCOMPARE(line.accountRef, second);

        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards()->items().isEmpty() && !page->cards()->isLoading(),
                                 10000);
        QCOMPARE(page->accountHeading()->text(), u"Second"_s);
        for (TransLineCard *card : page->cards()->cards()) {
            QVERIFY(!card->accountLabel());
            QCOMPARE(card->line().accountRef, second);
        }
        // The cards shown, a preset for the first account loads them again.
        presetTurnoverForAccount(*fixture.scope, first, u"First"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards()->isLoading() && !page->cards()->cards().isEmpty()
                                     && page->cards()->cards().first()->line().accountRef == first,
                                 10000);
        QCOMPARE(page->accountHeading()->text(), u"First"_s);
        for (TransLineCard *card : page->cards()->cards())
            QCOMPARE(card->line().accountRef, first);
        presetTurnoverForAccount(*fixture.scope, second, u"Second"_s);
        // Two cards are waited for, because two are ticked below.
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards()->isLoading() && page->cards()->cards().size() >= 2
                                     && page->cards()->cards().first()->line().accountRef == second,
                                 10000);
        // Pick mode: the foot row starts with the pick button, two ticked cards come back.
        QLayout *foot = page->footRow()->layout();
        QCOMPARE(foot->itemAt(0)->widget(), page->pickButton());
        QVERIFY(page->cards()->cards().size() >= 2);
        page->cards()->cards().at(0)->tick()->setChecked(true);
        page->cards()->cards().at(1)->tick()->setChecked(true);
        QList<Trans> picked;
        // The slot fills a local list by reference. The click emits the signal directly, so the
        // list is ready on the next line.
        connect(page, &TransReportPage::linesPicked, this,
                [&](const QList<Trans> &l) { picked = l; });
        page->pickButton()->click();
        QCOMPARE(picked.size(), 2);
        // The picked lines come back in the order of the cards.
        QCOMPARE(picked.at(0).id, page->cards()->cards().at(0)->line().id);
    }

    // The grid row's open button asks the lists to open the line's document (a GET with the
    // line).
    void openFromTheGrid()
    {
        test::FeatureFixture fixture;
        auto *page = fixture.show(new AccountTurnoverReportPage(fixture.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() > 0 && !frame->isFetching(), 10000);
        const GridRowData row = frame->grid()->model()->displayedRow(0);
        // The signal is emitted by hand, with the row as the button would give it, so the test
        // covers what the page does with it and not the drawing of the button.
        Q_EMIT frame->grid()->rowActionTriggered(GridRowAction::Edit,
                                                 {u""_s, 0, row, frame->grid()});
        const ApiResult<Trans> &posted = fixture.scope->notifier(transResultProvider)->state();
        QCOMPARE(posted.actionType, ActionType::GET);
        // Without data the default line stands in, so a missing answer shows up as a wrong id and
        // not as a read of an empty value.
        QCOMPARE(posted.data().value_or(Trans()).id, row.value(u"id"_s).toLongLong());
    }

    // The cards' Filters starts again from page 1 even when the dialog is cancelled, in the
    // log as in the turnover.
    void filtersCancelledStartFromPageOne_data()
    {
        QTest::addColumn<bool>("log");
        QTest::newRow("database log") << true;
        QTest::newRow("turnover") << false;
    }
    void filtersCancelledStartFromPageOne()
    {
        QFETCH(bool, log);
        test::FeatureFixture fixture;
        TransReportPage *page = nullptr;
        if (log)
            page = fixture.show(new DatabaseLogReportPage(fixture.context()));
        else
            page = fixture.show(new AccountTurnoverReportPage(fixture.context()));
        QTRY_VERIFY_WITH_TIMEOUT(page->frame()->loadedRows() > 0 && !page->frame()->isFetching(),
                                 10000);
        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(page->cards()->items().size() >= 20 && !page->cards()->isLoading(),
                                 10000);
        // Page 2 has to be asked first, otherwise a list that simply stayed where it was would
        // look the same as one starting again.
        page->cards()->loadNext();
        QTRY_VERIFY_WITH_TIMEOUT(
            page->cards()->pagesAsked().contains(2) && !page->cards()->isLoading(), 10000);
        // The number of pages asked so far is also the index of the next entry, which is how the
        // page asked after the dialog is found.
        const qsizetype asked = page->cards()->pagesAsked().size();
        // The call returns while its dialog is still open, and the rest of it runs once the dialog
        // closes.
        page->runFilters();
        DialogRoute *dialog = shownDialog();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(page->cards()->pagesAsked().size() > asked, 10000);
        QCOMPARE(page->cards()->pagesAsked().at(asked), 1);
        QCOMPARE(page->filter().page, 1);
    }

    // The statement's Filters: Cancel asks nothing, OK asks again.
    void monthlyFiltersCancelAndOk()
    {
        test::FeatureFixture fixture;
        auto *page = fixture.show(new MonthlyAccountReportPage(fixture.context()));
        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!page->cardRows().isEmpty(), 10000);
        const int before = m_server.peer.requestCount(u"accountMonthlyReport"_s);
        // Starts as true so that the false of a cancelled dialog can be seen to arrive.
        bool answer = true;
        QCoro::connect(page->runFilters(), page, [&](bool a) { answer = a; });
        DialogRoute *dialog = shownDialog();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(!answer);
        test::letTurnsPass();
        QTest::qWait(200); // a while in which nothing may be asked
        QCOMPARE(m_server.peer.requestCount(u"accountMonthlyReport"_s), before);

        QCoro::connect(page->runFilters(), page, [&](bool a) { answer = a; });
        dialog = shownDialog();
        QVERIFY(dialog);
        QPushButton *ok = nullptr;
        // The button is found by its Persian label, which depends on the texts chosen in init.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == u"تایید"_s)
                ok = b;
        QVERIFY(ok);
        ok->click();
        QTRY_VERIFY(answer);
        // Exactly one query more than before: the cancelled run added none and OK does not ask
        // twice.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"accountMonthlyReport"_s), before + 1,
                                  10000);
    }

    // Delete on a sale's card asks first; a removal that fails (the server knows no invoice
    // behind the sample's sale lines) leaves the line where it is, on the card and on the server.
    void refusedDeleteLeavesTheLine()
    {
        test::FeatureFixture fixture;
        presetTurnoverForKinds(*fixture.scope, {TransType::Sell}, {});
        // The page takes its view from this setting as it is built, so the tiles are set just for
        // the construction and the table is put back at once for the tests that follow.
        settingValues().transListView = int(ListViewMode::TILE);
        auto *page = fixture.show(new AccountTurnoverReportPage(fixture.context()));
        settingValues().transListView = int(ListViewMode::TABLE);
        QVERIFY(!page->showsGrid());
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards()->items().isEmpty() && !page->cards()->isLoading(),
                                 10000);
        const qsizetype shown = page->cards()->cards().size();
        TransLineCard *card = page->cards()->cards().first();
        // Kept as a copy, so the comparison after the refused removal does not depend on the card
        // still being there.
        const Trans line = card->line();
        QCOMPARE(line.type, TransType::Sell);
        QVERIFY(card->button(u"delete"_s));
        ChoiceDialog *ask = nullptr;
        const auto asked = [&] {
            return QTest::qWaitFor([&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if ((ask = qobject_cast<ChoiceDialog *>(w)) && ask->isVisible())
                        return true;
                return false;
            });
        };
        // The right is gone by the time the question is answered: nothing is removed.
        const ActionType before = fixture.scope->notifier(transResultProvider)->state().actionType;
        card->button(u"delete"_s)->click();
        QVERIFY(asked());
        // The rights are taken away while the question is open, so the answer alone must not be
        // enough: the right has to be checked again after it.
        denyAllAccess();
        signInAs(AppRoles::SELLER);
        ask->button(1)->click();
        test::letTurnsPass();
        QTest::qWait(300); // a while in which nothing may be removed
        QCOMPARE(fixture.scope->notifier(transResultProvider)->state().actionType, before);
        // With the rights back, the same button must reach the server this time, so the refusal
        // below is the server's own.
        initDefaultAccessMap();
        signInAs(AppRoles::ADMIN);

        card->button(u"delete"_s)->click();
        QVERIFY(asked());
        ask->button(1)->click();
        // The refusal may arrive as a message or as an exception, and either ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            fixture.scope->notifier(transResultProvider)->state().errorText().has_value()
                || fixture.scope->notifier(transResultProvider)->state().exception(),
            10000);
        QCOMPARE(page->cards()->cards().size(), shown);
        QCOMPARE(page->cards()->cards().first()->line().id, line.id);
        // The failure is announced as a removal that went wrong, so a listener must look at the
        // error before taking a row away.
        QCOMPARE(fixture.scope->notifier(transResultProvider)->state().actionType, ActionType::DEL);
        bool stored = false;
        // Read from the server's own tables, since the card staying on screen does not prove that
        // the line is still stored.
        for (const QJsonValue &l : test::serverRows(m_server.peer, u"accounting.lines"_s))
            stored = stored || l.toObject().value(u"id"_s).toInteger() == line.id;
        QVERIFY(stored);
    }

    void noPickButtonOutsidePickMode()
    {
        // Built without the pick flag, the page makes no pick button at all, and the foot row
        // starts with the refresh button instead.
        test::FeatureFixture fixture;
        auto *page = fixture.show(new AccountTurnoverReportPage(fixture.context()));
        QVERIFY(!page->pickButton());
        QVERIFY(
            qobject_cast<ScrollTopRefreshButton *>(page->footRow()->layout()->itemAt(0)->widget()));
    }

    // The statement's labels: two given, then "month 3" to "month 6"; an empty one is missing.
    void monthTitles()
    {
        MonthlyAccountRow row;
        row.monthLabels = {u"Farvardin"_s, u"Ordibehesht"_s};
        const QList<GridColumn> columns = monthlyReportColumns(row);
        // Three leading columns and a debit and a credit for six months make 15. Month n has its
        // debit at 1 + 2n and its credit at 2 + 2n: month 2's credit is column 6, month 3's debit
        // column 7 and month 6's credit column 14.
        QCOMPARE(columns.size(), 15);
        QCOMPARE(columns.at(3).title, u"بدهکار Farvardin"_s);
        QCOMPARE(columns.at(6).title, u"بستانکار Ordibehesht"_s);
        QCOMPARE(columns.at(7).title, u"بدهکار ماه 3"_s);
        QCOMPARE(columns.at(14).title, u"بستانکار ماه 6"_s);
        // An empty label keeps its place, so the second month does not slide into the first.
        row.monthLabels = {QString(), u"Ordibehesht"_s};
        QCOMPARE(monthLabel(row, 1), u"ماه 1"_s);
        QCOMPARE(monthLabel(row, 2), u"Ordibehesht"_s);
        QVERIFY(monthlyAccountGridRow(row).value(u"lastCreditorDate"_s).toString().isEmpty());
        row.lastCreditorDate = u"2024-05-03T10:00:00.000Z"_s;
        // Only the day is kept of the server's time stamp.
        QCOMPARE(monthlyCreditorDate(row), u"2024-05-03"_s);
        QString error;
        // The account's id is enough for a row to be read; the labels, dates and figures may be
        // missing.
        const auto read = monthlyAccountRowFromJson(QJsonObject {{u"accountId"_s, 12.0}}, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->accountId, 12);
    }

    // 250 accounts come in pages of 100, 100 and 50, each a query of its own, the third the
    // last; offline nothing is asked and both views say the report is online only.
    void monthlyPagesAndOffline()
    {
        QJsonArray accounts;
        for (int i = 1; i <= 250; ++i)
            accounts.append(monthlyAccount(i, {u"Farvardin"_s, u"Ordibehesht"_s}));
        m_server.peer.control({{u"reports"_s, QJsonObject {{u"monthlyAccounts"_s, accounts}}}});
        test::FeatureFixture fixture;
        auto *page = fixture.show(new MonthlyAccountReportPage(fixture.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() == 100 && !frame->isFetching(), 10000);
        QCOMPARE(frame->grid()->column(3).title, u"بدهکار Farvardin"_s);
        QCOMPARE(frame->grid()->column(7).title, u"بدهکار ماه 3"_s);
        while (!frame->reachedLastPage()) {
            frame->fetchNextPage();
            QTRY_VERIFY_WITH_TIMEOUT(!frame->isFetching(), 10000);
        }
        QCOMPARE(frame->loadedRows(), 250);
        // The third page holds 50 of a possible 100, and that ends the reading without a fourth,
        // empty query.
        QCOMPARE(frame->requests().size(), 3);
        QCOMPARE(m_server.peer.requestCount(u"accountMonthlyReport"_s), 3);

        // A server error is no empty statement: its text with Retry, and Retry reads it.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"status"_s},
                                             {u"status"_s, 500},
                                             {u"operation"_s, u"accountMonthlyReport"_s}}}});
        frame->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!frame->errorPanel()->errorText().isEmpty(), 10000);
        QCOMPARE(frame->loadedRows(), 0);
        // After an error the grid must not claim to be complete, as it rightly did after the 250
        // rows.
        QVERIFY(!frame->reachedLastPage());
        frame->errorPanel()->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() == 100 && !frame->isFetching(), 10000);

        // Starts the server's request count again from zero, so the 0 at the end speaks for the
        // offline part alone.
        m_server.peer.reset();
        m_server.setRoad(WorkMode::Offline, true);
        frame->reload();
        QTRY_COMPARE_WITH_TIMEOUT(frame->errorPanel()->errorText(), monthlyReportOfflineText(),
                                  10000);
        // Asked relative to the panel, so the result does not depend on whether the window itself
        // is on screen.
        QVERIFY(frame->errorPanel()->retryButton()->isVisibleTo(frame->errorPanel()));
        page->toggleView();
        QTRY_COMPARE_WITH_TIMEOUT(page->cardsText(), monthlyReportOfflineText(), 10000);
        QCOMPARE(m_server.peer.requestCount(u"accountMonthlyReport"_s), 0);
    }

    // The statement's account numbers, dates and amounts show in the profile's digits, also
    // once the first answer has retitled the months; a sort and the sheet read the values.
    void monthlyCellsInTheProfilesDigits_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("account");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("amounts");
        // Accounts and amounts are listed in ascending order of the debit, the order expected
        // after the sort. The date changes its digits but stays Gregorian under both profiles, and
        // the "$" shows under "fa" only.
        QTest::newRow("persian") << u"fa"_s << QStringList {u"۷"_s, u"۱۲"_s, u"۱,۲۰۵"_s}
                                 << u"۲۰۲۴-۰۵-۰۳"_s
                                 << QStringList {u"۹$"_s, u"۱۰۰$"_s, u"۲,۵۰۰$"_s};
        QTest::newRow("kurdish") << u"en"_s << QStringList {u"٧"_s, u"١٢"_s, u"١,٢٠٥"_s}
                                 << u"٢٠٢٤-٠٥-٠٣"_s << QStringList {u"٩"_s, u"١٠٠"_s, u"٢,٥٠٠"_s};
    }
    void monthlyCellsInTheProfilesDigits()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, account);
        QFETCH(QString, date);
        QFETCH(QStringList, amounts);
        test::useProfile(profile);
        // Sent out of order: the text of the cells would sort "100" before "9".
        const auto accountOf = [](int id, double debit) {
            QJsonObject a = monthlyAccount(id, {u"Farvardin"_s});
            // Replaces the debit that monthlyAccount derived from the id, so each row's amount can
            // be chosen freely.
            a.insert(u"debitMonth1"_s, debit);
            return a;
        };
        QJsonObject dated = accountOf(12, 100);
        dated.insert(u"lastCreditorDate"_s, u"2024-05-03T10:00:00.000Z"_s);
        m_server.peer.control(
            {{u"reports"_s,
              QJsonObject {{u"monthlyAccounts"_s,
                            QJsonArray {accountOf(1205, 2500), dated, accountOf(7, 9)}}}}});
        test::FeatureFixture fixture;
        auto *page = fixture.show(new MonthlyAccountReportPage(fixture.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->loadedRows() == 3 && !frame->isFetching(), 10000);
        // The retitled month proves that the columns were set again from the answer, after which
        // the cells must still use local digits.
        QVERIFY(frame->grid()->column(3).title.endsWith(u" Farvardin"_s));
        GridModel *model = frame->grid()->model();
        const auto shown = [model](int row, int column) {
            return model->data(model->index(row, column), Qt::DisplayRole).toString();
        };
        QHeaderView *header = frame->grid()->view()->horizontalHeader();
        // A click in the middle of the first debit's header sorts by it; near an edge the header
        // could take it as a resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + header->sectionSize(3) / 2,
                                 header->height() / 2));
        // Sorting reads the report again, so the test waits for the second request and for its
        // three rows.
        QTRY_VERIFY_WITH_TIMEOUT(frame->requests().size() == 2 && !frame->isFetching()
                                     && frame->loadedRows() == 3,
                                 10000);
        QStringList ids, debits;
        for (int row = 0; row < 3; ++row) {
            ids << shown(row, 0);
            debits << shown(row, 3);
        }
        QCOMPARE(ids, account);
        QCOMPARE(debits, amounts);
        // Account 12, the one with a creditor date, is in the middle once the debits stand as 9,
        // 100 and 2500.
        QCOMPARE(shown(1, 2), date);
        QStringList sheet;
        for (const QStringList &row : gridSheet(*frame->grid()).rows)
            sheet << row.at(3);
        // The sheet gets the plain values in the sorted order: Latin digits, no grouping and no
        // currency sign.
        QCOMPARE(sheet, (QStringList {u"9"_s, u"100"_s, u"2500"_s}));
    }

    void monthlyCards()
    {
        QJsonObject noDate = monthlyAccount(3, {u"Farvardin"_s, u"Ordibehesht"_s});
        // This account has a date but no labels, the other way round from the first, so the two
        // cards cover both gaps.
        QJsonObject dated = monthlyAccount(4);
        dated.insert(u"lastCreditorDate"_s, u"2024-05-03T10:00:00.000Z"_s);
        m_server.peer.control(
            {{u"reports"_s, QJsonObject {{u"monthlyAccounts"_s, QJsonArray {noDate, dated}}}}});
        test::FeatureFixture fixture;
        auto *page = fixture.show(new MonthlyAccountReportPage(fixture.context()));
        page->toggleView();
        QTRY_COMPARE_WITH_TIMEOUT(page->cardRows().size(), qsizetype(2), 10000);
        QVERIFY(page->cardsText().isEmpty());
        const QList<QFrame *> cards = page->cardList()->findChildren<QFrame *>(u"monthlyCard"_s);
        QCOMPARE(cards.size(), 2);
        // A card without a date gets no date label, rather than an empty one.
        QVERIFY(!cards.at(0)->findChild<QLabel *>(u"creditorDate"_s));
        QCOMPARE(cards.at(1)->findChild<QLabel *>(u"creditorDate"_s)->text(),
                 u"بستانکار تاریخ: ٢٠٢٤-٠٥-٠٣"_s);
        QStringList labels;
        for (QLabel *l : cards.at(0)->findChildren<QLabel *>(u"monthLabel"_s))
            labels << l->text();
        // The card names a month without a label by its number alone, in local digits, where the
        // grid's title writes the word for month before it.
        QCOMPARE(labels,
                 (QStringList {u"Farvardin"_s, u"Ordibehesht"_s, u"٣"_s, u"٤"_s, u"٥"_s, u"٦"_s}));
        // The figures in the profile's digits too: the account chip and the first debit.
        QStringList figures;
        for (QLabel *l : cards.at(1)->findChildren<QLabel *>())
            figures << l->text();
        // Account 4 has a first debit of 10 times 4, hence the 40.
        QVERIFY2(figures.contains(u"#٤"_s) && figures.contains(u"٤٠"_s),
                 qPrintable(figures.join(u" | "_s)));

        // The server now answers with no accounts. That is a valid answer, and the cards must say
        // that nothing was loaded.
        m_server.peer.control(
            {{u"reports"_s, QJsonObject {{u"monthlyAccounts"_s, QJsonArray {}}}}});
        page->reloadCards();
        QTRY_VERIFY_WITH_TIMEOUT(page->cardsText().startsWith(u"دادهای بارگذاری نشده."_s), 10000);
    }
};

// Creates the QApplication that the widgets in these tests need, then runs the class.
QTEST_MAIN(TestAccountReports)
#include "test_account_reports.moc"
