/*
 * Feeds synthetic mouse and key input to the swipe detector and the menu tile, and resizes a
 * label, comparing signals, texts and sizes with expected values. A swipe row becomes a press, six
 * moves and a release that sendMouse() sends to the detector's child, with made-up time stamps
 * instead of real waiting. The tile tests build a MenuTile from Options and read its text, height
 * or signal counts.
 */
#include "widgets/swipe_detector.h"
#include "widgets/common_panel.h"
#include "widgets/fit_label.h"
#include "widgets/icon_text_tile.h"
#include "widgets/menu_tile.h"
#include "widgets/product_detail_action_button.h"
#include "widgets/report_menu_tile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using kv::MenuTile;
using kv::SwipeTracker;

namespace {

// Sends one mouse event with its own time stamp, as the platform delivers them.
void sendMouse(QWidget *target, QEvent::Type type, QPoint local, quint64 timestamp)
{
    // `buttons` is the state after the event, so a release holds none, while a move names no
    // button of its own but still reports the left one as held.
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), target->mapToGlobal(QPointF(local)), button, buttons,
                      Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestTiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A drag in steps of 10 ms; `restMs` is the pause between the last move and the release.
    void swipe_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("restMs");
        QTest::addColumn<QString>("expected");

        // The rows pin the limits: 50 px of vertical travel counts and 40 doesn't, 300 px of
        // sideways drift passes and 310 doesn't.
        QTest::newRow("60 up, drift 250, still moving") << 250 << -60 << 0 << u"up"_s;
        QTest::newRow("60 up, drift 310") << 310 << -60 << 0 << u"none"_s;
        QTest::newRow("60 up, drift exactly 300") << 300 << -60 << 0 << u"up"_s;
        QTest::newRow("vertical 40") << 0 << -40 << 0 << u"none"_s;
        QTest::newRow("vertical exactly 50 up") << 0 << -50 << 0 << u"up"_s;
        // The sign of dy alone doesn't decide: the same 60 px upward drag is "up" when released in
        // motion but "down" after a 300 ms rest.
        QTest::newRow("60 up, at rest before release") << 0 << -60 << 300 << u"down"_s;
        QTest::newRow("60 down, still moving") << 0 << 60 << 0 << u"down"_s;
        QTest::newRow("200 down, at rest") << 0 << 200 << 300 << u"down"_s;
        QTest::newRow("horizontal 400") << 400 << 0 << 0 << u"none"_s;
    }
    void swipe()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, restMs);
        QFETCH(QString, expected);

        QStringList calls;
        auto *content = new QLabel(u"محتوا"_s);
        kv::SwipeDetector detector;
        detector.setChild(content);
        // Recording each signal in a list also catches a swipe reported twice or in both
        // directions.
        connect(&detector, &kv::SwipeDetector::swipedUp, this, [&calls] { calls << u"up"_s; });
        connect(&detector, &kv::SwipeDetector::swipedDown, this, [&calls] { calls << u"down"_s; });
        detector.resize(800, 600);
        detector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detector));

        const QPoint start(100, 400);
        quint64 t = 1000;
        sendMouse(content, QEvent::MouseButtonPress, start, t);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            t += 10;
            // Multiplying before dividing keeps the last step exact: dx 250 gives 41, 83, 125,
            // 166, 208, 250, so the release happens where the last move ended.
            sendMouse(content, QEvent::MouseMove, start + QPoint(dx * i / steps, dy * i / steps),
                      t);
        }
        // With restMs 300 the last move is at 1060 and the release at 1360; with 0 both share
        // 1060.
        t += quint64(restMs);
        sendMouse(content, QEvent::MouseButtonRelease, start + QPoint(dx, dy), t);
        QCOMPARE(calls, expected == u"none"_s ? QStringList() : QStringList {expected});
    }

    void swipeWithoutMovement()
    {
        SwipeTracker tracker;
        tracker.press({10, 10}, 0);
        QCOMPARE(tracker.release(500), SwipeTracker::Swipe::None);
        // A release without a press is nothing either.
        QCOMPARE(tracker.release(600), SwipeTracker::Swipe::None);
    }

    void menuTileText_data()
    {
        // An empty value keeps the colon, while a missing one leaves two spaces after the title,
        // hence the separate column.
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("value") << true << u"نقدی"_s << u"نوع : نقدی"_s;
        QTest::newRow("empty value") << true << QString() << u"نوع : "_s;
        QTest::newRow("no value") << false << QString() << u"نوع  "_s;
    }
    void menuTileText()
    {
        QFETCH(bool, hasValue);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const std::optional<QString> v = hasValue ? std::optional<QString>(value) : std::nullopt;
        QCOMPARE(MenuTile::lineText(u"نوع"_s, v), expected);
        MenuTile::Options o;
        o.title = u"نوع"_s;
        o.value = v;
        o.clearable = true;
        MenuTile tile(o);
        tile.show();
        QCOMPARE(tile.text(), expected);
        // The clear button is offered only for a value that is not empty.
        QCOMPARE(tile.clearButton()->isVisible(), hasValue && !value.isEmpty());
    }

    void menuTileTaps_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::newRow("enabled") << false;
        QTest::newRow("disabled") << true;
    }
    void menuTileTaps()
    {
        QFETCH(bool, disabled);
        MenuTile::Options o;
        o.title = u"مشتری"_s;
        o.value = u"علی"_s;
        o.clearable = true;
        o.disabled = disabled;
        MenuTile tile(o);
        tile.resize(400, tile.height());
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QSignalSpy tapped(&tile, &MenuTile::tapped);
        QSignalSpy cleared(&tile, &MenuTile::cleared);
        // Without a description the tile is 60 high, so this point is its centre. The click and
        // the Space key each count as one tap, giving 2.
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(200, 30));
        QTest::keyClick(&tile, Qt::Key_Space);
        QCOMPARE(tapped.size(), disabled ? 0 : 2);
        // The clear button clears without also tapping the tile.
        QVERIFY(tile.clearButton()->isVisible());
        // A disabled tile still shows the button, yet a click on it must emit nothing.
        QTest::mouseClick(tile.clearButton(), Qt::LeftButton);
        QCOMPARE(cleared.size(), disabled ? 0 : 1);
        QCOMPARE(tapped.size(), disabled ? 0 : 2);
    }

    void menuTileHeights()
    {
        MenuTile::Options o;
        o.title = u"انبار"_s;
        // The height is read from a temporary that is never shown, so it must already be right
        // after construction: 60 without a description, 126 with one.
        QCOMPARE(MenuTile(o).height(), 60);
        o.description = u"انبار پیش‌فرض فروش"_s;
        QCOMPARE(MenuTile(o).height(), 126);
    }

    // Long texts shrink from 16 to 14 before they are cut.
    void fitLabelShrinksThenElides()
    {
        kv::FitLabel label;
        label.setPixelSizeRange(16, 14);
        label.setText(u"یک متن نسبتاً بلند برای آزمایش"_s);
        label.resize(10000, 30);
        QCOMPARE(label.shownPixelSize(), 16);
        QCOMPARE(label.shownText(), label.text());
        // 40 px is too narrow even at 14, so the size stops at the lower bound and the shown text
        // differs from the full one.
        label.resize(40, 30);
        QCOMPARE(label.shownPixelSize(), 14);
        QVERIFY(label.shownText() != label.text());
    }
};

QTEST_MAIN(TestTiles)
#include "test_tiles.moc"
