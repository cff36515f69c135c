// Pages and popups in the built program, driven from outside: real mouse
// and keyboard input through xdotool, pages from a local HTTP server, the
// launcher's end of the channel through vellora-launcher.
#include "programfixture.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>
#include <QWidget>

namespace {

// A window of another program, as far as the store program can tell: a drag
// that starts here is a drag from outside.
class DragSource : public QWidget
{
public:
    QUrl url;
    bool dragged = false;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("dropped from outside"));
        data->setUrls({url});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        dragged = true;
        result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    }
};

const char dragPage[] =
    "<html><head><title>Drag page</title></head><body style='margin:0'>"
    "<div id='src' draggable='true' style='position:absolute;left:20px;top:20px;width:150px;height:100px;"
    "background:#c33'>drag me</div>"
    "<div id='dst' style='position:absolute;left:300px;top:20px;width:250px;height:200px;background:#3c3'>"
    "drop here</div><script>"
    "function tell(what) { fetch('/event?' + what); }"
    "src.addEventListener('dragstart', function (e) { e.dataTransfer.setData('text/plain', 'x'); tell('dragstart'); });"
    "dst.addEventListener('dragenter', function () { tell('dragenter'); });"
    "dst.addEventListener('dragover', function (e) { e.preventDefault(); });"
    "dst.addEventListener('drop', function (e) { e.preventDefault(); tell('drop'); });"
    "addEventListener('mousedown', function () { tell('mousedown'); });"
    "</script></body></html>";

const char popupPage[] =
    "<html><head><title>Opener</title></head><body style='margin:0'>"
    "<button id='open' style='width:300px;height:100px'>open</button><script>"
    "document.getElementById('open').onclick = function () {"
    "  window.open('/popup-child', 'child', 'width=420,height=300'); };"
    "</script></body></html>";

// Dialogs, popups and console lines a page makes without end. Each tells the
// server through a synchronous request how far it got.
const char pageTraps[] = R"(<script>
function tell(what) { var x = new XMLHttpRequest(); x.open('GET', '/event?' + what, false); x.send(); }
</script>)";

const char alertLoopPage[] = R"(<html><head><title>Alerts</title></head><body>
<script>
onload = function () { setTimeout(function () {
  tell('alerting');
  for (var i = 0; ; ++i) alert('Stay here ' + i);
}, 0); };
</script></body></html>)";

const char alertCountPage[] = R"(<html><head><title>Alerts</title></head><body>
<script>
onload = function () { setTimeout(function () {
  for (var i = 0; i < 30; ++i) { tell('alert'); alert('Message ' + i); }
  tell('done');
}, 0); };
</script></body></html>)";

// A popup's title: where it comes from, then its page's (an xdotool pattern).
const QString giftCardPopup = QStringLiteral("127.0.0.1 .* Gift card");

QByteArray withTraps(const char *page)
{
    return QByteArray(pageTraps) + page;
}

// Every visible window of the store program but the one given.
QStringList otherProgramWindows(const QString &excluded)
{
    QStringList windows = ProgramDriver::programWindows();
    windows.removeAll(excluded);
    return windows;
}

// Where a point of the page is on the screen: the page starts 3 pixels in
// and below the 50-pixel title bar (the display runs at 96 DPI).
QPoint onPage(const QRect &window, int x, int y)
{
    return window.topLeft() + QPoint(3 + x, 50 + y);
}

} // namespace

class PagesAndPopupsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pageDragsWorkAndOutsideDragsAreRefused();
    void quittingWithPopupAndDeveloperToolsLeavesNoPageBehind();
    void windowClosesWhileItsPageLoopsOverAlerts();
    void pageThatKeepsOpeningDialogsIsStopped();

private:
    int pageEvents(const QByteArray &what) const;
    QString openAndWait(const QString &type, const QString &package, const QString &path, const QString &title)
    {
        return m_driver->openAndFind(type, package, m_server.url(path).toString(), title);
    }

    ProgramFixture m_program{QStringLiteral("pages")};
    ProgramDriver *const m_driver = &m_program.driver;
    TestHttpServer &m_server = m_program.server;
};

void PagesAndPopupsTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.route("/drag", dragPage);
    m_server.route("/popup", popupPage);
    m_server.route("/popup-child", "<html><head><title>Gift card</title></head><body>child</body></html>");
    m_server.route("/event", "");
    m_server.route("/navigated", "<html><head><title>Navigated</title></head></html>");
    m_server.route("/alert-loop", withTraps(alertLoopPage));
    m_server.route("/alert-count", withTraps(alertCountPage));
    QVERIFY(m_driver->startListening());
}

void PagesAndPopupsTest::cleanup()
{
    QVERIFY(m_program.reset());
}

int PagesAndPopupsTest::pageEvents(const QByteArray &what) const
{
    int count = 0;
    for (const TestHttpServer::Request &request : m_server.requests())
        count += request.path == "/event?" + what ? 1 : 0;
    return count;
}

void PagesAndPopupsTest::pageDragsWorkAndOutsideDragsAreRefused()
{
    const QString window = openAndWait(QStringLiteral("page"), QStringLiteral("drag"), QStringLiteral("/drag"),
                                       QStringLiteral("Drag"));
    QVERIFY(!window.isEmpty());
    const QRect placed = ProgramDriver::geometry(window);
    const QPoint target = onPage(placed, 425, 120);

    // Within the page: the page gets its drop. The page may take input a
    // little after its load ended on a busy machine: first a click it hears.
    for (int attempt = 0; attempt < 10 && pageEvents("mousedown") == 0; ++attempt) {
        ProgramDriver::click(onPage(placed, 700, 400));
        static_cast<void>(QTest::qWaitFor([&]() { return pageEvents("mousedown") > 0; }, 1000));
    }
    QVERIFY(pageEvents("mousedown") > 0);
    for (int attempt = 0; attempt < 6 && pageEvents("drop") == 0; ++attempt) {
        QScopedPointer<QProcess> inside(ProgramDriver::dragInBackground(onPage(placed, 95, 70), target));
        QVERIFY(inside->waitForFinished(15000));
        static_cast<void>(QTest::qWaitFor([&]() { return pageEvents("drop") > 0; }, 2000));
    }
    QVERIFY(pageEvents("dragstart") > 0);
    QCOMPARE(pageEvents("drop"), 1);

    // From another program's window onto the page's drop target: refused,
    // the page hears nothing and the dropped address is not opened.
    const int enteredBefore = pageEvents("dragenter");
    DragSource source;
    source.url = m_server.url(QStringLiteral("/navigated"));
    source.setWindowFlags(Qt::FramelessWindowHint);
    source.setGeometry(20, 20, 150, 100);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    QScopedPointer<QProcess> outside(ProgramDriver::dragInBackground(QPoint(95, 70), target));
    QVERIFY(QTest::qWaitFor([&]() { return outside->state() == QProcess::NotRunning; }, 15000));
    QVERIFY2(source.dragged, "the drag from outside never started");
    QCOMPARE(source.result, Qt::IgnoreAction);
    QTest::qWait(500);
    QCOMPARE(pageEvents("dragenter"), enteredBefore);
    QCOMPARE(pageEvents("drop"), 1);
    QCOMPARE(m_server.requestCount("/navigated"), 0);
    source.hide();
}

void PagesAndPopupsTest::quittingWithPopupAndDeveloperToolsLeavesNoPageBehind()
{
    m_program.writeConfig(QStringLiteral("6=8263\n"));
    QProcess program;
    program.start(m_driver->buildDir() + QStringLiteral("/tradory"),
                  {m_program.writeRequest(QStringLiteral("tools.json"), QStringLiteral("tools"), QStringLiteral("/popup"),
                                          QStringLiteral("Tools"))});
    QVERIFY(program.waitForStarted());
    QVERIFY(m_driver->waitForLog(QStringLiteral("load end")));
    QStringList found;
    QVERIFY(QTest::qWaitFor([&]() { return !(found = ProgramDriver::windows(QStringLiteral("Tools"))).isEmpty(); }, 10000));
    const QRect window = ProgramDriver::geometry(found.first());
    for (int attempt = 0; attempt < 5 && ProgramDriver::windows(giftCardPopup).isEmpty(); ++attempt) {
        ProgramDriver::click(onPage(window, 100, 50));
        static_cast<void>(QTest::qWaitFor([]() { return !ProgramDriver::windows(giftCardPopup).isEmpty(); }, 3000));
    }
    QVERIFY(!ProgramDriver::windows(giftCardPopup).isEmpty());
    // F12 on the store page opens its developer tools.
    // Outside the popup, which opens over the middle of the window.
    ProgramDriver::click(onPage(window, 700, 520));
    for (int attempt = 0; attempt < 5 && ProgramDriver::windows(QStringLiteral("DevTools")).isEmpty(); ++attempt) {
        ProgramDriver::typeKey(QStringLiteral("F12"));
        static_cast<void>(QTest::qWaitFor([]() { return !ProgramDriver::windows(QStringLiteral("DevTools")).isEmpty(); }, 3000));
    }
    QVERIFY(!ProgramDriver::windows(QStringLiteral("DevTools")).isEmpty());

    m_driver->fireEvent(0);
    QVERIFY(program.waitForFinished(20000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!errors.contains(QLatin1String("Release of profile requested")), qPrintable(errors.right(2000)));
    QVERIFY2(!errors.contains(QLatin1String("AddressSanitizer")), qPrintable(errors.right(4000)));
}

void PagesAndPopupsTest::windowClosesWhileItsPageLoopsOverAlerts()
{
    const QString window = openAndWait(QStringLiteral("-tradory="), QStringLiteral("alerts"),
                                       QStringLiteral("/alert-loop"), QStringLiteral("Alerts"));
    QVERIFY(!window.isEmpty());
    QVERIFY(QTest::qWaitFor([this]() { return pageEvents("alerting") > 0; }, 10000));
    QVERIFY(QTest::qWaitFor([&]() { return !otherProgramWindows(window).isEmpty(); }, 10000));

    // The close button, three times at most, as its user would.
    const QPoint close = ProgramDriver::closeButton(window);
    for (int attempt = 0; attempt < 3 && !ProgramDriver::windows(QStringLiteral("Alerts")).isEmpty(); ++attempt) {
        ProgramDriver::click(close);
        static_cast<void>(QTest::qWaitFor([]() { return ProgramDriver::windows(QStringLiteral("Alerts")).isEmpty(); }, 3000));
    }
    QVERIFY(ProgramDriver::windows(QStringLiteral("Alerts")).isEmpty());
    QVERIFY(m_driver->waitForMessages(2));
    QCOMPARE(m_driver->messages().at(1), QStringLiteral(R"(-tradory={"event":"close","oem":"acme","package_name":"alerts"})"));
    QVERIFY(QTest::qWaitFor([this]() { return !m_driver->primaryRuns(); }, 15000));
}

void PagesAndPopupsTest::pageThatKeepsOpeningDialogsIsStopped()
{
    const QString window = openAndWait(QStringLiteral("page"), QStringLiteral("alerts"),
                                       QStringLiteral("/alert-count"), QStringLiteral("Alerts"));
    QVERIFY(!window.isEmpty());
    // Each dialog that comes is answered with Return; a page that gets its
    // way needs thirty.
    QStringList answered;
    QElapsedTimer clock;
    clock.start();
    while (pageEvents("done") == 0 && answered.size() < 30 && clock.elapsed() < 20000) {
        for (const QString &dialog : otherProgramWindows(window)) {
            if (answered.contains(dialog))
                continue;
            answered << dialog;
            ProgramDriver::run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                           dialog, QStringLiteral("key"), QStringLiteral("Return")});
        }
        QTest::qWait(100);
    }
    QVERIFY2(pageEvents("done") == 1, qPrintable(QStringLiteral("%1 dialogs answered, the page still waits").arg(answered.size())));
    QCOMPARE(pageEvents("alert"), 30);
    QVERIFY2(answered.size() >= 1 && answered.size() <= 3, qPrintable(QString::number(answered.size())));
    QVERIFY(m_driver->logText().contains(QLatin1String("[Tradory] page dialog refused")));
    // The window is still there and its page goes on.
    QVERIFY(!ProgramDriver::windows(QStringLiteral("Alerts")).isEmpty());
}

QTEST_MAIN(PagesAndPopupsTest)
#include "tst_pagesandpopups.moc"
