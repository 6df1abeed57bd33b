/*
 * Closes the main window of a started application and checks what a CloseInterception makes of it.
 * While one is in force, close() is refused and a question dialog opens later from the event loop;
 * Yes runs the backup hook and then closes, No or Escape keeps the window. Most checks replace the
 * hook with a counting coroutine, and one runs the real backup against a folder. The prevent-close
 * state lives in the WindowManager singleton, so the last tests check who may switch it off.
 */
#include "../support/event_turns.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/window_exit.h"
#include "platform/window/window_manager.h"
#include "start_options_fixture.h"
#include "widgets/choice_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Only a visible dialog counts, so one that was answered but not yet deleted is passed over.
// Returns null when none is open.
ChoiceDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<ChoiceDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}
} // namespace

class TestWindowExit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StartedApp> m_app;
    // Calls of the replacement hook since init(), which sets it back to 0.
    int m_backups = 0;
    // The result the replacement hook reports; the exit must go on with either value.
    bool m_backupSucceeds = true;
    std::function<QCoro::Task<bool>(QString)> m_realBackup;

private Q_SLOTS:
    void init()
    {
        StartOptions options = temporaryStartOptions(m_dir);
        m_app = startApplication(options);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window.get()));
        m_backups = 0;
        m_realBackup = windowExitHooks().backup;
        // Set after start-up and before any close, so the count covers just what the test itself
        // causes. The coroutine finishes without suspending.
        windowExitHooks().backup = [this](QString) -> QCoro::Task<bool> {
            ++m_backups;
            co_return m_backupSucceeds;
        };
    }
    void cleanup() { m_app.reset(); }

    void noAndDismissKeepTheWindow()
    {
        CloseInterception interception(m_app->window.get());
        // close() returns false when the window refuses the close event. The dialog is not there
        // yet at that moment, hence the retrying check below.
        QVERIFY(!m_app->window->close());
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        dialog->button(ChoiceDialog::No)->click();
        QTRY_VERIFY(!openDialog());
        QVERIFY(m_app->window->isVisible());

        QVERIFY(!m_app->window->close());
        QTRY_VERIFY((dialog = openDialog()));
        // Dismissing with Escape must have the same effect as No: no backup and no closing.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        kv::test::letTurnsPass(); // the turns in which the window would close
        QVERIFY(m_app->window->isVisible());
        QCOMPARE(m_backups, 0);
        QVERIFY(WindowManager::instance().isPreventClose());
    }

    void yesBacksUpAndCloses_data()
    {
        QTest::addColumn<bool>("backupSucceeds");
        QTest::newRow("backup written") << true;
        QTest::newRow("backup failed") << false;
    }
    // The window closes whether the backup reports true or false; the count of 1 shows that it was
    // tried, and tried once.
    void yesBacksUpAndCloses()
    {
        QFETCH(bool, backupSucceeds);
        m_backupSucceeds = backupSucceeds;
        CloseInterception interception(m_app->window.get());
        QVERIFY(!m_app->window->close());
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        dialog->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY(!m_app->window->isVisible());
        QCOMPARE(m_backups, 1);
    }

    // The real backup: one file per exit in the backup folder; a folder that cannot be made
    // (a file stands in its place) still lets the window close.
    void realBackupOnExit_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("written") << false;
        QTest::newRow("cannot be written") << true;
    }
    void realBackupOnExit()
    {
        QFETCH(bool, blocked);
        const QString folder = m_dir.filePath(u"backup"_s);
        // The folder outlives each data row. The first row leaves a directory there and the
        // blocked row a plain file, so both kinds are removed before the count of files can mean
        // anything.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        if (blocked) {
            QFile block(folder);
            QVERIFY(block.open(QIODevice::WriteOnly));
        }
        windowExitHooks().backup = m_realBackup;
        CloseInterception interception(m_app->window.get());
        QVERIFY(!m_app->window->close());
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        dialog->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY(!m_app->window->isVisible());
        if (!blocked) {
            const QStringList files = QDir(folder).entryList({u"*.bak"_s}, QDir::Files);
            QCOMPARE(files.size(), 1);
            // Named after the last four characters of the server address ("4000").
            QVERIFY2(files.first().startsWith(u"4000--"_s), qPrintable(files.first()));
        }
    }

    void withoutInterceptionClosingEndsAtOnce()
    {
        {
            // Made and destroyed at once: its destructor has to lift the prevention again.
            CloseInterception interception(m_app->window.get());
        }
        // The home page is gone (signed out): the sign-in screen closes without a question.
        QVERIFY(!WindowManager::instance().isPreventClose());
        QVERIFY(m_app->window->close());
        QVERIFY(!openDialog());
        QCOMPARE(m_backups, 0);
    }

    // A page that goes after another took over the interception leaves the newer one on.
    void olderInterceptionLeavesTheNewerOne()
    {
        // On the heap so that it can be destroyed before the newer one; two locals would go in the
        // reverse order.
        auto *older = new CloseInterception(m_app->window.get());
        CloseInterception newer(m_app->window.get());
        delete older;
        QVERIFY(WindowManager::instance().isPreventClose());
        QVERIFY(WindowManager::instance().isCloseListener(&newer));
    }
};

QTEST_MAIN(TestWindowExit)
#include "test_window_exit.moc"
