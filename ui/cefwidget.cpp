/*
 * Hosts an embedded browser page inside a frameless widget, with a white loading overlay until the
 * page has loaded. The constructor wires a handler whose callbacks (OnLoadEnd, OnLoadError,
 * OnAfterCreated and others) drive the state; startBrowser defers createBrowser, which opens the
 * page at startAddress(). Two browser handles are kept: `browser` is the current one and may be a
 * popup, used for navigation and focus; `m_ownBrowser` is this widget's own page, which the
 * overlay, the timers and closing follow. The loadingTimer signal starts and stops an offline
 * timeout and stops a sign-in retry. setStartUrl and setLoginPage or setCloudLogin take effect
 * only if called before the browser starts.
 */
#include "cefwidget.h"

#include "browserpage.h"
#include "browserview.h"
#include "giflabel.h"
#include "language.h"
#include "launchermessages.h"
#include "launchernotice.h"
#include "neterror.h"
#include "pagehangbar.h"
#include "startengine.h"
#include "toast.h"
#include "vlauncher.h"
#include "windowfront.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

// Marked for extraction under the "CefWidget" context; both the constructor and changeEvent
// translate from this same source text.
const char loadingTextSource[] = QT_TRANSLATE_NOOP("CefWidget", "Loading WebShop. Please wait...");

// Full addresses of the providers' authorisation pages.
const char *const signInProviderPages[] = {
    "https://accounts.google.com/o/oauth2/v2/auth",
    "https://www.facebook.com/login.php",
    "https://discord.com/oauth2/authorize",
};

} // namespace

CefWidget::CefWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);

    // The handler sends its callbacks to this widget until the destructor sets it to null.
    m_handler.reset(new SimpleHandler);
    m_handler->SetWidgetHandler(this);
    // A closed popup would leave the navigation buttons, the refresh request
    // and the timers acting on nothing: they go back to this widget's browser.
    connect(m_handler.data(), &SimpleHandler::popupClosed, this, [this]() {
        // Only a current browser that is no longer valid is replaced; a popup that is still open
        // stays current.
        if (!browser.isValid()) {
            browser = m_ownBrowser;
            emit updateUI();
        }
    });
    connect(m_handler.data(), &SimpleHandler::navigationChanged, this, &CefWidget::navigationChanged);
    connect(m_handler.data(), &SimpleHandler::noticeRequested, this, &CefWidget::showPageNotice);
    connect(m_handler.data(), &SimpleHandler::closeRequested, this, &CefWidget::pageAsksToClose);
    connect(m_handler.data(), &SimpleHandler::pageUnresponsive, this, &CefWidget::showPageHang);

    // Single-shot, so each showLoading restarts the full offlineTimeoutMs count; OnLoadEnd of the
    // own page stops it.
    m_offlineTimer = new QTimer(this);
    m_offlineTimer->setObjectName(QStringLiteral("offlineTimer"));
    m_offlineTimer->setSingleShot(true);
    m_offlineTimer->setInterval(offlineTimeoutMs);
    connect(m_offlineTimer, &QTimer::timeout, this, [this]() {
        // The overlay covers this widget's own page, whichever browser is
        // current: the page that is slow is that one.
        const Frame frame = m_ownBrowser.GetFocusedFrame();
        if (frame.isValid())
            loadOfflinePage(frame);
    });
    // Both loadingTimer handlers run in connection order: this one starts or stops the offline
    // timer, and the one below only stops the retry timer, which only createBrowser starts.
    connect(this, &CefWidget::loadingTimer, this, [this](bool on) {
        if (on)
            m_offlineTimer->start();
        else
            m_offlineTimer->stop();
    });

    m_retryTimer = new QTimer(this);
    m_retryTimer->setObjectName(QStringLiteral("retryTimer"));
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(loginRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, [this]() {
        const Frame frame = m_ownBrowser.GetFocusedFrame();
        // OnLoadEnd of the own page clears m_loginPage, so a page that has loaded is not loaded
        // again; the timer is not restarted, so this happens at most once per createBrowser.
        if (m_loginPage && frame.isValid()) {
            qInfo() << "[Tradory] sign-in page slow, loading it again:" << m_startUrl;
            frame.LoadURL(m_startUrl);
        }
    });
    connect(this, &CefWidget::loadingTimer, this, [this](bool on) {
        if (!on)
            m_retryTimer->stop();
    });

    buildLoadingOverlay();
}

CefWidget::~CefWidget()
{
    // Events of browsers that outlive this widget (popups) must not reach it,
    // and popups opened by its pages close with it.
    m_handler->SetWidgetHandler(nullptr);
    m_handler->CloseAllPopups();
    m_startUrl.clear();
    // The current handle is dropped before the handler itself is released.
    browser = Browser();
    m_handler.reset();
}

void CefWidget::buildLoadingOverlay()
{
    auto *grid = new QGridLayout(this);
    // The left, right and bottom margins of 3 and top of 0 match the insets browserDeviceRect
    // cuts, so the overlay covers the browser's area.
    grid->setContentsMargins(3, 0, 3, 3);
    m_loadingPanel = new QWidget(this);
    m_loadingPanel->setObjectName(QStringLiteral("loadingPanel"));
    m_loadingPanel->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    grid->addWidget(m_loadingPanel);

    auto *column = new QVBoxLayout(m_loadingPanel);
    column->setContentsMargins(0, 0, 0, 0);
    // The expanding spacers above and below centre the animation and label vertically.
    auto *above = new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
    auto *below = new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);

    // Adding the label to the panel's layout reparents it to the panel, so hiding the panel hides
    // it too.
    m_loadingLabel = new QLabel(this);
    m_loadingLabel->setText(tr(loadingTextSource));
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingLabel->setFixedHeight(50);
    m_loadingLabel->setStyleSheet(QStringLiteral("QLabel{color: #000000; font-style: normal; font-weight: 400; "
                                                 "font-size: 16px; line-height: 27px; "
                                                 "background-color: transparent;}"));

    m_loadingGif = new GifLabel(this);
    m_loadingGif->setAlignment(Qt::AlignCenter);
    m_loadingGif->setFixedHeight(76);
    m_loadingGif->setGif(QCoreApplication::applicationDirPath() + QStringLiteral("/image/cef_browser_loading.gif"));

    column->addItem(above);
    column->addWidget(m_loadingGif);
    column->addWidget(m_loadingLabel);
    column->addItem(below);
}

void CefWidget::setStartUrl(const QString &url)
{
    m_startUrl = url;
}

void CefWidget::startBrowser()
{
    // The single shot is tied to this widget, so it does not fire if the widget is destroyed
    // first.
    QTimer::singleShot(browserStartDelayMs, this, &CefWidget::createBrowser);
}

QString CefWidget::startAddress() const
{
    // Order of choice: the URL from setStartUrl, then engineStartUrl(), then the public home page.
    if (!m_startUrl.isEmpty())
        return m_startUrl;
    const QString fromSwitch = engineStartUrl();
    return fromSwitch.isEmpty() ? VLauncher::publicHomePage() : fromSwitch;
}

QRect CefWidget::browserDeviceRect(const QSize &logicalSize, qreal devicePixelRatio)
{
    const double width = logicalSize.width() * double(devicePixelRatio);
    const double height = logicalSize.height() * double(devicePixelRatio);
    // Width loses 3 pixels on each side and height 3 at the bottom; for 800 x 600 at ratio 1.25:
    // 1000 x 750 becomes (3, 0, 994, 747).
    return QRect(3, 0, int(std::trunc(width - 6.0)), int(std::trunc(height - 3.0)));
}

QRect CefWidget::browserLogicalRect(const QSize &logicalSize, qreal devicePixelRatio)
{
    const QRect device = browserDeviceRect(logicalSize, devicePixelRatio);
    // A ratio of zero or less is treated as 1 when converting back.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Each value is rounded separately: (3, 0, 994, 747) at 1.25 becomes (2, 0, 795, 598), so the
    // logical inset is not exactly 3.
    return QRect(qRound(device.x() / ratio), qRound(device.y() / ratio), qRound(device.width() / ratio),
                 qRound(device.height() / ratio));
}

void CefWidget::createBrowser()
{
    qInfo("[Tradory] browser create start");
    // OnAfterCreated can set m_ownBrowser again; this assignment covers the handle returned here.
    m_ownBrowser = m_handler->CreateBrowser(this, browserLogicalRect(size(), devicePixelRatioF()), startAddress());
    if (m_loginPage)
        m_retryTimer->start();
    showLoading();
}

QWidget *CefWidget::ownBrowserWindow() const
{
    // Popups are top-level windows of their own: they are neither hidden
    // behind the overlay nor moved over this widget, and while one is the
    // current browser this widget's own page still needs its place.
    QWidget *window = m_ownBrowser.window();
    // Returns null both when there is no window yet and when the window belongs elsewhere.
    return window && window->parentWidget() == this ? window : nullptr;
}

void CefWidget::showLoading()
{
    // m_pageLoaded false makes OnSetFocus and OnGotFocus keep focus away from the page.
    m_pageLoaded = false;
    // A page shown before stays so under the overlay: hidden, it would lose
    // its visibility for a moment and lay itself out again.
    m_loadingPanel->raise();
    m_loadingPanel->show();
    m_loadingGif->show();
    m_loadingLabel->show();
    emit loadingTimer(true);
}

void CefWidget::placeBrowserWindow()
{
    // Also while the page loads hidden: it lays itself out for the size it
    // has.
    QWidget *window = ownBrowserWindow();
    if (!window)
        return;
    // Called from resizeEvent and OnLoadEnd, so the window follows every size change of this
    // widget.
    window->setGeometry(browserLogicalRect(size(), devicePixelRatioF()));
    if (BrowserView *view = m_ownBrowser.view())
        view->sizeHiddenPage();
}

void CefWidget::nudgeSize()
{
    // Two resizes that end at the original size, so resizeEvent and placeBrowserWindow run again
    // at the current pixel ratio.
    resize(width() + 1, height() + 1);
    resize(width() - 1, height() - 1);
}

QString CefWidget::offlinePageUrl(const QString &reason) const
{
    QUrl url = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/www/offline_cef.html"));
    QString query = QStringLiteral("location=%1&lang=%2")
                        .arg(QStringLiteral("cefBrowser"), Language::instance()->getCurrentLD().at(2));
    // The network is what the page says by default.
    if (reason != QLatin1String("network"))
        query += QStringLiteral("&reason=") + reason;
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString CefWidget::offlineReasonFor(int errorCode)
{
    // Any kind not named below, and Network, gives "network".
    switch (NetError::kindOf(errorCode)) {
    case NetError::Kind::Certificate:
        return QStringLiteral("certificate");
    case NetError::Kind::Memory:
        return QStringLiteral("memory");
    case NetError::Kind::Page:
        return QStringLiteral("page");
    case NetError::Kind::Network:
        break;
    }
    return QStringLiteral("network");
}

void CefWidget::loadOfflinePage(const Frame &frame, const QString &reason)
{
    frame.LoadURL(offlinePageUrl(reason));
}

void CefWidget::goBack()
{
    // Navigation acts on the current browser, which may be a popup.
    if (browser && browser.CanGoBack())
        browser.GoBack();
}

void CefWidget::goForward()
{
    if (browser && browser.CanGoForward())
        browser.GoForward();
}

void CefWidget::reload()
{
    if (browser)
        browser.Reload();
}

void CefWidget::setLoginPage(bool loginPage)
{
    m_loginPage = loginPage;
}

void CefWidget::setCloudLogin(bool cloudLogin)
{
    // A cloud login also counts as a login page, so it gets the slow-page retry as well as the
    // sign-in report.
    m_loginPage = cloudLogin;
    m_cloudLogin = cloudLogin;
}

void CefWidget::setLoadingText(const QString &text)
{
    // Non-empty text is used as a translation key under "CefWidget"; empty text clears the label,
    // and changeEvent then leaves it empty.
    m_loadingLabel->setText(text.isEmpty() ? QString()
                                           : QCoreApplication::translate("CefWidget", text.toLatin1().constData()));
}

bool CefWidget::isOverlayVisible() const
{
    // isHidden reports the panel's own state even while this widget is not shown.
    return !m_loadingPanel->isHidden();
}

QString CefWidget::loadingText() const
{
    return m_loadingLabel->text();
}

bool CefWidget::isSignInProviderPage(const QString &url)
{
    for (const char *page : signInProviderPages) {
        // Substring match, so a provider address followed by a query or further path still counts.
        if (url.contains(QLatin1String(page)))
            return true;
    }
    return false;
}

void CefWidget::OnFullscreenModeChange(bool fullscreen)
{
    emit gameFullscreen(fullscreen);
}

void CefWidget::OnLoadStart(Browser, Frame frame, int)
{
    m_loadLog.write(QtInfoMsg, "load start, url", frame.GetURL());
}

void CefWidget::OnLoadEnd(Browser loaded, Frame frame, int httpStatusCode)
{
    m_loadLog.write(QtInfoMsg, "load end, url", frame.GetURL());
    // Any finished load, popup or own, resets the count of failed offline-page loads.
    m_offlinePageFailures = 0;
    // An invalid handle is treated as the own page.
    if (loaded.isValid() && !loaded.IsSame(m_ownBrowser)) {
        // A popup's page: the overlay and its timers wait for this widget's
        // own page, which may still be loading.
        emit updateUI();
        reportSignInPage(frame, httpStatusCode);
        return;
    }
    // Clearing m_loginPage together with loadingTimer(false) ends the sign-in retry.
    m_loginPage = false;
    m_pageLoaded = true;
    if (QWidget *window = ownBrowserWindow()) {
        window->show();
        window->raise();
    }
    m_loadingPanel->hide();
    m_loadingGif->hide();
    m_loadingLabel->hide();
    emit loadingTimer(false);
    placeBrowserWindow();
    // The nudge after placing makes the page lay itself out again at the final size.
    nudgeSize();
    emit updateUI();
    reportSignInPage(frame, httpStatusCode);
}

void CefWidget::reportSignInPage(const Frame &frame, int httpStatusCode)
{
    // Reported only once per setCloudLogin(true), only for HTTP status 200 and only on a
    // provider's page.
    if (!m_cloudLogin || httpStatusCode != 200 || !isSignInProviderPage(frame.GetURL()))
        return;
    m_cloudLogin = false;
    sendLauncherNotice(LauncherMessages::loginPageShow());
}

void CefWidget::OnLoadError(Browser, Frame frame, int errorCode, const QString &errorText, const QString &failedUrl)
{
    qInfo() << "[Tradory] load error" << errorCode << errorText << "url:" << failedUrl;
    const QString offline = offlinePageUrl();
    // The query is ignored, so a failure of the offline page counts whatever reason it carried.
    if (QUrl(failedUrl).adjusted(QUrl::RemoveQuery) == QUrl(offline).adjusted(QUrl::RemoveQuery)) {
        // The page that should stand in for every failure fails itself (file
        // missing, say): loading it again would go on without end.
        if (++m_offlinePageFailures >= maxOfflinePageAttempts) {
            qWarning() << "[Tradory] offline page failed to load" << m_offlinePageFailures << "times, giving up:"
                       << offline;
            return;
        }
    }
    // Every other error, and an offline-page failure under the limit, shows the offline page with
    // the reason for this error code.
    loadOfflinePage(frame, offlineReasonFor(errorCode));
}

void CefWidget::OnAfterCreated(Browser created)
{
    // The newest browser, popup or not, becomes current, so navigation acts on it.
    browser = created;
    qInfo("[Tradory] browser create end");
    if (!created.isPopup())
        m_ownBrowser = created;
}

bool CefWidget::OnSetFocus()
{
    // Returns false only once the page has loaded and the current browser is valid.
    return !(m_pageLoaded && browser.isValid());
}

void CefWidget::OnGotFocus()
{
    // After loading, focus goes to the page; before that, the page is told it lost focus and the
    // window holding this widget is activated instead.
    if (m_pageLoaded) {
        if (browser)
            browser.SendFocusEvent(true);
        return;
    }
    if (browser)
        browser.SendFocusEvent(false);
    WindowFront::activate(parentWidget());
}

void CefWidget::OnProtocolExecution()
{
    // Handling an external protocol closes the window holding this widget.
    if (QWidget *parent = parentWidget())
        parent->close();
}

QWidget *CefWidget::widgetOver(const Browser &shown)
{
    // A popup's window, or this widget.
    return shown.isPopup() ? shown.window() : this;
}

void CefWidget::showPageHang(const Browser &hung, bool unresponsive)
{
    QWidget *over = widgetOver(hung);
    if (!over)
        return;
    // One bar per widget, looked up among direct children, so repeated reports reuse it.
    auto *bar = over->findChild<PageHangBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) {
        // A recovery report with no bar shown needs nothing.
        if (!unresponsive)
            return;
        bar = new PageHangBar(over);
        // The browser handle is captured by value, so the button reloads the page that hung even
        // after the current browser changes.
        connect(bar, &PageHangBar::reloadRequested, this, [hung]() { hung.Reload(); });
    }
    bar->pageUnresponsive(unresponsive);
}

void CefWidget::showPageNotice(const Browser &shown, SimpleHandler::PageNotice notice, int value)
{
    QString text;
    switch (notice) {
    case SimpleHandler::PageNotice::PointerLocked:
        text = tr("Press Esc to show your mouse pointer");
        break;
    case SimpleHandler::PageNotice::DownloadRefused:
        text = tr("Downloads are not available here.");
        break;
    case SimpleHandler::PageNotice::Zoomed:
        // For a value of 125 this reads "Zoom: 125 %".
        text = tr("Zoom: %1 %").arg(value);
        break;
    }
    if (QWidget *over = widgetOver(shown))
        Toast::showTip(text, over, false, Toast::defaultDurationMs, Toast::TopCenter);
}

bool CefWidget::holdCloseForPage()
{
    BrowserPage *page = m_ownBrowser.page();
    // Returns false, so the close goes ahead, once the page has closed, when there is no page, or
    // when its renderer is gone.
    if (m_pageClosed || !page || !page->isRendererAlive())
        return false;
    // Only the first call asks the page to close and arms the grace timer; later calls just keep
    // holding.
    if (!m_pageClosing) {
        m_pageClosing = true;
        page->requestClose();
        QTimer::singleShot(pageCloseGraceMs, this, [this]() {
            if (!m_pageClosed) {
                qInfo("[Tradory] page did not close in time, closing its window");
                closeWindowForPage();
            }
        });
    }
    return true;
}

void CefWidget::pageAsksToClose(const Browser &asking, bool unloaded)
{
    // Requests from popups and any after the page has closed are ignored.
    if (!asking.IsSame(m_ownBrowser) || m_pageClosed)
        return;
    if (unloaded) {
        closeWindowForPage();
        return;
    }
    // The window's close runs the page's unload handlers first.
    if (QWidget *parent = parentWidget())
        parent->close();
}

void CefWidget::closeWindowForPage()
{
    // Set before closing, so holdCloseForPage returns false for this close and a pending grace
    // timer does nothing.
    m_pageClosed = true;
    if (QWidget *parent = parentWidget())
        parent->close();
}

void CefWidget::OnRefreshRequest()
{
    // The overlay goes over this widget's own page, so that is the page that
    // must load again for it to go away.
    const Frame frame = m_ownBrowser.GetFocusedFrame();
    if (frame.isValid())
        frame.LoadURL(m_startUrl.isEmpty() ? startAddress() : m_startUrl);
    // Restarts the offline timer but not the sign-in retry.
    showLoading();
}

void CefWidget::resizeEvent(QResizeEvent *event)
{
    // The browser window is placed before the base handling.
    placeBrowserWindow();
    QWidget::resizeEvent(event);
}

void CefWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Moving to a screen with another pixel ratio re-places the browser.
    QWindow *handle = window()->windowHandle();
    // The window handle may not exist before the first show; the flag keeps repeated shows from
    // connecting again.
    if (handle && !m_watchingScreen) {
        m_watchingScreen = true;
        connect(handle, &QWindow::screenChanged, this, &CefWidget::nudgeSize);
    }
}

void CefWidget::changeEvent(QEvent *event)
{
    // A label emptied by setLoadingText stays empty; any other text, including one set by
    // setLoadingText, goes back to the translated default.
    if (event->type() == QEvent::LanguageChange && !m_loadingLabel->text().isEmpty())
        m_loadingLabel->setText(tr(loadingTextSource));
    QWidget::changeEvent(event);
}

void CefWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Draws PE_Widget so that style-sheet backgrounds apply to this QWidget subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
