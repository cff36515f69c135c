// The engine as the program starts it, in a real page under X.
#include "browserpage.h"
#include "enginesandbox.h"
#include "enginesubprocess.h"
#include "enginetesthelpers.h"
#include "enginetestmain.h"
#include "language.h"
#include "processtree.h"
#include "scriptbridge.h"
#include "simpleapp.h"
#include "startengine.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "testpages.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the real engine once for the whole case and drives it through one view and BrowserPage
// that load pages from two local HTTP servers, so each test sees the engine as the program sets it
// up. initTestCase writes a configuration (product folder StoreTest, language de), starts the
// engine, and checks that no helper process exists until a page is shown. The tests share m_page,
// the servers' routes and the m_messages spy, so each test that counts bridge messages clears the
// spy first. Other tests make their own pages, fork processes, or only parse argument lists.
// cleanupTestCase tears everything down in the reverse order.
class EngineStartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesSeeUserAgentAndLanguage();
    void refreshAnswersInTopDocument();
    void refreshWorksFromEveryKindOfFrame_data();
    void refreshWorksFromEveryKindOfFrame();
    void refreshIsGoneAfterDeleteAndBackInNextDocument();
    void pageCannotForgeBridgeMessages_data();
    void pageCannotForgeBridgeMessages();
    void helperProcessesAreThisExecutableWithFeatureSwitch();
    void sandboxedHelperKnowsItsBrowserFromItsOwnPidNamespace();
    void pagesOfTwoSitesNeverShareARenderer();
    void profileKeepsItsFilesUnderProductFolder();
    void urlSwitchNamesTheFallbackAddress_data();
    void urlSwitchNamesTheFallbackAddress();

private:
    // Loads url into the shared page and waits up to 15 s for it. Returns the loadFinished flag,
    // or false on timeout.
    bool load(const QUrl &url);
    QVariant evaluate(const QString &script) const { return EngineTest::evaluate(m_page, script); }
    // Always waits the full ms while pumping events, then counts every bridge message since the
    // spy was last cleared. Tests call it after a known count to prove that no further message
    // arrives late.
    int bridgeMessagesWithin(int ms);

    TestEnvironment *m_env = nullptr;
    TestHttpServer m_server;
    // A second server on its own port, so a frame served from it is cross-origin to pages from
    // m_server.
    TestHttpServer m_otherOrigin;
    QWebEngineView *m_view = nullptr;
    BrowserPage *m_page = nullptr;
    // Records every processMessageReceived of m_page for the whole run; each row of the signal
    // holds one ProcessMessage.
    QSignalSpy *m_messages = nullptr;
};

bool EngineStartTest::load(const QUrl &url)
{
    // The spy is made before load() so a finish that comes at once is not missed.
    QSignalSpy finished(m_page, &QWebEnginePage::loadFinished);
    m_page->load(url);
    if (!finished.wait(15000))
        return false;
    // loadFinished has a single bool argument, which is true when the page loaded.
    return finished.first().first().toBool();
}

int EngineStartTest::bridgeMessagesWithin(int ms)
{
    QTest::qWait(ms);
    return m_messages->count();
}

void EngineStartTest::initTestCase()
{
    m_env = new TestEnvironment;
    // The product folder StoreTest is what profileKeepsItsFilesUnderProductFolder expects the
    // cache under. The language de later shows up in pages and on the engine's command line as
    // de-DE.
    m_env->writeConfig(QStringLiteral("[AppConfig]\n41=StoreTest\n[Language]\ncurrent=de\n"));
    // The language is read before startEngine, whose command line carries --lang=de-DE.
    Language::instance()->init();
    QCOMPARE(startEngine(), 0);
    QVERIFY(SimpleApp::instance());
    const qint64 self = QCoreApplication::applicationPid();
    // Helpers must not exist yet; the same descendant check at the end of this method sees them
    // once a page is shown.
    QVERIFY2(ProcessTree::descendantsOf(self).isEmpty(), "the engine must wait for the first page");

    QVERIFY(m_server.start());
    QVERIFY(m_otherOrigin.start());
    m_server.route("/plain", "<html><head><title>plain</title></head><body>plain</body></html>");
    m_server.route("/next", "<html><body>next document</body></html>");
    // The frame calls refresh() and posts the answer to its parent as a string, so the host can
    // read it even from another origin.
    const QByteArray callFromFrame = "<html><body><script>parent.postMessage(String(window.refresh()), '*');"
                                     "</script></body></html>";
    m_server.route("/frame", callFromFrame);
    m_otherOrigin.route("/frame", callFromFrame);
    // The host page collects every posted message in window.results; %1 becomes the frame's
    // address.
    const QByteArray host = "<html><body><script>window.results = [];"
                            "addEventListener('message', function (e) { window.results.push(e.data); });"
                            "</script><iframe src='%1'></iframe></body></html>";
    m_server.route("/same-origin", QByteArray(host).replace("%1", "/frame"));
    // This uses the other server's full URL, so the frame differs from the host by port.
    m_server.route("/cross-origin",
                   QByteArray(host).replace("%1", m_otherOrigin.url(QStringLiteral("/frame")).toEncoded()));
    // The strict-CSP page and its script come from the shared pages.
    addTestPages(m_server);

    m_view = new QWebEngineView;
    // The page uses the engine's profile and is a child of the view, so deleting the view frees
    // it.
    m_page = new BrowserPage(SimpleApp::instance()->profile(), m_view);
    m_view->setPage(m_page);
    m_view->resize(640, 480);
    m_view->show();
    m_messages = new QSignalSpy(m_page, &BrowserPage::processMessageReceived);
    // The same look finds the engine's helpers once a page runs.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessTree::descendantsOf(self).isEmpty(), 15000);
}

void EngineStartTest::cleanupTestCase()
{
    // The spy goes before the view that owns its page. The environment goes last, after the engine
    // has shut down.
    delete m_messages;
    delete m_view;
    shutdownEngine();
    delete m_env;
}

void EngineStartTest::pagesSeeUserAgentAndLanguage()
{
    QVERIFY(load(m_server.url(QStringLiteral("/plain"))));
    const TestHttpServer::Request request = m_server.lastRequest("/plain");
    QCOMPARE(request.headers.value("user-agent"), QByteArray(EngineSettings::userAgentText));
    // The user agent ends with the program's own token, separated by a space.
    QVERIFY(request.headers.value("user-agent").endsWith(" VLX/0.12.1.3"));
    // The configured de becomes de-DE at the start of Accept-Language.
    QVERIFY2(request.headers.value("accept-language").startsWith("de-DE"), request.headers.value("accept-language"));
    QCOMPARE(evaluate(QStringLiteral("navigator.userAgent")).toString(), QString::fromLatin1(EngineSettings::userAgentText));
    QCOMPARE(evaluate(QStringLiteral("navigator.language")).toString(), QStringLiteral("de-DE"));
}

void EngineStartTest::refreshAnswersInTopDocument()
{
    QVERIFY(load(m_server.url(QStringLiteral("/plain"))));
    m_messages->clear();
    // refresh() answers the same with or without arguments. Each call sends exactly one
    // msg_from_render message with the single argument refresh, so two calls make 2.
    QCOMPARE(evaluate(QStringLiteral("window.refresh()")).toString(), QStringLiteral("Refresh Test"));
    QCOMPARE(evaluate(QStringLiteral("window.refresh(1, 'x')")).toString(), QStringLiteral("Refresh Test"));
    QTRY_COMPARE(m_messages->count(), 2);
    for (const QList<QVariant> &emitted : qAsConst(*m_messages)) {
        const auto message = emitted.first().value<ProcessMessage>();
        QCOMPARE(message.name, QStringLiteral("msg_from_render"));
        QCOMPARE(message.arguments, QStringList{QStringLiteral("refresh")});
    }
    // Another 300 ms must add nothing, so no call is sent twice.
    QCOMPARE(bridgeMessagesWithin(300), 2);
}

void EngineStartTest::refreshWorksFromEveryKindOfFrame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");
    // Each row gives a path and the expression that reads the frame's answer back in the top page.
    // /strict comes from addTestPages and keeps its answer in window.answer.
    QTest::newRow("same-origin iframe") << "/same-origin" << "window.results.join()";
    QTest::newRow("cross-origin iframe") << "/cross-origin" << "window.results.join()";
    QTest::newRow("strict CSP") << "/strict" << "window.answer";
}

void EngineStartTest::refreshWorksFromEveryKindOfFrame()
{
    QFETCH(QString, path);
    QFETCH(QString, answer);
    m_messages->clear();
    QVERIFY(load(m_server.url(path)));
    // QTRY is needed because the frame's script and its postMessage can run after the top page has
    // finished loading.
    QTRY_COMPARE(evaluate(answer).toString(), QStringLiteral("Refresh Test"));
    // Only the frame's one call counts; the host itself never calls refresh.
    QTRY_COMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->first().first().value<ProcessMessage>().arguments, QStringList{QStringLiteral("refresh")});
}

void EngineStartTest::refreshIsGoneAfterDeleteAndBackInNextDocument()
{
    QVERIFY(load(m_server.url(QStringLiteral("/plain"))));
    // delete removes the bridge's function from this document, leaving the name undefined.
    QCOMPARE(evaluate(QStringLiteral("delete window.refresh; typeof window.refresh")).toString(),
             QStringLiteral("undefined"));
    // A page function under the same name runs but sends nothing, as the 0 below shows.
    QCOMPARE(evaluate(QStringLiteral("window.refresh = function () { return 'page'; }; window.refresh()")).toString(),
             QStringLiteral("page"));
    m_messages->clear();
    QCOMPARE(bridgeMessagesWithin(300), 0);

    // A new document gets refresh again, and its first call sends one message.
    QVERIFY(load(m_server.url(QStringLiteral("/next"))));
    QCOMPARE(evaluate(QStringLiteral("window.refresh()")).toString(), QStringLiteral("Refresh Test"));
    QTRY_COMPARE(m_messages->count(), 1);
}

void EngineStartTest::pageCannotForgeBridgeMessages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("script");
    // genuine is how many real bridge messages the row expects.
    QTest::addColumn<int>("genuine");
    // %1: the bridge's own payload, as its script sends it.
    QTest::newRow("its payload on the console") << "/plain" << "console.log(%1); window.done = true; 1" << 0;
    QTest::newRow("named after the bridge") << "/forged-bridge" << "" << 0;
    // The frame's own call counts; what its parent caught of it does not.
    QTest::newRow("caught in a prepared frame") << "/bridge-thief" << "" << 1;
}

void EngineStartTest::pageCannotForgeBridgeMessages()
{
    QFETCH(QString, path);
    QFETCH(QString, script);
    QFETCH(int, genuine);
    m_messages->clear();
    QVERIFY(load(m_server.url(path)));
    if (!script.isEmpty()) {
        // Captures the string literal assigned to payload in the bridge script, quotes included,
        // so it can be pasted into JavaScript as it is.
        const QRegularExpression payload(QStringLiteral("var payload = (\"[^\\n]*\");"));
        const QRegularExpressionMatch match = payload.match(ScriptBridge::senderScript().sourceCode());
        QVERIFY(match.hasMatch());
        evaluate(script.arg(match.captured(1)));
    }
    // Every row must reach window.done within 10 s, or the count below would mean nothing.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("window.done === true")).toBool(), 10000);
    // 500 ms more, so messages that arrive late are counted too.
    QCOMPARE(bridgeMessagesWithin(500), genuine);
}

void EngineStartTest::helperProcessesAreThisExecutableWithFeatureSwitch()
{
    // An empty reason means the sandbox can run, in which case no helper may carry --no-sandbox.
    const bool sandboxOff = !EngineSandbox::whyUnavailable().isEmpty();
    QVERIFY(load(m_server.url(QStringLiteral("/plain"))));
    const qint64 renderer = m_page->renderProcessPid();
    const QList<qint64> helpers = ProcessTree::descendantsOf(QCoreApplication::applicationPid());
    QVERIFY(helpers.contains(renderer));
    for (const qint64 pid : helpers) {
        // Every helper is this same executable, read through /proc/<pid>/exe.
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)), QCoreApplication::applicationFilePath());
        QCOMPARE(ProcessTree::commandLineOf(pid).contains("--no-sandbox"), sandboxOff);
    }

    // Renderers are forked from the zygote and get their switches through it,
    // so /proc shows none of them; the engine's own report shows the command
    // line that every child's is made from. Chromium takes the last
    // --enable-features it finds.
    QVERIFY(load(QUrl(QStringLiteral("chrome://gpu"))));
    QString commandLine;
    QTRY_VERIFY_WITH_TIMEOUT(!(commandLine = evaluate(QStringLiteral(
        "(document.body.innerText.match(/Command Line\\t([^\\n]*)/) || ['', ''])[1]")).toString()).isEmpty(), 10000);
    const QStringList switches = commandLine.split(QLatin1Char(' '));
    QString features;
    // Keeps the last --enable-features, to match Chromium's choice. mid(18) drops the 18-character
    // prefix "--enable-features=".
    for (const QString &item : switches) {
        if (item.startsWith(QLatin1String("--enable-features=")))
            features = item.mid(18);
    }
    QVERIFY2(features.split(QLatin1Char(',')).contains(QStringLiteral("SharedArrayBuffer")), qPrintable(commandLine));
    QCOMPARE(switches.contains(QStringLiteral("--no-sandbox")), sandboxOff);
    QVERIFY(switches.contains(QStringLiteral("--lang=de-DE")));

    QVERIFY(load(m_server.url(QStringLiteral("/plain"))));
    // A plain page can construct SharedArrayBuffer, so the feature really took effect.
    QCOMPARE(evaluate(QStringLiteral("new SharedArrayBuffer(8).byteLength")).toInt(), 8);
}

void EngineStartTest::urlSwitchNamesTheFallbackAddress_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("startUrl");
    // Each row gives a space-separated argument list and the expected startUrl. "none" gives an
    // empty one, an empty --url= is skipped in favour of the next one, and only the first
    // non-empty --url= counts. Other spellings, a separate value or a single dash or --urls, give
    // none.
    QTest::newRow("none") << "tradory request.json" << QString();
    QTest::newRow("empty is skipped") << "tradory --url= --url=http://a/" << "http://a/";
    QTest::newRow("first counts") << "tradory --url=http://a/ --url=http://b/" << "http://a/";
    QTest::newRow("other spellings") << "tradory --url http://a/ -url=http://b/ --urls=http://c/" << QString();
}

void EngineStartTest::urlSwitchNamesTheFallbackAddress()
{
    QFETCH(QString, arguments);
    QFETCH(QString, startUrl);
    // Splitting on spaces gives the program name as the first item, as in a real argument list.
    QCOMPARE(EngineSettings::fromEnvironment(arguments.split(QLatin1Char(' '))).startUrl, startUrl);
}

void EngineStartTest::sandboxedHelperKnowsItsBrowserFromItsOwnPidNamespace()
{
    // The sandboxed zygote is the first process of a pid namespace of its
    // own, where getppid() is 0: its browser must still be known as its
    // parent, and a browser gone must still leave an orphan.
    for (const bool orphan : {false, true}) {
        int answer[2];
        QCOMPARE(::pipe(answer), 0);
        const pid_t browser = ::fork();
        if (browser == 0) {
            ::close(answer[0]);
            // Creating a user namespace lets a non-root user make a pid namespace. Exit code 2
            // reports that neither works, and the test is then skipped.
            if (::unshare(CLONE_NEWPID | (::geteuid() == 0 ? 0 : CLONE_NEWUSER)) != 0)
                ::_exit(2);
            // The mark is set before the fork, so the helper can test it through
            // startedByEngineParent.
            markEngineParent();
            const pid_t helper = ::fork();
            // The first child after unshare is pid 1 of the new namespace, so getppid() there
            // returns 0.
            if (helper == 0) {
                if (orphan)
                    ::usleep(300 * 1000);
                // Two bytes are written: n or p for whether getppid() returned 0, and 1 or 0 for
                // startedByEngineParent().
                const char seen[2] = {char(::getppid() == 0 ? 'n' : 'p'), char(startedByEngineParent() ? '1' : '0')};
                ::_exit(::write(answer[1], seen, 2) == 2 ? 0 : 1);
            }
            ::_exit(helper > 0 && (orphan || ::waitpid(helper, nullptr, 0) == helper) ? 0 : 3);
        }
        ::close(answer[1]);
        int status = 0;
        // Reaping the middle process gives the status that tells whether the namespace could be
        // made.
        QCOMPARE(::waitpid(browser, &status, 0), browser);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
            QSKIP("this system does not let this user create a pid namespace");
        QFile read;
        QVERIFY(read.open(answer[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        // readAll returns at EOF, once the helper exits and closes the last write end. The helper
        // sees a parent pid of 0 in both rows, "n1" while its browser lives and "n0" once it is
        // gone.
        QCOMPARE(read.readAll(), QByteArray(orphan ? "n0" : "n1"));
    }
}

void EngineStartTest::pagesOfTwoSitesNeverShareARenderer()
{
    // Windows of one store share a renderer; a page of another site, which
    // may hang or run out of memory, never joins them.
    QList<qint64> renderers;
    // The first two URLs are the same site. The third names the same server by localhost, which is
    // a different site.
    for (const QUrl &url : {m_server.url(QStringLiteral("/plain")), m_server.url(QStringLiteral("/next")),
                            m_server.url(QStringLiteral("/plain"), QStringLiteral("localhost"))}) {
        // Each page is a child of m_view, so it is freed with the view at cleanupTestCase.
        auto *page = new BrowserPage(SimpleApp::instance()->profile(), m_view);
        QSignalSpy finished(page, &QWebEnginePage::loadFinished);
        page->load(url);
        QVERIFY(finished.wait(10000));
        renderers << page->renderProcessPid();
    }
    // The two same-site pages report the same renderer pid.
    QCOMPARE(renderers.at(1), renderers.at(0));
    QVERIFY(renderers.at(2) != renderers.at(0));
}

void EngineStartTest::profileKeepsItsFilesUnderProductFolder()
{
    // StoreTest is the product folder written in initTestCase.
    const QString expected = m_env->dataRoot() + QStringLiteral("/StoreTest/cache/cef");
    QCOMPARE(SimpleApp::instance()->settings().cachePath, expected);
    QCOMPARE(SimpleApp::instance()->profile()->persistentStoragePath(), expected);
    QVERIFY(!SimpleApp::instance()->profile()->isOffTheRecord());
    // The folder may appear only after the engine first writes to it, hence the retry.
    QTRY_VERIFY(QDir(expected).exists());
}

TRADORY_ENGINE_TEST_MAIN(EngineStartTest)
#include "tst_enginestart.moc"
