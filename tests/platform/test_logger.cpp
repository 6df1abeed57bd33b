/*
 * Checks the process-wide logger together with what writes to it and reads from it: the bounded
 * history, an observer of providers, a viewer widget filtered by level, and the masking of
 * secrets. Entries go in through the log functions and are read back from the history, the
 * entryAdded signal, the viewer's filtered model or Qt's message handler. The logger and the
 * secrets in force are singletons shared by the tests, so init() empties the history before each
 * run and cleanup() resets the limit and the level after it. Secrets are not reset there: a test
 * that puts one in force has to take it out itself.
 */
#include "platform/graphql/redaction.h"
#include "platform/log/log_viewer.h"
#include "platform/log/logger.h"
#include "platform/log/provider_logger.h"
#include "platform/state/providers.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Texts of the history from oldest to newest, so comparing them checks the order as well.
QStringList messages()
{
    QStringList out;
    for (const LogEntry &e : AppLogger::instance().history())
        out << e.message;
    return out;
}

// What the logger hands to Qt's logging, which writes it to standard error.
QStringList &qtMessages()
{
    static QStringList messages;
    return messages;
}

// qInstallMessageHandler takes a plain function pointer, which can't capture anything, so the text
// goes to the static list behind qtMessages().
void keepQtMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    qtMessages().append(message);
}

// Reads the model behind the filter, so entries hidden by the chosen level are missing here
// although the history still holds them.
QStringList shownMessages(const LogViewer &viewer)
{
    QStringList out;
    const QAbstractItemModel *model = viewer.filteredModel();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data(LogHistoryModel::MessageRole).toString();
    return out;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AppLogger::instance().clearHistory(); }
    // Qt Test runs this after each test function and data row, also when a check failed, so a
    // limit of 3 or a level of Warning can't leak into the next one.
    void cleanup()
    {
        AppLogger::instance().setHistoryLimit(2000);
        AppLogger::instance().setMinimumLevel(LogLevel::Trace);
    }

    void levelsAreKept()
    {
        logDebug(u"d"_s);
        logInfo(u"i"_s);
        logWarning(u"w"_s);
        logError(u"e"_s);
        // Logging at Fatal only adds an entry; unlike qFatal(), it lets the program go on.
        AppLogger::instance().log(LogLevel::Fatal, u"f"_s);
        QList<LogLevel> levels;
        for (const LogEntry &e : AppLogger::instance().history())
            levels << e.level;
        QCOMPARE(levels,
                 (QList<LogLevel> {LogLevel::Debug, LogLevel::Info, LogLevel::Warning,
                                   LogLevel::Error, LogLevel::Fatal}));
    }

    void historyIsBounded()
    {
        AppLogger::instance().setHistoryLimit(3);
        for (int i = 1; i <= 5; ++i)
            logInfo(QString::number(i));
        QCOMPARE(messages(), (QStringList {u"3"_s, u"4"_s, u"5"_s}));
        // Lowering the limit trims the history at once, oldest entries first, without waiting for
        // the next message: 3, 4, 5 becomes 4, 5.
        AppLogger::instance().setHistoryLimit(2);
        QCOMPARE(messages(), (QStringList {u"4"_s, u"5"_s}));
    }

    void belowMinimumLevelIsDropped()
    {
        // The spy shows that a dropped message is not announced either: two calls, one signal.
        QSignalSpy added(&AppLogger::instance(), &AppLogger::entryAdded);
        AppLogger::instance().setMinimumLevel(LogLevel::Warning);
        logInfo(u"quiet"_s);
        logWarning(u"loud"_s);
        QCOMPARE(messages(), QStringList {u"loud"_s});
        QCOMPARE(added.count(), 1);
    }

    void blankMessagesAreNotWritten()
    {
        QSignalSpy added(&AppLogger::instance(), &AppLogger::entryAdded);
        logError(QString());
        // Whitespace alone counts as blank, just like the null string above.
        logWarning(u" \n"_s);
        logError(u"kept"_s);
        QCOMPARE(messages(), QStringList {u"kept"_s});
        QCOMPARE(added.count(), 1);
    }

    void longMessageIsCut()
    {
        logError(QString(5000, u'x'));
        const QString kept = AppLogger::instance().history().constLast().message;
        // The limit counts the text without the mark: maxMessageLength characters are kept and the
        // ellipsis adds one more.
        QCOMPARE(kept.size(), AppLogger::maxMessageLength + 1);
        QVERIFY(kept.endsWith(u"…"_s));
    }

    void providerLoggerWritesSwitchedOnEvents_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("expected");
        // The rows follow the steps of the test in order. At the end the providers are disposed in
        // reverse order of creation, so broken goes before total.
        QTest::newRow("all on") << true << QStringList {u"Provider added: total"_s,
                                                        u"Provider updated: total"_s,
                                                        u"Provider added: broken"_s,
                                                        u"Provider failed: broken: no store"_s,
                                                        u"Provider disposed: broken"_s,
                                                        u"Provider disposed: total"_s};
        // As start-up sets it: nothing from the providers reaches the log.
        QTest::newRow("all off") << false << QStringList {};
    }

    void providerLoggerWritesSwitchedOnEvents()
    {
        QFETCH(bool, on);
        QFETCH(QStringList, expected);
        const StateProvider<int> total(u"total"_s, [](Ref) { return 0; });
        const Provider<int> broken(u"broken"_s,
                                   [](Ref) -> int { throw std::runtime_error("no store"); });
        {
            // The inner scope destroys the container before the history is compared; otherwise the
            // two disposal messages would be missing.
            ProviderContainer container;
            container.addObserver(std::make_shared<ProviderLogger>(
                AppLogger::instance(), on ? ProviderObserver::allEvents : ProviderEvents()));
            container.read(total);
            container.setState(total, 5);
            // The exception is expected to show up as a failed event carrying its what() text, not
            // to leave read().
            container.read(broken);
        }
        QCOMPARE(messages(), expected);
        if (on) {
            // Index 3 is the "Provider failed" row of the expected list. With the events off the
            // history is empty, so these lookups must stay inside the condition.
            const LogEntry failed = AppLogger::instance().history().at(3);
            QCOMPARE(failed.level, LogLevel::Error);
            QCOMPARE(AppLogger::instance().history().at(0).level, LogLevel::Debug);
        }
    }

    void viewerFiltersByLevel()
    {
        logDebug(u"cache refreshed"_s);
        logInfo(u"Socket connected"_s);
        logWarning(u"slow answer"_s);
        logError(u"sync failed"_s);
        // The viewer is built after the four entries were logged, so it has to take over the
        // existing history as well as follow new entries.
        LogViewer viewer;
        viewer.show();
        QCOMPARE(shownMessages(viewer).size(), 4);

        QComboBox *filter = viewer.levelFilter();
        filter->setFocus();
        // Down three times: Trace -> Debug -> Info -> Warning.
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Down);
        QCOMPARE(viewer.minimumLevel(), LogLevel::Warning);
        QCOMPARE(shownMessages(viewer), (QStringList {u"slow answer"_s, u"sync failed"_s}));

        // New entries arrive while it is open; those under the filter stay hidden.
        logInfo(u"Socket lost"_s);
        logError(u"backup failed"_s);
        QCOMPARE(shownMessages(viewer),
                 (QStringList {u"slow answer"_s, u"sync failed"_s, u"backup failed"_s}));

        // One step up is Info: of the six entries only the Debug one stays hidden, which leaves
        // five. "Socket lost" appears now, so the filter had hidden it and not dropped it.
        QTest::keyClick(filter, Qt::Key_Up);
        QCOMPARE(shownMessages(viewer).size(), 5);
        QVERIFY(shownMessages(viewer).contains(u"Socket lost"_s));
        QCOMPARE(viewer.view()->model()->rowCount(), 5);

        AppLogger::instance().clearHistory();
        QCOMPARE(shownMessages(viewer), QStringList {});
    }

    void viewerStaysWithinTheLimit()
    {
        AppLogger::instance().setHistoryLimit(3);
        LogViewer viewer;
        // The viewer is open while the history overflows, so its rows for 1, 2 and 3 have to go
        // along with the entries.
        for (int i = 1; i <= 6; ++i)
            logInfo(QString::number(i));
        QCOMPARE(shownMessages(viewer), (QStringList {u"4"_s, u"5"_s, u"6"_s}));
    }

    void viewerLabelsFollowTheReader()
    {
        LogViewer viewer;
        viewer.setMinimumLevel(LogLevel::Error);
        // The labels stand in level order from Trace to Fatal, so the fifth belongs to Error.
        // Replacing the texts must not move the selection or change the minimum level.
        viewer.setLevelLabels({u"ردیابی"_s, u"اشکال‌زدایی"_s, u"اطلاعات"_s, u"هشدار"_s,
                               u"خطا"_s, u"بحرانی"_s});
        QCOMPARE(viewer.levelFilter()->currentText(), u"خطا"_s);
        QCOMPARE(viewer.minimumLevel(), LogLevel::Error);
    }

    void entriesFromAWorkerThreadReachTheViewer()
    {
        LogViewer viewer;
        QThread *worker = QThread::create([] { logError(u"import row 12 refused"_s); });
        worker->start();
        // The wait keeps the worker's object alive until its thread is done; QThread::create
        // leaves deleting it to the caller.
        QVERIFY(worker->wait());
        delete worker;
        // An entry from another thread may reach the viewer only when this thread's event loop
        // turns, so the check is repeated while events are processed.
        QTRY_COMPARE(shownMessages(viewer), QStringList {u"import row 12 refused"_s});
    }

    // Logged texts lose their secrets: JSON by its keys (escapes and all), the request's own
    // secret values wherever a server echoes them, bearer tokens without the text around.
    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("masked");
        // The value runs past the escaped quote. Stopping at that quote would leave "b c" in the
        // log.
        QTest::newRow("escaped quote in a JSON value")
            << u"{\"password\":\"a\\\"b c\"}"_s << QStringList()
            << QString::fromUtf8(R"({"password":"***"})");
        // The keys come out sorted, id before refreshToken, so masking may reorder the JSON found
        // inside a text.
        QTest::newRow("JSON inside a text")
            << QString::fromUtf8(R"(variables {"user":{"refreshToken":"abc","id":3}} end)")
            << QStringList()
            << QString::fromUtf8(R"(variables {"user":{"id":3,"refreshToken":"***"}} end)");
        // The key "header" is not a secret one, so only the token after the word Bearer is
        // replaced, including its dot, dash and equals sign.
        QTest::newRow("bearer in a JSON value")
            << QString::fromUtf8(R"({"header":"Bearer abc.def-1=","n":1})") << QStringList()
            << QString::fromUtf8(R"({"header":"Bearer ***","n":1})");
        QTest::newRow("bearer keeps the text around it")
            << u"sent (Bearer abc.def-123), then"_s << QStringList()
            << u"sent (Bearer ***), then"_s;
        // In an inline argument the quotes are replaced along with the value, while the user
        // argument beside it keeps its own.
        QTest::newRow("inline argument with an escape")
            << u"login(password: \"a\\\"b c\", user: \"x\")"_s << QStringList()
            << QString::fromUtf8(R"(login(password: ***, user: "x"))");
        // No key marks this value as secret; it is found only because the caller passes it in the
        // list.
        QTest::newRow("echoed secret value")
            << u"OperationException(wrong password hunter2 for kaveh)"_s
            << QStringList {u"hunter2"_s} << u"OperationException(wrong password *** for kaveh)"_s;
        QTest::newRow("echoed secret inside JSON, escaped")
            << u"answer {\"message\":\"no user a\\\"b\"}"_s << QStringList {u"a\"b"_s}
            << QString::fromUtf8(R"(answer {"message":"no user ***"})");
    }
    void secretsAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, masked);
        QCOMPARE(redactSecrets(text, secrets), masked);
    }

    // The values in force are masked by the logger itself, in the shapes an echo gives them,
    // before the history, Qt's logging or a listener sees the message.
    void secretsInForceAreMaskedInEveryShape_data()
    {
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        const QString token = u"3fa9c0d1e2b4"_s;
        // Holds a quote, a non-ASCII letter, a slash, a space, an ampersand and a backslash, so
        // that each encoding below changes it in its own way.
        const QString password = u"p\"ä/ss w&rd\\1"_s;
        QTest::newRow("as it is, in plain words")
            << QStringList {token} << u"OperationException(token 3fa9c0d1e2b4 expired)"_s
            << u"OperationException(token *** expired)"_s;
        // The token is in force in small letters, so the match has to ignore case.
        QTest::newRow("in capitals") << QStringList {token} << u"TOKEN 3FA9C0D1E2B4 EXPIRED"_s
                                     << u"TOKEN *** EXPIRED"_s;
        QTest::newRow("escaped for JSON")
            << QStringList {password}
            << u"{\"pw\":\"p\\\"ä/ss w&rd\\\\1\",\"n\":1}"_s
            << u"{\"pw\":\"***\",\"n\":1}"_s;
        QTest::newRow("escaped for JSON in ASCII")
            << QStringList {password}
            << u"{\"pw\":\"p\\\"\\u00E4/ss w&rd\\\\1\"}"_s
            << u"{\"pw\":\"***\"}"_s;
        // Escaping twice turns the password's quote into three backslashes and a quote, and its
        // single backslash into four.
        QTest::newRow("JSON inside a JSON text")
            << QStringList {password}
            << u"\"{\\\"pw\\\":\\\"p\\\\\\\"ä/ss w&rd\\\\\\\\1\\\"}\""_s
            << u"\"{\\\"pw\\\":\\\"***\\\"}\""_s;
        // The escapes mix small and capital hex digits, %c3 beside %2F, and both must match.
        // Masking ends before the next parameter.
        QTest::newRow("percent-encoded")
            << QStringList {password} << u"GET /x?pw=p%22%c3%a4%2Fss%20w%26rd%5C1&n=1"_s
            << u"GET /x?pw=***&n=1"_s;
        QTest::newRow("form-encoded") << QStringList {password}
                                      << u"pw=p%22%C3%A4%2Fss+w%26rd%5C1"_s << u"pw=***"_s;
        // The longer secret has to win. Masking abcd1234 first would leave its surroundings as
        // [xy***z].
        QTest::newRow("a secret holding another is masked whole")
            << QStringList {u"abcd1234"_s, u"xyabcd1234z"_s} << u"[xyabcd1234z] [abcd1234]"_s
            << u"[***] [***]"_s;
        // Too short to tell from ordinary text.
        QTest::newRow("short value") << QStringList {u"abc"_s} << u"abc abcabc 7"_s
                                     << u"abc abcabc 7"_s;
        // An empty value would match at every position, so it must have no effect.
        QTest::newRow("empty value") << QStringList {QString()} << u"a b"_s << u"a b"_s;
    }
    void secretsInForceAreMaskedInEveryShape()
    {
        QFETCH(QStringList, secrets);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        // Each value gets a name of its own, because setting a name again replaces the value held
        // under it.
        for (qsizetype i = 0; i < secrets.size(); ++i)
            LogSecrets::instance().set(u"secret "_s + QString::number(i), secrets.at(i));
        QSignalSpy added(&AppLogger::instance(), &AppLogger::entryAdded);
        qtMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
        logError(text);
        qInstallMessageHandler(previous);
        // Cleared before the checks: a failing QCOMPARE returns from the function at once and
        // would leave the secrets in force for later tests.
        for (qsizetype i = 0; i < secrets.size(); ++i)
            LogSecrets::instance().clear(u"secret "_s + QString::number(i));
        QCOMPARE(messages(), QStringList {logged});
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().value<LogEntry>().message, logged);
        QCOMPARE(qtMessages(), QStringList {logged});
    }

    // A secret at the cut is masked first: no piece of it stays; once out of force it is
    // written as it stands.
    void secretAtTheCutAndOutOfForce()
    {
        const QString token = u"9f8e7d6c5b4a39281706"_s;
        LogSecrets::instance().set(u"token"_s, token);
        QCOMPARE(LogSecrets::instance().names(), QStringList {u"token"_s});
        // Leaves room for two characters. The token becomes three stars, and the cut keeps two of
        // them before the ellipsis; cutting first would have left "9f" of the token.
        const QString before(AppLogger::maxMessageLength - 2, u'x');
        logError(before + token);
        QCOMPARE(messages().constLast(), before + u"**…"_s);
        // The short value replaces the token under the same name and is not put in force, so this
        // also leaves no secret behind for the next test.
        LogSecrets::instance().set(u"token"_s, u"ab"_s); // too short: out of force
        QCOMPARE(LogSecrets::instance().names(), QStringList());
        logError(token);
        QCOMPARE(messages().constLast(), token);
    }

    void secretValuesAreCollectedAtAnyDepth()
    {
        // Collected are p1 at the top, t2 one object down, and both elements of the array under
        // "secrets", the number as the text 1234. The id and the name are left out.
        const QJsonObject variables {
            {u"id"_s, 4},
            {u"password"_s, u"p1"_s},
            {u"login"_s, QJsonObject {{u"accessToken"_s, u"t2"_s}, {u"name"_s, u"n"_s}}},
            {u"secrets"_s, QJsonArray {u"s3"_s, 1234}}};
        QStringList values = secretValuesOf(variables);
        // Sorted so that the check does not depend on the order in which the values are collected.
        values.sort();
        QCOMPARE(values, (QStringList {u"1234"_s, u"p1"_s, u"s3"_s, u"t2"_s}));
    }
};

// QTEST_MAIN supplies the application object that the viewer's widgets and the key clicks need;
// the guiless variant would not do.
QTEST_MAIN(TestLogger)
#include "test_logger.moc"
