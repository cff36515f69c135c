#pragma once

#include "loadoutcome.h"
#include "pagedialog.h"
#include "pagehangwatch.h"
#include "pagelog.h"
#include "pagepermissions.h"
#include "popupgate.h"
#include "ratebudget.h"
#include "scriptbridge.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebEngineDownloadItem;

// The page type of every browser of the program. On top of QWebEnginePage it
//  - turns the script bridge's console messages into processMessageReceived;
//  - tells what each load came to (LoadOutcome);
//  - refuses every navigation to a scheme the engine does not handle, so the
//    operating system is never asked to open it; only the main frame of a
//    window's own page passes the launcher's own links on;
//  - answers its user's permission requests at once (PagePermissions);
//  - closes as a tab does, with its unload handlers, and saves its PDF;
//  - hands window creation to whoever set a window factory, for popups a
//    user asked for and a few more;
//  - shows the page's dialogs without trapping the user in them, and stops
//    a page that keeps opening them;
//  - bounds what the page's console puts into the log;
//  - tells when its renderer stops answering, and when it was ended for
//    using too much memory.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    static constexpr int unknownHttpErrorStatus = LoadOutcome::unknownHttpErrorStatus;
    // Dialogs: a few, then one every half minute.
    static constexpr int pageDialogs = 3;
    static constexpr int pageDialogRefillMs = 30000;
    // Console lines in the log: a burst, then five a second.
    static constexpr int consoleLines = 20;
    static constexpr int consoleLineRefillMs = 200;
    // The program's own lines about what it refused a page.
    static constexpr int refusalLines = 5;
    static constexpr int refusalLineRefillMs = 10000;
    // Main-frame navigations the page starts itself (script, refresh,
    // redirects): a burst, then one every two seconds. A page that reloads
    // itself without end is stopped there.
    static constexpr int selfNavigations = 20;
    static constexpr int selfNavigationRefillMs = 2000;
    // Downloads the page starts within this much of each other are one
    // burst, and the user hears of a burst once.
    static constexpr int downloadBurstGapMs = 5000;

    explicit BrowserPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    using WindowFactory = std::function<QWebEnginePage *(WebWindowType)>;
    void setWindowFactory(WindowFactory factory) { m_windowFactory = std::move(factory); }

    // Stops loading; the load ends as aborted, not as a failure.
    void stopLoading();
    // A download the page started, which the program does not take.
    void noteDownloadStarted();
    bool isRendererAlive() const { return m_rendererAlive; }
    // Whether the renderer that ended last was ended for its memory.
    bool rendererEndedForMemory() const { return m_rendererEndedForMemory; }
    bool isUnresponsive() const { return m_hangWatch->isUnresponsive(); }
    // Loads the page again, also when its renderer no longer answers: that
    // renderer is ended first (as a browser's "exit page" does), with every
    // page of its site, which hangs with it.
    void reloadEvenIfHung();
    // Renderer ends in a row, without a page loaded in between; each one
    // waits longer before the page is tried again.
    int rendererEndsInARow() const { return m_rendererEndsInARow; }
    int recoveryDelayMs() const;
    static constexpr int longestRecoveryDelayMs = 30000;
    PagePermissions *permissions() const { return m_permissions; }

    // Closes the page as a browser closes a tab: its beforeunload and unload
    // handlers run, with no prompt (the answer is always to leave), and
    // windowCloseRequested follows.
    void requestClose();

    // The document is a PDF, shown by the engine's viewer.
    bool showsPdf() const { return m_showsPdf; }
    // Offers the user to save the document where they choose.
    void saveDocument();
    // Takes the download if it is the one saveDocument asked for.
    bool takeSaveDownload(QWebEngineDownloadItem *download);
    // runJavaScript breaks for good on a page whose renderer is gone; this
    // does nothing then.
    void runScriptIfAlive(const QString &code, const std::function<void(const QVariant &)> &done = {});

    static bool isEngineScheme(const QString &scheme);
    // Addresses of the launcher's own, which show the launcher.
    static bool isLauncherLink(const QUrl &url);

    // The view saw its user click or press a key.
    void noteUserGesture() { m_popups.noteUserGesture(); }
    bool hadUserGestureWithin(int ms) const { return m_popups.hadUserGestureWithin(ms); }

    // History entries whose load failed: going back or forward to one would
    // only fail again (and bring the offline page back), so navigation skips
    // them. -1 when there is no entry to go to.
    bool isFailedEntry(int index) const { return m_loads->isFailedEntry(index); }
    int previousGoodEntry() const { return m_loads->previousGoodEntry(); }
    int nextGoodEntry() const { return m_loads->nextGoodEntry(); }

signals:
    void processMessageReceived(const ProcessMessage &message);
    void loadEnded(int httpStatusCode);
    void loadFailed(int errorCode, const QString &errorText, const QUrl &failedUrl);
    void loadAborted();
    void protocolExecutionRequested(const QUrl &url);
    // The first download of a burst was refused.
    void downloadRefused();
    void rendererGone(QWebEnginePage::RenderProcessTerminationStatus status);
    void unresponsiveChanged(bool unresponsive);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onRendererEnded(RenderProcessTerminationStatus status);
    void onRendererStarted(qint64 pid);
    void noteRenderer();
    void probe(const std::function<void()> &answered);
    void noteContentType(quint64 generation);
    bool admitNavigation(const QUrl &url, NavigationType type, bool isMainFrame);
    void becomePopupOf(const BrowserPage &opener);
    PageDialog::Answer runDialog(PageDialog::Kind kind, const QUrl &securityOrigin, const QString &text,
                                 const QString &defaultValue, QString *value);

    WindowFactory m_windowFactory;
    bool m_rendererAlive = true;
    qint64 m_rendererPid = 0;
    bool m_rendererEndedForMemory = false;
    int m_rendererEndsInARow = 0;
    QElapsedTimer m_lastRendererEnd;
    // Set while a renderer that hung is ended for a reload.
    QUrl m_reloadAfterRendererEnd;
    bool m_closeRequested = false;
    bool m_showsPdf = false;
    QUrl m_saveRequested;
    QElapsedTimer m_lastDownload;

    bool m_isPopup = false;
    PopupGate m_popups;
    RateBudget m_dialogs;
    RateBudget m_selfNavigations;
    // The next reload is the user's, from the window's own controls.
    bool m_ownReload = false;
    // Set once the window asked to close while a dialog was up.
    bool m_windowClosing = false;
    PageLog m_consoleLog;
    PageLog m_refusalLog;
    PagePermissions *m_permissions;
    PageHangWatch *m_hangWatch;
    LoadOutcome *m_loads;
};

Q_DECLARE_METATYPE(ProcessMessage)
