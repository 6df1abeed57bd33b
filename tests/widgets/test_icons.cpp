#include "widgets/icons.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Whether an icon draws anything at all at a size.
bool draws(const QIcon &icon, int size = 24)
{
    const QImage image = icon.pixmap(size, size).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// Every icon role draws from the application's own resources, with no icon theme installed
// on the system (as on Windows), and the message icons come through the same set-up.
class TestIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Only the bundled theme: no system folder is searched.
        setUpIconTheme();
        QIcon::setThemeSearchPaths({u":/resources/icons"_s});
        QIcon::setThemeName(u"kelvoran"_s);
    }

    void everyRoleDraws_data()
    {
        QTest::addColumn<uint>("code");
        const char32_t roles[]
            = {IconCode::ArrowUpward, IconCode::Refresh,     IconCode::Info,
               IconCode::InfoOutline, IconCode::CheckCircle, IconCode::EmptyCircle,
               IconCode::LocationPin, IconCode::Close,       IconCode::Back,
               IconCode::Forward,     IconCode::Search,      IconCode::QrScanner,
               IconCode::Clear,       IconCode::Edit,        IconCode::View,
               IconCode::Delete,      IconCode::Print,       IconCode::Add,
               IconCode::Remove,      IconCode::Money,       IconCode::Flash,
               IconCode::Camera,      IconCode::Image,       IconCode::Calendar,
               IconCode::Upload,      IconCode::Check,       IconCode::Cancel,
               IconCode::Error,       IconCode::Done};
        for (char32_t code : roles)
            QTest::newRow(qPrintable(themeIconName(code))) << uint(code);
    }
    void everyRoleDraws()
    {
        QFETCH(uint, code);
        const QString name = themeIconName(char32_t(code));
        QVERIFY(!name.isEmpty());
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
        QVERIFY(draws(materialIcon(char32_t(code))));
        QVERIFY(draws(tintedIcon(char32_t(code), Qt::red, 18), 18));
    }

    // A role without an SVG is drawn from the bundled icon font.
    void glyphFromTheBundledFont()
    {
        QVERIFY(!materialFontFamily().isEmpty());
        QVERIFY(themeIconName(IconCode::ProductAction).isEmpty());
        QVERIFY(draws(materialIcon(IconCode::ProductAction, Qt::black)));
    }

    // Where the bundled theme draws from its build-time renderings (16 pixels for every icon,
    // 96 for the logo), it shows the very pixels its SVG gives, in every mode; a size without
    // a rendering still draws the SVG.
    void renderingsMatchTheSvg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("mode");
        const QStringList names = QDir(u":/resources/icons/kelvoran/scalable"_s)
                                      .entryList({u"*.svg"_s}, QDir::Files);
        QVERIFY(names.size() > 60);
        for (QString name : names) {
            name.chop(4);
            QTest::newRow(qPrintable(name)) << name << 16 << int(QIcon::Normal);
        }
        QTest::newRow("logo") << u"applications-office"_s << 96 << int(QIcon::Normal);
        QTest::newRow("disabled") << u"edit-paste"_s << 16 << int(QIcon::Disabled);
        QTest::newRow("selected") << u"edit-copy"_s << 16 << int(QIcon::Selected);
        QTest::newRow("not rendered") << u"edit-copy"_s << 24 << int(QIcon::Normal);
    }
    void renderingsMatchTheSvg()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, mode);
        const QIcon svg(u":/resources/icons/kelvoran/scalable/%1.svg"_s.arg(name));
        const QImage expected = svg.pixmap(QSize(size, size), QIcon::Mode(mode))
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage shown = namedIcon(name)
                                 .pixmap(QSize(size, size), QIcon::Mode(mode))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        QCOMPARE(shown.size(), expected.size());
        QVERIFY(shown == expected);
    }

    void messageIconsDraw_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("check") << int(MessageIcon::Check);
        QTest::newRow("cancel") << int(MessageIcon::Cancel);
        QTest::newRow("error") << int(MessageIcon::Error);
        QTest::newRow("check circle") << int(MessageIcon::CheckCircle);
    }
    void messageIconsDraw()
    {
        QFETCH(int, role);
        QVERIFY(draws(messageIcon(MessageIcon(role), Qt::darkGreen, 24)));
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
