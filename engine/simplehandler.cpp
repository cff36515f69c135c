/*
 * Builds browser views, connects each view's and page's signals to engine-style handlers, and
 * passes what the host needs on to an attached CefWidgetHandler. makeView creates a view and
 * reports it to OnAfterCreated one event-loop turn later, which adds it to m_browsers; its closing
 * signal reaches OnBeforeClose, which takes it off again. Pages open popups through their window
 * factory, which calls createPopup to place the new window near its opener and to rate-limit the
 * moves the page asks for. Developer tools windows are kept in m_devTools, keyed by the inspected
 * page. With no host attached, load errors show a built-in error page as a data URI.
 */
#include "simplehandler.h"

#include "browserpage.h"
#include "browserview.h"
#include "cefwidgethandler.h"
#include "devtoolsswitch.h"
#include "latestrequest.h"
#include "launchermessages.h"
#include "launchernotice.h"
#include "neterror.h"
#include "pagezoom.h"
#include "popupplacement.h"
#include "popuptitle.h"
#include "simpleapp.h"
#include "vlauncher.h"
#include "windowfront.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWebEngineFullScreenRequest>

namespace {

// Set by each constructor and cleared by every destructor, so it names the newest client only
// until any client is destroyed.
SimpleHandler *currentHandler = nullptr;

} // namespace

SimpleHandler::SimpleHandler()
{
    currentHandler = this;
    // The icon is read only when app.ico sits beside the executable; otherwise m_icon stays a null
    // QIcon.
    const QString iconPath = QCoreApplication::applicationDirPath() + QStringLiteral("/app.ico");
    if (QFileInfo::exists(iconPath))
        m_icon = QIcon(iconPath);
}

SimpleHandler::~SimpleHandler()
{
    // Whichever client it was: the engine then has no default client.
    currentHandler = nullptr;
}

SimpleHandler *SimpleHandler::CurrentInstance()
{
    return currentHandler;
}

BrowserView *SimpleHandler::makeView(QWidget *parent)
{
    // sharedFromThis needs this client to be held by a QSharedPointer before the first view is
    // made, so each view shares ownership of it.
    auto *view = new BrowserView(sharedFromThis(), SimpleApp::instance()->profile(), parent);
    wire(view);
    const Browser browser(view);
    // The zero timer lets callers finish geometry, loading and showing before OnAfterCreated lists
    // the browser; the check skips a view deleted in between.
    QTimer::singleShot(0, this, [this, browser]() {
        if (browser)
            OnAfterCreated(browser);
    });
    return view;
}

Browser SimpleHandler::CreateBrowser(QWidget *parent, const QRect &geometry, const QString &url)
{
    BrowserView *view = makeView(parent);
    view->hide();
    view->setGeometry(geometry);
    view->browserPage()->load(QUrl::fromUserInput(url));
    view->sizeHiddenPage();
    return Browser(view);
}

void SimpleHandler::wire(BrowserView *view)
{
    BrowserPage *page = view->browserPage();
    const Browser browser(view);
    const Frame frame(page);
    view->setWindowIcon(m_icon);
    connect(view, &BrowserView::closing, this, [this](BrowserView *closed) { OnBeforeClose(Browser(closed)); });
    connect(view, &BrowserView::keyPressed, this,
            [this](BrowserView *pressed, const QKeyEvent &event) { OnPreKeyEvent(Browser(pressed), event); });
    // Direct, because the slot writes through refused, which is valid only while the signal is
    // being emitted; a queued call would write to a bool that no longer exists.
    connect(view, &BrowserView::focusRequested, this, [this](BrowserView *, bool *refused) { *refused = OnSetFocus(); },
            Qt::DirectConnection);
    connect(view, &BrowserView::focused, this, [this]() { OnGotFocus(); });
    connect(view, &BrowserView::menuRequested, this,
            [this](BrowserView *shown, QMenu *menu) { OnBeforeContextMenu(Browser(shown), menu); });
    // Guarded so that a popup opened after its opener is deleted sees a null opener rather than a
    // dangling one.
    const QPointer<BrowserView> opener(view);
    page->setWindowFactory([this, opener](QWebEnginePage::WebWindowType type) { return createPopup(type, opener); });
    connect(page, &QWebEnginePage::titleChanged, this, [this, browser](const QString &title) {
        OnTitleChange(browser, title);
    });
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        // A refused request leaves the page's promise pending for good.
        request.accept();
        OnFullscreenModeChange(request.toggleOn());
    });
    // The engine gives no transition type here, so 0 is always passed.
    connect(page, &QWebEnginePage::loadStarted, this, [this, browser, frame]() { OnLoadStart(browser, frame, 0); });
    connect(page, &BrowserPage::loadEnded, this, [this, browser, frame](int status) { OnLoadEnd(browser, frame, status); });
    connect(page, &BrowserPage::loadFailed, this,
            [this, browser, frame](int code, const QString &text, const QUrl &failedUrl) {
                OnLoadError(browser, frame, code, text, failedUrl.toString(QUrl::FullyEncoded));
            });
    connect(page, &BrowserPage::rendererGone, this,
            [this, browser, frame, page](QWebEnginePage::RenderProcessTerminationStatus status) {
                // A normal end, such as a page being closed, brings no error page.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                const bool memory = page->rendererEndedForMemory();
                // Counts ends in a row: the first is logged as info, the second warns once, and
                // later ones log nothing.
                const int ends = page->rendererEndsInARow();
                if (ends == 1)
                    qInfo() << "[Tradory] renderer process ended abnormally, status" << int(status);
                else if (ends == 2)
                    qWarning("[Tradory] renderer keeps ending: the page is tried again after pauses of up to %d s",
                             BrowserPage::longestRecoveryDelayMs / 1000);
                // Never from inside the engine's own notice: loading a page
                // there trips the engine's checks.
                QTimer::singleShot(page->recoveryDelayMs(), this, [this, browser, frame, memory]() {
                    // The browser may have been deleted during the delay.
                    if (!browser)
                        return;
                    // The flag captured when the renderer ended chooses the code, so the host or
                    // the built-in page can tell a memory end from any other.
                    if (memory)
                        OnLoadError(browser, frame, NetError::RendererOutOfMemory,
                                    QStringLiteral("renderer used too much memory"), frame.GetURL());
                    else
                        OnLoadError(browser, frame, NetError::RendererGone, QStringLiteral("renderer process gone"),
                                    frame.GetURL());
                });
            });
    connect(page, &BrowserPage::unresponsiveChanged, this,
            [this, browser](bool unresponsive) { emit pageUnresponsive(browser, unresponsive); });
    connect(page, &BrowserPage::processMessageReceived, this, [this, browser, frame](const ProcessMessage &message) {
        OnProcessMessageReceived(browser, frame, message);
    });
    connect(page, &BrowserPage::protocolExecutionRequested, this, [this, browser](const QUrl &url) {
        // Starts false and OnProtocolExecution keeps it false; the value is not read afterwards.
        bool allowOsExecution = false;
        OnProtocolExecution(browser, url, &allowOsExecution);
    });
    // The view is the context object, so the connection ends with it. A top-level view (a popup)
    // closes itself, while an embedded one asks the host, with unloaded set.
    connect(page, &QWebEnginePage::windowCloseRequested, view, [this, view, browser]() {
        if (view->isWindow())
            view->close();
        else
            emit closeRequested(browser, true);
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this, browser]() {
        emit navigationChanged(browser);
        // A popup's title says where it is, also when only its address changed.
        if (browser.isPopup())
            OnTitleChange(browser, browser.page()->title());
    });
    connect(page->permissions(), &PagePermissions::pointerLocked, this,
            [this, browser]() { emit noticeRequested(browser, PageNotice::PointerLocked, 0); });
    connect(page, &BrowserPage::downloadRefused, this,
            [this, browser]() { emit noticeRequested(browser, PageNotice::DownloadRefused, 0); });
}

namespace {

// E.g. client at (100,130) to right 899 in a frame at (92,100) to right 907 gives margins left 8,
// top 30, right 8.
QMargins frameMarginsOf(const QWidget *window)
{
    // Known only once a window manager has framed the shown window.
    if (!window->isVisible())
        return QMargins();
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QRect availableAreaFor(const QWidget *window)
{
    // Falls back to the primary screen when there is no window or it has no screen; with no screen
    // at all the area is an empty rect.
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placePopup(QWidget *popup, const QRect &frame, const QMargins &margins)
{
    // resize() sets the client size: a 640×480 frame with margins (8,30,8,8) gives a 624×442
    // client.
    popup->resize(frame.size().shrunkBy(margins));
    // move() places the frame: its title bar lands where it was put.
    popup->move(frame.topLeft());
}

} // namespace

QWebEnginePage *SimpleHandler::createPopup(QWebEnginePage::WebWindowType type, const QPointer<BrowserView> &opener)
{
    // Every kind of window request is treated alike.
    Q_UNUSED(type)
    BrowserView *popup = makeView(nullptr);
    // Deleting on close is what fires destroyed for reportWhenPopupGone.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Guarded so openerFrame reads an empty rect once the opener's window is gone.
    const QPointer<QWidget> openerWindow(opener ? opener->window() : nullptr);
    const auto openerFrame = [openerWindow]() { return openerWindow ? openerWindow->frameGeometry() : QRect(); };
    const QRect available = availableAreaFor(openerWindow);
    // First placement uses no margins, because the popup is not yet shown and its frame is
    // unknown.
    placePopup(popup,
               PopupPlacement::nearOpener(QSize(PopupPlacement::defaultWidth, PopupPlacement::defaultHeight),
                                          QMargins(), openerFrame(), available),
               QMargins());
    // A page may move and resize its popup as often as it likes; the window
    // follows a few times a second, to where the page last asked.
    auto *moves = new LatestRequest(popupMoves, popupMoveRefillMs, popup);
    connect(popup->browserPage(), &QWebEnginePage::geometryChangeRequested, popup,
            [popup, openerFrame, moves](const QRect &geometry) {
                moves->request([popup, openerFrame, geometry]() {
                    // Margins are measured when the move runs, after the popup has been shown and
                    // framed.
                    const QMargins margins = frameMarginsOf(popup);
                    placePopup(popup,
                               PopupPlacement::forRequest(geometry, margins, openerFrame(), availableAreaFor(popup)),
                               margins);
                });
            });
    popup->show();
    return popup->browserPage();
}

void SimpleHandler::CloseAllPopups()
{
    // Developer tools windows go first and their list is emptied, so no stale guard remains.
    for (const QPointer<QWebEngineView> &tools : qAsConst(m_devTools)) {
        if (tools)
            tools->close();
    }
    m_devTools.clear();
    // Closing one takes it off the list.
    const QList<Browser> browsers = m_browsers;
    for (const Browser &browser : browsers) {
        if (browser.isPopup())
            browser.window()->close();
    }
}

void SimpleHandler::OnAfterCreated(Browser browser)
{
    // This is the only place a browser is listed, once per view made by makeView.
    m_browsers.append(browser);
    if (browser.isPopup())
        reportWhenPopupGone(browser);
    if (m_widgetHandler)
        m_widgetHandler->OnAfterCreated(browser);
    if (QWidget *window = browser.window())
        window->setWindowIcon(m_icon);
}

void SimpleHandler::reportWhenPopupGone(const Browser &popup)
{
    connect(popup.window(), &QObject::destroyed, this, [this]() {
        // Guards of the dying window are only cleared once it is fully gone.
        QTimer::singleShot(0, this, &SimpleHandler::popupClosed);
    });
}

void SimpleHandler::OnBeforeClose(Browser browser)
{
    // The tools window stays open but is no longer tracked, so a later F12 on another browser
    // cannot reach it.
    m_devTools.remove(browser.page());
    for (int i = 0; i < m_browsers.size(); ++i) {
        // Matches by view and removes only the first match.
        if (m_browsers.at(i).view() == browser.view()) {
            m_browsers.removeAt(i);
            break;
        }
    }
}

void SimpleHandler::OnTitleChange(Browser browser, const QString &title)
{
    // With the chrome runtime switch, titles are left alone.
    if (ChromeRuntimeActive())
        return;
    SetNativeWindowTitle(browser, title);
}

void SimpleHandler::SetNativeWindowTitle(const Browser &browser, const QString &title)
{
    QWidget *window = browser.window();
    if (!window)
        return;
    const BrowserPage *page = browser.page();
    // A popup's title is composed from its address and page title; any other window, or a popup
    // with no page, gets the title as is.
    window->setWindowTitle(browser.isPopup() && page ? PopupTitle::compose(page->url(), title) : title);
}

void SimpleHandler::OnFullscreenModeChange(bool fullscreen)
{
    if (m_widgetHandler)
        m_widgetHandler->OnFullscreenModeChange(fullscreen);
}

void SimpleHandler::OnLoadStart(Browser browser, Frame frame, int transitionType)
{
    if (m_widgetHandler)
        m_widgetHandler->OnLoadStart(browser, frame, transitionType);
}

void SimpleHandler::OnLoadEnd(Browser browser, Frame frame, int httpStatusCode)
{
    if (m_widgetHandler)
        m_widgetHandler->OnLoadEnd(browser, frame, httpStatusCode);
}

void SimpleHandler::OnLoadError(Browser browser, Frame frame, int errorCode, const QString &errorText,
                                const QString &failedUrl)
{
    if (ChromeRuntimeActive())
        return;
    // The check reads the frame's current address, not failedUrl.
    if (isIgnoredLoadError(errorCode, frame.GetURL()))
        return;
    // With a host attached, the host alone handles the error and no built-in page is loaded.
    if (m_widgetHandler) {
        m_widgetHandler->OnLoadError(browser, frame, errorCode, errorText, failedUrl);
        return;
    }
    frame.LoadURL(BuildDataUri(errorPageHtml(failedUrl, errorText, errorCode).toUtf8(), QStringLiteral("text/html")));
}

bool SimpleHandler::isIgnoredLoadError(int errorCode, const QString &frameUrl)
{
    if (errorCode == NetError::Aborted)
        return true;
    // startsWith is case-sensitive and matches any address that begins with those letters.
    return errorCode == NetError::UnknownUrlScheme && frameUrl.startsWith(QLatin1String("vellora"));
}

QString SimpleHandler::errorPageHtml(const QString &failedUrl, const QString &errorText, int errorCode)
{
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + failedUrl
        + QStringLiteral(" with error ") + errorText + QStringLiteral(" (") + QString::number(errorCode)
        + QStringLiteral(").</h2></body></html>");
}

QString SimpleHandler::BuildDataUri(const QByteArray &body, const QString &mimeType)
{
    // '+' is left as is, while '/' and '=' are percent-encoded: "hi?" becomes base64 "aGk/",
    // giving "data:text/html;base64,aGk%2F".
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(body.toBase64()), "+"));
}

bool SimpleHandler::OnPreKeyEvent(Browser browser, const QKeyEvent &event)
{
    // Releases and other events are ignored.
    if (event.type() != QEvent::KeyPress)
        return false;
    if (event.key() == Qt::Key_Escape) {
        browser.GetMainFrame().ExecuteJavaScript(QStringLiteral("{document.webkitExitFullscreen()}"));
        // A page may have replaced that call: the browser ends it anyway.
        browser.ExitFullscreen();
    } else if (event.key() == Qt::Key_F12) {
        if (DevToolsSwitch::isOn())
            OpenDeveloperTools(browser);
    } else {
        // Every other key goes to zoom, which ignores keys that map to no zoom command.
        zoom(browser, event);
    }
    // Returning false lets the page still receive the key.
    return false;
}

void SimpleHandler::zoom(const Browser &browser, const QKeyEvent &event)
{
    BrowserPage *page = browser.page();
    const PageZoom::Command command = PageZoom::commandFor(event);
    if (!page || command == PageZoom::None)
        return;
    page->setZoomFactor(PageZoom::stepped(page->zoomFactor(), command));
    // The factor is read back after setting, so the notice shows what the page now uses, e.g. 1.25
    // gives 125.
    emit noticeRequested(browser, PageNotice::Zoomed, qRound(page->zoomFactor() * 100));
}

void SimpleHandler::OpenDeveloperTools(const Browser &browser)
{
    BrowserPage *inspected = browser.page();
    if (!inspected)
        return;
    // An open tools window is raised rather than duplicated.
    if (QWebEngineView *open = devToolsWindow(browser)) {
        open->show();
        WindowFront::bringToFront(open);
        return;
    }
    // Parentless, so it is a top-level window; once it deletes itself on close, its guard in
    // m_devTools reads null.
    auto *window = new QWebEngineView;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("DevTools"));
    window->setWindowIcon(m_icon);
    // Owned by the window and on the same profile as the inspected page.
    auto *tools = new QWebEnginePage(SimpleApp::instance()->profile(), window);
    window->setPage(tools);
    inspected->setDevToolsPage(tools);
    m_devTools.insert(inspected, window);
    window->resize(1000, 700);
    window->show();
}

QWebEngineView *SimpleHandler::devToolsWindow(const Browser &browser) const
{
    // Closed tools windows delete themselves; the guard then reads null.
    return m_devTools.value(browser.page());
}

bool SimpleHandler::OnProcessMessageReceived(Browser browser, Frame frame, const ProcessMessage &message)
{
    Q_UNUSED(frame)
    if (message.name != QLatin1String(ScriptBridge::messageName))
        return false;
    // value(0) gives an empty string when there are no arguments, so an empty message matches
    // neither function.
    if (message.arguments.value(0) == QLatin1String(ScriptBridge::closeFunction)) {
        // Popups were opened by script, and the engine closes those itself.
        // Not from inside the engine's call: closing may delete the page.
        if (!browser.isPopup()) {
            QTimer::singleShot(0, this, [this, browser]() {
                if (browser)
                    emit closeRequested(browser, false);
            });
        }
        return true;
    }
    if (message.arguments.value(0) != QLatin1String(ScriptBridge::refreshFunction))
        return false;
    // A refused refresh is still reported as handled. The warning comes only on the first refusal
    // after a granted refresh, so a loop logs once and not on every call.
    if (!m_refreshBudget.take()) {
        if (m_refreshBudget.refusedSinceGranted() == 1)
            qWarning("[Tradory] page asks to refresh too often, further refreshes refused for now");
        return true;
    }
    if (m_widgetHandler)
        m_widgetHandler->OnRefreshRequest();
    return true;
}

void SimpleHandler::OnProtocolExecution(Browser browser, const QUrl &url, bool *allowOsExecution)
{
    Q_UNUSED(browser)
    Q_UNUSED(url)
    if (allowOsExecution)
        *allowOsExecution = false;
    // Any external-protocol request brings the launcher's main window forward, and the operating
    // system never handles the address.
    sendLauncherNotice(LauncherMessages::showMainWindow());
    if (m_widgetHandler)
        m_widgetHandler->OnProtocolExecution();
}

bool SimpleHandler::OnSetFocus()
{
    // Without a host the focus is not refused.
    return m_widgetHandler ? m_widgetHandler->OnSetFocus() : false;
}

void SimpleHandler::OnGotFocus()
{
    if (m_widgetHandler)
        m_widgetHandler->OnGotFocus();
}

void SimpleHandler::OnBeforeContextMenu(Browser browser, QMenu *menu)
{
    BrowserPage *page = browser.page();
    if (!menu || !page)
        return;
    // The menu holds the page's own actions; find them by role, not by label
    // (labels are translated). This engine's menu has no Print entry.
    for (QWebEnginePage::WebAction action : unofferedMenuActions())
        menu->removeAction(page->action(action));
    // Saving is offered only for a PDF shown in the page.
    if (page->showsPdf())
        offerSaving(page, menu);
    tidySeparators(menu);
}

void SimpleHandler::offerSaving(BrowserPage *page, QMenu *menu)
{
    // The engine's viewer has no save button of its own here.
    QAction *save = new QAction(tr("Save PDF…"), menu);
    // Guarded, because the page may be deleted while the menu is open.
    const QPointer<BrowserPage> target(page);
    connect(save, &QAction::triggered, this, [target]() {
        if (target)
            target->saveDocument();
    });
    // On an empty menu value(0) is null, and insertAction then appends.
    menu->insertAction(menu->actions().value(0), save);
}

QList<QWebEnginePage::WebAction> SimpleHandler::unofferedMenuActions()
{
    // View Source is never offered. Saving and downloading go nowhere: the
    // program takes no downloads. There are no tabs to open a link in.
    return {QWebEnginePage::ViewSource,           QWebEnginePage::SavePage,
            QWebEnginePage::DownloadLinkToDisk,   QWebEnginePage::DownloadImageToDisk,
            QWebEnginePage::DownloadMediaToDisk,  QWebEnginePage::OpenLinkInNewTab,
            QWebEnginePage::OpenLinkInNewBackgroundTab};
}

void SimpleHandler::tidySeparators(QMenu *menu)
{
    // Removed entries leave separators at the ends or two in a row.
    QAction *previous = nullptr;
    // actions() returns a copy, so removing during the loop is allowed. E.g. [sep, A, sep, sep, B,
    // sep] becomes [A, sep, B, sep] here, and [A, sep, B] after the trailing check.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(action);
        else
            previous = action;
    }
    const QList<QAction *> left = menu->actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu->removeAction(left.last());
}

bool SimpleHandler::ChromeRuntimeActive()
{
    // Computed once on the first call; later calls return the same answer.
    static const bool active = QCoreApplication::arguments().contains(QStringLiteral("--enable-chrome-runtime"));
    return active;
}
