/*
 * Opens the choice dialog and the error message dialog over a real window, answers them by mouse,
 * keyboard or closing, and compares what they report. Each test gets a new parent window from
 * init, deleted again in cleanup, so a dialog looked up among its children belongs to the running
 * test. Tests of the plain signal go through open, which turns a bit set into options and notes
 * the answer in a Record; the awaited ones start a coroutine and let QCoro::waitFor run it to its
 * end. Labels are compared in Persian, so initTestCase must load those texts first.
 */
#include "../support/test_paths.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using kv::ChoiceDialog;

namespace {

// The flags of a dialog under test, as a bit set so that the data tables stay short.
enum Flag { YesNo = 1, WithCancel = 2, WithTemp = 4, WithYesText = 8 };

// Tells three outcomes apart: an empty answer means the signal has not come, a filled one around
// an empty inner optional means a dismissal, and a filled inner one holds the button's code. The
// counter shows whether a dialog answered more than once.
struct Record
{
    int answers = 0;
    std::optional<std::optional<int>> answer; // outer: answered at all
};

// Each bit becomes one bool: YesNo | WithTemp is 5, so yesNo and tempButton are true while
// cancelButton stays false.
kv::ChoiceDialogOptions optionsFor(int flags)
{
    kv::ChoiceDialogOptions o;
    o.yesNo = flags & YesNo;
    o.cancelButton = flags & WithCancel;
    o.tempButton = flags & WithTemp;
    // Without the bit yesText keeps its default, so those rows check the dialog's own label.
    if (flags & WithYesText)
        o.yesText = u"ذخیره"_s;
    return o;
}

// Keeps the order of buttons(), which buttonsShown proves to run from right to left on screen.
QStringList labelsOf(const ChoiceDialog *dialog)
{
    QStringList labels;
    for (const QAbstractButton *b : dialog->buttons())
        labels << b->text();
    return labels;
}

// A caller that awaits the code and notes when it resumed.
QCoro::Task<void> askAndRecord(QWidget *context, kv::ChoiceDialogOptions options,
                               QStringList *order)
{
    // The options are taken by value and so live in the coroutine's frame across the wait; context
    // and order are plain pointers that the caller must keep alive until the task ends. A
    // dismissal would be noted as "resumed 99", as 99 is no button's code.
    const std::optional<int> code
        = co_await kv::showChoiceDialog(context, u"خروج"_s, QString(), std::move(options));
    *order << u"resumed %1"_s.arg(code.value_or(99));
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;

    // The record is captured by reference, so it must still exist whenever the dialog answers. The
    // connection is bound to the test object, not to the record, and does not end with the test
    // function's scope.
    ChoiceDialog *open(int flags, Record &record)
    {
        ChoiceDialog *dialog
            = kv::openChoiceDialog(m_window, u"عنوان"_s, u"پیام"_s, optionsFor(flags));
        // Assigning an empty code still fills the outer optional, which is how a dismissal becomes
        // visible as an answer.
        connect(dialog, &ChoiceDialog::answered, this, [&record](std::optional<int> code) {
            record.answer = code;
            ++record.answers;
        });
        return dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The font has to be set before any dialog exists, as grabPersianDialog compares the
        // dialog's family with it.
        QApplication::setFont(QFont(kv::interfaceFontFamily()));
        // A false return is accepted when the fa profile is already the current one.
        QVERIFY(kv::selectLanguageProfile(u"fa"_s) || kv::currentProfile().localeCode == u"fa"_s);
        QVERIFY(kv::loadLocalizedTexts(u"fa"_s));
    }

    void init()
    {
        // Qt Test calls this before each data row too, so no row sees a dialog left by another.
        m_window = new QWidget;
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // Takes along the dialogs that are still its children.
        delete m_window;
        m_window = nullptr;
    }

    void buttonsShown_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("codes");

        // OK shares code 1 with Yes. Labels and codes are listed in the order of buttons(): temp
        // 2, cancel -1, yes or OK 1, no 0.
        QTest::newRow("title and message only: OK")
            << 0 << QStringList {u"تایید"_s} << QList<int> {1};
        // A single flag needs the cast, since the column is declared as int and Qt Test checks the
        // type of what is streamed in; a combination with | is an int already.
        QTest::newRow("yesText ignored without yesNo")
            << int(WithYesText) << QStringList {u"تایید"_s} << QList<int> {1};
        QTest::newRow("yes/no") << int(YesNo) << QStringList {u"بله"_s, u"خیر"_s}
                                << QList<int> {1, 0};
        QTest::newRow("yes/no with yesText")
            << (YesNo | WithYesText) << QStringList {u"ذخیره"_s, u"خیر"_s} << QList<int> {1, 0};
        QTest::newRow("cancel without temp")
            << (YesNo | WithCancel) << QStringList {u"لغو"_s, u"بله"_s, u"خیر"_s}
            << QList<int> {-1, 1, 0};
        QTest::newRow("all four") << (YesNo | WithCancel | WithTemp)
                                  << QStringList {u"موقت"_s, u"لغو"_s, u"بله"_s, u"خیر"_s}
                                  << QList<int> {2, -1, 1, 0};
        QTest::newRow("temp and OK")
            << int(WithTemp) << QStringList {u"موقت"_s, u"تایید"_s} << QList<int> {2, 1};
    }
    void buttonsShown()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, codes);
        Record record;
        ChoiceDialog *dialog = open(flags, record);
        QCOMPARE(labelsOf(dialog), labels);
        QList<int> shownCodes;
        // The code is read from the property on the widget itself, so label and code are checked
        // for the same button position.
        for (const QAbstractButton *b : dialog->buttons()) {
            QVERIFY(b->isVisible());
            shownCodes << b->property("choiceCode").toInt();
        }
        QCOMPARE(shownCodes, codes);
        // Right to left: each button stands to the left of the one before it.
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        // Starts at the second button, as each is compared with its predecessor; a dialog with OK
        // alone has nothing to compare.
        for (qsizetype i = 1; i < dialog->buttons().size(); ++i)
            QVERIFY(dialog->buttons()[i]->x() < dialog->buttons()[i - 1]->x());
        // Closes the dialog while the record is still in scope.
        dialog->reject();
    }

    // Each button gives its code, once.
    void pressGivesCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("Temp") << 2;
        QTest::newRow("Cancel") << -1;
        QTest::newRow("Yes") << 1;
        QTest::newRow("No") << 0;
    }
    void pressGivesCode()
    {
        QFETCH(int, code);
        Record record;
        ChoiceDialog *dialog = open(YesNo | WithCancel | WithTemp, record);
        // Becomes null when the dialog is destroyed, which the raw pointer cannot show. The raw
        // pointer may be used up to the QTRY_VERIFY below, which runs the event loop and lets the
        // deletion happen.
        QPointer<ChoiceDialog> guard(dialog);
        QTest::mouseClick(dialog->button(code), Qt::LeftButton);
        QVERIFY(record.answer.has_value());
        QCOMPARE(*record.answer, std::optional<int>(code));
        QCOMPARE(record.answers, 1);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(guard.isNull()); // it cleans itself up
    }

    // The dialog is driven from the keyboard: Yes has the focus, Tab moves, Enter or Space
    // presses, Escape dismisses.
    void keyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expected"); // 99: dismissed
        QTest::newRow("Enter on Yes") << QList<int> {Qt::Key_Return} << 1;
        QTest::newRow("Space on Yes") << QList<int> {Qt::Key_Space} << 1;
        QTest::newRow("Tab to No, Enter") << QList<int> {Qt::Key_Tab, Qt::Key_Enter} << 0;
        // With these flags the order is Cancel, Yes, No, so one step back from Yes reaches Cancel
        // and one Tab forward reaches No.
        QTest::newRow("Back-tab to Cancel, Enter")
            << QList<int> {Qt::Key_Backtab, Qt::Key_Return} << -1;
        QTest::newRow("Escape") << QList<int> {Qt::Key_Escape} << 99;
    }
    void keyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        Record record;
        ChoiceDialog *dialog = open(YesNo | WithCancel, record);
        QApplication::setActiveWindow(dialog);
        // Focus is only meaningful in an active window, so the wait must come before the focus
        // check and the first key.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(QApplication::focusWidget(), dialog->button(ChoiceDialog::Yes));
        // The focus widget is asked for again at each key: in the row "Tab to No, Enter" the Tab
        // goes to Yes and the Enter to No.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(record.answer.has_value());
        // 99 stands for the empty inner optional, so it is compared with nullopt and not as a
        // code.
        if (expected == 99) {
            QCOMPARE(*record.answer, std::nullopt);
        } else {
            QCOMPARE(*record.answer, std::optional<int>(expected));
        }
    }

    // Closing the window without a button is a dismissal: no value.
    void closeIsDismissal()
    {
        Record record;
        ChoiceDialog *dialog = open(YesNo, record);
        dialog->close();
        QVERIFY(record.answer.has_value());
        QCOMPARE(*record.answer, std::nullopt);
        // Closing a window can pass through more than one handler, so the count matters here as
        // well as the value.
        QCOMPARE(record.answers, 1);
    }

    // The awaiting caller resumes with the code once the dialog has answered.
    void awaitedAnswer()
    {
        QStringList order;
        kv::ChoiceDialogOptions o;
        // A QCoro task runs at once up to its first suspension, so the dialog is already a child
        // of the window when the call returns. The default options give a lone OK button, found
        // below as Yes because both have code 1.
        auto task = askAndRecord(m_window, o, &order);
        auto *dialog = m_window->findChild<ChoiceDialog *>();
        QVERIFY(dialog);
        connect(dialog, &ChoiceDialog::answered, this, [&order] { order << u"answered"_s; });
        QVERIFY(order.isEmpty());
        QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
        QCoro::waitFor(task);
        QCOMPARE(order.size(), 2);
        // Both entries must be there, but their order is left open: the test's own slot and the
        // waiting coroutine hang on the same signal.
        QVERIFY(order.contains(u"answered"_s) && order.contains(u"resumed 1"_s));
    }

    void awaitedDismissal()
    {
        // Awaits the ready-made yes/no helper directly; its task yields nullopt for Escape,
        // distinct from the 0 of No.
        auto task = kv::showYesNoDialog(m_window, u"خروج"_s, u"پیام"_s);
        auto *dialog = m_window->findChild<ChoiceDialog *>();
        QVERIFY(dialog);
        QCOMPARE(labelsOf(dialog), (QStringList {u"بله"_s, u"خیر"_s}));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }

    // Callers offer two labelled actions with an empty title and message.
    void emptyTitleAndMessage()
    {
        kv::ChoiceDialogOptions o;
        o.yesNo = true;
        o.yesText = u"چاپ"_s;
        o.noText = u"ارسال"_s;
        ChoiceDialog *dialog = kv::openChoiceDialog(m_window, QString(), QString(), o);
        // isHidden is true for a label that was itself hidden, so an empty text that still takes
        // up room in the layout would fail.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            QVERIFY(label->isHidden());
        QCOMPARE(labelsOf(dialog), (QStringList {u"چاپ"_s, u"ارسال"_s}));
        dialog->reject();
    }

    // OK answers false; a dismissal answers nothing.
    void errorDialog_data()
    {
        QTest::addColumn<bool>("pressOk");
        QTest::newRow("OK") << true;
        QTest::newRow("Escape") << false;
    }
    void errorDialog()
    {
        QFETCH(bool, pressOk);
        kv::ErrorMessageDialog *dialog
            = kv::openErrorMessageDialog(m_window, u"ارتباط اینترنت را چک کنید!"_s);
        // Nested for the same reason as in Record: OK gives a filled false, Escape a filled outer
        // around nothing, and no signal leaves both empty.
        std::optional<std::optional<bool>> answer;
        connect(dialog, &kv::ErrorMessageDialog::answered, this,
                [&answer](std::optional<bool> result) { answer = result; });
        QCOMPARE(dialog->findChild<QLabel *>(u"title"_s)->text(), u"پیام خطا"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"message"_s)->text(),
                 u"ارتباط اینترنت را چک کنید!"_s);
        QCOMPARE(dialog->okButton()->text(), u"تایید"_s);
        if (pressOk)
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(answer.has_value());
        QCOMPARE(*answer, pressOk ? std::optional<bool>(false) : std::nullopt);
        QVERIFY(!dialog->isVisible());
    }

    // The message is the server client's user message of the result, translated.
    void errorDialogOfResult_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unauthenticated: not the server's text") << 0 << u"پیام خطا"_s;
        QTest::newRow("first server error") << 1 << u"کالا یافت نشد"_s;
        QTest::newRow("failure text") << 2 << u"ارتباط اینترنت را چک کنید!"_s;
        QTest::newRow("nothing known") << 3 << u"پیام خطا"_s;
    }
    void errorDialogOfResult()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        kv::ApiResult<int> result;
        // Kinds 0 and 1 differ in the first error alone: with the code UNAUTHENTICATED its text
        // gives way to the general one, without it the text is shown as it came.
        if (kind == 0 || kind == 1) {
            kv::OperationException exception;
            kv::GraphQLError first;
            first.message = kind == 0 ? u"jwt expired"_s : u"کالا یافت نشد"_s;
            if (kind == 0)
                first.extensions = QJsonObject {{u"code"_s, u"UNAUTHENTICATED"_s}};
            // The second error must not show up in the message, as the first one decides.
            exception.graphqlErrors = {first, kv::GraphQLError {u"second"_s, {}}};
            result = kv::ApiResultError<int>(exception);
        } else if (kind == 2) {
            result = kv::ApiResultFailure<int>(u"No internet connection"_s);
        } else {
            // With all three parts empty the dialog falls back to the general text.
            result = kv::ApiResult<int>(std::nullopt, std::nullopt, std::nullopt);
        }
        kv::showResultErrorDialog(m_window, result);
        auto *dialog = m_window->findChild<kv::ErrorMessageDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->message(), expected);
        dialog->reject();
    }

    void grabErrorDialog()
    {
        kv::ErrorMessageDialog *dialog = kv::openErrorMessageDialog(
            m_window, u"این آیتم در جای دیگری استفاده شده و قابل حذف نیست"_s);
        // The picture is taken once the dialog is on screen, so that its layout has its final
        // size.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QString path
            = QDir(kv::test::binaryDir()).filePath(u"error_message_dialog.png"_s);
        QVERIFY(dialog->grab().save(path));
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        dialog->reject();
    }

    // A picture of the dialog in the Persian profile, for a look by eye.
    void grabPersianDialog()
    {
        ChoiceDialog *dialog
            = kv::openChoiceDialog(m_window, u"خروج"_s, u"آیا از خروج از برنامه اطمینان دارید؟"_s,
                                   optionsFor(YesNo | WithCancel | WithTemp));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QImage image = dialog->grab().toImage();
        QVERIFY(!image.isNull());
        // A later run overwrites the picture, as the name is fixed.
        const QString path = QDir(kv::test::binaryDir()).filePath(u"choice_dialog.png"_s);
        QVERIFY(image.save(path));
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(dialog->font().family(), kv::interfaceFontFamily());
        dialog->reject();
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
