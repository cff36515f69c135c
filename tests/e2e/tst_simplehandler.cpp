// The browser client against real pages: what it forwards to its host, what
// it keeps to itself, and what it does on its own.
#include "browserpage.h"
#include "browserview.h"
#include "cefwidgethandler.h"
#include "devtoolsswitch.h"
#include "enginefixture.h"
#include "enginetesthelpers.h"
#include "enginetestmain.h"
#include "logcapture.h"
#include "simpleapp.h"
#include "simplehandler.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QWebEngineView>

#include <algorithm>

namespace {

// A host that writes down what it hears.
class RecordingHost : public CefWidgetHandler
{
public:
    // An operation and, for load ends, errors and fullscreen, its number.
    struct Call {
        // Name that note() gives the callback, such as "end" or "fullscreen"; count(), last() and
        // waitForCall() all match on it.
        QString operation;
        // The status for "end", the error code for "error", and 1 or 0 for "fullscreen" (the bool
        // converted to int); zero for every other operation.
        int number = 0;
    };
    // Every callback in the order it arrived; tests clear it so that later counts cover only what
    // follows that point.
    QList<Call> calls;
    // Browsers in the order they were created: the first is the one openBrowser() made, and any
    // later ones came from the page.
    QList<Browser> created;

    // Counts matches over the whole list, so after one "end" a threshold of 2 waits for a second
    // end rather than a new one since the last check.
    int count(const QString &operation) const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [&](const Call &call) { return call.operation == operation; }));
    }
    // Searches from the back so the most recent call wins; with no match it returns a default Call
    // (empty operation, number 0), which a caller cannot tell from "left fullscreen", hence the
    // waitForCall() before each use.
    Call last(const QString &operation) const
    {
        const auto found = std::find_if(calls.crbegin(), calls.crend(), [&](const Call &call) { return call.operation == operation; });
        return found == calls.crend() ? Call() : *found;
    }
    // Converts the Latin-1 name to a QString so it compares equal to the QStringLiteral names the
    // tests pass.
    void note(const char *operation, int number = 0) { calls << Call{QLatin1String(operation), number}; }

    void OnFullscreenModeChange(bool fullscreen) override { note("fullscreen", fullscreen); }
    void OnLoadStart(Browser, Frame, int) override { note("start"); }
    void OnLoadEnd(Browser, Frame, int status) override { note("end", status); }
    void OnLoadError(Browser, Frame, int code, const QString &, const QString &) override { note("error", code); }
    // The browser is stored before the call is noted, so a waiter that sees the "created" count
    // rise can already read it from created.last().
    void OnAfterCreated(Browser browser) override { created << browser; note("created"); }
    // Records nothing and hands false back to the client.
    bool OnSetFocus() override { return false; }
    void OnGotFocus() override { note("gotFocus"); }
    void OnProtocolExecution() override { note("protocol"); }
    void OnRefreshRequest() override { note("refresh"); }
};

} // namespace

// The engine and its HTTP server start once for the whole run; init() and cleanup() give each test
// a fresh client, host widget and recorder.
class SimpleHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadResultsReachTheHost_data();
    void loadResultsReachTheHost();
    void abortedLoadsAreNeverErrors_data();
    void abortedLoadsAreNeverErrors();
    void withoutHostAnErrorPageIsShown();
    void escapeLeavesFullscreenAndKeysReachThePage();
    void f12OpensDeveloperToolsOnlyWhenSwitchedOn();
    void contextMenuHasNoViewSource();
    void contextMenuWithoutMenuDataShowsNothing();
    void externalDragsAreRefused();
    void popupsShareTheClientAndHaveIconAndTitle();
    void onlyTheRefreshMessageBecomesARefresh();
    void onlyTheWindowsOwnPageReachesTheLauncher();
    void popupsWithoutUserGestureAreLimited();
    void pageConsoleCannotFloodOrForgeTheLog();
    void pageThatReloadsItselfIsStopped();
    void dialogsAnswerThePage_data();
    void dialogsAnswerThePage();
    void currentInstanceFollowsConstruction();

private:
    Browser openBrowser(const QString &path);
    // The count is cumulative over m_recorder.calls, so it only means "since" a point if the test
    // cleared the calls there.
    bool waitForCall(const QString &operation, int count = 1, int timeoutMs = 15000);
    // Popups that made it to a window on screen.
    int shownPopups() const;

    // Declared before m_server and m_launcherMessages, which bind to its members; members
    // initialise in declaration order, so moving it below them would bind the references to
    // unconstructed objects.
    EngineFixture m_engine;
    TestHttpServer &m_server = m_engine.server;
    QStringList &m_launcherMessages = m_engine.launcherMessages;
    // Parent of every browser that openBrowser() makes; deleting it in cleanup() takes those
    // browsers with it.
    QWidget *m_host = nullptr;
    // Shared because views hold the client too (MenuProbeView is built from m_client).
    QSharedPointer<SimpleHandler> m_client;
    // The client keeps a raw pointer to this member, so it is reassigned in place in init() and
    // detached in cleanup() rather than recreated.
    RecordingHost m_recorder;
};

void SimpleHandlerTest::initTestCase()
{
    // The engine starts once under this name and then listens as the launcher, so the
    // "-showMainwindow" messages the program sends land in m_launcherMessages.
    QVERIFY(m_engine.start(QStringLiteral("test-launcher")));
    QVERIFY(m_engine.listenAsLauncher());
}

void SimpleHandlerTest::init()
{
    // Assigning a fresh value keeps the same address, so the pointer handed to the client below
    // stays valid for the whole run.
    m_recorder = RecordingHost();
    m_launcherMessages.clear();
    // A new client for each test; currentInstanceFollowsConstruction() relies on it being the most
    // recently constructed one.
    m_client.reset(new SimpleHandler);
    m_client->SetWidgetHandler(&m_recorder);
    m_host = new QWidget;
    // Sized to match the QRect that openBrowser() passes, so the browser fills its host.
    m_host->resize(800, 600);
    m_host->show();
}

void SimpleHandlerTest::cleanup()
{
    // Detached first, so nothing that deleting the host and its browsers triggers is recorded.
    m_client->SetWidgetHandler(nullptr);
    delete m_host;
    m_client.reset();
    // Top-level web views such as the DevTools window are not children of m_host and would
    // otherwise outlive the test.
    EngineTest::deleteTopLevels<QWebEngineView>();
    // The switch is process-wide; without this reset the F12 test would leave developer tools on
    // for every later test.
    DevToolsSwitch::setOn(false);
}

Browser SimpleHandlerTest::openBrowser(const QString &path)
{
    // The rectangle is in host coordinates and the address comes from the local test server, so
    // every path below names a route that server serves.
    const Browser browser = m_client->CreateBrowser(m_host, QRect(0, 0, 800, 600), m_server.url(path).toString());
    // The window is shown so that clicks and key events sent to the view are delivered.
    browser.window()->show();
    return browser;
}

bool SimpleHandlerTest::waitForCall(const QString &operation, int count, int timeoutMs)
{
    return EngineTest::waitFor([&]() { return m_recorder.count(operation) >= count; }, timeoutMs);
}

int SimpleHandlerTest::shownPopups() const
{
    int shown = 0;
    // Skips the first, non-popup browser and any popup whose window is gone or hidden; for
    // example, a main browser plus three popups, two of them visible, gives 2.
    for (const Browser &created : m_recorder.created)
        shown += created.isPopup() && created.window() && created.window()->isVisible() ? 1 : 0;
    return shown;
}

void SimpleHandlerTest::loadResultsReachTheHost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("reloaded");
    // Columns: the page to open, the number the last "end" must carry, and whether the page is
    // reloaded before checking.
    QTest::newRow("ok") << "/fast" << 200 << false;
    // A redirect ends with the status of the page it leads to.
    QTest::newRow("redirect") << "/moved" << 200 << false;
    // Error statuses that come with a body are reported as BrowserPage::unknownHttpErrorStatus,
    // while the empty 404 below keeps its real code.
    QTest::newRow("404 with body") << "/not-found" << BrowserPage::unknownHttpErrorStatus << false;
    QTest::newRow("500 with body") << "/broken" << BrowserPage::unknownHttpErrorStatus << false;
    QTest::newRow("404 empty body") << "/not-found-empty" << 404 << false;
    // The frame's own load must not add a second "end"; the final count of exactly 1 checks that.
    QTest::newRow("iframe page") << "/iframe" << 200 << false;
    // The address does not change, so the engine says nothing of a commit.
    QTest::newRow("404 with body, reloaded") << "/not-found" << BrowserPage::unknownHttpErrorStatus << true;
}

void SimpleHandlerTest::loadResultsReachTheHost()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, reloaded);
    const Browser browser = openBrowser(path);
    QVERIFY(waitForCall(QStringLiteral("end")));
    if (reloaded) {
        // Cleared before the reload, so the counts below cover only the reload; that is why no
        // "created" is expected then.
        m_recorder.calls.clear();
        browser.Reload();
        QVERIFY(waitForCall(QStringLiteral("end")));
    }
    QCOMPARE(m_recorder.last(QStringLiteral("end")).number, status);
    // At least one start, not exactly one: a redirect may start more than one load.
    QVERIFY(m_recorder.count(QStringLiteral("start")) >= 1);
    QCOMPARE(m_recorder.count(QStringLiteral("error")), 0);
    QCOMPARE(m_recorder.count(QStringLiteral("created")), reloaded ? 0 : 1);
    // Waits 300 ms so that a late second "end" would arrive before the exact count is checked.
    EngineTest::settle(300);
    QCOMPARE(m_recorder.count(QStringLiteral("end")), 1);
}

void SimpleHandlerTest::abortedLoadsAreNeverErrors_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("toLauncher");
    // how: download, stop, "script <address>" (by script, no gesture) or
    // "click <address>" (a real click on a link to it).
    QTest::newRow("download") << "download" << false;
    // "stop" starts a slow load and cancels it after 300 ms.
    QTest::newRow("stop") << "stop" << false;
    // A script navigation, without a user gesture, to the launcher's scheme still reaches the
    // launcher; the mail address does not reach it either by script or by click.
    QTest::newRow("refused scheme") << "script vellora://library/open" << true;
    QTest::newRow("launcher link clicked") << "click vellora://library/open" << true;
    QTest::newRow("mail link") << "script mailto:shop@example.com" << false;
    QTest::newRow("mail link clicked") << "click mailto:shop@example.com" << false;
}

void SimpleHandlerTest::abortedLoadsAreNeverErrors()
{
    QFETCH(QString, how);
    QFETCH(bool, toLauncher);
    const Browser browser = openBrowser(QStringLiteral("/fast"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    // Only what follows the first page's load is checked from here on.
    m_recorder.calls.clear();
    // Each way of aborting a load must emit loadAborted, and the assertions below then check that
    // nothing else followed it.
    QSignalSpy aborted(browser.page(), &BrowserPage::loadAborted);
    if (how == QLatin1String("download")) {
        browser.GetMainFrame().LoadURL(m_server.url(QStringLiteral("/download")).toString());
    } else if (how == QLatin1String("stop")) {
        browser.GetMainFrame().LoadURL(m_server.url(QStringLiteral("/slow")).toString());
        EngineTest::settle(300);
        browser.page()->stopLoading();
    } else if (how.startsWith(QLatin1String("click "))) {
        // Adds a link with id "link" to the loaded page; how.mid(6) strips "click ", and the
        // trailing 1 gives the script a value to return.
        EngineTest::evaluate(browser.page(), QStringLiteral("var a = document.createElement('a'); a.id = 'link'; a.href = '%1';"
                                                            " a.textContent = 'link'; document.body.appendChild(a); 1").arg(how.mid(6)));
        // A real mouse click, so the navigation carries a user gesture, unlike the script branch
        // below.
        QVERIFY(EngineTest::clickElement(browser.view(), QStringLiteral("#link")));
    } else {
        EngineTest::evaluate(browser.page(), QStringLiteral("location.href = '%1'; 1").arg(how.mid(7)));
    }
    ENGINE_TRY_VERIFY(aborted.count() > 0);
    // Gives a late "end" or "error" 500 ms to show up before both counts are required to be zero.
    EngineTest::settle(500);
    QCOMPARE(m_recorder.count(QStringLiteral("error")), 0);
    QCOMPARE(m_recorder.count(QStringLiteral("end")), 0);
    // The aborted navigation leaves the page that was already shown in place.
    QCOMPARE(browser.GetMainFrame().GetURL(), m_server.url(QStringLiteral("/fast")).toString());
    // The launcher's own links show the launcher; nothing goes to the system.
    QCOMPARE(m_recorder.count(QStringLiteral("protocol")), toLauncher ? 1 : 0);
    // Only the launcher-scheme rows send exactly one "-showMainwindow"; the rest send nothing.
    QCOMPARE(m_launcherMessages, toLauncher ? QStringList{QStringLiteral("-showMainwindow")} : QStringList());
}

void SimpleHandlerTest::withoutHostAnErrorPageIsShown()
{
    // With no host the client must deal with the failure itself, and the recorder must hear
    // nothing at all, not even "created".
    m_client->SetWidgetHandler(nullptr);
    const QUrl gone = TestHttpServer::closedAddress();
    QVERIFY(gone.isValid());

    const Browser browser = openBrowser(QStringLiteral("/fast"));
    // The spy is made after openBrowser(); this is enough because the load only completes once the
    // event loop runs inside ENGINE_TRY_VERIFY.
    QSignalSpy ended(browser.page(), &BrowserPage::loadEnded);
    ENGINE_TRY_VERIFY(ended.count() > 0);
    // Made after the first load has ended, so it sees only the load of the closed address.
    QSignalSpy failed(browser.page(), &BrowserPage::loadFailed);
    browser.GetMainFrame().LoadURL(gone.toString());
    ENGINE_TRY_VERIFY(failed.count() > 0);
    // -102 is the code that the expected page text below names net::ERR_CONNECTION_REFUSED.
    QCOMPARE(failed.first().at(0).toInt(), -102);
    // The error page is loaded as a data: URL, which is why the scheme is waited for before its
    // text is read.
    ENGINE_TRY_VERIFY(browser.page()->url().scheme() == QLatin1String("data"));
    ENGINE_TRY_COMPARE(EngineTest::evaluate(browser.page(), QStringLiteral("document.body.innerText")).toString(),
                       QStringLiteral("Failed to load URL %1 with error net::ERR_CONNECTION_REFUSED (-102).").arg(gone.toString()));
    QCOMPARE(m_recorder.calls.size(), 0);
}

void SimpleHandlerTest::escapeLeavesFullscreenAndKeysReachThePage()
{
    const Browser browser = openBrowser(QStringLiteral("/fullscreen"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    // Clicking #stage on that page enters fullscreen; the recorded number 1 is the bool true.
    QVERIFY(EngineTest::clickElement(browser.view(), QStringLiteral("#stage")));
    QVERIFY(waitForCall(QStringLiteral("fullscreen")));
    QCOMPARE(m_recorder.last(QStringLiteral("fullscreen")).number, 1);

    // Key events go to the view's focus proxy, the widget that actually receives input.
    QWidget *input = browser.view()->focusProxy();
    QVERIFY(input);
    QTest::keyClick(input, Qt::Key_Escape);
    // A count of 2 means both entering and leaving fullscreen were reported; the last one must
    // carry 0.
    QVERIFY(waitForCall(QStringLiteral("fullscreen"), 2));
    QCOMPARE(m_recorder.last(QStringLiteral("fullscreen")).number, 0);
    QTest::keyClick(input, Qt::Key_A);
    // The page must have counted both the Escape and the A, so leaving fullscreen does not swallow
    // the key.
    ENGINE_TRY_COMPARE(EngineTest::evaluate(browser.page(), QStringLiteral("window.keys")).toInt(), 2);
}

void SimpleHandlerTest::f12OpensDeveloperToolsOnlyWhenSwitchedOn()
{
    const Browser browser = openBrowser(QStringLiteral("/fast"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    QWidget *input = browser.view()->focusProxy();
    // With the switch off, F12 must open no DevTools window and must reach the page, which is why
    // keys must then be 1.
    QTest::keyClick(input, Qt::Key_F12);
    EngineTest::settle(500);
    QVERIFY(!EngineTest::topLevelWithTitle(QStringLiteral("DevTools")));
    ENGINE_TRY_COMPARE(EngineTest::evaluate(browser.page(), QStringLiteral("window.keys")).toInt(), 1);

    DevToolsSwitch::setOn(true);
    QTest::keyClick(input, Qt::Key_F12);
    ENGINE_TRY_VERIFY(EngineTest::topLevelWithTitle(QStringLiteral("DevTools")));
    // A QPointer becomes null if the window is deleted, so the later QVERIFY(tools) shows that a
    // second F12 reused this window rather than replacing it.
    const QPointer<QWebEngineView> tools = qobject_cast<QWebEngineView *>(EngineTest::topLevelWithTitle(QStringLiteral("DevTools")));
    QVERIFY(tools && tools->isWindow());
    ENGINE_TRY_VERIFY(tools->url().scheme() == QLatin1String("devtools"));
    // A second F12 brings the same window back instead of a new one.
    QTest::keyClick(input, Qt::Key_F12);
    EngineTest::settle(300);
    QVERIFY(tools);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Exactly one top-level window titled DevTools after the second F12.
    QCOMPARE(int(std::count_if(windows.cbegin(), windows.cend(),
                               [](QWidget *w) { return w->windowTitle() == QLatin1String("DevTools"); })),
             1);
}

void SimpleHandlerTest::contextMenuHasNoViewSource()
{
    const Browser browser = openBrowser(QStringLiteral("/fast"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    // A right click at (100, 100) inside the view; the menu is a separate top-level QMenu that can
    // take up to 10 s to appear.
    EngineTest::click(browser.view(), QPoint(100, 100), Qt::RightButton);
    QMenu *menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((menu = EngineTest::shownTopLevel<QMenu>()), 10000);
    const QList<QAction *> actions = menu->actions();
    // The menu's actions are the page's own QAction objects, so membership is checked by identity:
    // View Source is left out, while Reload and Back stay.
    QVERIFY(!actions.contains(browser.page()->action(QWebEnginePage::ViewSource)));
    QVERIFY(actions.contains(browser.page()->action(QWebEnginePage::Reload)));
    QVERIFY(actions.contains(browser.page()->action(QWebEnginePage::Back)));
    // Closed so that no visible menu is left for the next test, which requires none.
    menu->close();
}

namespace {
// Lets the test hand the view a context menu request directly: the engine
// delivers its own requests that way, and may have no menu data for one.
class MenuProbeView : public BrowserView
{
public:
    using BrowserView::BrowserView;
    // Exposes the protected contextMenuEvent() so the test can deliver a request with no menu data
    // behind it.
    void requestMenu(QContextMenuEvent *event) { contextMenuEvent(event); }
};
} // namespace

void SimpleHandlerTest::contextMenuWithoutMenuDataShowsNothing()
{
    // Built directly from the shared client and the application's profile, parented to the host so
    // cleanup() deletes it.
    auto *view = new MenuProbeView(m_client, SimpleApp::instance()->profile(), m_host);
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    view->setUrl(m_server.url(QStringLiteral("/fast")));
    view->show();
    QVERIFY(EngineTest::waitFor([&]() { return loaded.count() > 0; }));
    // Precondition: with no real request from the engine the page has no menu data, so there is
    // nothing to build a menu from.
    QVERIFY(view->page()->createStandardContextMenu() == nullptr);
    // A keyboard-reason event at (10, 10), with the global position mapped from the view.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
    view->requestMenu(&event);
    EngineTest::settle(200);
    // Any QMenu that is visible afterwards fails the test.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QMenu *>(widget) && widget->isVisible()));
}

void SimpleHandlerTest::externalDragsAreRefused()
{
    const Browser browser = openBrowser(QStringLiteral("/fast"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    QMimeData data;
    // The dragged address is another served page, so if a drop were taken the main frame's URL
    // would no longer be /fast.
    data.setUrls({m_server.url(QStringLiteral("/broken"))});
    data.setText(QStringLiteral("dropped text"));
    // Both the view and the focus proxy are tried, since either one could receive the drag.
    for (QWidget *target : {static_cast<QWidget *>(browser.view()), browser.view()->focusProxy()}) {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Refused on entry, and the drop is then delivered anyway to check that it changes
        // nothing.
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    EngineTest::settle(800);
    QCOMPARE(browser.GetMainFrame().GetURL(), m_server.url(QStringLiteral("/fast")).toString());
    // Still one browser: a refused drop opens no new window either.
    QCOMPARE(m_recorder.count(QStringLiteral("created")), 1);
}

void SimpleHandlerTest::popupsShareTheClientAndHaveIconAndTitle()
{
    const Browser browser = openBrowser(QStringLiteral("/popup"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    QVERIFY(EngineTest::clickElement(browser.view(), QStringLiteral("#open")));
    // A count of 2 is the opener plus the popup that the click on #open made.
    QVERIFY(waitForCall(QStringLiteral("created"), 2));
    const Browser popup = m_recorder.created.last();
    QVERIFY(popup.isPopup());
    QVERIFY(!popup.IsSame(browser));
    // Its view reports to the opener's client, which lists it.
    QCOMPARE(m_client->browserList().size(), 2);
    QVERIFY(m_client->browserList().last().IsSame(popup));
    QVERIFY(!popup.window()->windowIcon().isNull());
    // Where it comes from, then the page's title.
    ENGINE_TRY_COMPARE(popup.window()->windowTitle(), QStringLiteral("127.0.0.1 \u2013 Gift card"));
    QVERIFY(popup.window()->isVisible());

    // The popup closes itself; the opener's browser stays listed, and the
    // host hears of it once the popup's window is gone.
    QVERIFY(waitForCall(QStringLiteral("end"), 2));
    // The spy is made before closeSoon() runs, so the single close signal cannot be missed.
    QSignalSpy popupClosed(m_client.data(), &SimpleHandler::popupClosed);
    EngineTest::evaluate(popup.page(), QStringLiteral("window.closeSoon(); 1"));
    // The popup handle turns invalid once its window is gone, and the client emits popupClosed
    // exactly once.
    ENGINE_TRY_VERIFY(!popup.isValid());
    ENGINE_TRY_COMPARE(popupClosed.count(), 1);
    QVERIFY(browser.isValid());
    // Back to one listed browser, which is the opener.
    QCOMPARE(m_client->browserList().size(), 1);
    QVERIFY(m_client->browserList().first().IsSame(browser));
}

void SimpleHandlerTest::onlyTheRefreshMessageBecomesARefresh()
{
    const Browser browser = openBrowser(QStringLiteral("/strict"));
    // The /strict page sends a refresh on load, which the host hears as "refresh"; window.answer
    // shows what the page set.
    QVERIFY(waitForCall(QStringLiteral("refresh")));
    QCOMPARE(EngineTest::evaluate(browser.page(), QStringLiteral("window.answer")).toString(), QStringLiteral("Refresh Test"));

    const Frame frame = browser.GetMainFrame();
    // Only the name msg_from_render with a first argument of exactly "refresh" is handled; a wrong
    // name, no arguments or another case all return false and record nothing.
    QVERIFY(!m_client->OnProcessMessageReceived(browser, frame, ProcessMessage{QStringLiteral("other"), {QStringLiteral("refresh")}}));
    QVERIFY(!m_client->OnProcessMessageReceived(browser, frame, ProcessMessage{QStringLiteral("msg_from_render"), {}}));
    QVERIFY(!m_client->OnProcessMessageReceived(browser, frame, ProcessMessage{QStringLiteral("msg_from_render"), {QStringLiteral("Refresh")}}));
    // Handled, and it adds the second "refresh" on top of the page's own.
    QVERIFY(m_client->OnProcessMessageReceived(browser, frame, ProcessMessage{QStringLiteral("msg_from_render"), {QStringLiteral("refresh")}}));
    QCOMPARE(m_recorder.count(QStringLiteral("refresh")), 2);

    // A page that asks in a loop gets a few, not one reload per call.
    for (int i = 0; i < 20; ++i)
        QVERIFY(m_client->OnProcessMessageReceived(browser, frame, ProcessMessage{QStringLiteral("msg_from_render"), {QStringLiteral("refresh")}}));
    // All 20 calls return true, yet only one more refresh reaches the host, taking the count from
    // 2 to 3.
    QCOMPARE(m_recorder.count(QStringLiteral("refresh")), 3);
}

void SimpleHandlerTest::onlyTheWindowsOwnPageReachesTheLauncher()
{
    LogCapture log;
    const Browser browser = openBrowser(QStringLiteral("/frame-scheme"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    // Waits until the second frame reports its try, or until a protocol call would already have
    // arrived.
    ENGINE_TRY_VERIFY(EngineTest::evaluate(browser.page(), QStringLiteral("frames[1].tried")).toBool()
                      || m_recorder.count(QStringLiteral("protocol")) > 0);
    // Gives any late protocol call or launcher message 500 ms before both are required to be
    // absent.
    EngineTest::settle(500);
    QCOMPARE(m_recorder.count(QStringLiteral("protocol")), 0);
    QCOMPARE(m_recorder.count(QStringLiteral("error")), 0);
    QVERIFY(m_launcherMessages.isEmpty());
    // One frame asked by its address, the other by script.
    QCOMPARE(log.count(QStringLiteral("[Tradory] unknown scheme refused")), 2);

    // The same browser loads /popup, so the "end" count goes to 2, and to 3 once the popup below
    // has loaded.
    browser.GetMainFrame().LoadURL(m_server.url(QStringLiteral("/popup")).toString());
    QVERIFY(waitForCall(QStringLiteral("end"), 2));
    QVERIFY(EngineTest::clickElement(browser.view(), QStringLiteral("#open")));
    QVERIFY(waitForCall(QStringLiteral("created"), 2));
    const Browser popup = m_recorder.created.last();
    QVERIFY(waitForCall(QStringLiteral("end"), 3));
    // A baseline, so the check below counts only the popup's own refusal.
    const int refusedBefore = log.count(QStringLiteral("[Tradory] unknown scheme refused"));
    EngineTest::evaluate(popup.page(), QStringLiteral("location.href = 'vellora://library/popup'; 1"));
    EngineTest::settle(500);
    QCOMPARE(m_recorder.count(QStringLiteral("protocol")), 0);
    QVERIFY(m_launcherMessages.isEmpty());
    // Exactly one more refusal line, and the popup stays open afterwards.
    QCOMPARE(log.count(QStringLiteral("[Tradory] unknown scheme refused")), refusedBefore + 1);
    QVERIFY(popup.isValid());

    // The window's own page still does.
    EngineTest::evaluate(browser.page(), QStringLiteral("location.href = 'vellora://library/open'; 1"));
    // The same address from the main page is forwarded: one protocol call and one
    // "-showMainwindow".
    QVERIFY(waitForCall(QStringLiteral("protocol")));
    ENGINE_TRY_COMPARE(m_launcherMessages, QStringList{QStringLiteral("-showMainwindow")});
}

void SimpleHandlerTest::popupsWithoutUserGestureAreLimited()
{
    LogCapture log;
    const Browser browser = openBrowser(QStringLiteral("/popup-flood"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    // Gives the page 800 ms to fire its script-opened popups before they are counted.
    EngineTest::settle(800);
    // The page's script gets a window object either way: count real windows.
    const int opened = m_recorder.count(QStringLiteral("created")) - 1;
    QVERIFY2(opened >= 1 && opened <= 5, qPrintable(QStringLiteral("%1 of 20 opened").arg(opened)));
    // Every popup that was created is also shown: none is created and then left hidden.
    QCOMPARE(shownPopups(), opened);
    // Refused and said so, in a few lines, not one a refusal.
    const int refusalLines = log.count(QStringLiteral("[Tradory] popup refused"));
    QVERIFY2(refusalLines >= 1 && refusalLines <= 10, qPrintable(log.lines().join(QLatin1Char('\n'))));

    // A click is still a click: its handler gets one popup.
    QVERIFY(EngineTest::clickElement(browser.view(), QStringLiteral("#open")));
    // A click on #open yields exactly one more created browser (2 + opened counts the main browser
    // and the earlier popups); the settle and exact compare that follow rule out a second one.
    QVERIFY(waitForCall(QStringLiteral("created"), 2 + opened));
    EngineTest::settle(300);
    QCOMPARE(m_recorder.count(QStringLiteral("created")), 2 + opened);
    // The new popup is visible too, so the clicked popup is shown on top of the earlier ones.
    QCOMPARE(shownPopups(), opened + 1);
}

void SimpleHandlerTest::pageConsoleCannotFloodOrForgeTheLog()
{
    // What reaches the log file from here on (one line per message, control
    // characters escaped, under its cap) is the log's own test.
    LogCapture log;
    const Browser browser = openBrowser(QStringLiteral("/console-flood"));
    QVERIFY(waitForCall(QStringLiteral("end")));
    // The page sets window.done once it has finished writing to its console.
    ENGINE_TRY_VERIFY(EngineTest::evaluate(browser.page(), QStringLiteral("window.done")).toBool());
    // The summary of what was left out comes after the budget's refill.
    EngineTest::settle(1000);
    const QStringList consoleLines = log.lines().filter(QStringLiteral("[Tradory] page console"));
    // Between 1 and 40 console lines survive however many messages the page wrote; the count is
    // printed on failure.
    QVERIFY2(consoleLines.size() >= 1 && consoleLines.size() <= 40, qPrintable(QString::number(consoleLines.size())));
    for (const QString &line : consoleLines) {
        // Every line is under 2000 characters and holds no raw CR or LF, so one message cannot
        // become more than one log line.
        QVERIFY2(line.size() < 2000, qPrintable(line.left(200)));
        QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line.left(200)));
    }
    // The forged line stays inside its own, quoted; the big one is there, cut.
    const QStringList forged = consoleLines.filter(QStringLiteral("FORGED"));
    // The forged text is found on exactly one line, with its CR LF written out as the escaped text
    // \r\n inside that line, not as a new line.
    QCOMPARE(forged.size(), 1);
    QVERIFY2(forged.first().contains(QLatin1String("x\\r\\n2099-01-01T00:00:00.000 C [Tradory] FORGED")),
             qPrintable(forged.first()));
    // The oversized message is logged once; the length check above shows it was cut.
    QCOMPARE(consoleLines.filter(QStringLiteral("big:aaaa")).size(), 1);
    QCOMPARE(consoleLines.filter(QStringLiteral("\"0xxxx")).size(), 1);
}

void SimpleHandlerTest::pageThatReloadsItselfIsStopped()
{
    LogCapture log;
    // A meta refresh with a delay of 0 makes the page reload itself as soon as it is shown.
    m_server.route("/refresh-loop", "<html><head><meta http-equiv='refresh' content='0'></head><body>again</body></html>");
    const Browser browser = openBrowser(QStringLiteral("/refresh-loop"));
    EngineTest::settle(3000);
    // Before: 19 loads a second for as long as the page stayed.
    const int loads = m_recorder.count(QStringLiteral("start"));
    // Starts are capped at BrowserPage::selfNavigations plus 2: the first load, the permitted
    // self-navigations, and one extra.
    QVERIFY2(loads >= 2 && loads <= BrowserPage::selfNavigations + 2, qPrintable(QString::number(loads)));
    EngineTest::settle(1000);
    // A further second brings no new start, so the page was stopped rather than slowed down.
    QCOMPARE(m_recorder.count(QStringLiteral("start")), loads);
    // The stop is logged exactly once.
    QCOMPARE(log.count(QStringLiteral("page navigates itself too often")), 1);
    // The window's own reload still goes.
    browser.Reload();
    // A reload asked for by the window itself is not counted against the page.
    QVERIFY(waitForCall(QStringLiteral("start"), loads + 1));
}

void SimpleHandlerTest::dialogsAnswerThePage_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    // Each message carries HTML tags so the test can see whether they were shown as text: a
    // rich-text box yields "rich: <b>…", which fails the startsWith("<b>") check.
    QTest::newRow("confirm, ok") << "String(confirm('<b>Buy?</b>'))" << true << "" << "true";
    QTest::newRow("confirm, cancel") << "String(confirm('<b>Buy?</b>'))" << false << "" << "false";
    QTest::newRow("prompt, typed") << "String(prompt('<b>Name?</b>', 'guest'))" << true << "Ada" << "Ada";
    // Cancelling a prompt answers null even though text was typed.
    QTest::newRow("prompt, cancel") << "String(prompt('<b>Name?</b>', 'guest'))" << false << "Ada" << "null";
    // An alert has only an OK button, so the Cancel lookup below falls back to OK.
    QTest::newRow("alert") << "String(alert('<b>Hello</b>'))" << true << "" << "undefined";
}

void SimpleHandlerTest::dialogsAnswerThePage()
{
    QFETCH(QString, script);
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    const Browser browser = openBrowser(QStringLiteral("/fast"));
    QVERIFY(waitForCall(QStringLiteral("end")));

    // The page's script waits for its dialog: answer it from the dialog's
    // own event loop.
    QString shownText;
    // evaluate() blocks in the dialog's own event loop, so this timer, polling every 50 ms, is
    // what finds and answers the dialog.
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                // The text is prefixed with "rich: " unless the box is plain text, so markup that
                // would be rendered fails the check at the end.
                shownText = box->textFormat() == Qt::PlainText ? box->text() : QStringLiteral("rich: ") + box->text();
                QAbstractButton *button = box->button(accept ? QMessageBox::Ok : QMessageBox::Cancel);
                if (!button)
                    button = box->button(QMessageBox::Ok);
                button->click();
            } else if (auto *input = qobject_cast<QInputDialog *>(widget)) {
                shownText = input->labelText();
                input->setTextValue(typed);
                // Rejecting the dialog drops the text typed above, which is why the "prompt,
                // cancel" row expects null.
                accept ? input->accept() : input->reject();
            }
        }
    });
    answering.start(50);
    // This returns only once the timer has answered the dialog and the page's script has finished.
    QCOMPARE(EngineTest::evaluate(browser.page(), script).toString(), answer);
    QVERIFY(shownText.startsWith(QLatin1String("<b>")));
    // The browser's top-level window stays shown while its page's dialog is open and after it
    // closes.
    QVERIFY(!browser.window()->window()->isHidden());
}

void SimpleHandlerTest::currentInstanceFollowsConstruction()
{
    // The client made in init() is current until another one is constructed.
    QCOMPARE(SimpleHandler::CurrentInstance(), m_client.data());
    {
        SimpleHandler newer;
        // Constructing a client makes it current right away.
        QCOMPARE(SimpleHandler::CurrentInstance(), &newer);
    }
    // Any client going clears it, even one that was not current any more.
    QCOMPARE(SimpleHandler::CurrentInstance(), nullptr);
}

TRADORY_ENGINE_TEST_MAIN(SimpleHandlerTest)
#include "tst_simplehandler.moc"
