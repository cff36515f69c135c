// The store window's own rules, in-process, and what pages that expect a
// browser meet in it (real clicks and keys through the X server).
#include "browserpage.h"
#include "browserview.h"
#include "cefwidget.h"
#include "cloudgame.h"
#include "enginefixture.h"
#include "enginetesthelpers.h"
#include "enginetestmain.h"
#include "language.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "toast.h"
#include "tooltipbubble.h"
#include "velpushbutton.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEngineView>

// Exercises the cloud-game store window in-process, one window per test, with real input sent
// through the X server where a page must see a genuine click or key. initTestCase runs once: it
// copies translations, starts the engine fixture with English selected, and registers every page
// route on the fixture's HTTP server. Each test builds its window through makeWindow, which stores
// it in m_window, and cleanup deletes that window after every test function and data row.
// Table-driven tests pair a _data function with rows. pagesMeetABrowser turns each row's step and
// check strings into clicks, xdotool keys and probe calls.
class CloudGameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void titleAndIconFollowTheRequestType_data();
    void titleAndIconFollowTheRequestType();
    void fullscreenLastsWhileThePageAsks();
    void escapeNeverClosesTheWindow();
    void maximiseButtonShowsRestoreWhileMaximised();
    void languageSwitchRetranslatesEveryTitleButton();
    void signInCloseEventClosesOnlySignInWindows();
    void signInProviderPageIsReportedOnceWith200_data();
    void signInProviderPageIsReportedOnceWith200();
    void browserKeysNavigate_data();
    void browserKeysNavigate();
    void longTitleIsElidedBeforeTheButtons();
    void tooltipWithoutCompositorHasNoBlackCorners();
    void pagesMeetABrowser_data();
    void pagesMeetABrowser();

private:
    CloudGame *makeWindow(const QString &type, const QString &game = QString(),
                          const QString &url = QStringLiteral("about:blank"));
    void switchLanguage(const QString &code);
    QStringList titleButtonTooltips() const;
    CefWidget *host() const { return m_window->findChild<CefWidget *>(QStringLiteral("widget_browser")); }
    QString pageUrl() const { return QUrl(host()->browser.GetMainFrame().GetURL()).path(); }
    bool pressKeys(const QString &keys);
    bool giveFocus(bool toPage);
    bool clickPage();
    QString probe(const QString &what) const;
    void addBrowserPages();
    VelPushButton *button(const char *name) const { return m_window->findChild<VelPushButton *>(QLatin1String(name)); }

    EngineFixture m_engine;
    TestHttpServer &m_server = m_engine.server;
    CloudGame *m_window = nullptr;
};

// Copying happens before the engine starts. QFile::copy refuses to overwrite an existing file, so
// translations already in the target folder are kept as they are.
void CloudGameTest::initTestCase()
{
    // Translations live beside the program; this test lives one folder down.
    QDir().mkpath(Language::translationsDir());
    for (const QString &file : QDir(TestEnvironment::buildDir() + QStringLiteral("/translations")).entryList({QStringLiteral("*.qm")}))
        QFile::copy(TestEnvironment::buildDir() + QStringLiteral("/translations/") + file,
                    Language::translationsDir() + QLatin1Char('/') + file);
    // Starting with English selected keeps the English tooltip and toast texts that later tests
    // compare against.
    QVERIFY(m_engine.start(QStringLiteral("cloudgame-launcher"), QStringLiteral("[Language]\ncurrent=en\n")));
    QVERIFY(m_engine.listenAsLauncher());
    // The sign-in test uses these two routes. The first answers 200 with a page, and the second
    // answers 404 through an explicit Response.
    m_server.route("/signin", "<html><head><title>Sign in</title></head><body>provider</body></html>");
    m_server.route("/signin-missing",
                   TestHttpServer::Response{404, "<html><body>gone</body></html>", "text/html", {}, 0});
    // Two distinct pages give browserKeysNavigate a history to move back and forward through.
    // Their titles and texts differ, so the URL path tells them apart.
    m_server.route("/one", "<html><head><title>One</title></head><body style='height:2000px'>one</body></html>");
    m_server.route("/two", "<html><head><title>Two</title></head><body style='height:2000px'>two</body></html>");
    addBrowserPages();
}

// Deleting a null pointer does nothing, so tests that never made a window pass through here
// harmlessly. Only the latest window is deleted, so a test that replaces m_window must delete the
// earlier one itself.
void CloudGameTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// m_window is overwritten without deleting the previous window; callers that make a second window
// own the first. The window is shown at once, so geometry, focus and visibility checks apply
// straight away.
CloudGame *CloudGameTest::makeWindow(const QString &type, const QString &game, const QString &url)
{
    LaunchRequest request;
    request.type = type;
    request.gameName = game;
    request.url = url;
    m_window = new CloudGame(request);
    m_window->show();
    return m_window;
}

// The type decides the title and icon. Both store rows use "-tradory=", and an empty game name
// falls back to "Vellora X". Both sign-in types show "Sign in Vellora X" with the account icon
// whatever game is passed. Any other type, such as "other", uses the game name as its title.
void CloudGameTest::titleAndIconFollowTheRequestType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::newRow("store, no name") << "-tradory=" << "" << "Vellora X" << "/image/default_img.svg";
    QTest::newRow("store") << "-tradory=" << "Starfall" << "Starfall" << "/image/default_img.svg";
    QTest::newRow("login") << "login" << "Starfall" << "Sign in Vellora X" << "/image/account/Default_img.svg";
    QTest::newRow("cloud login") << "fromCloudLogin" << "" << "Sign in Vellora X" << "/image/account/Default_img.svg";
    QTest::newRow("plain") << "other" << "Page" << "Page" << "/image/default_img.svg";
}

// The title must match in two places, the window title and the title-bar label. The icon path is
// taken relative to the application directory, and the minimum size is 696x446 for every type.
void CloudGameTest::titleAndIconFollowTheRequestType()
{
    QFETCH(QString, type);
    QFETCH(QString, game);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    makeWindow(type, game);
    QCOMPARE(m_window->windowTitle(), title);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("label_title"))->text(), title);
    QCOMPARE(m_window->iconPath(), QCoreApplication::applicationDirPath() + icon);
    QVERIFY(!m_window->findChild<QLabel *>(QStringLiteral("label_icon"))->pixmap()->isNull());
    QCOMPARE(m_window->url(), QStringLiteral("about:blank"));
    QVERIFY(m_window->minimumSize() == QSize(696, 446));
}

// gameFullscreenSwitch stands for the page's own fullscreen request. The title bar follows that
// request rather than the window state.
void CloudGameTest::fullscreenLastsWhileThePageAsks()
{
    makeWindow(QStringLiteral("-tradory="));
    QWidget *titleBar = m_window->findChild<QWidget *>(QStringLiteral("widget_title"));

    // F11 on its own: the window does not stay fullscreen.
    QTest::keyClick(m_window, Qt::Key_F11);
    ENGINE_TRY_VERIFY(!(m_window->windowState() & Qt::WindowFullScreen));

    // The page's request makes the window fullscreen, hides the title bar and shows a toast that
    // tells the user how to leave.
    m_window->gameFullscreenSwitch(true);
    QVERIFY(m_window->windowState() & Qt::WindowFullScreen);
    QVERIFY(titleBar->isHidden());
    Toast *hint = m_window->findChild<Toast *>();
    QVERIFY(hint);
    QCOMPARE(hint->text(), QStringLiteral("Press ESC to exit fullscreen."));

    // Escape leaves the fullscreen state; the title bar waits for the page.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(!(m_window->windowState() & Qt::WindowFullScreen));
    QVERIFY(titleBar->isHidden());
    // Only the page leaving fullscreen brings the title bar back. Escape alone, above, left it
    // hidden.
    m_window->gameFullscreenSwitch(false);
    QVERIFY(!titleBar->isHidden());
    QVERIFY(!(m_window->windowState() & Qt::WindowFullScreen));
}

void CloudGameTest::escapeNeverClosesTheWindow()
{
    makeWindow(QStringLiteral("-tradory="));
    // deleteSelf is the window's request to be destroyed, so a zero count shows that Escape did
    // not end the window. The 100 ms settle lets a queued close run before the checks.
    QSignalSpy ended(m_window, &CloudGame::deleteSelf);
    QTest::keyClick(m_window, Qt::Key_Escape);
    EngineTest::settle(100);
    QVERIFY(m_window->isVisible());
    QCOMPARE(ended.count(), 0);
}

void CloudGameTest::maximiseButtonShowsRestoreWhileMaximised()
{
    makeWindow(QStringLiteral("-tradory="));
    // The same button toggles between the two states. Its tooltip and image both follow the window
    // state, in both directions.
    VelPushButton *maximise = button("pushButton_max");
    QCOMPARE(maximise->toolTip(), QStringLiteral("Maximize"));
    maximise->click();
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);
    ENGINE_TRY_COMPARE(maximise->toolTip(), QStringLiteral("Restore"));
    QVERIFY(maximise->currentImage().endsWith(QLatin1String("/image/CloudGame/TitlebarRestore.svg")));
    maximise->click();
    ENGINE_TRY_COMPARE(maximise->toolTip(), QStringLiteral("Maximize"));
    QVERIFY(maximise->currentImage().endsWith(QLatin1String("/image/CloudGame/TitlebarMaximize.svg")));
}

void CloudGameTest::switchLanguage(const QString &code)
{
    // With a window open, the window is handed the language-changed file event directly. Without
    // one, the Language singleton reloads from its cache. In both cases the new code is first
    // written to the config.
    m_engine.writeConfig(QStringLiteral("[Language]\ncurrent=%1\n").arg(code));
    if (m_window)
        m_window->onFileEvent(FileWatcher::LanguageChanged);
    else
        Language::instance()->updateLanguageFromCache();
}

// The result is in a fixed order: back, forward, reload, minimise, maximise, close. When a
// button's accessible name differs from its tooltip, its entry becomes "<spoken: name>", so a list
// comparison fails and shows what a screen reader would say. For example, a tooltip of "Zurück"
// with an empty name gives "<spoken: >".
QStringList CloudGameTest::titleButtonTooltips() const
{
    QStringList tooltips;
    for (const char *name : {"pushButton_back", "pushButton_forward", "pushButton_reload", "pushButton_min",
                             "pushButton_max", "pushButton_close"}) {
        // What a screen reader hears is what the tooltip says.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button(name));
        const QString spoken = accessible ? accessible->text(QAccessible::Name) : QString();
        tooltips << (spoken == button(name)->toolTip() ? spoken : QStringLiteral("<spoken: %1>").arg(spoken));
    }
    return tooltips;
}

void CloudGameTest::languageSwitchRetranslatesEveryTitleButton()
{
    // The first switch happens before any window exists, so it takes the Language-cache path. The
    // window is then built already in German.
    switchLanguage(QStringLiteral("de"));
    makeWindow(QStringLiteral("-tradory="));
    const QStringList german{QStringLiteral("Zurück"),     QStringLiteral("Vorwärts"),   QStringLiteral("Neu laden"),
                             QStringLiteral("Minimieren"), QStringLiteral("Maximieren"), QStringLiteral("Schließen")};
    QCOMPARE(titleButtonTooltips(), german);

    // This switch happens with the window open, so it goes through the window's file-event path
    // instead.
    switchLanguage(QStringLiteral("fr"));
    const QStringList french{QStringLiteral("Précédent"), QStringLiteral("Suivant"), QStringLiteral("Actualiser"),
                             QStringLiteral("Réduire"),   QStringLiteral("Agrandir"), QStringLiteral("Fermer")};
    ENGINE_TRY_COMPARE(titleButtonTooltips(), french);

    // Maximised, the maximise button says restore, in the new language too.
    button("pushButton_max")->click();
    ENGINE_TRY_COMPARE(button("pushButton_max")->toolTip(), QStringLiteral("Restaurer"));
    switchLanguage(QStringLiteral("en"));
    ENGINE_TRY_COMPARE(button("pushButton_max")->toolTip(), QStringLiteral("Restore"));
    // Only the first three are compared. The maximise entry now reads "Restore" because the window
    // is still maximised, so the full English list would not match.
    QCOMPARE(titleButtonTooltips().mid(0, 3),
             (QStringList{QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Reload")}));
}

void CloudGameTest::signInCloseEventClosesOnlySignInWindows()
{
    makeWindow(QStringLiteral("login"));
    // deleteSelf carries the window as its argument, which is checked below. The window hides but
    // is not deleted by the signal alone.
    QSignalSpy ended(m_window, &CloudGame::deleteSelf);
    m_window->onFileEvent(FileWatcher::CloseLogin);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().value<QObject *>(), m_window);
    QVERIFY(!m_window->isVisible());
    // A store window ignores the sign-in close event.
    CloudGame *sign = m_window;
    makeWindow(QStringLiteral("-tradory="));
    m_window->onFileEvent(FileWatcher::CloseLogin);
    QVERIFY(m_window->isVisible());
    delete sign;
}

// afterStart lists the launcher messages expected after the first load. A provider page answering
// 200 reports -loginPageShow once, while a 404 answer reports nothing yet.
void CloudGameTest::signInProviderPageIsReportedOnceWith200_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("afterStart");
    QTest::newRow("provider page first") << "/signin" << QStringList{QStringLiteral("-loginPageShow")};
    QTest::newRow("provider address answering 404 first") << "/signin-missing" << QStringList();
}

void CloudGameTest::signInProviderPageIsReportedOnceWith200()
{
    QFETCH(QString, start);
    QFETCH(QStringList, afterStart);
    // The store windows of earlier tests say goodbye to the launcher first.
    EngineTest::settle(500);
    m_engine.launcherMessages.clear();
    // The provider address travels in the query, after the local server's path. Whether a page
    // counts as a provider page is then decided with the status of the local answer.
    const QString address = QStringLiteral("?next=https://accounts.google.com/o/oauth2/v2/auth&client=x");
    // The launcher's own sign-in request, at a provider's address.
    makeWindow(QStringLiteral("fromCloudLogin"), QString(), m_server.url(start).toString() + address);
    // Each updateUI emission is counted as a finished load, so the counts below show that a new
    // navigation has completed.
    QSignalSpy loads(host(), &CefWidget::updateUI);
    ENGINE_TRY_VERIFY(host()->pageLoaded());
    EngineTest::settle(300);
    QCOMPARE(m_engine.launcherMessages, afterStart);

    const QString page = m_server.url(QStringLiteral("/signin")).toString() + address;
    // Loading the 200 page now gives the 404 row its single message, while the provider row keeps
    // its one. Both rows end with exactly one message.
    const int before = loads.count();
    host()->browser.GetMainFrame().LoadURL(page);
    ENGINE_TRY_VERIFY(loads.count() > before);
    ENGINE_TRY_COMPARE(m_engine.launcherMessages, QStringList{QStringLiteral("-loginPageShow")});
    // A second load of a provider page with a different query must not report again, so the
    // message count stays at one for the window.
    const int again = loads.count();
    host()->browser.GetMainFrame().LoadURL(page + QStringLiteral("&again=1"));
    ENGINE_TRY_VERIFY(loads.count() > again);
    EngineTest::settle(300);
    QCOMPARE(m_engine.launcherMessages.size(), 1);

    // The classifier is static. The third case shows that its path match is case-sensitive:
    // "OAuth2" is rejected where "oauth2" is accepted.
    QVERIFY(CefWidget::isSignInProviderPage(QStringLiteral("https://www.facebook.com/login.php?x")));
    QVERIFY(CefWidget::isSignInProviderPage(QStringLiteral("https://discord.com/oauth2/authorize?x")));
    QVERIFY(!CefWidget::isSignInProviderPage(QStringLiteral("https://discord.com/OAuth2/authorize")));
}

bool CloudGameTest::pressKeys(const QString &keys)
{
    // Keys are split on spaces into separate xdotool key arguments, so "ctrl+plus ctrl+plus"
    // becomes two presses. The result is xdotool's success.
    return EngineTest::xdotool(QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool CloudGameTest::giveFocus(bool toPage)
{
    // A missing view or focus proxy means no target for the keys, so the function fails early
    // rather than waiting.
    QWebEngineView *view = host()->browser.view();
    if (!view || !view->focusProxy())
        return false;
    if (toPage) {
        // Clicking at (200, 200) inside the view gives the page keyboard focus. The function then
        // waits up to 5000 ms for the view's focus proxy to become the focus widget.
        EngineTest::click(view, QPoint(200, 200));
        return EngineTest::waitFor([view]() { return QApplication::focusWidget() == view->focusProxy(); }, 5000);
    }
    // No focus widget: the window itself receives the keys.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    return EngineTest::waitFor([]() { return QApplication::focusWidget() == nullptr; }, 5000)
        && QApplication::activeWindow() == m_window;
}

void CloudGameTest::browserKeysNavigate_data()
{
    // Both rows press the same keys, so the navigation keys must work whether the page or the bare
    // window holds focus.
    QTest::addColumn<bool>("pageHasFocus");
    QTest::newRow("page has focus") << true;
    QTest::newRow("window has focus") << false;
}

void CloudGameTest::browserKeysNavigate()
{
    QFETCH(bool, pageHasFocus);
    const QString one = QStringLiteral("/one");
    const QString two = QStringLiteral("/two");
    makeWindow(QStringLiteral("page"), QStringLiteral("Keys"), m_server.url(one).toString());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    ENGINE_TRY_VERIFY(host()->pageLoaded() && pageUrl() == one);
    // The earlier request count for /two is taken first, so exactly one new request marks this
    // navigation. The other row of this test has already loaded /two before.
    const int firstLoads = m_server.requestCount("/two");
    host()->browser.GetMainFrame().LoadURL(m_server.url(two).toString());
    ENGINE_TRY_VERIFY(pageUrl() == two && host()->browser.CanGoBack() && m_server.requestCount("/two") == firstLoads + 1);
    // The page has seen its load end before it takes input.
    EngineTest::settle(300);

    QVERIFY(giveFocus(pageHasFocus));
    // Alt+Left goes back to /one, after which forward history exists.
    QVERIFY(pressKeys(QStringLiteral("alt+Left")));
    ENGINE_TRY_COMPARE(pageUrl(), one);
    ENGINE_TRY_VERIFY(host()->browser.CanGoForward());
    EngineTest::settle(300);

    QVERIFY(giveFocus(pageHasFocus));
    QVERIFY(pressKeys(QStringLiteral("alt+Right")));
    ENGINE_TRY_COMPARE(pageUrl(), two);
    EngineTest::settle(300);

    const int before = m_server.requestCount("/two");
    QVERIFY(giveFocus(pageHasFocus));
    // F5 and Ctrl+R each reload once, so the request count for /two rises by one per key:
    // before+1, then before+2.
    QVERIFY(pressKeys(QStringLiteral("F5")));
    ENGINE_TRY_COMPARE(m_server.requestCount("/two"), before + 1);
    EngineTest::settle(300);
    QVERIFY(giveFocus(pageHasFocus));
    QVERIFY(pressKeys(QStringLiteral("ctrl+r")));
    ENGINE_TRY_COMPARE(m_server.requestCount("/two"), before + 2);
    EngineTest::settle(300);

    // The keys that were there before keep working, and none closes the window.
    QVERIFY(giveFocus(pageHasFocus));
    QVERIFY(pressKeys(QStringLiteral("Escape")));
    EngineTest::settle(300);
    QVERIFY(m_window->isVisible());
    QCOMPARE(pageUrl(), two);
    // An unchanged request count shows that Escape did not reload the page.
    QCOMPARE(m_server.requestCount("/two"), before + 2);

    // A held F5 reloads once, not once per repeat.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(m_window, &repeated);
    EngineTest::settle(500);
    QCOMPARE(m_server.requestCount("/two"), before + 2);
}

void CloudGameTest::longTitleIsElidedBeforeTheButtons()
{
    const QString name = QStringLiteral("The Chronicles of the Unending Northern Expedition: Definitive Anniversary "
                                        "Edition with Every Expansion");
    makeWindow(QStringLiteral("-tradory="), name);
    // At the minimum width of 696 the long name cannot fit, so the label must elide it.
    m_window->resize(m_window->minimumSize());
    auto *label = m_window->findChild<QLabel *>(QStringLiteral("label_title"));
    VelPushButton *back = button("pushButton_back");
    ENGINE_TRY_COMPARE(m_window->width(), 696);
    EngineTest::settle(100);

    // QVERIFY2 inside a lambda returns only from the lambda, so each call is followed by a
    // currentTestFailed check to stop the test. The figures string puts the shown text, its pixel
    // width, the label width and both x positions into any failure message.
    auto checkElided = [&]() {
        const QString shown = label->text();
        const QString figures = QStringLiteral("shown \"%1\", %2 pixels wide in a label %3 wide at x %4; back at x %5")
                                    .arg(shown)
                                    .arg(label->fontMetrics().horizontalAdvance(shown))
                                    .arg(label->contentsRect().width())
                                    .arg(label->x())
                                    .arg(back->x());
        QVERIFY2(label->geometry().right() < back->geometry().left(), qPrintable(figures));
        // U+2026 is the ellipsis. The text must hold at least one real character before it, and
        // everything before it must be a prefix of the full name.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 1, qPrintable(figures));
        QVERIFY2(name.startsWith(shown.chopped(1)), qPrintable(figures));
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(figures));
    };
    checkElided();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_window->windowTitle(), name);
    QCOMPARE(label->toolTip(), name);

    // Wider, more of the title shows; wide enough, all of it.
    const QString narrow = label->text();
    m_window->resize(1000, 600);
    ENGINE_TRY_VERIFY(label->text().size() > narrow.size());
    checkElided();
    if (QTest::currentTestFailed())
        return;
    // At 1800 pixels the whole name fits, and it is shown without an ellipsis.
    m_window->resize(1800, 600);
    ENGINE_TRY_COMPARE(label->text(), name);
    m_window->resize(m_window->minimumSize());
    ENGINE_TRY_COMPARE(label->text(), narrow);

    // A language switch lays the title bar out afresh; the title still fits.
    switchLanguage(QStringLiteral("de"));
    EngineTest::settle(100);
    checkElided();
    switchLanguage(QStringLiteral("en"));

    // A short name is left whole.
    delete m_window;
    makeWindow(QStringLiteral("-tradory="), QStringLiteral("Starfall"));
    m_window->resize(m_window->minimumSize());
    EngineTest::settle(100);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("Starfall"));
}

void CloudGameTest::tooltipWithoutCompositorHasNoBlackCorners()
{
    // This display has no compositing manager: a translucent bubble would
    // show black where its rounded corners leave the window out.
    makeWindow(QStringLiteral("-tradory="));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    EngineTest::settle(300);
    VelPushButton *close = button("pushButton_close");
    const QPoint centre = close->mapToGlobal(close->rect().center());
    // The pointer first rests 50 pixels left of the close button and then moves onto its centre.
    // The real enter that follows makes the tooltip show, and the test waits up to 5000 ms for it.
    for (const int x : {centre.x() - 50, centre.x()}) {
        EngineTest::xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(centre.y())});
        EngineTest::settle(200);
    }
    QTRY_VERIFY_WITH_TIMEOUT(EngineTest::shownTopLevel<ToolTipBubble>(), 5000);
    ToolTipBubble *bubble = EngineTest::shownTopLevel<ToolTipBubble>();
    EngineTest::settle(300);
    const QPoint corner = bubble->mapToGlobal(QPoint(0, 0));
    // Window 0 is the root window, so the grab shows what is really on screen. The centre pixel of
    // the 3x3 grab lies one pixel inside the bubble's top-left corner.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, corner.x(), corner.y(), 3, 3).toImage();
    const QColor pixel = shot.pixelColor(1, 1);
    QVERIFY2(pixel != QColor(Qt::black), qPrintable(pixel.name()));
    // Only the RGB bits are compared, because the grab's alpha says nothing about what the screen
    // shows.
    QCOMPARE(pixel.rgb() & 0xFFFFFF, ToolTipBubble::backgroundColor().rgb() & 0xFFFFFF);
    QVERIFY(!bubble->isRounded());
}

namespace {

// One page, one button over all of it: the page's script runs its step on the
// click and keeps what it saw in window.result.
QByteArray buttonPage(const QByteArray &onClick, const QByteArray &atLoad = QByteArray())
{
    // margin:0 and a button of 100vw by 100vh put the button under the view's centre, where
    // clickPage clicks. atLoad runs while the page parses, before any click, so a page with an
    // empty onClick does its work unprompted.
    return "<html><body style='margin:0'><button id='b' style='width:100vw;height:100vh'>go</button><script>"
           "window.result = '';" + atLoad + "document.getElementById('b').onclick = function () {" + onClick
        + "};</script></body></html>";
}

// A small single-page PDF, served as application/pdf by /invoice.pdf, both directly and inside the
// frame page.
const char invoicePdf[] = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                          "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R"
                          "/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
                          "4 0 obj<</Length 44>>stream\nBT /F1 24 Tf 100 700 Td (Invoice 42) Tj ET\nendstream endobj\n"
                          "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

} // namespace

void CloudGameTest::addBrowserPages()
{
    // Each route here is loaded by a row of pagesMeetABrowser_data, which checks what the page's
    // script left in result.
    m_server.route("/notify", buttonPage("", "Notification.requestPermission().then(function (r) { result = r; });"));
    m_server.route("/locate", buttonPage("", "navigator.geolocation.getCurrentPosition(function () { result = 'here'; },"
                                            " function (e) { result = 'error ' + e.code; });"));
    m_server.route("/passkey", buttonPage("", "navigator.credentials.create({publicKey: {challenge: new Uint8Array(16),"
                                             " rp: {name: 'shop'}, user: {id: new Uint8Array(8), name: 'u', displayName: 'u'},"
                                             " pubKeyCredParams: [{type: 'public-key', alg: -7}]}})"
                                             ".then(function () { result = 'created'; }, function (e) { result = e.name; });"));
    // The load-time lock has no click behind it and is expected to fail with "error ". The real
    // click then locks, and Escape unlocks. That yields "error locked " and then "error locked
    // unlocked ".
    m_server.route("/lock", buttonPage("document.body.requestPointerLock();",
                                      "document.addEventListener('pointerlockchange', function () {"
                                      " result += document.pointerLockElement ? 'locked ' : 'unlocked '; });"
                                      "document.addEventListener('pointerlockerror', function () { result += 'error '; });"
                                      "document.body.requestPointerLock();"));
    // The write result sets result to "written", and the read's refusal appends its error name,
    // giving "written NotAllowedError".
    m_server.route("/copy", buttonPage("navigator.clipboard.writeText('VX-1234').then(function () { result = 'written'; },"
                                      " function (e) { result = e.name; });"
                                      "navigator.clipboard.readText().then(function () { result += ' read'; },"
                                      " function (e) { result += ' ' + e.name; });"));
    TestHttpServer::Response pdf{200, QByteArray(invoicePdf), "application/pdf", {}, 0};
    m_server.route("/invoice.pdf", pdf);
    m_server.route("/invoice-frame", "<html><body><iframe src='/invoice.pdf' width=600 height=400></iframe></body></html>");
    m_server.route("/get-game", buttonPage("location.href = '/download';"));
    // A 401 with a Basic challenge. The row expects the page text and exactly one request to
    // /members.
    TestHttpServer::Response members{401, "<html><body><h1>Members only</h1></body></html>", "text/html", {}, 0};
    members.headers.insert("WWW-Authenticate", "Basic realm=\"shop\"");
    m_server.route("/members", members);
    m_server.route("/signed-in", buttonPage("history.pushState({}, '', '/signed-in/done'); window.close();"));
    // beforeunload asks for a leave prompt, and unload sends a beacon to /bye. The empty /bye
    // route lets the request count show whether unload ran when the window closed.
    m_server.route("/basket", buttonPage("result = 'touched';",
                                        "addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'x'; });"
                                        "addEventListener('unload', function () { navigator.sendBeacon('/bye'); });"));
    m_server.route("/bye", "");
    m_server.route("/spa", buttonPage("history.pushState({}, '', '/spa/next'); result = 'pushed';"));
    // The page disables its exit functions and swallows every keydown in the capture phase.
    // Leaving fullscreen on Escape must then come from the window, not from the page.
    m_server.route("/stubborn", buttonPage("document.body.requestFullscreen();",
                                           "document.exitFullscreen = document.webkitExitFullscreen = function () {};"
                                           "addEventListener('keydown', function (e) {"
                                           " e.preventDefault(); e.stopImmediatePropagation(); }, true);"));
}

bool CloudGameTest::clickPage()
{
    // The click lands at the view's centre in global coordinates, which is the full-page button.
    // The function returns false when there is no view.
    const QWebEngineView *view = host()->browser.view();
    return view && EngineTest::realClick(view->mapToGlobal(view->rect().center()));
}

// Named probes read window state: the back button, the title bar, the clipboard and the toast. For
// "requests <path>", mid(9) drops the nine-character prefix, so "requests /members" counts
// /members. Anything else is evaluated as page script with a 2000 ms limit and converted to a
// string.
QString CloudGameTest::probe(const QString &what) const
{
    if (what == QLatin1String("back"))
        return button("pushButton_back")->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
    if (what == QLatin1String("titlebar"))
        return m_window->findChild<QWidget *>(QStringLiteral("widget_title"))->isVisible() ? QStringLiteral("shown")
                                                                                         : QStringLiteral("hidden");
    if (what == QLatin1String("clipboard"))
        return QGuiApplication::clipboard()->text();
    if (what == QLatin1String("toast")) {
        const Toast *toast = m_window->findChild<Toast *>();
        return toast ? toast->text() : QString();
    }
    if (what.startsWith(QLatin1String("requests ")))
        return QString::number(m_server.requestCount(what.mid(9).toUtf8()));
    return EngineTest::evaluate(host()->browser.page(), what, 2000).toString();
}

void CloudGameTest::pagesMeetABrowser_data()
{
    // steps, by ", ": "click" (a real click into the page), "keys <xdotool
    // keys>", "close" (the title bar's close button). checks, by "; ":
    // "<probe> => <value>", where a probe is page script, or back, titlebar,
    // clipboard, toast, requests <path>.
    // A toast is gone after about two seconds: it is checked first.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("checks");
    QTest::addColumn<bool>("closes");
    QTest::newRow("notifications are refused") << "/notify" << "" << "result => denied" << false;
    QTest::newRow("location is refused") << "/locate" << "" << "result => error 1" << false;
    QTest::newRow("a passkey is refused") << "/passkey" << "" << "result => NotAllowedError" << false;
    // The toast check comes first in this row, while the toast is still shown.
    QTest::newRow("pointer lock needs a click")
        << "/lock" << "click" << "toast => Press Esc to show your mouse pointer; result => error locked " << false;
    QTest::newRow("Escape gives the pointer back") << "/lock" << "click, keys Escape" << "result => error locked unlocked " << false;
    QTest::newRow("a copy button writes, reading is refused")
        << "/copy" << "click" << "result => written NotAllowedError; clipboard => VX-1234" << false;
    QTest::newRow("a PDF is shown") << "/invoice.pdf" << "" << "document.contentType => application/pdf" << false;
    QTest::newRow("a PDF in a frame is shown") << "/invoice-frame" << "" << "frames[0].document.contentType => application/pdf" << false;
    QTest::newRow("a download is refused and said so") << "/get-game" << "click" << "toast => Downloads are not available here." << false;
    QTest::newRow("basic authentication asks once")
        << "/members" << "" << "document.body.innerText => Members only; requests /members => 1" << false;
    QTest::newRow("window.close() after pages closes the window") << "/signed-in" << "click" << "" << true;
    QTest::newRow("closing runs the page's unload handlers, no prompt") << "/basket" << "click, close" << "requests /bye => 1" << true;
    QTest::newRow("back follows pushState") << "/spa" << "click" << "result => pushed; back => enabled" << false;
    // Two zoom-in presses land at 125 %, and the page's devicePixelRatio follows the zoom level.
    QTest::newRow("zoom keys")
        << "/spa" << "keys ctrl+plus ctrl+plus" << "toast => Zoom: 125 %; String(devicePixelRatio) => 1.25" << false;
    QTest::newRow("a page cannot keep fullscreen")
        << "/stubborn" << "click, keys Escape" << "titlebar => shown; String(document.fullscreenElement) => null" << false;
    // The page is zoomed out twice before Ctrl+0 brings the zoom back to 100 %.
    QTest::newRow("Ctrl+0 undoes zoom")
        << "/spa" << "keys ctrl+minus ctrl+minus, keys ctrl+0" << "toast => Zoom: 100 %; String(devicePixelRatio) => 1" << false;
}

void CloudGameTest::pagesMeetABrowser()
{
    QFETCH(QString, path);
    QFETCH(QString, steps);
    QFETCH(QString, checks);
    QFETCH(bool, closes);
    // Pages meet the program on a host name, as on the shop's own site.
    const QUrl address(QStringLiteral("http://localhost:%1%2").arg(m_server.port()).arg(path));
    makeWindow(QStringLiteral("-tradory="), QStringLiteral("Pages"), address.toString());
    // The spy starts before any step, so a close caused by a click or the close button is counted.
    QSignalSpy closed(m_window, &CloudGame::deleteSelf);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    ENGINE_TRY_VERIFY(host()->pageLoaded());
    // No overlay may cover the page after loading, or the real clicks below would not reach the
    // button.
    QVERIFY(!host()->isOverlayVisible());
    EngineTest::settle(300);
    // Steps run in order, with a 300 ms settle after each one so the page can react before the
    // next step or the checks.
    for (const QString &step : steps.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("click"))
            QVERIFY(clickPage());
        else if (step == QLatin1String("close"))
            button("pushButton_close")->click();
        else if (step.startsWith(QLatin1String("keys ")))
            QVERIFY(pressKeys(step.mid(5)));
        EngineTest::settle(300);
    }
    // Rows that close wait for exactly one deleteSelf before checking. For example, /basket must
    // then show one request to /bye from its unload handler.
    if (closes)
        ENGINE_TRY_COMPARE(closed.count(), 1);
    // Each check splits at the first " => ". For "result => error 1", the probe is "result" and
    // the expected value is "error 1".
    for (const QString &check : checks.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QString what = check.section(QStringLiteral(" => "), 0, 0);
        const QString expected = check.section(QStringLiteral(" => "), 1);
        ENGINE_TRY_COMPARE(probe(what), expected);
    }
    // Rows that do not close must end with the window still visible and no deleteSelf emitted.
    if (!closes) {
        QVERIFY(m_window->isVisible());
        QCOMPARE(closed.count(), 0);
    }
}

TRADORY_ENGINE_TEST_MAIN(CloudGameTest)
#include "tst_cloudgame.moc"
