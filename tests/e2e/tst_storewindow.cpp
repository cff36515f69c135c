// The program end to end, driven only from outside as the launcher drives
// it: request files and starts through vellora-launcher, its listener for
// the messages, file events, and real clicks on the X display.
#include "programfixture.h"
#include "vlauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class StoreWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void storeWindowReportsOpenAndClose();
    void samePackageRaisesTheOpenWindow();
    void otherPackageCascades();
    void closeLoginOnlyFromTheCloseButton();
    void fileEventsReachTheRightWindows();

private:
    // Turns the server path into a full URL on the test server before handing it to the driver.
    // The tests treat an empty result as failure, and the result is used as a file name under the
    // launcher's request directory.
    QString open(const QString &type, const QString &package, const QString &path, const QString &game)
    {
        return m_driver->open(type, package, m_server.url(path).toString(), game);
    }
    static QStringList windows(const QString &title) { return ProgramDriver::windows(title); }
    static QRect geometry(const QString &window) { return ProgramDriver::geometry(window); }
    static void clickCloseButton(const QString &window) { ProgramDriver::click(ProgramDriver::closeButton(window)); }
    // Waits until the program's log holds the text at least count times. For example, after two
    // requests for one package, "showNormal" is awaited with count 2.
    bool waitForLog(const QString &text, int count = 1) { return m_driver->waitForLog(text, count); }
    QStringList messages() const { return m_driver->messages(); }

    // The driver and server references are declared after the fixture, so they bind to its members
    // only after it is built. Moving these fields above it would bind them to unconstructed
    // objects.
    ProgramFixture m_program{QStringLiteral("e2e")};
    ProgramDriver *const m_driver = &m_program.driver;
    TestHttpServer &m_server = m_program.server;
};

// Runs once for the whole class: the routes and listener set up here serve every test.
void StoreWindowTest::initTestCase()
{
    QVERIFY(m_server.start());
    // The page titles differ from the window titles the tests look for ("Store", "Once", "Sign in
    // Vellora X"), so a window found by title shows the requested game name or the login title,
    // not the page's title.
    m_server.route("/store", "<html><head><title>Store page</title></head><body>store</body></html>");
    m_server.route("/other", "<html><head><title>Other page</title></head><body>other</body></html>");
    m_server.route("/signin", "<html><head><title>Sign in</title></head><body>provider</body></html>");
    // The listener starts before any test, so the first message of each test is captured.
    QVERIFY(m_driver->startListening());
}

void StoreWindowTest::cleanup()
{
    // Gone for good, windows and helpers too, before the next test starts one.
    QVERIFY(m_program.reset());
}

void StoreWindowTest::storeWindowReportsOpenAndClose()
{
    // Requests of type "-tradory=" are the only ones in this file that produce open and close
    // notices; "page" requests produce none.
    QVERIFY(!open(QStringLiteral("-tradory="), QStringLiteral("y"), QStringLiteral("/store"), QStringLiteral("Store")).isEmpty());
    QVERIFY(m_driver->waitForMessages(1));
    // A request made through the launcher carries oem "acme", while the primary started by hand in
    // fileEventsReachTheRightWindows reports an empty oem.
    QCOMPARE(messages().first(), QStringLiteral(R"(-tradory={"event":"open","oem":"acme","package_name":"y"})"));
    QVERIFY(waitForLog(QStringLiteral("load end")));
    // The window appears some time after "load end", so it is polled for up to five seconds before
    // its id is taken.
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Store")).size(), 1, 5000);
    const QStringList found = windows(QStringLiteral("Store"));
    QVERIFY(!found.isEmpty());
    // An application window to window managers and panels: no dialog, no
    // transient of some other window.
    const QString properties = ProgramDriver::run(QStringLiteral("xprop"), {QStringLiteral("-id"), found.first(),
                                                  QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("WM_TRANSIENT_FOR")});
    QVERIFY2(properties.contains(QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL")), qPrintable(properties));
    QVERIFY2(!properties.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")), qPrintable(properties));
    // xprop prints "not found" for an absent property, so this line proves no transient-for link
    // was set.
    QVERIFY2(properties.contains(QLatin1String("WM_TRANSIENT_FOR:  not found")), qPrintable(properties));

    // A real click on the window manager's close button, not a programmatic close, so the close
    // notice comes from the user path.
    clickCloseButton(found.first());
    QVERIFY(m_driver->waitForMessages(2));
    QCOMPARE(messages().at(1), QStringLiteral(R"(-tradory={"event":"close","oem":"acme","package_name":"y"})"));
    // The last window gone, the program ends by itself.
    QVERIFY(QTest::qWaitFor([this]() { return !m_driver->primaryRuns(); }, 10000));
    // Exactly two notices: nothing further is sent while the program exits.
    QCOMPARE(messages().size(), 2);
}

void StoreWindowTest::samePackageRaisesTheOpenWindow()
{
    QVERIFY(!open(QStringLiteral("-tradory="), QStringLiteral("same"), QStringLiteral("/store"), QStringLiteral("Once")).isEmpty());
    QVERIFY(waitForLog(QStringLiteral("load end")));
    // Same package, different page and title: the open window must be raised, not a second one
    // created.
    const QString second = open(QStringLiteral("-tradory="), QStringLiteral("same"), QStringLiteral("/other"), QStringLiteral("Twice"));
    QVERIFY(!second.isEmpty());
    QVERIFY(waitForLog(QStringLiteral("Tradory window showNormal"), 2));
    // Two "showNormal" lines but one "create end" means the second request reused the existing
    // window.
    QCOMPARE(m_driver->logText().count(QStringLiteral("Tradory window create end")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Once")).size(), 1, 5000);
    // The open window keeps its first title; the second request's game name never shows up as a
    // window.
    QCOMPARE(windows(QStringLiteral("Twice")).size(), 0);
    // The forwarded request file is consumed even though no window was made for it, and the
    // request directory is left empty.
    QVERIFY(!QFile::exists(VLauncher::instance()->requestDir() + second));
    QCOMPARE(QDir(VLauncher::instance()->requestDir()).entryList(QDir::Files), QStringList());
    // A package differing in case is another package.
    QVERIFY(!open(QStringLiteral("-tradory="), QStringLiteral("SAME"), QStringLiteral("/other"), QStringLiteral("Upper")).isEmpty());
    // Counted over the whole log, so 2 means exactly one new window, for "SAME".
    QVERIFY(waitForLog(QStringLiteral("Tradory window create end"), 2));
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Upper")).size(), 1, 10000);
}

void StoreWindowTest::otherPackageCascades()
{
    QVERIFY(!open(QStringLiteral("page"), QStringLiteral("first"), QStringLiteral("/store"), QStringLiteral("First")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("First")).size(), 1, 20000);
    QVERIFY(!open(QStringLiteral("page"), QStringLiteral("second"), QStringLiteral("/other"), QStringLiteral("Second")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Second")).size(), 1, 20000);
    const QRect first = geometry(windows(QStringLiteral("First")).first());
    const QRect second = geometry(windows(QStringLiteral("Second")).first());
    // Each new window of another package is offset by 30 pixels right and down from the previous
    // one and keeps its width.
    QCOMPARE(second.x() - first.x(), 30);
    QCOMPARE(second.y() - first.y(), 30);
    QCOMPARE(second.width(), first.width());
    // Plain pages send no store notices.
    QTest::qWait(300);
    // Compared with an empty list, so any notice from either plain page fails the test.
    QCOMPARE(messages(), QStringList());
}

void StoreWindowTest::closeLoginOnlyFromTheCloseButton()
{
    QVERIFY(!open(QStringLiteral("login"), QStringLiteral("account"), QStringLiteral("/signin"), QString()).isEmpty());
    QVERIFY(waitForLog(QStringLiteral("load end")));
    // The login window's title is fixed and does not come from the page, which is titled "Sign
    // in".
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Sign in Vellora X")).size(), 1, 5000);
    const QStringList found = windows(QStringLiteral("Sign in Vellora X"));
    QVERIFY(!found.isEmpty());
    clickCloseButton(found.first());
    QVERIFY(m_driver->waitForMessages(1));
    // The only message is "-closeLogin": login windows send no open or close notices.
    QCOMPARE(messages(), QStringList{QStringLiteral("-closeLogin")});
}

void StoreWindowTest::fileEventsReachTheRightWindows()
{
    // The primary started by hand, to see its exit code.
    const QString request = m_program.writeRequest(QStringLiteral("by-hand.json"), QStringLiteral("shop"),
                                                   QStringLiteral("/store"), QStringLiteral("Shop"));
    QVERIFY(!request.isEmpty());
    QProcess primary;
    // The program binary is run directly with the request file as its argument, bypassing the
    // launcher, so its QProcess gives the exit status.
    primary.start(m_driver->buildDir() + QStringLiteral("/tradory"), {request});
    QVERIFY(primary.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Shop")).size(), 1, 20000);
    // The primary removes the request file once it has read it.
    QTRY_VERIFY(!QFile::exists(VLauncher::instance()->requestDir() + request));
    // The launcher's own sign-in window; the close event sends it no
    // "-closeLogin" (the last comparison), unlike its close button.
    QVERIFY(!open(QStringLiteral("fromCloudLogin"), QStringLiteral("account"), QStringLiteral("/signin"), QString()).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Sign in Vellora X")).size(), 1, 20000);

    // The sign-in window must vanish while the store window stays, so this event acts on that one
    // window and not on all of them.
    m_driver->fireEvent(2);
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral("Sign in Vellora X")).size(), 0, 10000);
    QCOMPARE(windows(QStringLiteral("Shop")).size(), 1);

    m_driver->fireEvent(0);
    // Event 0 makes the primary exit on its own, with status 0.
    QVERIFY(primary.waitForFinished(15000));
    QCOMPARE(primary.exitStatus(), QProcess::NormalExit);
    QCOMPARE(primary.exitCode(), 0);
    // Leaving through the quit event closes no window: no "close" notice.
    QCOMPARE(messages(), QStringList{QStringLiteral(R"(-tradory={"event":"open","oem":"","package_name":"shop"})")});
}

QTEST_MAIN(StoreWindowTest)
#include "tst_storewindow.moc"
