// The text a screen shows for a failed result, the known error keys, the server's error
// payload and the calendar-event failure kinds.

#include "api/error_decoding.h"
#include "api/graphql_runner.h"
#include "core/texts.h"
#include "models/connection_state.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The code goes into the extensions, where a GraphQL error carries it. Without a code they stay
// empty, so the message alone decides.
GraphQLError gqlError(const QString &message, const QString &code = {})
{
    QJsonObject extensions;
    if (!code.isEmpty())
        extensions.insert(u"code"_s, code);
    return {message, extensions};
}

// The status is 500 for a server response and 0 for the other kinds, where no answer with a status
// is assumed. The row whose text says 502 gets 500 too: the text is what it checks.
LinkException link(LinkException::Kind kind, const QString &message, QJsonObject body = {})
{
    return {kind, message, kind == LinkException::Kind::ServerResponse ? 500 : 0, std::move(body)};
}

} // namespace

using OptException = std::optional<OperationException>;
using OptText = std::optional<QString>;
// The aliases let optional values travel through the data columns, so a row can tell "no text"
// from "empty text".
Q_DECLARE_METATYPE(OptException)
Q_DECLARE_METATYPE(OptText)

class TestErrorDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The Persian column: every row of the table has its own Persian text.
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }

    // Most rows fill one of the two inputs. With both empty the cause is unknown and the general
    // text is expected.
    void errorMessageOf_data()
    {
        QTest::addColumn<OptException>("exception");
        QTest::addColumn<OptText>("errorText");
        QTest::addColumn<QString>("expected");

        // Two texts return in many rows: one for a server that was not reached, one for a failure
        // nobody can name.
        const QString noNet = u"ارتباط اینترنت را چک کنید!"_s;
        const QString errorMessage = u"پیام خطا"_s;
        // The body of a failed answer, with an error list inside. Its message is a known key, so
        // the expected text is the translation and not the English words.
        const QJsonObject inner {
            {u"errors"_s, QJsonArray {QJsonObject {{u"message"_s, u"user not found"_s}}}}};

        QTest::newRow("failure text")
            << OptException() << OptText(u"disk full"_s) << u"disk full"_s;
        QTest::newRow("failure without text is unknown")
            << OptException() << OptText() << errorMessage;
        QTest::newRow("empty failure text is unknown")
            << OptException() << OptText(QString()) << errorMessage;
        QTest::newRow("socket failure") << OptException(
            OperationException {{}, link(LinkException::Kind::Socket, u"refused"_s)})
                                        << OptText() << noNet;
        // The error list has a usable message here, yet the broken connection is what the user is
        // told about.
        QTest::newRow("socket failure wins over errors") << OptException(OperationException {
            {gqlError(u"boom"_s)}, link(LinkException::Kind::Socket, u"reset"_s)})
                                                         << OptText() << noNet;
        QTest::newRow("client failure that never reached the server")
            << OptException(OperationException {{}, link(LinkException::Kind::Other, u"ssl"_s)})
            << OptText() << noNet;
        // The code is looked at before the message, so "token expired" is not shown.
        QTest::newRow("unauthenticated code wins over message") << OptException(
            OperationException {{gqlError(u"token expired"_s, u"UNAUTHENTICATED"_s)}, {}})
                                                                << OptText() << errorMessage;
        // Later errors are dropped, not joined to the first.
        QTest::newRow("first server message") << OptException(
            OperationException {{gqlError(u"stock too low"_s), gqlError(u"second"_s)}, {}})
                                              << OptText() << u"stock too low"_s;
        // Blanks are cut off before the lookup. The next row shows that letter case is not evened
        // out: "User not found" is no key and is shown as it came.
        QTest::newRow("key with blanks around it")
            << OptException(OperationException {{gqlError(u"  user not found \n"_s)}, {}})
            << OptText() << u"موردی یافت نشد"_s;
        QTest::newRow("key in other letter case is no key")
            << OptException(OperationException {{gqlError(u"User not found"_s)}, {}}) << OptText()
            << u"User not found"_s;
        QTest::newRow("four-text key")
            << OptException(OperationException {{gqlError(u"failed: item is referenced"_s)}, {}})
            << OptText() << u"این آیتم در جای دیگری استفاده شده و قابل حذف نیست"_s;
        // The error inside the body wins over the status text, and it is translated like any other
        // key.
        QTest::newRow("server response: first inner error") << OptException(OperationException {
            {}, link(LinkException::Kind::ServerResponse, u"HTTP status 500"_s, inner)})
                                                            << OptText() << u"موردی یافت نشد"_s;
        // The body is empty, so the exception's own text is all there is to show.
        QTest::newRow("server response without errors: its own text")
            << OptException(OperationException {
                   {}, link(LinkException::Kind::ServerResponse, u"HTTP status 502"_s)})
            << OptText() << u"HTTP status 502"_s;
        // Failures of the answer read as sentences, never as the internal description.
        QTest::newRow("timeout") << OptException(
            OperationException {{}, link(LinkException::Kind::Timeout, u"too slow"_s)})
                                 << OptText() << u"سرور در زمان مقرر پاسخ نداد"_s;
        QTest::newRow("not JSON") << OptException(
            OperationException {{}, link(LinkException::Kind::Parse, u"the answer is not JSON"_s)})
                                  << OptText() << u"پاسخ سرور قابل خواندن نیست"_s;
        QTest::newRow("too large") << OptException(
            OperationException {{}, link(LinkException::Kind::TooLarge, u"over the bound"_s)})
                                   << OptText() << u"پاسخ سرور بیش از حد بزرگ است"_s;
        // A message that could not be read as text arrives as an empty one and must not lead to an
        // empty line on the screen.
        QTest::newRow("message that was no text")
            << OptException(OperationException {{gqlError(QString())}, {}}) << OptText()
            << errorMessage;
    }
    void errorMessageOf()
    {
        QFETCH(OptException, exception);
        QFETCH(OptText, errorText);
        QFETCH(QString, expected);
        // The prefix is needed: inside the class the plain name means the test slot of the same
        // name, which hides the function.
        QCOMPARE(kv::errorMessageOf(exception, errorText), expected);
    }

    // The same key gives another text after the switch, so the language is looked up at each call.
    // Persian is set again for the tests that follow, and a text that is no key comes back
    // unchanged.
    void tableFollowsTheLanguage()
    {
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Ku));
        QCOMPARE(translateErrorKey(u"No internet connection"_s), u"هێڵی ئینتەرنێت بپشکنە!"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
        QCOMPARE(translateErrorKey(u"No internet connection"_s), u"ارتباط اینترنت را چک کنید!"_s);
        QCOMPARE(translateErrorKey(u"not a key"_s), u"not a key"_s);
    }

    // Checks the form that takes a whole result. The failure text "unknown" is not shown as it is
    // but becomes the general error text.
    void resultFormMatchesParts()
    {
        const auto failed = ApiResultFailure<int>(u"unknown"_s);
        QCOMPARE(kv::errorMessageOf(failed), u"پیام خطا"_s);
    }

    // For a row that must fail, the expected JSON stays empty and is not compared.
    void parsePayload_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("json");
        // The expected text keeps type, message, statusCode, data in this order. QJsonObject sorts
        // its keys, so the order has to come from the function that writes the payload.
        QTest::newRow("all fields")
            << QJsonObject {{u"type"_s, u"stock"_s},
                            {u"message"_s, u"low"_s},
                            {u"statusCode"_s, 409},
                            {u"data"_s, QJsonObject {{u"id"_s, 5}}}}
            << true << uR"({"type":"stock","message":"low","statusCode":409,"data":{"id":5}})"_s;
        // Of several objects the first is kept. Fields that were not sent are written as null and
        // not left out.
        QTest::newRow("data list gives its first object")
            << QJsonObject {{u"data"_s,
                             QJsonArray {QJsonObject {{u"id"_s, 5}}, QJsonObject {{u"id"_s, 6}}}}}
            << true << uR"({"type":null,"message":null,"statusCode":null,"data":{"id":5}})"_s;
        QTest::newRow("empty data list is absent")
            << QJsonObject {{u"data"_s, QJsonArray {}}} << true
            << uR"({"type":null,"message":null,"statusCode":null,"data":null})"_s;
        // The data field is forgiving: a value of an unusable type counts as absent. The two rows
        // below show that type and statusCode are strict, where a wrong type fails the whole
        // parse, even for a number sent as the text "409".
        QTest::newRow("data text is absent")
            << QJsonObject {{u"data"_s, u"x"_s}} << true
            << uR"({"type":null,"message":null,"statusCode":null,"data":null})"_s;
        QTest::newRow("type of the wrong type")
            << QJsonObject {{u"type"_s, 3}} << false << QString();
        QTest::newRow("status code not an integer")
            << QJsonObject {{u"statusCode"_s, u"409"_s}} << false << QString();
    }
    void parsePayload()
    {
        QFETCH(QJsonObject, map);
        QFETCH(bool, ok);
        QFETCH(QString, json);
        QString error;
        const auto payload = parseServerErrorPayload(map, &error);
        QCOMPARE(payload.has_value(), ok);
        // A payload is checked through its JSON form, which covers all four fields at once. A
        // failed parse has to say why.
        if (ok)
            QCOMPARE(QString::fromUtf8(serverErrorPayloadToJson(*payload)), json);
        else
            QVERIFY(!error.isEmpty());
    }

    // The kind is read from the message: "401: Unauthorized" is the one told apart here. Another
    // message, or an exception with no errors at all, counts as a server failure.
    void eventFailures()
    {
        QCOMPARE(
            failureFromServerException(OperationException {{gqlError(u"401: Unauthorized"_s)}, {}}),
            EventFailure::EventUnauthorizedFailure);
        QCOMPARE(failureFromServerException(OperationException {{gqlError(u"boom"_s)}, {}}),
                 EventFailure::EventServerFailure);
        QCOMPARE(failureFromServerException(OperationException {}),
                 EventFailure::EventServerFailure);
        // An exception pointer carries the failure without a throw. Data that could not be read
        // has its own kind, while an ordinary runtime error falls back to the server failure.
        QCOMPARE(failureFromException(std::make_exception_ptr(detail::ReadFailure {u"bad"_s})),
                 EventFailure::EventDataFailure);
        QCOMPARE(failureFromException(std::make_exception_ptr(std::runtime_error("x"))),
                 EventFailure::EventServerFailure);
    }
};

// No window is needed, since the tests work on values and texts alone.
QTEST_GUILESS_MAIN(TestErrorDecoding)
#include "test_error_decoding.moc"
