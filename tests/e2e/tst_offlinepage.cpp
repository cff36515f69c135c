// The offline page as the program shows it: in a store window whose start
// address is refused.
#include "browserpage.h"
#include "browserview.h"
#include "cefwidgetwindow.h"
#include "enginefixture.h"
#include "enginetesthelpers.h"
#include "enginetestmain.h"
#include "neterror.h"
#include "testhttpserver.h"

#include <QSignalSpy>

namespace {

// "<name>:<playState>:<iterations>" for each animation the page has run so
// far, current ones first. The page keeps them, so that ones which ended (and
// so left document.getAnimations()) can still be asked about.
const char *const describeAnimations = R"JS(
(function () {
  var all = document.getAnimations();
  window.seenAnimations = window.seenAnimations || [];
  all.forEach(function (a) { if (window.seenAnimations.indexOf(a) < 0) window.seenAnimations.push(a); });
  window.seenAnimations.forEach(function (a) { if (all.indexOf(a) < 0) all.push(a); });
  return all.map(function (a) {
    return (a.animationName || a.transitionProperty || '?') + ':' + a.playState + ':' + a.effect.getComputedTiming().iterations;
  });
})()
)JS";

} // namespace

// Drives the offline page inside a store window whose start address is a closed local port, and
// reads its animations and text back through JavaScript. The engine fixture starts once for the
// whole case. Each test calls showOfflinePage to open a fresh widget in its own window, and
// cleanup deletes that window. animations() runs describeAnimations and returns one
// name:state:iterations string per animation; animationsIn keeps those in one play state.
class OfflinePageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void motionEndsAfterAFewCyclesAtRest();
    void motionPausesWhilePageIsHidden();
    void busySpinnerEndsWhenReloadKeepsThePage();
    void textSaysWhatWentWrong_data();
    void textSaysWhatWentWrong();

private:
    void showOfflinePage();
    QVariant evaluate(const QString &script) const { return EngineTest::evaluate(m_widget->browser.page(), script); }
    QStringList animations() const;
    QStringList animationsIn(const QString &state) const;

    EngineFixture m_engine;
    // Null between tests, and set by showOfflinePage.
    CefWidget *m_widget = nullptr;
};

void OfflinePageTest::initTestCase()
{
    QVERIFY(m_engine.start(QStringLiteral("offline-launcher")));
}

void OfflinePageTest::cleanup()
{
    if (m_widget)
        delete m_widget->window();
    m_widget = nullptr;
}

void OfflinePageTest::showOfflinePage()
{
    // A port nothing listens on, so loading the store address is refused.
    const QUrl refused = TestHttpServer::closedAddress(QStringLiteral("/store/index.html"));
    QVERIFY(refused.isValid());
    m_widget = showCefWidgetInWindow(refused.toString());
    // updateUI is taken as the sign that the first load has ended.
    QSignalSpy loads(m_widget, &CefWidget::updateUI);
    m_widget->startBrowser();
    QVERIFY(EngineTest::waitFor([&]() { return loads.count() > 0; }));
    // On failure, the message shows the address the main frame is really on.
    QVERIFY2(showsOfflinePage(m_widget), qPrintable(m_widget->browser.GetMainFrame().GetURL()));
    // The page must be visible before the tests look for running animations.
    ENGINE_TRY_COMPARE(evaluate(QStringLiteral("document.visibilityState")).toString(), QStringLiteral("visible"));
}

QStringList OfflinePageTest::animations() const
{
    return evaluate(QLatin1String(describeAnimations)).toStringList();
}

QStringList OfflinePageTest::animationsIn(const QString &state) const
{
    // The colons on both sides match the state field only. "spin:running:3" passes the ":running:"
    // filter, while an animation named running would not.
    return animations().filter(QLatin1Char(':') + state + QLatin1Char(':'));
}

void OfflinePageTest::motionEndsAfterAFewCyclesAtRest()
{
    showOfflinePage();
    // The page still moves at first (it keeps its look), but never endlessly.
    ENGINE_TRY_VERIFY(!animationsIn(QStringLiteral("running")).isEmpty());
    const QStringList first = animations();
    // No animation may loop forever, so none reports Infinity iterations.
    QVERIFY2(first.filter(QStringLiteral(":Infinity")).isEmpty(), qPrintable(first.join(QLatin1Char(' '))));

    // A few cycles later everything has finished, and stays so.
    QStringList unfinished;
    // Unfinished animations are collected again on each try, so a timeout can list them.
    const bool ended = EngineTest::waitFor(
        [&]() {
            unfinished.clear();
            for (const QString &animation : animations()) {
                if (!animation.contains(QLatin1String(":finished:")))
                    unfinished << animation;
            }
            return unfinished.isEmpty();
        },
        20000);
    QVERIFY2(ended, qPrintable(unfinished.join(QLatin1Char(' '))));
    // After 500 ms at rest, nothing may have started again.
    EngineTest::settle(500);
    QVERIFY(animationsIn(QStringLiteral("running")).isEmpty());

    // At rest the plug hangs straight, as it does between two sways.
    QCOMPARE(evaluate(QStringLiteral("getComputedStyle(document.querySelector('.plug')).transform")).toString(),
             QStringLiteral("none"));
}

void OfflinePageTest::motionPausesWhilePageIsHidden()
{
    showOfflinePage();
    ENGINE_TRY_VERIFY(!animationsIn(QStringLiteral("running")).isEmpty());

    // Hiding the view makes the document hidden, and running animations become paused rather than
    // finished.
    m_widget->browser.view()->hide();
    ENGINE_TRY_COMPARE(evaluate(QStringLiteral("document.visibilityState")).toString(), QStringLiteral("hidden"));
    ENGINE_TRY_VERIFY(animationsIn(QStringLiteral("running")).isEmpty());
    QVERIFY(!animationsIn(QStringLiteral("paused")).isEmpty());

    // Seen again, it goes on with the cycles it has left.
    m_widget->browser.view()->show();
    ENGINE_TRY_COMPARE(evaluate(QStringLiteral("document.visibilityState")).toString(), QStringLiteral("visible"));
    // Shown again, the paused animations run on.
    ENGINE_TRY_VERIFY(!animationsIn(QStringLiteral("running")).isEmpty());
}

void OfflinePageTest::busySpinnerEndsWhenReloadKeepsThePage()
{
    showOfflinePage();
    // A host whose reload never navigates: the page stays, busy.
    evaluate(QStringLiteral("window.refresh = function () { window.refreshCalls = (window.refreshCalls || 0) + 1; }"));
    QVERIFY(EngineTest::clickElement(m_widget->browser.view(), QStringLiteral("#retry")));
    ENGINE_TRY_COMPARE(evaluate(QStringLiteral("window.refreshCalls")).toInt(), 1);
    // The retry button disables itself while busy.
    QVERIFY(evaluate(QStringLiteral("document.getElementById('retry').disabled")).toBool());
    // The spinner runs with a finite iteration count, as checked next.
    ENGINE_TRY_VERIFY(!animations().filter(QRegularExpression(QStringLiteral("^spin:running:"))).isEmpty());
    const QStringList busy = animations();
    QVERIFY2(busy.filter(QStringLiteral(":Infinity")).isEmpty(), qPrintable(busy.join(QLatin1Char(' '))));

    // Within a few seconds the button is back and nothing spins any more.
    QVERIFY(EngineTest::waitFor(
        [&]() { return !evaluate(QStringLiteral("document.getElementById('retry').disabled")).toBool(); }, 8000));
    // The label is back to its idle text once the button is enabled again.
    QCOMPARE(evaluate(QStringLiteral("document.getElementById('retry-label').textContent")).toString(),
             QStringLiteral("Try again"));
    // The spinner is neither running nor paused, so it has finished or is gone.
    ENGINE_TRY_VERIFY(animations().filter(QRegularExpression(QStringLiteral("^spin:(running|paused):"))).isEmpty());
}

void OfflinePageTest::textSaysWhatWentWrong_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("title");
    // Each row gives an engine error code and the heading it must produce. The two renderer rows
    // use NetError's own codes.
    QTest::newRow("connection refused") << -102 << "You are offline";
    QTest::newRow("untrusted certificate") << -202 << "This connection is not private";
    QTest::newRow("renderer gone") << NetError::RendererGone << "This page could not be shown";
    QTest::newRow("renderer over its memory") << NetError::RendererOutOfMemory << "This page used too much memory";
}

void OfflinePageTest::textSaysWhatWentWrong()
{
    QFETCH(int, errorCode);
    QFETCH(QString, title);
    showOfflinePage();
    QSignalSpy loads(m_widget, &CefWidget::updateUI);
    const Browser browser = m_widget->browser;
    // Reports the error straight to the widget as a main-frame failure on that address. The widget
    // answers by showing the offline page for that code, which raises updateUI.
    m_widget->OnLoadError(browser, browser.GetMainFrame(), errorCode, QStringLiteral("failed"),
                          QStringLiteral("https://shop.example/"));
    QVERIFY(EngineTest::waitFor([&]() { return loads.count() > 0; }));
    ENGINE_TRY_COMPARE(evaluate(QStringLiteral("document.getElementById('title').textContent")).toString(), title);
    // The document title matches the heading.
    QCOMPARE(evaluate(QStringLiteral("document.title")).toString(), title);
}

TRADORY_ENGINE_TEST_MAIN(OfflinePageTest)
#include "tst_offlinepage.moc"
