#pragma once

#include "browser.h"
#include "cefwidgethandler.h"
#include "pagelog.h"
#include "simplehandler.h"

#include <QSharedPointer>
#include <QWidget>

class GifLabel;
class QLabel;
class QTimer;

// Shows one embedded browser. Until a page has finished loading the browser
// stays hidden under a white loading overlay (animation and text); a failed
// load, or one that takes longer than offlineTimeoutMs, brings the local
// offline page. Sign-in pages that are slow get one reload of the start
// address, and the first page of a sign-in provider is reported to the
// launcher.
class CefWidget : public QWidget, public CefWidgetHandler
{
    Q_OBJECT
public:
    static constexpr int browserStartDelayMs = 10;
    static constexpr int offlineTimeoutMs = 20000;
    static constexpr int loginRetryMs = 10000;
    // The offline page is tried this often in a row before giving up on it.
    static constexpr int maxOfflinePageAttempts = 2;
    // How long a closing window waits for its page's unload handlers.
    static constexpr int pageCloseGraceMs = 1500;
    static constexpr int loadLines = 20;
    static constexpr int loadLineRefillMs = 1000;

    explicit CefWidget(QWidget *parent = nullptr);
    ~CefWidget() override;

    void setStartUrl(const QString &url);
    QString startUrl() const { return m_startUrl; }
    void startBrowser();
    void goBack();
    void goForward();
    void reload();
    void setLoginPage(bool loginPage);
    void setCloudLogin(bool cloudLogin);
    void setLoadingText(const QString &text);

    // Asks this widget's page to close, as a browser closes a tab: its
    // beforeunload and unload handlers run. True while the window must wait:
    // the widget closes it once the page is done, or after pageCloseGraceMs
    // for a page that does not answer. False when there is nothing to wait
    // for (no page, a dead renderer, or the page has closed).
    bool holdCloseForPage();

    // The browser most recently reported by the engine (a popup of the page
    // becomes it too).
    Browser browser;

    bool pageLoaded() const { return m_pageLoaded; }
    bool isOverlayVisible() const;
    QString loadingText() const;
    // reason: "network", "certificate" or "page", which the page tells its
    // user.
    QString offlinePageUrl(const QString &reason = QStringLiteral("network")) const;
    static QString offlineReasonFor(int errorCode);
    SimpleHandler *client() const { return m_handler.data(); }

    // Where the browser window goes for a widget of logicalSize at
    // devicePixelRatio, in device pixels (x 3, y 0, 6 and 3 pixels narrower
    // and lower), and the same in logical pixels for Qt.
    static QRect browserDeviceRect(const QSize &logicalSize, qreal devicePixelRatio);
    static QRect browserLogicalRect(const QSize &logicalSize, qreal devicePixelRatio);
    // Whether a URL is the first page of a sign-in provider.
    static bool isSignInProviderPage(const QString &url);

    // CefWidgetHandler
    void OnFullscreenModeChange(bool fullscreen) override;
    void OnLoadStart(Browser browser, Frame frame, int transitionType) override;
    void OnLoadEnd(Browser browser, Frame frame, int httpStatusCode) override;
    void OnLoadError(Browser browser, Frame frame, int errorCode, const QString &errorText,
                     const QString &failedUrl) override;
    void OnAfterCreated(Browser browser) override;
    bool OnSetFocus() override;
    void OnGotFocus() override;
    void OnProtocolExecution() override;
    void OnRefreshRequest() override;

signals:
    void gameFullscreen(bool fullscreen);
    void loadingTimer(bool on);
    void updateUI();
    // A browser's address or history changed, also without a load (a
    // single-page shop's pushState): back and forward may have changed.
    void navigationChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLoadingOverlay();
    void createBrowser();
    void showLoading();
    void placeBrowserWindow();
    void nudgeSize();
    void loadOfflinePage(const Frame &frame, const QString &reason = QStringLiteral("network"));
    // What a notice about this browser's page is shown over.
    QWidget *widgetOver(const Browser &shown);
    void showPageHang(const Browser &hung, bool unresponsive);
    void showPageNotice(const Browser &browser, SimpleHandler::PageNotice notice, int value);
    void pageAsksToClose(const Browser &browser, bool unloaded);
    void closeWindowForPage();
    void reportSignInPage(const Frame &frame, int httpStatusCode);
    QWidget *ownBrowserWindow() const;
    QString startAddress() const;

    bool m_cloudLogin = false;
    bool m_loginPage = false;
    QTimer *m_retryTimer = nullptr;
    bool m_pageLoaded = false;
    bool m_pageClosing = false;
    bool m_pageClosed = false;
    QWidget *m_loadingPanel = nullptr;
    QTimer *m_offlineTimer = nullptr;
    QLabel *m_loadingLabel = nullptr;
    GifLabel *m_loadingGif = nullptr;
    QSharedPointer<SimpleHandler> m_handler;
    QString m_startUrl;
    // The browser in this widget, as opposed to popups of its pages.
    Browser m_ownBrowser;
    int m_offlinePageFailures = 0;
    // Load lines in the log: a burst, then one a second; a page that
    // reloads itself cannot fill the log with them.
    PageLog m_loadLog{this, loadLines, loadLineRefillMs};
    bool m_watchingScreen = false;
};
