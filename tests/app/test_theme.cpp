#include "app/theme.h"
#include "core/language_profile.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// The scheme of every seed the random theme colour can give, light and dark, against the
// contrast the interface needs: 4.5:1 for text, 3:1 for the focus indicator and borders.
class TestTheme : public QObject
{
    Q_OBJECT

    struct Pair
    {
        const char *what;
        QColor ColorScheme::*front;
        QColor ColorScheme::*back;
        double ratio;
    };

    double m_platformSize = 0;

private Q_SLOTS:
    // The platform's own size, before any theme is applied.
    void initTestCase() { m_platformSize = QApplication::font().pointSizeF(); }

    void contrastRatioOfKnownPairs()
    {
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(contrastRatio(Qt::red, Qt::red), 1.0);
        // #767676 on white is the classic 4.54:1.
        QVERIFY(qAbs(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    void everySeedReadsInBothModes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everySeedReadsInBothModes()
    {
        QFETCH(bool, dark);
        const Pair pairs[] = {
            {"text on primary", &ColorScheme::onPrimary, &ColorScheme::primary, 4.5},
            {"text on surface", &ColorScheme::onSurface, &ColorScheme::surface, 4.5},
            {"text on container", &ColorScheme::onSurface, &ColorScheme::surfaceContainer, 4.5},
            {"variant text on surface", &ColorScheme::onSurfaceVariant, &ColorScheme::surface, 4.5},
            {"variant text on container", &ColorScheme::onSurfaceVariant,
             &ColorScheme::surfaceContainer, 4.5},
            {"primary text (links, text buttons) on surface", &ColorScheme::primary,
             &ColorScheme::surface, 4.5},
            {"primary text on container", &ColorScheme::primary, &ColorScheme::surfaceContainer,
             4.5},
            {"error text on surface", &ColorScheme::error, &ColorScheme::surface, 4.5},
            {"focus frame on surface", &ColorScheme::primary, &ColorScheme::surface, 3.0},
            {"focus frame on container", &ColorScheme::primary, &ColorScheme::surfaceContainer,
             3.0},
            {"outline on surface", &ColorScheme::outline, &ColorScheme::surface, 3.0},
            {"snack bar text on the inverse surface", &ColorScheme::onInverseSurface,
             &ColorScheme::inverseSurface, 4.5},
            {"snack bar action on the inverse surface", &ColorScheme::inversePrimary,
             &ColorScheme::inverseSurface, 4.5},
            {"confirming colour on surface", &ColorScheme::positive, &ColorScheme::surface, 4.5},
            {"confirming colour on container", &ColorScheme::positive,
             &ColorScheme::surfaceContainer, 4.5},
            {"removing colour on surface", &ColorScheme::negative, &ColorScheme::surface, 4.5},
            {"error mark on its container", &ColorScheme::onErrorContainer,
             &ColorScheme::errorContainer, 4.5},
        };
        int failures = 0;
        QString first;
        for (int ms = 0; ms < 1000; ++ms) {
            const QRgb seed = themeColorFromMillisecond(ms);
            const ColorScheme c = schemeFromSeed(seed, dark);
            for (const Pair &p : pairs) {
                const double ratio = contrastRatio(c.*(p.front), c.*(p.back));
                if (ratio < p.ratio) {
                    if (failures++ == 0)
                        first = u"seed %1 (ms %2): %3 is %4"_s.arg(QColor(seed).name())
                                    .arg(ms)
                                    .arg(QString::fromLatin1(p.what))
                                    .arg(ratio);
                }
            }
        }
        QVERIFY2(failures == 0, qPrintable(u"%1 failures, first: %2"_s.arg(failures).arg(first)));
    }

    // The palette is the scheme: what a widget draws text with reads on what it draws it on.
    void paletteRolesRead()
    {
        for (int ms : {0, 137, 500, 999}) {
            setThemeColor(themeColorFromMillisecond(ms));
            for (const AppTheme &theme : {buildLightTheme(), buildDarkTheme()}) {
                const QPalette &p = theme.palette;
                QVERIFY(
                    contrastRatio(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight))
                    >= 4.5);
                QVERIFY(contrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)) >= 4.5);
                QVERIFY(contrastRatio(p.color(QPalette::ButtonText), p.color(QPalette::Button))
                        >= 4.5);
                QVERIFY(contrastRatio(p.color(QPalette::Link), p.color(QPalette::Base)) >= 4.5);
            }
        }
    }

    // The default scale shows the profile's script at least as legible as the platform's
    // own text: the Arabic-script profiles larger than the platform size by their factor.
    void defaultScaleIsLegible_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void defaultScaleIsLegible()
    {
        QFETCH(QString, profile);
        const double platform = m_platformSize;
        QVERIFY(selectLanguageProfile(profile));
        const double factor = currentProfile().scriptSizeFactor;
        QVERIFY(factor > 1.0);
        QVERIFY(interfacePointSize(kDefaultScale) >= platform * factor - 0.01);
        // The scale still shrinks and grows around that base.
        QVERIFY(qAbs(interfacePointSize(1.0) / interfacePointSize(kDefaultScale) - 1.1) < 1e-9);
        applyTheme(buildLightTheme());
        QVERIFY(QApplication::font().pointSizeF() >= platform);
    }

    // A button with an icon, right to left: the icon leads from the right, the text follows it,
    // both inside the button, at its natural width and wider.
    void iconButtonRightToLeft_data()
    {
        QTest::addColumn<int>("extra");
        QTest::newRow("natural width") << 0;
        QTest::newRow("wider") << 120;
    }
    void iconButtonRightToLeft()
    {
        QFETCH(int, extra);
        applyTheme(buildLightTheme());
        QPixmap red(16, 16);
        red.fill(Qt::red);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        QPushButton button(QIcon(red), u"سڕینەوە"_s);
        button.resize(button.sizeHint().width() + extra, button.sizeHint().height());
        const QImage image = button.grab().toImage();
        int textLeft = image.width(), textRight = -1, iconLeft = image.width();
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    iconLeft = qMin(iconLeft, x);
                else if (c.red() < 100 && c.green() < 100 && c.blue() < 100) {
                    textLeft = qMin(textLeft, x);
                    textRight = qMax(textRight, x);
                }
            }
        }
        QVERIFY2(textRight >= 0, "no text drawn");
        QVERIFY2(iconLeft < image.width(), "no icon drawn");
        QVERIFY2(textLeft >= 4, qPrintable(u"text starts at %1"_s.arg(textLeft)));
        QVERIFY(textRight < iconLeft);
        // Centred: the space left of the text and right of the icon differ by little.
        const int iconRight = iconLeft + 15;
        QVERIFY(qAbs(textLeft - (image.width() - 1 - iconRight)) <= 8);
    }

    // The theme names the Arabic-script font alone and has its Latin companion draw what it
    // lacks: texts look exactly as with both fonts named, in Latin, in digits, in the
    // punctuation and signs a Persian text holds, bold too.
    // Qt loads one engine of the interface font for the common characters and the Arabic
    // script only while it counts the font as one of Latin text too.
    void interfaceFontCountsForLatinAndArabic()
    {
        buildLightTheme();
        const QList<QFontDatabase::WritingSystem> systems
            = QFontDatabase::writingSystems(interfaceFontFamily());
        QVERIFY(systems.contains(QFontDatabase::Arabic));
        QVERIFY(systems.contains(QFontDatabase::Latin));
    }

    void themeFontDrawsAsItsFamilyList()
    {
        const QFont theme = buildLightTheme().font;
        QCOMPARE(theme.families().first(), interfaceFontFamily());
        const QFont named(QStringList {interfaceFontFamily(), u"Noto Sans"_s});
        const QStringList texts {
            u"ورود به حساب (کاربر) ۱۲۳ 123"_s,
            u"server.example.com:8080 (http) ؟ «نقل» ٪ 7% #5 / [x] {y} <z> = + * & @ ;"_s,
            u"ABC abc — … © € $ ✓ • → ½ ° ± × ÷"_s,
            u"۱۹/۰۳/۲۰۲۵ 19/03/2025"_s,
        };
        const auto draw = [&texts](QFont font, bool bold) {
            QImage image(900, 60 * int(texts.size()), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            font.setPixelSize(18);
            font.setBold(bold);
            painter.setFont(font);
            for (qsizetype i = 0; i < texts.size(); ++i)
                painter.drawText(10, 40 + 60 * int(i), texts.at(i));
            return image;
        };
        for (const bool bold : {false, true})
            QVERIFY2(draw(theme, bold) == draw(named, bold), bold ? "bold" : "regular");
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
