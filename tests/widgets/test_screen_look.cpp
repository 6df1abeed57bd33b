// The look check of the screenshot tests finds what a person would: each fault, made on purpose
// in a small window under the Persian profile, is reported, and the window without it passes.
#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/data_grid.h"
#include "widgets/icons.h"
#include "widgets/in_sight.h"
#include "widgets/widget_style.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

// Puts the look check itself to the test, by building one small window per row with at most one
// fault in it. The data slot names the fault and a piece of the line it must produce, and the slot
// changes the plain window to match, shows it and asks lookFaults() for its findings. A row
// without an expected text must give no findings at all, which guards against false alarms as
// well. Changes that depend on laid-out positions or on a shown window have to wait until the
// window is shown.
class TestScreenLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Profile, texts and look are set once for all rows, since each of them uses the Persian
    // profile.
    void initTestCase()
    {
        QVERIFY(selectLanguageProfile(u"fa"_s));
        QVERIFY(loadLocalizedTexts(u"fa"_s));
        test::applyApplicationLook();
    }

    void faultsFound_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reported");
        // An empty second text means that the window must pass. Otherwise the text has to be part
        // of at least one reported line.
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("faint text") << u"faint"_s << u"contrast"_s;
        QTest::newRow("text cut off") << u"cut"_s << u"cut off: QLabel"_s;
        QTest::newRow("wrapped text short of lines") << u"wrapped"_s << u"cut off: QLabel"_s;
        QTest::newRow("latin digits") << u"digits"_s << u"digits: QLabel"_s;
        QTest::newRow("widget outside the window") << u"outside"_s << u"outside the window"_s;
        QTest::newRow("amounts out of sight") << u"grid"_s << u"amount column out of sight"_s;
        QTest::newRow("icon not bundled") << u"icon"_s << u"icon not bundled: no-such-icon"_s;
        QTest::newRow("icon without pixels") << u"empty icon"_s << u"empty icon"_s;
        QTest::newRow("a text in latin letters keeps its digits") << u"latin text"_s << QString();
        QTest::newRow("a code isolated in a text") << u"code in text"_s << QString();
        QTest::newRow("a widget marked as a code") << u"code widget"_s << QString();
        QTest::newRow("named columns fitted") << u"kept columns"_s << QString();
        QTest::newRow("named column that cannot fit") << u"wide columns"_s << u"column out of sight"_s;
        QTest::newRow("named field covered") << u"covered"_s << u"field covered"_s;
        QTest::newRow("named field below the window") << u"below"_s << u"field out of sight"_s;
        // Pictured as it slides in, over the page's own texts: neither is a fault.
        QTest::newRow("a notice passing over the page") << u"toast"_s << QString();
    }
    void faultsFound()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reported);
        // The list of asked icons is shared between rows. Without this, the missing icon asked for
        // in one row would still count in the rows after it.
        test::askedIconNames().clear();
        QWidget window;
        window.resize(1280, 800);
        applyProfileLook(&window);
        auto *column = new QVBoxLayout(&window);
        // The digits are put into the profile's own script, so that the plain window has no fault
        // before one is made.
        auto *label = new QLabel(profileDigits(u"125,000"_s) + u" تومان"_s, &window);
        column->addWidget(label, 0, Qt::AlignLeading);
        auto *button = new QPushButton(namedIcon(u"edit-find"_s), u"جستجو"_s, &window);
        column->addWidget(button, 0, Qt::AlignLeading);
        column->addStretch();
        if (fault == u"faint") {
            // Slightly darker than the background it stands on, so the text is there but can
            // hardly be read.
            QColor faint = window.palette().color(QPalette::Window).darker(110);
            label->setStyleSheet(u"color: %1;"_s.arg(faint.name()));
        } else if (fault == u"cut") {
            label->setFixedWidth(label->sizeHint().width() / 3);
        } else if (fault == u"wrapped") {
            // Two lines of text in the height of one.
            label->setWordWrap(true);
            label->setText(label->text() + u" برای هر دو ماه گذشته و این ماه"_s);
            // Half of the text's full width forces at least two lines, while the height has room
            // for one.
            label->setFixedSize(label->fontMetrics().horizontalAdvance(label->text()) / 2,
                                label->fontMetrics().height());
        } else if (fault == u"digits") {
            // The same amount without profileDigits(): Latin digits beside a Persian word.
            label->setText(u"125,000 تومان"_s);
        } else if (fault == u"outside") {
            auto *stray = new QLabel(u"بیرون"_s, &window);
            // The label reaches from 1250 to 1370 in a window 1280 wide. It is not in the layout,
            // which would have moved it back inside.
            stray->setGeometry(1250, 10, 120, 30);
        } else if (fault == u"latin text") {
            label->setText(u"Version 1.2"_s);
        } else if (fault == u"code in text") {
            label->setText(u"بارکد: "_s + isolatedCode(u"ABC-9"_s));
        } else if (fault == u"code widget") {
            // The same kind of digits in Latin script, but the mark on the widget tells the check
            // to accept them.
            label->setText(u"ABC-9"_s);
            markAsCode(label);
        } else if (fault == u"kept columns" || fault == u"wide columns") {
            auto *grid = new DataGrid(&window);
            QList<GridColumn> columns;
            for (const QString &field : {u"account"_s, u"kind"_s, u"date"_s, u"count"_s}) {
                GridColumn c;
                c.field = field;
                c.title = field;
                c.width = 500;
                // Four columns of 500 need 2000 in a window of 1280. With a minimum of 80 they can
                // shrink until the named column fits; with a minimum of 500 they cannot, and
                // "count", the last one, stays out of sight.
                c.minWidth = fault == u"wide columns" ? 500 : 80;
                columns.append(c);
            }
            grid->setColumns(columns);
            keepColumnsInSight(grid, {u"count"_s});
            column->insertWidget(0, grid, 1);
        } else if (fault == u"covered") {
            markInSight(button);
            auto *over = new QLabel(u"پیام"_s, &window);
            over->setAutoFillBackground(true);
            // The button gets its place only once the layout has run, so the window is shown
            // before its geometry is read.
            window.show();
            // Four pixels larger on each side, filled and raised, so nothing of the button can be
            // seen.
            over->setGeometry(button->geometry().adjusted(-4, -4, 4, 4));
            over->raise();
        } else if (fault == u"below") {
            auto *figure = new QLabel(profileDigits(u"250"_s), &window);
            markInSight(figure);
            // From 790 to 820 in a window 800 high, so most of the figure lies below the edge.
            figure->setGeometry(10, 790, 100, 30);
        } else if (fault == u"grid") {
            auto *grid = new DataGrid(&window);
            QList<GridColumn> columns;
            for (const QString &field : {u"account"_s, u"kind"_s, u"date"_s, u"creditor"_s}) {
                GridColumn c;
                c.field = field;
                c.title = field;
                c.width = 500;
                // Only "creditor" is a summed number. The three columns before it take 1500, more
                // than the window's width, and here no column is named to be kept in sight.
                c.footer = field == u"creditor" ? GridFooterKind::Sum : GridFooterKind::None;
                c.type = field == u"creditor" ? GridColumnType::Number : GridColumnType::Text;
                columns.append(c);
            }
            grid->setColumns(columns);
            column->insertWidget(0, grid, 1);
        } else if (fault == u"icon") {
            button->setIcon(namedIcon(u"no-such-icon"_s));
        } else if (fault == u"empty icon") {
            QPixmap clear(16, 16);
            // A fully clear pixmap makes an icon that is not null but shows nothing, which a test
            // for null alone would miss.
            clear.fill(Qt::transparent);
            button->setIcon(QIcon(clear));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The notice needs a window already on the screen, so this case comes after the wait and
        // not in the chain above.
        if (fault == u"toast") {
            // Three copies make the label long, so that the notice passes over the page's text.
            label->setText(label->text() + u" — "_s + label->text() + u" — "_s + label->text());
            Toast *toast = ToastHost::of(&window)->show(u"اضافه : فروش"_s,
                                                        profileDigits(u"1006 - 1405/09/29"_s));
            // Half in: the picture is taken in the middle of its slide.
            QTRY_VERIFY(toast->slideOffset() < Toast::kWidth / 2);
        }

        const QStringList faults = test::lookFaults(&window);
        if (reported.isEmpty()) {
            // The findings themselves are printed on failure, as a bare false would not tell which
            // rule was too strict.
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            return;
        }
        // One matching line is enough: a fault made on purpose may bring others with it, and those
        // do not fail the row.
        const bool found = std::any_of(faults.cbegin(), faults.cend(), [&](const QString &line) {
            return line.contains(reported);
        });
        QVERIFY2(found, qPrintable(u"looked for \""_s + reported + u"\" in: "_s + faults.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenLook)
#include "test_screen_look.moc"
