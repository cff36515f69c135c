#include "browserpage.h"

#include "loadoutcome.h"
#include "neterror.h"
#include "processcontrol.h"
#include "renderermemory.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWidget>


namespace {

// Page console messages go where the engine's own would: the category "js",
// warnings and errors only unless logging rules ask for more.
Q_LOGGING_CATEGORY(pageConsole, "js", QtWarningMsg)

QtMsgType messageTypeFor(QWebEnginePage::JavaScriptConsoleMessageLevel level)
{
    switch (level) {
    case QWebEnginePage::InfoMessageLevel:
        return QtInfoMsg;
    case QWebEnginePage::WarningMessageLevel:
        return QtWarningMsg;
    default:
        return QtCriticalMsg;
    }
}

} // namespace

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_dialogs(pageDialogs, pageDialogRefillMs)
    , m_selfNavigations(selfNavigations, selfNavigationRefillMs)
    , m_consoleLog(this, consoleLines, consoleLineRefillMs)
    , m_refusalLog(this, refusalLines, refusalLineRefillMs)
    , m_permissions(new PagePermissions(this, [this](int ms) { return hadUserGestureWithin(ms); }))
    , m_hangWatch(new PageHangWatch([this](const std::function<void()> &answered) { probe(answered); }, this))
    , m_loads(new LoadOutcome(this, [this]() { return m_rendererAlive; }))
{
    qRegisterMetaType<ProcessMessage>();
    connect(this, &QWebEnginePage::loadStarted, this, &BrowserPage::onLoadStarted);
    connect(this, &QWebEnginePage::loadFinished, this, &BrowserPage::onLoadFinished);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) { onRendererEnded(status); });
    connect(this, &QWebEnginePage::renderProcessPidChanged, this, &BrowserPage::onRendererStarted);
    connect(m_hangWatch, &PageHangWatch::unresponsiveChanged, this, &BrowserPage::unresponsiveChanged);
    connect(m_loads, &LoadOutcome::loadEnded, this, &BrowserPage::loadEnded);
    connect(m_loads, &LoadOutcome::loadFailed, this, &BrowserPage::loadFailed);
    connect(m_loads, &LoadOutcome::loadAborted, this, &BrowserPage::loadAborted);
}

void BrowserPage::probe(const std::function<void()> &answered)
{
    noteRenderer();
    // No renderer, nothing that could hang.
    if (!m_rendererAlive || m_rendererPid <= 0) {
        answered();
        return;
    }
    runJavaScript(QStringLiteral("0"), [answered](const QVariant &) { answered(); });
}

void BrowserPage::noteRenderer()
{
    // The engine does not always say when a page gets a renderer (a page's
    // first one comes unannounced), so the page asks now and then.
    const qint64 pid = renderProcessPid();
    if (pid > 0 && pid != m_rendererPid)
        onRendererStarted(pid);
}

void BrowserPage::onRendererStarted(qint64 pid)
{
    if (pid <= 0)
        return;
    m_rendererAlive = true;
    m_rendererPid = pid;
    m_hangWatch->restart();
    if (RendererMemory *memory = RendererMemory::instance())
        memory->watch(pid);
}

void BrowserPage::onRendererEnded(RenderProcessTerminationStatus status)
{
    m_rendererAlive = false;
    const RendererMemory *memory = RendererMemory::instance();
    m_rendererEndedForMemory = memory && memory->endedForMemory(m_rendererPid);
    m_hangWatch->restart();
    if (m_reloadAfterRendererEnd.isValid()) {
        const QUrl again = m_reloadAfterRendererEnd;
        m_reloadAfterRendererEnd.clear();
        // Not from inside the engine's own notice: loading there trips its checks.
        QTimer::singleShot(0, this, [this, again]() { load(again); });
        return;
    }
    if (status != NormalTerminationStatus) {
        // Ends far apart are no streak.
        if (m_lastRendererEnd.isValid() && m_lastRendererEnd.elapsed() > 2 * longestRecoveryDelayMs)
            m_rendererEndsInARow = 0;
        ++m_rendererEndsInARow;
        m_lastRendererEnd.start();
    }
    emit rendererGone(status);
}

int BrowserPage::recoveryDelayMs() const
{
    // The first end is tried again at once, then after 1, 2, 4 ... seconds:
    // a renderer that cannot start (its zygote gone) must not be asked for
    // again hundreds of times a second.
    if (m_rendererEndsInARow <= 1)
        return 0;
    const int doublings = qMin(m_rendererEndsInARow - 2, 15);
    return qMin(1000 << doublings, longestRecoveryDelayMs);
}

void BrowserPage::reloadEvenIfHung()
{
    if (!m_hangWatch->isUnresponsive() || !m_rendererAlive || m_rendererPid <= 0) {
        m_ownReload = true;
        triggerAction(Reload);
        return;
    }
    qWarning("[Tradory] page not responding, its renderer is ended for a reload");
    m_reloadAfterRendererEnd = url();
    ProcessControl::end(m_rendererPid);
}

bool BrowserPage::isEngineScheme(const QString &scheme)
{
    static const QStringList handled = {
        QStringLiteral("http"),  QStringLiteral("https"),    QStringLiteral("file"),
        QStringLiteral("data"),  QStringLiteral("blob"),     QStringLiteral("about"),
        QStringLiteral("qrc"),   QStringLiteral("chrome"),   QStringLiteral("chrome-error"),
        QStringLiteral("devtools"), QStringLiteral("view-source"), QStringLiteral("filesystem"),
        QStringLiteral("javascript")};
    return handled.contains(scheme.toLower());
}

void BrowserPage::stopLoading()
{
    m_loads->stoppedByUs();
    triggerAction(QWebEnginePage::Stop);
}

void BrowserPage::noteDownloadStarted()
{
    m_loads->downloadStarted();
    const bool burstBegins = !m_lastDownload.isValid() || m_lastDownload.elapsed() > downloadBurstGapMs;
    m_lastDownload.start();
    m_refusalLog.write(QtWarningMsg, "download refused, page", url().toString());
    if (burstBegins)
        emit downloadRefused();
}

void BrowserPage::requestClose()
{
    m_closeRequested = true;
    triggerAction(QWebEnginePage::RequestClose);
}

void BrowserPage::saveDocument()
{
    m_saveRequested = url();
    download(m_saveRequested, QFileInfo(m_saveRequested.path()).fileName());
}

bool BrowserPage::takeSaveDownload(QWebEngineDownloadItem *download)
{
    if (m_saveRequested.isEmpty() || download->url() != m_saveRequested)
        return false;
    m_saveRequested.clear();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = download->downloadFileName();
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    // Without a parent: the window's style sheet would reach the dialog.
    const QString path = QFileDialog::getSaveFileName(nullptr, tr("Save PDF"), folder + QLatin1Char('/') + name,
                                                      tr("PDF documents (*.pdf)"));
    if (path.isEmpty()) {
        download->cancel();
        return true;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
    return true;
}

void BrowserPage::runScriptIfAlive(const QString &code, const std::function<void(const QVariant &)> &done)
{
    if (!m_rendererAlive)
        return;
    if (done)
        runJavaScript(code, done);
    else
        runJavaScript(code);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                           int lineNumber, const QString &sourceId)
{
    ProcessMessage bridged;
    if (ScriptBridge::parseConsoleMessage(message, sourceId, &bridged)) {
        emit processMessageReceived(bridged);
        return;
    }
    m_consoleLog.write(messageTypeFor(level), "page console",
                       PageLog::shortened(message, 350) + QStringLiteral(" at ") + PageLog::shortened(sourceId, 80)
                           + QLatin1Char(':') + QString::number(lineNumber),
                       pageConsole());
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isEngineScheme(url.scheme())) {
        if (!admitNavigation(url, type, isMainFrame))
            return false;
        const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (accepted && isMainFrame)
            m_loads->navigationAccepted(url);
        return accepted;
    }
    // Only the launcher's own links show the launcher: a mail link, say,
    // must not close the store. Nothing is handed to the system either.
    if (!isLauncherLink(url)) {
        m_refusalLog.write(QtWarningMsg, "link scheme not handled here, refused", url.toString());
        if (isMainFrame)
            m_loads->navigationRefused(url);
        return false;
    }
    // Only the window's own page may show the launcher and close the window
    // by it: a frame or a popup may be anybody's.
    if (!isMainFrame || m_isPopup) {
        m_refusalLog.write(QtWarningMsg, isMainFrame ? "unknown scheme refused in a popup" : "unknown scheme refused in a frame",
                           url.toString());
        return false;
    }
    m_loads->navigationRefused(url);
    emit protocolExecutionRequested(url);
    return false;
}

bool BrowserPage::admitNavigation(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // What the user asked for always goes: a link, a form, history, an
    // address the program loads, its reload button.
    if (!isMainFrame || type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted
        || type == NavigationTypeBackForward || type == NavigationTypeTyped) {
        return true;
    }
    if (type == NavigationTypeReload && m_ownReload) {
        m_ownReload = false;
        return true;
    }
    if (m_selfNavigations.take())
        return true;
    m_refusalLog.write(QtWarningMsg, "page navigates itself too often, refused", url.toString());
    m_loads->navigationRefused(url);
    return false;
}

bool BrowserPage::isLauncherLink(const QUrl &url)
{
    return url.toString().startsWith(QLatin1String("vellora"));
}

void BrowserPage::becomePopupOf(const BrowserPage &opener)
{
    m_isPopup = true;
    m_popups.shareBudgetOf(opener.m_popups);
}

QWebEnginePage *BrowserPage::createWindow(WebWindowType type)
{
    if (!m_windowFactory)
        return nullptr;
    if (!m_popups.admit()) {
        m_refusalLog.write(QtWarningMsg, "popup refused without a user gesture, opener", url().toString());
        return nullptr;
    }
    QWebEnginePage *created = m_windowFactory(type);
    if (auto *popup = qobject_cast<BrowserPage *>(created))
        popup->becomePopupOf(*this);
    return created;
}

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    runDialog(PageDialog::Alert, securityOrigin, msg, QString(), nullptr);
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // Once the window is closing, the only confirm the engine still asks is
    // whether to leave the page: it may not keep the window.
    if (m_closeRequested)
        return true;
    return runDialog(PageDialog::Confirm, securityOrigin, msg, QString(), nullptr) == PageDialog::Accepted;
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    return runDialog(PageDialog::Prompt, securityOrigin, msg, defaultValue, result) == PageDialog::Accepted;
}

PageDialog::Answer BrowserPage::runDialog(PageDialog::Kind kind, const QUrl &securityOrigin, const QString &text,
                                          const QString &defaultValue, QString *value)
{
    // A refused dialog answers at once, as if its user had dismissed it.
    if (m_windowClosing || !m_dialogs.take()) {
        m_refusalLog.write(QtWarningMsg, "page dialog refused, page", url().toString());
        return PageDialog::Rejected;
    }
    const QPointer<BrowserPage> self(this);
    PageDialog dialog(kind, view(), securityOrigin, text, defaultValue);
    m_hangWatch->pause();
    const PageDialog::Answer answer = dialog.exec();
    if (!self)
        return PageDialog::Rejected;
    m_hangWatch->resume();
    if (answer == PageDialog::WindowClosing) {
        m_windowClosing = true;
        // Once the page's script has its answer and this call is over.
        if (QWidget *window = dialog.window())
            QTimer::singleShot(0, window, &QWidget::close);
        return PageDialog::Rejected;
    }
    if (answer == PageDialog::Accepted && value)
        *value = dialog.value();
    return answer;
}

void BrowserPage::onLoadStarted()
{
    m_showsPdf = false;
    m_hangWatch->restart();
    noteRenderer();
}

void BrowserPage::onLoadFinished(bool ok)
{
    noteRenderer();
    if (!ok)
        return;
    // A page that loads and then takes its renderer down again (the offline
    // page standing in for one that keeps crashing, say) is not a renderer
    // that has recovered.
    if (m_lastRendererEnd.isValid() && m_lastRendererEnd.elapsed() > longestRecoveryDelayMs)
        m_rendererEndsInARow = 0;
    noteContentType(m_loads->generation());
}

void BrowserPage::noteContentType(quint64 generation)
{
    runScriptIfAlive(QStringLiteral("document.contentType"), [this, generation](const QVariant &type) {
        if (generation == m_loads->generation())
            m_showsPdf = type.toString() == QLatin1String("application/pdf");
    });
}

