// The print assets of a sign-in against the development server: the print settings sets from
// the server's Setting rows or the local preferences, their storing, the logo and the header
// picture (and what stands in when the server has none), the print fonts; and the sheet of
// choices.

#include "../support/event_turns.h"
#include "../api/repository_fixture.h"
#include "api/media_repository.h"
#include "api/server_settings.h"
#include "api/setting_repository.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "core/language_profile.h"
#include "models/model_context.h"
#include "widgets/item_list_sheet.h"
#include "widgets/print_assets.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QString rowHeight(double value)
{
    return u"{\"rowheight\":%1}"_s.arg(value);
}

QString serverValue(const QString &name)
{
    const auto row = QCoro::waitFor(SettingRemoteSource().get(name));
    return row.data() ? row.data()->value : QString();
}

void writeServerRow(const QString &name, const QString &value)
{
    Setting row;
    row.name = name;
    row.value = value;
    QVERIFY(apiResultHasNoError(QCoro::waitFor(SettingRepository().repoUpdateSetting(row))));
}

void freshSets()
{
    invoicePrintTemplates() = {defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1),
                               defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_2),
                               defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_3),
                               defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_4)};
    setCurrentPrintTemplate(2);
}

QImage picture(const QColor &colour)
{
    QImage image(300, 80, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestPrintAssets : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;
    QTemporaryDir m_files;

    // Uploads a picture as the media record given; answers the server's record.
    MediaFile upload(MediaFile file, const QColor &colour)
    {
        const QString path = m_files.filePath(u"upload.png"_s);
        picture(colour).save(path);
        file.size = QFileInfo(path).size();
        const auto result = QCoro::waitFor(MediaRepository().upload(file, path));
        return result.data() ? *result.data() : MediaFile();
    }

    static MediaFile headerRecord()
    {
        MediaFile file;
        file.id = 0;
        file.fieldname = MediaFieldname::media;
        file.filename = u"invoiceheader"_s;
        file.type = MediaFileType::image;
        file.mimetype = MimeType::image_jpeg;
        file.entityRef = 0;
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText()));
        modelContext().serverAddress = m_fixture.peer.address();
    }
    void init()
    {
        m_fixture.freshDatabase();
        serverSettings() = defaultServerSettings();
        freshSets();
    }

    // The sets as the sign-in loads them from the server's rows (read by loadServerSettings)
    // and the local preferences.
    void setsFromTheirTwoHomes_data()
    {
        QTest::addColumn<bool>("remoteOn");
        QTest::addColumn<double>("first"); // a server row and a local copy
        QTest::addColumn<double>("second"); // an empty server row and a local copy
        QTest::newRow("remote on: a non-empty row wins") << true << 33.0 << 22.0;
        QTest::newRow("remote off: the rows are ignored") << false << 11.0 << 22.0;
    }
    void setsFromTheirTwoHomes()
    {
        QFETCH(bool, remoteOn);
        QFETCH(double, first);
        QFETCH(double, second);
        writeServerRow(u"invoicePrintTemplate_1"_s, rowHeight(33));
        writeServerRow(u"invoicePrintTemplate_2"_s, QString());
        writeServerRow(u"invoicePrintTemplate_3"_s, u"not json"_s);
        writeServerRow(u"invoicePrintTemplate_4"_s, QString());
        QCoro::waitFor(loadServerSettings(repositorySettingSource()));
        QCOMPARE(serverSettings().invoicePrintTemplates[0], rowHeight(33));

        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        settings.writeBool(u"invoiceRemoteSettingOnOff"_s, remoteOn);
        settings.writeString(u"invoicePrintTemplate_1"_s, rowHeight(11));
        settings.writeString(u"invoicePrintTemplate_2"_s, rowHeight(22));
        settings.writeString(u"invoicePrintTemplate_3"_s, rowHeight(44));
        const double defaultHeight = invoicePrintTemplates()[3].rowheight;

        QCoro::waitFor(loadPrintFontsAndLogo(settings));
        const std::vector<InvoicePrintSettings> &sets = invoicePrintTemplates();
        QCOMPARE(sets[0].rowheight, first);
        QCOMPARE(sets[1].rowheight, second);
        // A damaged row leaves its set as it was; with the rows ignored the local copy loads.
        QCOMPARE(sets[2].rowheight,
                 remoteOn ? defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_3).rowheight
                          : 44.0);
        // Never written anywhere: the defaults.
        QCOMPARE(sets[3].rowheight, defaultHeight);
        QCOMPARE(sets[3], defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_4));
        QCOMPARE(currentPrintTemplateIndex(), 0);
        // The local copy follows what was used, and is there after a restart.
        const AppSettings reread = loadPreferencesSafely(prefs.path());
        QCOMPARE(reread.readJsonSetting(u"invoicePrintTemplate_1"_s)->value(u"rowheight"_s).toDouble(),
                 first);
        QCOMPARE(reread.readJsonSetting(u"invoicePrintTemplate_2"_s)->value(u"rowheight"_s).toDouble(),
                 second);
    }

    void savingASet_data()
    {
        QTest::addColumn<bool>("remoteOn");
        QTest::addColumn<bool>("serverCopy");
        QTest::addColumn<int>("sent");
        QTest::newRow("remote on") << true << true << 1;
        QTest::newRow("remote off") << false << true << 0;
        QTest::newRow("no server copy allowed") << true << false << 0;
    }
    void savingASet()
    {
        QFETCH(bool, remoteOn);
        QFETCH(bool, serverCopy);
        QFETCH(int, sent);
        writeServerRow(u"invoicePrintTemplate_2"_s, rowHeight(5));
        m_fixture.peer.reset();
        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        settings.writeBool(u"invoiceRemoteSettingOnOff"_s, remoteOn);
        InvoicePrintSettings set = invoicePrintTemplates()[1];
        set.rowheight = 27;
        set.printername = u"Office"_s;
        PrintSettingsSave options;
        options.serverCopy = serverCopy;
        const PrintSettingsSaved saved = QCoro::waitFor(savePrintSettings(settings, set, options));
        QVERIFY(saved.local);
        QCOMPARE(saved.serverError, QString());
        // The local copy is there, whatever the server does.
        const QJsonObject local = *loadPreferencesSafely(prefs.path())
                                       .readJsonSetting(u"invoicePrintTemplate_2"_s);
        QCOMPARE(local, writePrintSettings(set));
        if (sent) {
            QTRY_COMPARE(m_fixture.peer.requestCount(u"SettingUpdate"_s), sent);
            QTRY_COMPARE(QJsonDocument::fromJson(serverValue(u"invoicePrintTemplate_2"_s).toUtf8())
                             .object(),
                         local);
        } else {
            kv::test::letTurnsPass();
            QTest::qWait(200); // a while in which nothing may be sent
            QCOMPARE(m_fixture.peer.requestCount(u"SettingUpdate"_s), 0);
            QCOMPARE(serverValue(u"invoicePrintTemplate_2"_s), rowHeight(5));
        }
    }

    // A refused server copy is reported and the local copy stands; it is marked as not yet on
    // the server, so the next sign-in keeps it over the server's older text and sends it again.
    void refusedServerCopyKeepsTheLocalOne()
    {
        writeServerRow(u"invoicePrintTemplate_2"_s, rowHeight(5));
        const int updates = m_fixture.peer.requestCount(u"SettingUpdate"_s);
        m_fixture.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                          {u"operation"_s, u"SettingUpdate"_s},
                                                          {u"message"_s, u"Forbidden"_s}}}});
        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        InvoicePrintSettings set = invoicePrintTemplates()[1];
        setPrintPageSize(set, PrintPageSize::a4);
        set.rowheight = 31;
        const PrintSettingsSaved saved = QCoro::waitFor(savePrintSettings(settings, set));
        QVERIFY(saved.local);
        QCOMPARE(saved.serverError, u"Forbidden"_s);
        QCOMPARE(m_fixture.peer.requestCount(u"SettingUpdate"_s), updates + 1);
        QCOMPARE(settings.readJsonSetting(u"invoicePrintTemplate_2"_s)->value(u"rowheight"_s).toDouble(),
                 31.0);
        QVERIFY(settings.readBool(printSettingsPendingKey(ServerSettingKeys::invoicePrintTemplate_2), false));

        // The next sign-in: the server still has the older text, the local copy wins.
        InvoicePrintSettings next = invoicePrintTemplates()[1];
        next.rowheight = 1;
        loadPrintSettings(next, true, rowHeight(5), settings);
        QCOMPARE(next.rowheight, 31.0);
        QCOMPARE(next.pageSize, PrintPageSize::a4);
        // And it goes to the server again, which now takes it.
        invoicePrintTemplates()[1] = next;
        QCoro::waitFor(sendPendingPrintSettings(settings));
        QCOMPARE(QJsonDocument::fromJson(serverValue(u"invoicePrintTemplate_2"_s).toUtf8())
                     .object().value(u"rowheight"_s).toDouble(),
                 31.0);
        QVERIFY(!settings.readBool(printSettingsPendingKey(ServerSettingKeys::invoicePrintTemplate_2), true));
        loadPrintSettings(next, true, rowHeight(7), settings);
        QCOMPARE(next.rowheight, 7.0); // the server's text counts again
    }

    // Without a logo or header on the server the asset logo prints and there is no header;
    // once they are there, the next sign-in prints them, and a removed header is gone again.
    void logoAndHeader()
    {
        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        printAssets() = PrintAssets();
        QCoro::waitFor(loadPrintFontsAndLogo(settings));
        const QImage fallback = printImageOf(QImage(u":/assets/Logo.png"_s));
        QVERIFY(!fallback.isNull());
        QCOMPARE(printAssets().logo, fallback);
        QVERIFY(printAssets().header.isNull());
        QVERIFY(printAssets().headerPrint.isNull());
        QVERIFY(printAssets().headerLookedUp);

        MediaFile logo;
        logo.fieldname = MediaFieldname::profile;
        logo.filename = u"0.webp"_s;
        logo.type = MediaFileType::image;
        logo.entityRef = 0;
        QVERIFY(upload(logo, Qt::darkGreen).id > 0);
        const MediaFile header = upload(headerRecord(), QColor(200, 0, 0, 0)); // see-through
        QVERIFY(header.id > 0);
        QCoro::waitFor(loadPrintFontsAndLogo(settings));
        QCOMPARE(printAssets().logo.pixelColor(5, 5), QColor(Qt::darkGreen));
        QVERIFY(!printAssets().header.isNull());
        // Printed on white paper.
        QCOMPARE(printAssets().headerPrint.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(printAssets().headerPrint.size(), printAssets().header.size());

        QVERIFY(apiResultHasNoError(QCoro::waitFor(MediaRepository().remove(header))));
        QCoro::waitFor(loadPrintFontsAndLogo(settings));
        QVERIFY(printAssets().header.isNull());
        QVERIFY(printAssets().headerPrint.isNull());
        QCOMPARE(printAssets().logo.pixelColor(5, 5), QColor(Qt::darkGreen));
    }

    // The profiles name fonts that are not ours to ship; their print fonts come from the
    // installed Noto files.
    void printFontsOfTheProfile_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        QTest::newRow("Persian: a stand-in") << u"fa"_s << u"NotoSansArabic-Regular.ttf"_s;
        QTest::newRow("Kurdish: its own Noto face") << u"en"_s << u"NotoNaskhArabic-Regular.ttf"_s;
    }
    void printFontsOfTheProfile()
    {
        QFETCH(QString, locale);
        QFETCH(QString, file);
        QVERIFY(selectLanguageProfile(locale));
        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        QCoro::waitFor(loadPrintFontsAndLogo(settings));
        QCOMPARE(QFileInfo(printAssets().fontPath).fileName(), file);
        QVERIFY(QFileInfo::exists(printAssets().fontPath));
        QVERIFY(printAssets().regularFont.family().contains(u"Noto"_s));
        QCOMPARE(printAssets().boldFont.family(), printAssets().regularFont.family());
        QVERIFY(printAssets().boldFont.bold());
        QVERIFY(!printAssets().regularFont.bold());
        selectLanguageProfile(u"fa"_s);
    }

    // The tiles in a column with the empty space below them, along the window's bottom; a
    // tile's action closes it, and a closed sheet is gone.
    void itemListSheet_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("three tiles") << 3;
        QTest::newRow("no tiles") << 0;
    }
    void itemListSheet()
    {
        QFETCH(int, count);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QWidget *> tiles;
        for (int i = 0; i < count; ++i)
            tiles.append(new QPushButton(u"choice %1"_s.arg(i)));
        QPointer<ItemListSheet> sheet = showItemListSheet(&window, tiles);
        QVERIFY(sheet->isModal());
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(ItemListSheet::current(), sheet.data());
        QCOMPARE(sheet->tiles().size(), count);
        QCOMPARE(sheet->geometry().bottom(), window.geometry().bottom());
        QCOMPARE(sheet->width(), window.width());
        QVERIFY(sheet->height() >= ItemListSheet::kSpaceBelow);
        if (count > 0) {
            QVERIFY(tiles.last()->geometry().bottom() + ItemListSheet::kSpaceBelow
                    <= sheet->height());
            connect(static_cast<QPushButton *>(tiles.first()), &QPushButton::clicked, sheet,
                    &QDialog::close);
            QTest::mouseClick(tiles.first(), Qt::LeftButton);
        } else {
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
        QTRY_VERIFY(!sheet);
    }
};

QTEST_MAIN(TestPrintAssets)
#include "test_print_assets.moc"
