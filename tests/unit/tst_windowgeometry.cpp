// Window arithmetic, the same on every platform: where a store window opens
// on a screen's available area, where the next one cascades to, where a
// dragged edge takes a frame, and where a frame has to go to keep its title
// strip in reach.
#include "windowgeometry.h"

#include <QtTest>

namespace {

// Data-driven tests for four WindowGeometry functions: each _data slot declares named columns and
// adds rows, and the slot of the same name fetches one row at a time and compares the function's
// result with it. The functions take plain rectangles, sizes and points, so every case is written
// out as numbers. The only shared state is the two constants here: a 50-pixel title strip for
// reachableFrame and a 696 x 446 minimum for resizedRect.
constexpr int title = 50;
const QSize minimumSize(696, 446);

} // namespace

class WindowGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    // Centred at 62.25 % of the area, never smaller than 696 x 446, and always
    // with its title bar on that screen, also on screens above or left of the
    // primary.
    void opensOnTheScreenItIsFor_data()
    {
        // Input is a screen's available area; output is the exact frame expected from
        // openingFrame.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // 1280 x 0.6225 = 796.8 and 1024 x 0.6225 = 637.44 are expected as 796 x 637; centring
        // gives x (1280 - 796) / 2 = 242 and y (1024 - 637) / 2 = 193.5, expected as 193.
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << QRect(242, 193, 796, 637);
        QTest::newRow("1024x600 keeps the minimum") << QRect(0, 0, 1024, 600) << QRect(164, 77, 696, 446);
        // The 696 x 446 minimum is larger than the area: centring would give x -28 and y (400 -
        // 446) / 2 = -23, but only y is held at the area's top, so x stays -28.
        QTest::newRow("tiny screen: y not negative") << QRect(0, 0, 640, 400) << QRect(-28, 0, 696, 446);
        // 1050 x 0.6225 = 653.6 is expected as 653, so sizes are cut down rather than rounded; x
        // offset (1920 - 1195) / 2 = 362.5 becomes 362.
        QTest::newRow("offset screen") << QRect(1280, 30, 1920, 1050) << QRect(1280 + 362, 30 + 198, 1195, 653);
        QTest::newRow("screen above the primary") << QRect(0, -1080, 1920, 1050) << QRect(362, -1080 + 198, 1195, 653);
        QTest::newRow("small screen above the primary") << QRect(0, -400, 640, 400) << QRect(-28, -400, 696, 446);
        QTest::newRow("screen left of the primary") << QRect(-1280, 0, 1280, 1024) << QRect(-1280 + 242, 193, 796, 637);
        QTest::newRow("screen above and left") << QRect(-1024, -600, 1024, 600) << QRect(-1024 + 164, -600 + 77, 696, 446);
        // Centring would put y at 40 - 23 = 17, above the area's top at 40, so it is held at 40.
        QTest::newRow("panel at the top of a low screen") << QRect(0, 40, 800, 400) << QRect(52, 40, 696, 446);
        QTest::newRow("screen below the primary") << QRect(0, 1080, 1280, 1024) << QRect(242, 1080 + 193, 796, 637);
    }

    void opensOnTheScreenItIsFor()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed = WindowGeometry::openingFrame(available);
        QCOMPARE(placed, expected);
        // The title bar's top is inside the area; where the window fits across,
        // all of it does.
        QVERIFY(available.contains(QPoint(available.center().x(), placed.top())));
        // The across check is skipped for the minimum-size rows on 640-wide areas, where 696
        // cannot fit.
        if (placed.width() <= available.width())
            QVERIFY(placed.left() >= available.left() && placed.right() <= available.right());
    }

    void cascadeStaysInsideTheScreen_data()
    {
        QTest::addColumn<QRect>("previous");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        // Sentinel for rows where cascadePosition returns no value; the test maps an empty
        // optional to the same point.
        const QPoint none(-1, -1);
        // The next window moves 30 right and 30 down: 242 + 30 = 272, 193 + 30 = 223.
        QTest::newRow("room") << QRect(242, 193, 796, 637) << QSize(796, 637) << QRect(0, 0, 1280, 1024) << QPoint(272, 223);
        // 484 + 796 = 1280 reaches the area's edge exactly, which still counts as inside.
        QTest::newRow("just fits") << QRect(454, 357, 796, 637) << QSize(796, 637) << QRect(0, 0, 1280, 1024)
                                   << QPoint(484, 387);
        // 455 + 30 + 796 = 1281 passes the 1280 edge by one, so no position is given.
        QTest::newRow("right edge out") << QRect(455, 0, 796, 637) << QSize(796, 637) << QRect(0, 0, 1280, 1024) << none;
        // 358 + 30 + 637 = 1025 passes the bottom at 1024 by one.
        QTest::newRow("bottom edge out") << QRect(0, 358, 796, 637) << QSize(796, 637) << QRect(0, 0, 1280, 1024) << none;
        QTest::newRow("second screen") << QRect(1300, 10, 500, 400) << QSize(500, 400) << QRect(1280, 0, 1920, 1080)
                                       << QPoint(1330, 40);
    }

    void cascadeStaysInsideTheScreen()
    {
        QFETCH(QRect, previous);
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        const std::optional<QPoint> placed = WindowGeometry::cascadePosition(previous, size, available);
        QCOMPARE(placed.value_or(QPoint(-1, -1)), expected);
    }

    void resizedRect_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QRect>("expected");
        // From (100, 100) 800 x 600 with a minimum of 696 x 446.
        const QRect start(100, 100, 800, 600);
        // The left edge follows the point's x while the right side stays put: width 900 - 50 =
        // 850.
        QTest::newRow("left outwards") << int(Qt::LeftEdge) << QPoint(50, 300) << QSize() << QRect(50, 100, 850, 600);
        QTest::newRow("left inwards") << int(Qt::LeftEdge) << QPoint(180, 300) << QSize() << QRect(180, 100, 720, 600);
        // Width 900 - 300 = 600 is below the 696 minimum, so the start rect comes back unchanged
        // rather than clamped to the minimum.
        QTest::newRow("left past the minimum") << int(Qt::LeftEdge) << QPoint(300, 300) << QSize() << start;
        QTest::newRow("right past the minimum") << int(Qt::RightEdge) << QPoint(700, 300) << QSize() << start;
        QTest::newRow("top past the minimum") << int(Qt::TopEdge) << QPoint(500, 300) << QSize() << start;
        // The point is the new last row: height 599 - 100 + 1 = 500.
        QTest::newRow("bottom") << int(Qt::BottomEdge) << QPoint(500, 599) << QSize() << QRect(100, 100, 800, 500);
        // Width would be 600, under the minimum, and is left at 800, while height 650 is taken:
        // each dimension is decided on its own.
        QTest::newRow("corner, only the height fits") << int(Qt::TopEdge | Qt::LeftEdge) << QPoint(300, 50)
                                                      << QSize() << QRect(100, 50, 800, 650);
        // Dragging the left edge past the right side yields an empty QRect, not the start rect.
        QTest::newRow("past the opposite side") << int(Qt::LeftEdge) << QPoint(950, 300) << QSize() << QRect();
        // An empty QSize maximum means no maximum in the other rows; here width 1101 exceeds 1000,
        // so nothing changes.
        QTest::newRow("beyond the maximum") << int(Qt::RightEdge) << QPoint(1200, 300) << QSize(1000, 1000) << start;
    }

    void resizedRect()
    {
        QFETCH(int, edges);
        QFETCH(QPoint, point);
        QFETCH(QSize, maximum);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometry::resizedRect(QRect(100, 100, 800, 600), Qt::Edges(edges), point, minimumSize, maximum),
                 expected);
    }

    void reachableFrame_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("expected");
        // The screen above ends at y -31, so there is a 30-pixel gap between it and the primary.
        const QRect primary(0, 0, 1920, 1040);
        const QRect above(0, -1080, 1920, 1050);
        const QList<QRect> stacked{primary, above};
        // 800 x 600 frames; the title strip is 50 high and keeps 100 of its
        // width on a screen.
        QTest::newRow("inside") << stacked << QRect(300, 200, 800, 600) << QPoint(300, 200);
        QTest::newRow("on the screen above") << stacked << QRect(300, -900, 800, 600) << QPoint(300, -900);
        // The top is held at the highest screen's top, -1080.
        QTest::newRow("above the top screen") << stacked << QRect(300, -1300, 800, 600) << QPoint(300, -1080);
        // The strip 1020..1069 passes the primary's bottom at 1039; 1040 - 50 = 990 puts it back
        // on the screen.
        QTest::newRow("title below the bottom") << stacked << QRect(300, 1020, 800, 600) << QPoint(300, 990);
        // 100 of the strip must stay on the screen: 1920 - 100 = 1820.
        QTest::newRow("off to the right") << stacked << QRect(1850, 100, 800, 600) << QPoint(1820, 100);
        // Right edge -750 + 800 = 50 needs to reach 100, giving x -700.
        QTest::newRow("off to the left") << stacked << QRect(-750, 100, 800, 600) << QPoint(-700, 100);
        // Moving down to 0 costs 20 pixels; moving up so the strip ends at -31 costs 60, so the
        // nearer one wins.
        QTest::newRow("straddles the screens: nearer one") << stacked << QRect(300, -20, 800, 600)
                                                           << QPoint(300, 0);
        // Screens of different heights, bottoms aligned: nothing left of
        // 1920 above y 360.
        const QList<QRect> uneven{QRect(0, 360, 1920, 1080), QRect(1920, 0, 1920, 1440)};
        // Only the left screen lies under x 100..899, and it starts at y 360.
        QTest::newRow("above the lower screen") << uneven << QRect(100, 100, 800, 600) << QPoint(100, 360);
        // The strip covers 1920..2299 on the taller screen, 380 wide at y 100, which is more than
        // 100, so it stays.
        QTest::newRow("partly over the taller one") << uneven << QRect(1500, 100, 800, 600) << QPoint(1500, 100);
        // With no areas the frame comes back as it was.
        QTest::newRow("no screens") << QList<QRect>() << QRect(-5000, -5000, 800, 600) << QPoint(-5000, -5000);
    }

    void reachableFrame()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, frame);
        QFETCH(QPoint, expected);
        const QRect reachable = WindowGeometry::reachableFrame(frame, areas, title);
        QCOMPARE(reachable.topLeft(), expected);
        // Only the position may change; the size must come back unchanged.
        QCOMPARE(reachable.size(), frame.size());
    }
};

// No QApplication object is created for these tests.
QTEST_APPLESS_MAIN(WindowGeometryTest)
#include "tst_windowgeometry.moc"
