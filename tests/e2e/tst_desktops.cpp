// The store window on real desktops the test starts, a data row each (X11:
// openbox, mutter, xfwm4; Wayland: sway, mutter, weston), with real input
// where the desktop takes it. In-process, on a sway of its own, a store
// window's maximise button shows the state the compositor gave.
#include "cloudgame.h"
#include "desktop.h"
#include "edgedrag.h"
#include "enginetesthelpers.h"
#include "enginetestmain.h"
#include "programdriver.h"
#include "programfixture.h"
#include "startengine.h"
#include "testenvironment.h"
#include "velpushbutton.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

// This process's own desktop, set up in main(): Qt connects to its
// compositor when the application is made.
Desktop *ownDesktop = nullptr;

// The title bar is 50 pixels high; its buttons are 40 wide, from the right
// after an 11-pixel margin: close, maximise, minimise.
QPoint titleButton(const QRect &frame, int fromRight)
{
    return QPoint(frame.right() + 1 - 11 - 40 * fromRight - 20, frame.top() + 25);
}
QPoint closeButton(const QRect &frame) { return titleButton(frame, 0); }
QPoint maximizeButton(const QRect &frame) { return titleButton(frame, 1); }
QPoint minimizeButton(const QRect &frame) { return titleButton(frame, 2); }
QRect titleButtons(const QRect &frame) { return QRect(minimizeButton(frame) - QPoint(20, 20), closeButton(frame) + QPoint(19, 19)); }
// Title strip with neither icon nor button under it.
QPoint titleStrip(const QRect &frame) { return frame.topLeft() + QPoint(300, 25); }
// The page starts below the title bar, inside the browser's 3-pixel margin.
QPoint fullscreenButton(const QRect &frame) { return frame.topLeft() + QPoint(3 + 150, 50 + 100); }
QPoint goButton(const QRect &frame) { return frame.topLeft() + QPoint(3 + 450, 50 + 100); }
QRect pageArea(const QRect &frame) { return frame.adjusted(3, 50, -3, -3); }

constexpr QRgb pageColour = 0x2A6F4E;
const char plainPage[] = "<html><head><title>Plain</title></head>"
                         "<body style='margin:0;background:#2a6f4e'></body></html>";
const char buttonsPage[] =
    "<html><head><title>Buttons</title></head><body style='margin:0;background:#334'>"
    "<button style='position:absolute;left:0;top:0;width:300px;height:200px'"
    " onclick='document.documentElement.requestFullscreen()'>full</button>"
    "<button style='position:absolute;left:300px;top:0;width:300px;height:200px'"
    " onclick=\"location.href='/landed'\">go</button>"
    "<form action='/typed' style='position:absolute;left:0;top:220px'><input name='q' autofocus onfocus=\"fetch('/focused')\"></form>"
    "<script>document.addEventListener('fullscreenchange', function() {"
    " fetch(document.fullscreenElement ? '/entered' : '/left'); });</script>"
    "</body></html>";

QString message(const char *event, const char *package)
{
    return QStringLiteral(R"(-tradory={"event":"%1","oem":"acme","package_name":"%2"})").arg(QLatin1String(event), QLatin1String(package));
}

// TRADORY_DESKTOPS (comma-separated) picks some, for ctest to run side by side.
QStringList desktopsToRun()
{
    const QString chosen = qEnvironmentVariable("TRADORY_DESKTOPS");
    return chosen.isEmpty() ? Desktop::names() : chosen.split(QLatin1Char(','));
}

} // namespace

class DesktopsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void maximiseButtonShowsTheStateTheCompositorGave();
    void movedResizedAndMaximised_data() { desktops(Desktop::PointerInput | Desktop::WindowFrames); }
    void movedResizedAndMaximised();
    // The ignored minimise is told by the picture of the buttons.
    void minimisedRaisedCascadedAndClosed_data()
    {
        desktops(Desktop::PointerInput | Desktop::WindowFrames | Desktop::Screenshots);
    }
    void minimisedRaisedCascadedAndClosed();
    void pageFullscreenAndClicksAfterAMove_data() { desktops(Desktop::WindowManagement); }
    void pageFullscreenAndClicksAfterAMove();
    void secondPackageDrawnAndEventZeroQuits_data() { desktops(Desktop::Capabilities()); }
    void secondPackageDrawnAndEventZeroQuits();

private:
    static void desktops(Desktop::Capabilities needed);
    QString openStore(const char *package, const QString &game, const QString &page);
    bool reopen(const char *package, const QString &game, const QString &page);
    QRect settled(const QString &window) const;
    // The desktop's word on the window, for failure messages.
    QString seen(const QString &window) const;
    // Waits for what the desktop says, then for the program to draw.
    bool waitAndDraw(const std::function<bool()> &predicate) const;
    // Requests for path since this test function started.
    int requests(const QByteArray &path) const { return m_server.requestCount(path) - m_requestsBefore.value(path); }
    bool clickPageUntilRequested(const QPoint &at, const QByteArray &path, int count);
    QString startOtherProgram();
    QImage screenshot(const QString &what) const;
    void saveShot(const QImage &shot, const QString &what) const;
    // Where the pointer rests away from the title buttons.
    QPoint away() const { return m_screen.bottomRight() - QPoint(5, 5); }
    QImage titleButtonsShot(const QRect &frame, const QString &what) const { return screenshot(what).copy(titleButtons(frame)); }
    // A title button the desktop ignores: the window stays as it was, and so
    // do its buttons once the pointer is gone.
    void ignoredButtonLeavesTheWindow(const QString &window, const QRect &normal, const QPoint &button, const QString &what);
    // The share of area (all of the screen when null) in the page's colour,
    // once it is over enough or after a few seconds; a busy machine draws a
    // new size late.
    double pageShareWithin(const QRect &area, const QString &what, double enough = 0.97) const;

    ProgramFixture m_program{QStringLiteral("dt")};
    ProgramDriver *const m_driver = &m_program.driver;
    TestHttpServer &m_server = m_program.server;
    // Started on first use, for the rest of the run.
    QHash<QString, Desktop *> m_desktops;
    Desktop *m_desktop = nullptr;
    QRect m_screen;
    QProcess m_other;
    QHash<QByteArray, int> m_requestsBefore;
    bool m_engineStarted = false;
};

void DesktopsTest::desktops(Desktop::Capabilities needed)
{
    // How far a window may end from where the pointer took it: moved, and a
    // side dragged.
    QTest::addColumn<int>("moveSlack");
    QTest::addColumn<int>("edgeSlack");
    // How many of the edge drags (sides first, then corners) are tried.
    QTest::addColumn<int>("edges");
    // Whether the page is checked to follow the last resize (on a loaded
    // machine mutter in its X11 mode showed the frame of the size before,
    // with a white strip, until the view drew again).
    QTest::addColumn<bool>("pageFollowsResize");
    const QStringList chosen = desktopsToRun();
    const auto row = [&](const char *name, int moveSlack, int edgeSlack, int edges, bool pageFollowsResize) {
        const std::unique_ptr<Desktop> desktop(Desktop::create(QString::fromLatin1(name)));
        if (chosen.contains(desktop->name()) && (desktop->capabilities() & needed) == needed)
            QTest::newRow(name) << moveSlack << edgeSlack << edges << pageFollowsResize;
    };
    // An X11 manager's move begins after the drag's first small step, and
    // so does sway's; sway's resize ends a pixel past the pointer. mutter
    // moves a Wayland window with the pointer exactly.
    row("openbox", 4, 2, 8, true);
    row("mutter-x11", 4, 2, 8, true);
    row("xfwm4", 4, 2, 8, true);
    row("sway", 3, 3, 5, true);
    row("mutter-wayland", 0, 2, 0, false);
    row("weston", 0, 0, 0, false);
}

void DesktopsTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.route("/plain", plainPage);
    m_server.route("/buttons", buttonsPage);
    m_server.route("/landed", "<html><head><title>Landed</title></head><body>landed</body></html>");
    m_server.route("/entered", "");
    m_server.route("/left", "");
    m_server.route("/focused", "");
    m_server.route("/typed", "<html><head><title>Typed</title></head><body>typed</body></html>");
    m_server.route("/alert", "<html><head><title>Alert</title></head><body><script>setTimeout(function () {"
                             " console.warn('alert coming'); alert('Your order is ready'); }, 0);</script></body></html>");
    QVERIFY(m_driver->startListening());
}

void DesktopsTest::cleanupTestCase()
{
    if (m_engineStarted)
        shutdownEngine();
    // Nothing of a desktop outlives the run.
    for (Desktop *desktop : qAsConst(m_desktops)) {
        const qint64 pid = desktop->processId();
        QVERIFY2(desktop->stop(), qPrintable(desktop->name() + QLatin1Char(' ') + desktop->logTail()));
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), qPrintable(desktop->name()));
    }
}

void DesktopsTest::init()
{
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    if (name.isEmpty()) {
        // A test function whose rows are all left out runs once without data.
        if (qstrcmp(QTest::currentTestFunction(), "maximiseButtonShowsTheStateTheCompositorGave") != 0)
            QSKIP("none of the chosen desktops has what this needs");
        return;
    }
    if (!m_desktops.contains(name)) {
        std::unique_ptr<Desktop> desktop(Desktop::create(name, this));
        const QString missing = desktop->missing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/setup installs it)").arg(missing)));
        QVERIFY2(desktop->start(), qPrintable(name + QStringLiteral(" did not start: ") + desktop->logTail()));
        m_desktops.insert(name, desktop.release());
    }
    m_desktop = m_desktops.value(name);
    m_desktop->enter();
    m_screen = m_desktop->screen();
    QVERIFY(!m_screen.isEmpty());
    for (const QByteArray &path : {QByteArrayLiteral("/entered"), QByteArrayLiteral("/left"), QByteArrayLiteral("/landed"),
                                   QByteArrayLiteral("/typed"), QByteArrayLiteral("/focused")})
        m_requestsBefore.insert(path, m_server.requestCount(path));
}

void DesktopsTest::cleanup()
{
    Desktop *desktop = std::exchange(m_desktop, nullptr);
    if (!desktop)
        return;
    desktop->forgetWindows();
    if (m_other.state() != QProcess::NotRunning) {
        m_other.terminate();
        m_other.waitForFinished(5000);
    }
    QVERIFY(m_program.reset());
}

QString DesktopsTest::openStore(const char *package, const QString &game, const QString &page)
{
    const int loads = m_driver->logText().count(QLatin1String("load end"));
    if (!reopen(package, game, page) || !m_driver->waitForLog(QStringLiteral("load end"), loads + 1))
        return QString();
    QString found;
    return QTest::qWaitFor([&]() { return !(found = m_desktop->window(game)).isEmpty(); }, 10000) ? found : QString();
}

bool DesktopsTest::reopen(const char *package, const QString &game, const QString &page)
{
    return !m_driver->open(QStringLiteral("-tradory="), QLatin1String(package), m_server.url(page).toString(), game).isEmpty();
}

QRect DesktopsTest::settled(const QString &window) const
{
    return settledFrame([&]() { return m_desktop->frame(window); });
}

QString DesktopsTest::seen(const QString &window) const
{
    QString said = window + QStringLiteral(" at ") + describe(m_desktop->frame(window));
    if (m_desktop->has(Desktop::WindowManagement))
        said += QLatin1Char(' ') + ProgramDriver::windowProperty(window, QStringLiteral("_NET_WM_STATE"));
    if (m_desktop->has(Desktop::LogsWindowChanges))
        said += QStringLiteral(", maximised %1 and restored %2 times; the desktop said:\n%3")
                    .arg(m_desktop->maximisedCount(window))
                    .arg(m_desktop->restoredCount(window))
                    .arg(m_desktop->logTail());
    return said;
}

bool DesktopsTest::waitAndDraw(const std::function<bool()> &predicate) const
{
    const bool done = QTest::qWaitFor(predicate, 5000);
    QTest::qWait(m_desktop->drawDelayMs());
    return done;
}

bool DesktopsTest::clickPageUntilRequested(const QPoint &at, const QByteArray &path, int count)
{
    // A page may take input a little after its load ended on a busy machine.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (requests(path) >= count)
            return true;
        m_desktop->click(at);
        if (QTest::qWaitFor([&]() { return requests(path) >= count; }, 2000))
            return true;
    }
    return false;
}

QString DesktopsTest::startOtherProgram()
{
    // Another program's window over the store windows, as the launcher's is.
    m_other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("other"), QStringLiteral("-geometry"),
                                               QStringLiteral("900x700+60+60"), QStringLiteral("another program")});
    QStringList found;
    const bool shown = QTest::qWaitFor([&]() { return (found = ProgramDriver::windows(QStringLiteral("other"))).size() == 1; }, 10000);
    return shown ? found.first() : QString();
}

QImage DesktopsTest::screenshot(const QString &what) const
{
    // The page draws at a new size a moment after the window has it.
    QTest::qWait(700);
    const QImage shot = m_desktop->screenshot();
    saveShot(shot, what);
    return shot;
}

void DesktopsTest::saveShot(const QImage &shot, const QString &what) const
{
    const QString path = TestEnvironment::buildDir() + QStringLiteral("/shots/desktops-%1-%2.png").arg(m_desktop->name(), what);
    QDir().mkpath(QFileInfo(path).path());
    shot.save(path);
}

double DesktopsTest::pageShareWithin(const QRect &area, const QString &what, double enough) const
{
    double share = 0.0;
    static_cast<void>(QTest::qWaitFor([&]() {
        const QImage shot = m_desktop->screenshot();
        saveShot(shot, what);
        const QRect inside = area.isNull() ? shot.rect() : area & shot.rect();
        int page = 0, all = 0;
        for (int y = inside.top(); y <= inside.bottom(); y += 2) {
            for (int x = inside.left(); x <= inside.right(); x += 2, ++all)
                page += (shot.pixel(x, y) & 0xFFFFFF) == pageColour;
        }
        share = all ? double(page) / all : 0.0;
        return share > enough;
    }, 5000));
    return share;
}

void DesktopsTest::ignoredButtonLeavesTheWindow(const QString &window, const QRect &normal, const QPoint &button,
                                               const QString &what)
{
    QVERIFY(m_desktop->moveTo(away()));
    const QImage idle = titleButtonsShot(normal, QStringLiteral("buttons-idle"));
    QVERIFY(m_desktop->click(button));
    QVERIFY(m_desktop->moveTo(away()));
    QCOMPARE(describe(settled(window)), describe(normal));
    QVERIFY2(titleButtonsShot(normal, QStringLiteral("buttons-after-") + what) == idle,
             qPrintable(QStringLiteral("the title buttons changed after a click on %1, see shots/").arg(what)));
}

void DesktopsTest::maximiseButtonShowsTheStateTheCompositorGave()
{
    if (!ownDesktop)
        QSKIP("runs on a sway of this process's own, when sway is among the desktops and installed");
    m_engineStarted = m_engineStarted || startEngine() == 0;
    LaunchRequest request;
    request.type = QStringLiteral("page");
    request.gameName = QStringLiteral("In process");
    request.url = QStringLiteral("about:blank");
    CloudGame window(request);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *maximise = window.findChild<VelPushButton *>(QStringLiteral("pushButton_max"));
    QVERIFY(maximise);
    const auto keptNormal = [&]() {
        return maximise->accessibleName() == QLatin1String("Maximize") && maximise->toolTip() == QLatin1String("Maximize")
            && maximise->currentImage().endsWith(QLatin1String("/TitlebarMaximize.svg"));
    };
    const auto label = [&]() { return maximise->accessibleName() + QLatin1Char(' ') + maximise->currentImage(); };
    // sway keeps floating windows as they are.
    QVERIFY2(EngineTest::waitFor(keptNormal, 5000), qPrintable(label()));
    const QRect before = settledFrame([&]() { return ownDesktop->frame(request.gameName); });

    maximise->click();
    // The request alone changes nothing: the compositor has not answered.
    QVERIFY2(keptNormal(), qPrintable(label()));
    EngineTest::settle(700);
    QVERIFY2(keptNormal(), qPrintable(label()));
    QCOMPARE(describe(ownDesktop->frame(request.gameName)), describe(before));

    // A double-click on the title asks the same.
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 25));
    QVERIFY2(keptNormal(), qPrintable(label()));
    EngineTest::settle(700);
    QVERIFY2(keptNormal(), qPrintable(label()));
    QCOMPARE(describe(ownDesktop->frame(request.gameName)), describe(before));
}

void DesktopsTest::movedResizedAndMaximised()
{
    QFETCH(int, moveSlack);
    QFETCH(int, edgeSlack);
    QFETCH(int, edges);
    QFETCH(bool, pageFollowsResize);
    const QString window = openStore("moves", QStringLiteral("Moves"), QStringLiteral("/plain"));
    QVERIFY2(!window.isEmpty(), qPrintable(m_desktop->logTail()));
    const QRect start = settled(window);
    QVERIFY2(m_screen.contains(start), qPrintable(describe(start)));

    const QPoint grab = titleStrip(start);
    QVERIFY(m_desktop->drag(grab, grab + QPoint(60, 40)));
    const QRect moved = settled(window);
    const QPoint by = moved.topLeft() - start.topLeft();
    QVERIFY2(qAbs(by.x() - 60) <= moveSlack && qAbs(by.y() - 40) <= moveSlack && moved.size() == start.size(),
             qPrintable(describe(start) + QStringLiteral(" -> ") + seen(window)));

    const EdgeDrag cases[] = {
        {"right", Qt::RightEdge, {50, 0}},
        {"bottom", Qt::BottomEdge, {0, 40}},
        {"left", Qt::LeftEdge, {-40, 0}},
        {"top", Qt::TopEdge, {0, -30}},
        {"bottom-right", Qt::BottomEdge | Qt::RightEdge, {-60, -40}},
        {"top-left", Qt::TopEdge | Qt::LeftEdge, {30, 20}},
        {"top-right", Qt::TopEdge | Qt::RightEdge, {40, -20}},
        {"bottom-left", Qt::BottomEdge | Qt::LeftEdge, {-30, 30}},
    };
    QRect last = moved;
    for (const EdgeDrag &edge : QVector<EdgeDrag>(cases, cases + edges)) {
        const QRect before = last;
        const QPoint press = edge.pressPoint(before);
        const QPoint release = press + edge.delta;
        QVERIFY(m_desktop->drag(press, release));
        last = settled(window);
        // The dragged sides end under the pointer, the others stay put.
        const QString mismatch = edge.mismatch(before, last, release, edgeSlack);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    if (pageFollowsResize) {
        // The page follows the window's new size, with no overlay left over
        // it.
        const double share = pageShareWithin(pageArea(last), QStringLiteral("resized"));
        QVERIFY2(share > 0.97, qPrintable(QStringLiteral("page colour on %1 of the body of %2").arg(share).arg(describe(last))));
    }

    if (m_desktop->has(Desktop::WindowManagement)) {
        // An application window: the manager offers to maximise it.
        const QString allowed = ProgramDriver::windowProperty(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        QVERIFY2(allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_HORZ"))
                     && allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_VERT")),
                 qPrintable(allowed));
    }
    const QRect normal = last;

    if (!m_desktop->has(Desktop::HonoursMaximise)) {
        ignoredButtonLeavesTheWindow(window, normal, maximizeButton(normal), QStringLiteral("maximise"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_desktop->doubleClick(titleStrip(normal)));
        QCOMPARE(describe(settled(window)), describe(normal));
        return;
    }

    const auto maximised = [&]() {
        return waitAndDraw([&]() { return m_desktop->isMaximised(window) && m_desktop->frame(window) == m_screen; });
    };
    // mutter logs no geometry for an unmaximise: where the window came back
    // to shows in the frame the next change starts from.
    const bool restoreReported = !m_desktop->has(Desktop::LogsWindowChanges);
    const auto restored = [&]() {
        return waitAndDraw([&]() {
            return !m_desktop->isMaximised(window) && (!restoreReported || m_desktop->frame(window) == normal);
        });
    };
    // Maximised by the title bar, the button then offers to restore.
    QVERIFY(m_desktop->doubleClick(titleStrip(normal)));
    QVERIFY2(maximised(), qPrintable(seen(window)));
    QVERIFY(m_desktop->click(maximizeButton(m_screen)));
    QVERIFY2(restored(), qPrintable(seen(window)));
    // Maximised by the button, the title bar restores.
    QVERIFY(m_desktop->click(maximizeButton(normal)));
    QVERIFY2(maximised(), qPrintable(seen(window)));
    if (m_desktop->has(Desktop::LogsWindowChanges))
        QCOMPARE(m_desktop->frameBefore(window), normal);
    QVERIFY(m_desktop->doubleClick(titleStrip(m_screen)));
    QVERIFY2(restored(), qPrintable(seen(window)));

    if (m_desktop->has(Desktop::WindowManagement)) {
        // Maximised by the manager on its own, the button offers to restore:
        // one click brings the normal size back.
        ProgramDriver::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), window, QStringLiteral("-b"),
                                                      QStringLiteral("add,maximized_vert,maximized_horz")});
        QVERIFY2(maximised(), qPrintable(seen(window)));
        QTest::qWait(300);
        QVERIFY(m_desktop->click(maximizeButton(m_screen)));
        QVERIFY2(restored(), qPrintable(seen(window)));
    }

    // Back at its normal place, it moves from there again.
    QVERIFY(m_desktop->drag(titleStrip(normal), titleStrip(normal) + QPoint(-40, -30)));
    const QRect back = settled(window);
    const QPoint backBy = back.topLeft() - normal.topLeft();
    QVERIFY2(qAbs(backBy.x() + 40) <= moveSlack && qAbs(backBy.y() + 30) <= moveSlack && back.size() == normal.size(),
             qPrintable(describe(normal) + QStringLiteral(" -> ") + seen(window)));
    if (m_desktop->has(Desktop::LogsWindowChanges)) {
        QCOMPARE(m_desktop->frameBefore(window).size(), normal.size());
        QCOMPARE(m_desktop->maximisedCount(window), 2);
        QCOMPARE(m_desktop->restoredCount(window), 2);
    }
}

void DesktopsTest::minimisedRaisedCascadedAndClosed()
{
    const QString buttons = QStringLiteral("/buttons");
    const QString first = openStore("first", QStringLiteral("First"), buttons);
    QVERIFY2(!first.isEmpty(), qPrintable(m_desktop->logTail()));
    const QRect normal = settled(first);
    const bool managed = m_desktop->has(Desktop::WindowManagement);
    QString second;
    if (managed) {
        // A new window's page takes typing without a click into it first:
        // once its field has the focus (the page moves it there after
        // loading, and keys typed before that land on the page's body, as in
        // any browser).
        QTRY_VERIFY_WITH_TIMEOUT(requests("/focused") >= 1, 10000);
        ProgramDriver::typeText(QStringLiteral("fresh"));
        ProgramDriver::typeKey(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(requests("/typed"), 1, 5000);
        QCOMPARE(m_server.lastRequest("/typed").path, QByteArray("/typed?q=fresh"));

        QVERIFY(m_desktop->click(minimizeButton(normal)));
        // mutter keeps a minimised window mapped: the manager's word is what
        // counts.
        const auto state = [&]() { return ProgramDriver::windowProperty(first, QStringLiteral("_NET_WM_STATE")); };
        QVERIFY(QTest::qWaitFor([&]() { return ProgramDriver::windowProperty(first, QStringLiteral("WM_STATE")).contains(QLatin1String("Iconic")); }, 5000));
        QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
        // Asked for again, it is mapped, where it was, and has the focus.
        QVERIFY(reopen("first", QStringLiteral("First"), buttons));
        QVERIFY2(QTest::qWaitFor([&]() { return ProgramDriver::activeWindow() == first; }, 5000),
                 qPrintable(ProgramDriver::activeWindow()));
        QCOMPARE(ProgramDriver::windows(QStringLiteral("First")), QStringList{first});
        QVERIFY(ProgramDriver::windowProperty(first, QStringLiteral("WM_STATE")).contains(QLatin1String("Normal")));
        QVERIFY(!state().contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
        QCOMPARE(settled(first), normal);

        second = openStore("second", QStringLiteral("Second"), buttons);
        QVERIFY(!second.isEmpty());
        QCOMPARE(settled(second).topLeft() - normal.topLeft(), QPoint(30, 30));
        QVERIFY(QTest::qWaitFor([&]() { return ProgramDriver::activeWindow() == second; }, 5000));

        // Behind the second and behind another program's window that was
        // clicked last, the first comes to the top with the focus.
        const QString other = startOtherProgram();
        QVERIFY(!other.isEmpty());
        QVERIFY(m_desktop->click(QPoint(100, 120)));
        QVERIFY(QTest::qWaitFor([&]() { return ProgramDriver::activeWindow() == other; }, 5000));
        QVERIFY(reopen("first", QStringLiteral("First"), buttons));
        QVERIFY2(QTest::qWaitFor([&]() { return ProgramDriver::activeWindow() == first && ProgramDriver::topWindow() == first; }, 5000),
                 qPrintable(ProgramDriver::activeWindow() + QLatin1Char(' ') + ProgramDriver::topWindow()));
        screenshot(QStringLiteral("raised"));
    } else {
        // No minimised windows here.
        ignoredButtonLeavesTheWindow(first, normal, minimizeButton(normal), QStringLiteral("minimise"));
        if (QTest::currentTestFailed())
            return;
    }

    const int messages = m_driver->messages().size();
    QVERIFY(m_desktop->click(closeButton(normal)));
    QVERIFY(QTest::qWaitFor([&]() { return m_desktop->window(QStringLiteral("First")).isEmpty(); }, 5000));
    QVERIFY(m_driver->waitForMessages(messages + 1));
    QTest::qWait(300);
    QCOMPARE(m_driver->messages().last(), message("close", "first"));
    if (!managed)
        return;
    QCOMPARE(m_driver->messages(), (QStringList{message("open", "first"), message("open", "second"), message("close", "first")}));
    QCOMPARE(ProgramDriver::windows(QStringLiteral("Second")), QStringList{second});

    // Asked for right after the top window closed, the other one comes to
    // the front with the focus, although the program has had no input since
    // the click that closed the first.
    QVERIFY(reopen("second", QStringLiteral("Second"), buttons));
    QVERIFY2(QTest::qWaitFor([&]() { return ProgramDriver::activeWindow() == second && ProgramDriver::topWindow() == second; }, 5000),
             qPrintable(QStringLiteral("active %1, top %2, ").arg(ProgramDriver::activeWindow(), ProgramDriver::topWindow()) + seen(second)));

    // The manager's own close key ends up in the window's close handling.
    ProgramDriver::typeKey(QStringLiteral("alt+F4"));
    QVERIFY2(m_driver->waitForMessages(4, 5000), qPrintable(m_driver->messages().join(QLatin1Char('\n'))));
    QCOMPARE(m_driver->messages().value(3), message("close", "second"));
}

void DesktopsTest::pageFullscreenAndClicksAfterAMove()
{
    const QString buttons = QStringLiteral("/buttons");
    const QString window = openStore("page", QStringLiteral("Page"), buttons);
    QVERIFY(!window.isEmpty());
    const QRect normal = settled(window);
    const auto isFullscreen = [&]() {
        return ProgramDriver::windowProperty(window, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_FULLSCREEN"));
    };
    const auto fullscreen = [&]() { return isFullscreen() && m_desktop->frame(window) == m_screen; };
    const auto windowed = [&]() { return !isFullscreen() && m_desktop->frame(window) == normal; };

    QVERIFY(clickPageUntilRequested(fullscreenButton(normal), "/entered", 1));
    QVERIFY2(QTest::qWaitFor(fullscreen, 5000), qPrintable(seen(window)));
    screenshot(QStringLiteral("fullscreen"));
    ProgramDriver::typeKey(QStringLiteral("Escape"));
    QVERIFY2(QTest::qWaitFor(windowed, 5000), qPrintable(seen(window)));
    QTRY_COMPARE_WITH_TIMEOUT(requests("/left"), 1, 5000);

    // A new request for the package takes the window out of fullscreen; the
    // page leaves it too, so the title bar is there again to use.
    QVERIFY(clickPageUntilRequested(fullscreenButton(normal), "/entered", 2));
    QVERIFY(QTest::qWaitFor(fullscreen, 5000));
    QVERIFY(reopen("page", QStringLiteral("Page"), buttons));
    QVERIFY2(QTest::qWaitFor(windowed, 5000), qPrintable(seen(window)));
    QTRY_COMPARE_WITH_TIMEOUT(requests("/left"), 2, 5000);
    QVERIFY(m_desktop->click(maximizeButton(normal)));
    QVERIFY2(QTest::qWaitFor([&]() { return m_desktop->isMaximised(window); }, 5000), qPrintable(seen(window)));
    QVERIFY(m_desktop->click(maximizeButton(m_screen)));
    QVERIFY(QTest::qWaitFor(windowed, 5000));

    // Right after a move by the title bar, one click reaches the page.
    const QPoint grab = titleStrip(normal);
    QVERIFY(m_desktop->drag(grab, grab + QPoint(40, 30)));
    const QRect moved = settled(window);
    QVERIFY(moved.topLeft() != normal.topLeft());
    QVERIFY(m_desktop->click(goButton(moved)));
    QTRY_COMPARE_WITH_TIMEOUT(requests("/landed"), 1, 5000);
    QVERIFY(m_driver->waitForLog(QStringLiteral("load end, url: \"%1\"").arg(m_server.url(QStringLiteral("/landed")).toString())));
}

void DesktopsTest::secondPackageDrawnAndEventZeroQuits()
{
    const QString plain = QStringLiteral("/plain");
    const QString first = openStore("first", QStringLiteral("First"), plain);
    QVERIFY2(!first.isEmpty(), qPrintable(m_driver->logText().right(2000) + m_desktop->logTail()));
    const QString second = openStore("second", QStringLiteral("Second"), plain);
    QVERIFY2(!second.isEmpty(), qPrintable(m_driver->logText().right(2000) + m_desktop->logTail()));
    QVERIFY(second != first);
    QCOMPARE(m_desktop->window(QStringLiteral("First")), first);
    QVERIFY(m_driver->waitForMessages(2));
    QCOMPARE(m_driver->messages(), (QStringList{message("open", "first"), message("open", "second")}));

    // A request for an open package shows that window again, and sends the
    // launcher nothing; on Wayland, which lets no program raise its own
    // window, the program does not ask.
    const int shown = m_driver->logText().count(QLatin1String("Tradory window showNormal"));
    QVERIFY(reopen("first", QStringLiteral("First"), plain));
    QVERIFY(m_driver->waitForLog(QStringLiteral("Tradory window showNormal"), shown + 1));
    QTest::qWait(500);
    QCOMPARE(m_driver->messages().size(), 2);

    if (m_desktop->has(Desktop::Screenshots)) {
        QVERIFY(!m_desktop->screenshot().isNull());
        if (m_desktop->has(Desktop::WindowFrames)) {
            // The top window's page fills its body: no patch of the loading
            // overlay.
            const QRect top = settled(first);
            const double share = pageShareWithin(pageArea(top), QStringLiteral("two-packages"));
            QVERIFY2(share > 0.97, qPrintable(QStringLiteral("page colour on %1 of the body of %2").arg(share).arg(describe(top))));
        } else {
            // Where the windows are is the desktop's secret: the pages cover
            // a good part of the screen, not left white under the overlay.
            const double share = pageShareWithin(QRect(), QStringLiteral("two-packages"), 0.05);
            QVERIFY2(share > 0.05, qPrintable(QStringLiteral("page colour on %1 of the screen, see shots/").arg(share)));
        }
    }

    // A page's alert comes up in front of its window, where X11 would be
    // asked to raise it and Wayland places and focuses it unasked.
    QVERIFY(reopen("alert", QStringLiteral("Alert"), QStringLiteral("/alert")));
    QVERIFY2(m_driver->waitForLog(QStringLiteral("alert coming")), qPrintable(m_driver->logText().right(2000)));
    QTest::qWait(1000);

    m_driver->fireEvent(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->programProcesses(), 0, 15000);
    const QString log = m_driver->logText();
    QVERIFY2(!log.contains(QLatin1String("does not support")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("qt.qpa.wayland")), qPrintable(log));
}

int main(int argc, char *argv[])
{
    if (isEngineSubProcess(argc, argv))
        return runEngineSubProcess(argc, argv);
    // The in-process check needs this process on sway, before its
    // application is made.
    std::unique_ptr<Desktop> own;
    if (desktopsToRun().contains(QLatin1String("sway"))) {
        own.reset(Desktop::create(QStringLiteral("sway")));
        if (own->missing().isEmpty() && own->start()) {
            ownDesktop = own.get();
            ownDesktop->enter();
        }
    }
    if (!ownDesktop)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication application(argc, argv);
    DesktopsTest test;
    const int failed = QTest::qExec(&test, argc, argv);
    if (failed && ownDesktop)
        qInfo().noquote() << "this process's sway said:\n" << ownDesktop->logTail();
    return failed;
}

#include "tst_desktops.moc"
