#include "../support/peer_server.h"
#include "api/update_check.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "first_frame_watch.h"
#include "start_options_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// The names of this process's threads (Linux).
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace

// Start-up against the development server: the saved server address is used and the
// application information arrives from it.
class TestStartupWithServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The server is first called after the first frame, which does not wait for it.
    void readsTheCompanyFromTheServer()
    {
        test::PeerServer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errorText()));
        QTemporaryDir dir;
        bool networkStarted = true;
        test::FirstFrameWatch watch(
            [&networkStarted] { networkStarted = threadNames().contains(u"QNetworkAccessM"_s); });
        auto app = startApplication(serverStartOptions(dir, peer.address()));
        QTRY_VERIFY(watch.painted);
        QVERIFY(!networkStarted);
        QTRY_COMPARE_WITH_TIMEOUT(companyInfo().title(), u"فروشگاه نمونه"_s, 10000);
        QCOMPARE(companyInfo().contact(), u"021-00000000"_s);
    }
};

QTEST_MAIN(TestStartupWithServer)
#include "test_startup_with_server.moc"
