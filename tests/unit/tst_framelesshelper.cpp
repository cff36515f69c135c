// Moving, resizing and maximising frameless windows by their title strip and
// borders, with the store window's settings (title strip 50, border 5). The
// offscreen platform has no window manager, so the platform's move loop is
// unavailable there; a window system in its place records what is asked of
// it, and takes the move or decides the states where a test needs that.
#include "framelesshelper.h"
#include "windowfront.h"
#include "windowgeometry.h"
#include "windowstatewatch.h"
#include "x11windowsystem.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace {

constexpr int title = 50;
constexpr int border = 5;
const QRect startGeometry(200, 150, 800, 600);
const QSize minimumSize(696, 446);

// The offscreen platform's own window system, counting the platform's loops
// asked for. With grabsMove it takes the move as a window manager does: the
// release then goes to the window manager, never to the program. With
// decidesStates a window's state is what the platform reported, as on
// Wayland.
class RecordingWindowSystem : public X11WindowSystem
{
public:
    int moves = 0;
    int resizes = 0;
    bool grabsMove = false;
    bool decidesStates = false;

    bool startMove(QWidget *window) override
    {
        ++moves;
        return grabsMove || X11WindowSystem::startMove(window);
    }
    bool startResize(QWidget *window, Qt::Edges edges) override
    {
        ++resizes;
        return X11WindowSystem::startResize(window, edges);
    }
    bool decidesWindowStates() const override { return decidesStates; }
};

// The helpers' bands are top-level widgets of their own.
QList<QRubberBand *> rubberBands()
{
    QList<QRubberBand *> bands;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *band = qobject_cast<QRubberBand *>(widget))
            bands << band;
    }
    return bands;
}

QRubberBand *shownBand()
{
    for (QRubberBand *band : rubberBands()) {
        if (band->isVisible())
            return band;
    }
    return nullptr;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &globalPos, Qt::MouseButtons buttons)
{
    const QPointF local = widget->mapFromGlobal(globalPos);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, QPointF(globalPos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, const QPoint &globalPos)
{
    sendMouse(widget, QEvent::MouseButtonPress, globalPos, Qt::LeftButton);
}

void drag(QWidget *widget, const QPoint &globalPos)
{
    sendMouse(widget, QEvent::MouseMove, globalPos, Qt::LeftButton);
}

void release(QWidget *widget, const QPoint &globalPos)
{
    sendMouse(widget, QEvent::MouseButtonRelease, globalPos, Qt::NoButton);
}

void hover(QWidget *widget, const QPoint &globalPos)
{
    const QPoint local = widget->mapFromGlobal(globalPos);
    QHoverEvent event(QEvent::HoverMove, local, local);
    QCoreApplication::sendEvent(widget, &event);
}

// Through the window, as the platform delivers it: Qt then picks the widget
// under the mouse and keeps track of which one holds the press.
void sendToWindow(QWidget *window, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, local, window->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

} // namespace

class FramelessHelperTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FramelessHelper::setTitleHeight(title);
        FramelessHelper::setBorderWidth(border);
        m_windowSystem = std::make_unique<RecordingWindowSystem>();
        WindowSystemBackend::install(m_windowSystem.get());
    }

    void cleanup()
    {
        delete m_window;
        WindowSystemBackend::install(nullptr);
    }

    void hitTestAndCursor_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("edges");
        QTest::addColumn<bool>("inTitle");
        QTest::addColumn<Qt::CursorShape>("cursor");
        const int top = Qt::TopEdge, left = Qt::LeftEdge, right = Qt::RightEdge, bottom = Qt::BottomEdge;
        // Frame (100, 100) 800 x 600: the right side is 900, the bottom 700,
        // and every bound counts as inside.
        QTest::newRow("3 below the top") << QPoint(500, 103) << top << true << Qt::SizeVerCursor;
        QTest::newRow("20 below the top") << QPoint(500, 120) << 0 << true << Qt::ArrowCursor;
        QTest::newRow("top border's last line") << QPoint(500, 105) << top << true << Qt::SizeVerCursor;
        QTest::newRow("just below it") << QPoint(500, 106) << 0 << true << Qt::ArrowCursor;
        QTest::newRow("title's last line") << QPoint(500, 150) << 0 << true << Qt::ArrowCursor;
        QTest::newRow("below the title") << QPoint(500, 151) << 0 << false << Qt::ArrowCursor;
        QTest::newRow("top-left") << QPoint(102, 102) << (top | left) << true << Qt::SizeFDiagCursor;
        QTest::newRow("top-right") << QPoint(897, 104) << (top | right) << true << Qt::SizeBDiagCursor;
        QTest::newRow("bottom-left") << QPoint(105, 695) << (bottom | left) << false << Qt::SizeBDiagCursor;
        QTest::newRow("bottom-right") << QPoint(900, 700) << (bottom | right) << false << Qt::SizeFDiagCursor;
        QTest::newRow("left border's last column") << QPoint(105, 400) << left << false << Qt::SizeHorCursor;
        QTest::newRow("just right of it") << QPoint(106, 400) << 0 << false << Qt::ArrowCursor;
        QTest::newRow("right border") << QPoint(895, 400) << right << false << Qt::SizeHorCursor;
        QTest::newRow("bottom border") << QPoint(500, 695) << bottom << false << Qt::SizeVerCursor;
        QTest::newRow("above the window") << QPoint(500, 99) << 0 << false << Qt::ArrowCursor;
    }

    void hitTestAndCursor()
    {
        QFETCH(QPoint, point);
        QFETCH(int, edges);
        QFETCH(bool, inTitle);
        QFETCH(Qt::CursorShape, cursor);
        const QRect frame(100, 100, 800, 600);
        for (const FramelessHelper::EdgeHit &hit :
             {FramelessHelper::hitTest(point, frame, border, title), FramelessHelper::hitTest(point, frame)}) {
            QCOMPARE(int(hit.edges), edges);
            QCOMPARE(hit.inTitle, inTitle);
            QCOMPARE(hit.onEdges, edges != 0);
        }
        QCOMPARE(WindowGeometry::cursorShapeFor(Qt::Edges(edges)), cursor);
    }

    void pressAndHover_data()
    {
        QTest::addColumn<QPoint>("local");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("resizing");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<Qt::CursorShape>("cursor");
        // A negative y counts from the bottom.
        QTest::newRow("3 below the top") << QPoint(400, 3) << false << true << false << Qt::SizeVerCursor;
        QTest::newRow("20 below the top") << QPoint(400, 20) << false << false << true << Qt::ArrowCursor;
        QTest::newRow("corner") << QPoint(2, 2) << false << true << false << Qt::SizeFDiagCursor;
        QTest::newRow("bottom border") << QPoint(400, -2) << false << true << false << Qt::SizeVerCursor;
        QTest::newRow("body") << QPoint(400, 300) << false << false << false << Qt::ArrowCursor;
        QTest::newRow("maximised, top border") << QPoint(400, 3) << true << false << true << Qt::ArrowCursor;
        QTest::newRow("maximised, corner") << QPoint(2, 2) << true << false << true << Qt::ArrowCursor;
        QTest::newRow("maximised, bottom border") << QPoint(400, -2) << true << false << false << Qt::ArrowCursor;
    }

    void pressAndHover()
    {
        QFETCH(QPoint, local);
        QFETCH(bool, maximised);
        QFETCH(bool, resizing);
        QFETCH(bool, moving);
        QFETCH(Qt::CursorShape, cursor);
        FramelessHelper *helper = setUpWindow();
        QVERIFY(helper);
        if (maximised) {
            m_window->showMaximized();
            QTRY_VERIFY(m_window->isMaximized());
        }
        const QRect frame = m_window->frameGeometry();
        const QPoint point = frame.topLeft() + QPoint(local.x(), local.y() >= 0 ? local.y() : frame.height() + local.y());

        hover(m_window, point);
        QCOMPARE(m_window->cursor().shape(), cursor);
        press(m_window, point);
        QRubberBand *band = shownBand();
        QCOMPARE(band != nullptr, resizing);
        if (resizing)
            QCOMPARE(band->geometry(), frame);
        else
            drag(m_window, point);
        // A move asks the platform for its loop at the first drag; a resize
        // shown by the band never does.
        QCOMPARE(m_windowSystem->moves, int(moving));
        QCOMPARE(m_windowSystem->resizes, 0);
        release(m_window, point);
        QVERIFY(!shownBand());
        // Once released, dragging starts nothing.
        drag(m_window, point + QPoint(30, 30));
        QCOMPARE(m_windowSystem->moves, int(moving));
        QCOMPARE(m_window->frameGeometry(), frame);
        // Back in the body the window's own cursor returns.
        hover(m_window, frame.topLeft() + QPoint(400, 300));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    }

    void doubleClickInTitleTogglesMaximised()
    {
        QVERIFY(setUpWindow());
        hover(m_window, at(400, 2));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeVerCursor);
        auto doubleClick = [this](int y) { sendMouse(m_window, QEvent::MouseButtonDblClick, at(400, y), Qt::LeftButton); };

        doubleClick(20);
        QTRY_VERIFY(m_window->isMaximized());
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        doubleClick(300);
        QVERIFY(m_window->isMaximized());
        doubleClick(20);
        QTRY_VERIFY(!m_window->isMaximized());

        // From fullscreen it goes to maximised, not fullscreen and maximised.
        m_window->setWindowState(Qt::WindowFullScreen);
        QTRY_VERIFY(m_window->isFullScreen());
        doubleClick(20);
        QTRY_VERIFY(m_window->isMaximized());
        QVERIFY(!m_window->isFullScreen());
    }

    // The offscreen platform reports every state request back, once the
    // request has returned.
    void shownStateIsTheLastReport_data()
    {
        QTest::addColumn<bool>("compositorDecides");
        QTest::newRow("the program decides") << false;
        QTest::newRow("the compositor decides") << true;
    }

    void shownStateIsTheLastReport()
    {
        QFETCH(bool, compositorDecides);
        m_windowSystem->decidesStates = compositorDecides;
        QVERIFY(setUpWindow());
        QSignalSpy reports(WindowStateWatch::of(m_window), &WindowStateWatch::shownStateChanged);
        auto doubleClick = [this]() { sendMouse(m_window, QEvent::MouseButtonDblClick, at(400, 20), Qt::LeftButton); };

        doubleClick();
        QVERIFY(m_window->isMaximized());
        QCOMPARE(reports.count(), 0);
        QCOMPARE(WindowFront::shownState(m_window),
                 compositorDecides ? Qt::WindowStates() : Qt::WindowStates(Qt::WindowMaximized));
        // Before the report the window shows what it showed: where the
        // compositor decides, the next double-click asks for the maximised
        // window again rather than undoing a request it may have ignored.
        doubleClick();
        QCOMPARE(m_window->isMaximized(), compositorDecides);
        QTRY_VERIFY(!reports.isEmpty());
        QTRY_COMPARE(WindowFront::shownState(m_window),
                     compositorDecides ? Qt::WindowStates(Qt::WindowMaximized) : Qt::WindowStates());
    }

    void dragEdges_data()
    {
        QTest::addColumn<bool>("rubberBand");
        QTest::addColumn<QPoint>("grip");
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QRect>("change");
        // Change: added to x, y, width and height of the window.
        QTest::newRow("left edge inwards") << true << QPoint(0, 300) << QList<QPoint>{{60, 300}} << QRect(60, 0, -60, 0);
        QTest::newRow("left edge past the minimum keeps it")
            << true << QPoint(2, 300) << QList<QPoint>{{60, 300}, {300, 300}} << QRect(60, 0, -60, 0);
        QTest::newRow("straight past the minimum") << true << QPoint(1, 300) << QList<QPoint>{{400, 300}} << QRect();
        QTest::newRow("corner outwards") << true << QPoint(799, 599) << QList<QPoint>{{849, 629}} << QRect(0, 0, 50, 30);
        QTest::newRow("right edge, no band") << false << QPoint(799, 300) << QList<QPoint>{{839, 300}} << QRect(0, 0, 40, 0);
    }

    void dragEdges()
    {
        QFETCH(bool, rubberBand);
        QFETCH(QPoint, grip);
        QFETCH(QList<QPoint>, path);
        QFETCH(QRect, change);
        FramelessHelper *helper = setUpWindow();
        QVERIFY(helper);
        helper->setRubberBandOnResize(rubberBand);
        const QRect before = m_window->geometry();
        const QRect after = before.adjusted(change.x(), change.y(), change.x() + change.width(),
                                            change.y() + change.height());
        press(m_window, at(grip.x(), grip.y()));
        QVERIFY(rubberBand ? shownBand() != nullptr : m_windowSystem->resizes == 1);
        for (const QPoint &point : path)
            drag(m_window, at(point.x(), point.y()));
        if (rubberBand) {
            // The band shows the new frame; the window follows at the release.
            QCOMPARE(shownBand()->geometry(), after);
            QCOMPARE(m_window->geometry(), before);
        } else {
            // Without a window manager's resize the window follows the mouse.
            QTRY_COMPARE(m_window->geometry(), after);
        }
        release(m_window, at(path.last().x(), path.last().y()));
        QTRY_COMPARE(m_window->geometry(), after);
        QVERIFY(m_window->width() >= minimumSize.width());
    }

    void sharedValuesAndZero()
    {
        FramelessHelper *first = setUpWindow();
        QVERIFY(first);
        FramelessHelper other;
        other.setBorderWidth(9);
        first->setBorderWidth(0);
        other.setTitleHeight(0);
        QCOMPARE(FramelessHelper::borderWidth(), 9);
        QCOMPARE(FramelessHelper::titleHeight(), title);

        // The first helper's window now resizes from 9 pixels in.
        press(m_window, at(400, 8));
        QVERIFY(shownBand());
        release(m_window, at(400, 8));
        other.setTitleHeight(12);
        press(m_window, at(400, 20));
        drag(m_window, at(400, 20));
        QCOMPARE(m_windowSystem->moves, 0);
        release(m_window, at(400, 20));
    }

    void destroyingTheHelperRestoresTheWidget_data()
    {
        QTest::addColumn<bool>("hadAttributes");
        QTest::addColumn<bool>("flagsChanged");
        QTest::newRow("plain widget") << false << false;
        QTest::newRow("flags changed after registration") << false << true;
        QTest::newRow("widget tracked the mouse before") << true << false;
    }

    void destroyingTheHelperRestoresTheWidget()
    {
        QFETCH(bool, hadAttributes);
        QFETCH(bool, flagsChanged);
        QWidget widget(nullptr, Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
        const Qt::WindowFlags flags = widget.windowFlags();
        widget.setAttribute(Qt::WA_MouseTracking, hadAttributes);
        widget.setAttribute(Qt::WA_Hover, hadAttributes);
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        auto *helper = new FramelessHelper;
        helper->setResizable(true);
        helper->setRubberBandOnResize(true);
        helper->addWindow(&widget);
        QVERIFY(widget.testAttribute(Qt::WA_MouseTracking) && widget.testAttribute(Qt::WA_Hover));
        QPointer<QRubberBand> band = rubberBands().value(0);
        QVERIFY(band && !band->parent());
        hover(&widget, widget.mapToGlobal(QPoint(1, 1)));
        QCOMPARE(widget.cursor().shape(), Qt::SizeFDiagCursor);
        if (flagsChanged) {
            widget.setWindowFlags(flags | Qt::WindowStaysOnTopHint);
            widget.show();
        }

        delete helper;
        QCOMPARE(widget.windowFlags(), flags);
        QCOMPARE(widget.testAttribute(Qt::WA_MouseTracking), hadAttributes);
        QCOMPARE(widget.testAttribute(Qt::WA_Hover), hadAttributes);
        QCOMPARE(widget.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(band.isNull());
        QVERIFY(widget.isVisible());
    }

    void widgetDestroyedFirstIsForgotten()
    {
        FramelessHelper helper;
        helper.setRubberBandOnResize(true);
        auto *widget = new QWidget;
        helper.addWindow(widget);
        helper.addWindow(widget);
        // The second registration made no second band.
        const QList<QRubberBand *> bands = rubberBands();
        QCOMPARE(bands.size(), 1);
        QPointer<QRubberBand> band = bands.first();
        delete widget;
        QVERIFY(band.isNull());
        // Nothing is left of the widget to make a band for.
        helper.setRubberBandOnResize(false);
        helper.setRubberBandOnResize(true);
        QVERIFY(rubberBands().isEmpty());
    }

    void platformMoveLeavesNoStuckPress()
    {
        m_windowSystem->grabsMove = true;
        QVERIFY(setUpWindow());
        auto *button = new QPushButton(QStringLiteral("title button"), m_window);
        button->setGeometry(700, 5, 40, 40);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);

        sendToWindow(m_window, QEvent::MouseButtonPress, QPoint(300, 20), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(m_windowSystem->moves, 0);
        sendToWindow(m_window, QEvent::MouseMove, QPoint(305, 22), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(m_windowSystem->moves, 1);
        // The window manager has the mouse now and keeps the release: the
        // helper has ended the press itself.
        drag(m_window, at(310, 24));
        QCOMPARE(m_windowSystem->moves, 1);
        QCoreApplication::processEvents();

        // Plain moves afterwards start nothing and reach the widget under them.
        sendToWindow(m_window, QEvent::MouseMove, QPoint(400, 25), Qt::NoButton, Qt::NoButton);
        sendToWindow(m_window, QEvent::MouseMove, QPoint(720, 25), Qt::NoButton, Qt::NoButton);
        QCOMPARE(m_windowSystem->moves, 1);
        QVERIFY(button->underMouse());
        hover(m_window, at(1, 300));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeHorCursor);
        sendToWindow(m_window, QEvent::MouseButtonPress, QPoint(720, 25), Qt::LeftButton, Qt::LeftButton);
        sendToWindow(m_window, QEvent::MouseButtonRelease, QPoint(720, 25), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(clicked.count(), 1);
    }

    void moveFollowsTheMouseWithoutWindowManager()
    {
        FramelessHelper *helper = setUpWindow();
        QVERIFY(helper);
        QVERIFY(!m_window->windowHandle()->startSystemMove());
        const QPoint start = m_window->pos();
        const QPoint grip = at(300, 20);

        press(m_window, grip);
        drag(m_window, grip + QPoint(30, 40));
        QTRY_COMPARE(m_window->pos(), start + QPoint(30, 40));
        // The platform was asked first, once, and had no loop.
        QCOMPARE(m_windowSystem->moves, 1);
        // Each step is measured from the press, not added up.
        drag(m_window, grip + QPoint(-20, 10));
        QTRY_COMPARE(m_window->pos(), start + QPoint(-20, 10));
        release(m_window, grip + QPoint(-20, 10));

        // Once released, dragging starts nothing.
        drag(m_window, grip + QPoint(200, 200));
        QCoreApplication::processEvents();
        QCOMPARE(m_window->pos(), start + QPoint(-20, 10));
        QCOMPARE(m_windowSystem->moves, 1);
    }

    void lostReleaseEndsTheDrag()
    {
        FramelessHelper *helper = setUpWindow();
        QVERIFY(helper);
        const QRect before = m_window->geometry();

        // A move with no button held: the release went somewhere else.
        press(m_window, at(300, 20));
        sendMouse(m_window, QEvent::MouseMove, at(340, 60), Qt::NoButton);
        drag(m_window, at(340, 60));
        QCOMPARE(m_windowSystem->moves, 0);
        QCOMPARE(m_window->geometry(), before);

        // What was dragged before the release got lost still counts.
        press(m_window, at(2, 300));
        drag(m_window, at(-20, 300));
        sendMouse(m_window, QEvent::MouseMove, at(-40, 300), Qt::NoButton);
        QVERIFY(!shownBand());
        QTRY_COMPARE(m_window->geometry(), before.adjusted(-20, 0, 0, 0));
        drag(m_window, before.topLeft() + QPoint(-60, 300));
        QVERIFY(!shownBand());
        QCOMPARE(m_window->geometry(), before.adjusted(-20, 0, 0, 0));
    }

    // Without a window manager the helper moves the window itself; the
    // offscreen screen is 800 x 600 at (0, 0).
    void moveKeepsTheTitleStripOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("far up") << QPoint(30, -1000) << QPoint(230, 0);
        QTest::newRow("far down") << QPoint(0, 1000) << QPoint(200, 550);
        QTest::newRow("far right") << QPoint(1000, 0) << QPoint(700, 150);
        QTest::newRow("far left") << QPoint(-2000, 0) << QPoint(-700, 150);
        QTest::newRow("within reach") << QPoint(-150, -100) << QPoint(50, 50);
    }

    void moveKeepsTheTitleStripOnTheScreen()
    {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        FramelessHelper *helper = setUpWindow();
        QVERIFY(helper);
        QCOMPARE(m_window->screen()->availableGeometry(), QRect(0, 0, 800, 600));
        const QPoint grip = at(300, 20);
        press(m_window, grip);
        drag(m_window, grip + offset);
        QTRY_COMPARE(m_window->pos(), expected);
        release(m_window, grip + offset);
        QCOMPARE(m_window->pos(), expected);
    }

    void resizeKeepsTheTitleStripOnTheScreen_data()
    {
        QTest::addColumn<bool>("rubberBand");
        QTest::newRow("rubber band") << true;
        QTest::newRow("following the mouse") << false;
    }

    void resizeKeepsTheTitleStripOnTheScreen()
    {
        QFETCH(bool, rubberBand);
        FramelessHelper *helper = setUpWindow();
        QVERIFY(helper);
        helper->setRubberBandOnResize(rubberBand);
        m_window->move(200, 40);
        QTRY_COMPARE(m_window->pos(), QPoint(200, 40));
        const QRect before = m_window->geometry();
        press(m_window, at(400, 2));
        QVERIFY(rubberBand ? shownBand() != nullptr : m_windowSystem->resizes == 1);
        // Past the screen's top the top edge stops at it.
        drag(m_window, QPoint(600, -300));
        drag(m_window, QPoint(600, -400));
        release(m_window, QPoint(600, -400));
        QTRY_COMPARE(m_window->geometry(), before.adjusted(0, -40, 0, 0));
    }

private:
    // A window set up as the store window sets up its own.
    FramelessHelper *setUpWindow()
    {
        m_window = new QWidget(nullptr, Qt::FramelessWindowHint);
        m_window->setMinimumSize(minimumSize);
        m_window->setGeometry(startGeometry);
        auto *helper = new FramelessHelper(m_window);
        helper->setTitleHeight(title);
        helper->setBorderWidth(border);
        helper->setDoubleClickMaximize(true);
        helper->setMovable(true);
        helper->setResizable(true);
        helper->setRubberBandOnResize(true);
        helper->addWindow(m_window);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window) ? helper : nullptr;
    }

    QPoint at(int x, int y) const { return m_window->geometry().topLeft() + QPoint(x, y); }

    QPointer<QWidget> m_window;
    std::unique_ptr<RecordingWindowSystem> m_windowSystem;
};

QTEST_MAIN(FramelessHelperTest)
#include "tst_framelesshelper.moc"
