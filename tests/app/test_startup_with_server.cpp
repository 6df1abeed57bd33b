#include "../support/peer_server.h"
#include "api/update_check.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "start_options_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Start-up against the development server: the saved server address is used and the
// application information arrives from it.
class TestStartupWithServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheCompanyFromTheServer()
    {
        test::PeerServer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errorText()));
        QTemporaryDir dir;
        auto app = startApplication(serverStartOptions(dir, peer.address()));
        QTRY_COMPARE_WITH_TIMEOUT(companyInfo().title(), u"فروشگاه نمونه"_s, 10000);
        QCOMPARE(companyInfo().contact(), u"021-00000000"_s);
    }
};

QTEST_MAIN(TestStartupWithServer)
#include "test_startup_with_server.moc"
