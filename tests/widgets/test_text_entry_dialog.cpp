/*
 * Plays a user of the text dialogs and checks the answer their coroutines deliver. A test starts a
 * dialog through QCoro::connect, which hands control back while the dialog is still open, fetches
 * the modal widget with openDialog(), presses keys or buttons, then waits for the callback to set
 * a flag. A filled optional stands for a confirmed dialog, even when the text is empty, and
 * nullopt for a cancelled or dismissed one.
 */
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/text_entry_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Polls until the active modal widget is a Dialog. QTRY_VERIFY leaves its function with a plain
// return when it fails, which a function returning a pointer can't do, so it sits in a void
// lambda; after a timeout the result is null.
template<typename Dialog> Dialog *openDialog()
{
    Dialog *found = nullptr;
    [&] { QTRY_VERIFY((found = qobject_cast<Dialog *>(QApplication::activeModalWidget()))); }();
    return found;
}
} // namespace

class TestTextEntryDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // init() runs before each data row too; the Persian button label compared in results()
        // depends on this language.
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void results_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::optional<QString>>("result");
        QTest::newRow("empty confirm gives empty text")
            << QString() << QString() << u"confirm"_s << std::optional<QString>(u""_s);
        QTest::newRow("initial text returned unchanged")
            << u"abc"_s << QString() << u"confirm"_s << std::optional<QString>(u"abc"_s);
        QTest::newRow("typed then confirmed")
            << QString() << u"12.5"_s << u"confirm"_s << std::optional<QString>(u"12.5"_s);
        QTest::newRow("cancel gives nothing")
            << u"abc"_s << QString() << u"cancel"_s << std::optional<QString>();
        QTest::newRow("escape dismisses")
            << u"abc"_s << QString() << u"escape"_s << std::optional<QString>();
    }
    void results()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(std::optional<QString>, result);
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Needed next to `got`, which is nullopt both before any answer and after a cancel.
        bool done = false;
        std::optional<QString> got;
        QCoro::connect(showTextInputDialog(&window, u"Name"_s, std::nullopt, initial), &window,
                       [&](const std::optional<QString> &r) { got = r, done = true; });
        auto *dialog = openDialog<TextEntryDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), initial);
        QCOMPARE(dialog->confirmButton()->text(), u"جستجو"_s);
        QCOMPARE(dialog->field()->placeholderText(), u"Name"_s);
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(dialog->field()->layoutDirection(), Qt::LeftToRight);
        QTRY_VERIFY(dialog->field()->hasFocus());
        // An empty `typed` sends no keys, so the initial text must come back as it was.
        QTest::keyClicks(dialog->field(), typed);
        QTest::keyClick(dialog->field(), Qt::Key_Return); // does not confirm
        QVERIFY(!done);
        if (action == u"confirm"_s)
            dialog->confirmButton()->click();
        else if (action == u"cancel"_s)
            dialog->cancelButton()->click();
        else
            QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTRY_VERIFY(done);
        QCOMPARE(got, result);
    }

    void twoNumbersStartAtTen()
    {
        QWidget window;
        window.show();
        std::optional<QPair<QString, QString>> got;
        bool done = false;
        QCoro::connect(
            showTwoNumberDialog(&window, u"درصد"_s, u"تایید"_s, u"قیمت فروش"_s, u"گرد کردن"_s),
            &window, [&](const auto &r) { got = r, done = true; });
        auto *dialog = openDialog<TwoNumberDialog>();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTRY_VERIFY(done);
        QCOMPARE(got, std::optional(qMakePair(u"10"_s, u"10"_s)));

        // `got` still holds the pair 10, 10 here, so the final !got proves that the cancel
        // delivered nullopt; `done` must be cleared or the wait below would end at once.
        done = false;
        QCoro::connect(showTwoNumberDialog(&window, u"a"_s, u"ok"_s, u"t"_s, u"b"_s), &window,
                       [&](const auto &r) { got = r, done = true; });
        dialog = openDialog<TwoNumberDialog>();
        dialog->secondField()->selectAll();
        QTest::keyClicks(dialog->secondField(), u"x5"_s);
        dialog->cancelButton()->click();
        QTRY_VERIFY(done);
        QVERIFY(!got);
    }
};

QTEST_MAIN(TestTextEntryDialog)
#include "test_text_entry_dialog.moc"
