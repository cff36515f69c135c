#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QWebEngineView>

class BrowserPage;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QWebEngineProfile;

// The widget of one browser: a hidden child of its host widget, or a
// top-level window for a popup. It keeps the browser client that made it
// alive for as long as it lives, and reports the view-level events (keys,
// focus, context menu, close) as signals, which that client connects
// directly: they are answered before the view goes on. Drags from outside
// the page are refused; the page's own drags work as in any browser.
class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    BrowserView(const QSharedPointer<QObject> &client, QWebEngineProfile *profile, QWidget *parent);
    ~BrowserView() override;

    BrowserPage *browserPage() const { return m_page; }
    // Gives the page of a hidden view the view's size: Qt lays a view out,
    // and tells the engine its size, only once it is shown, so a page loading
    // in a hidden view would see a 0x0 window. Shown, the view would cost
    // the load the rendering of every frame before the page is there.
    void sizeHiddenPage();

signals:
    // Once per view: when its window closes, or when it is deleted unclosed.
    void closing(BrowserView *view);
    // Seen, never swallowed: the page gets the key either way.
    void keyPressed(BrowserView *view, const QKeyEvent &event);
    // Setting *refused keeps the keyboard focus from the view.
    void focusRequested(BrowserView *view, bool *refused);
    void focused(BrowserView *view);
    // The menu may be trimmed; one left without entries is not shown.
    void menuRequested(BrowserView *view, QMenu *menu);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watchFocusProxy();
    // Whether a drag began in this browser's own page.
    bool startedHere(const QDropEvent *event) const;
    void reportClose();

    QSharedPointer<QObject> m_client;
    QPointer<QWidget> m_watchedProxy;
    // Under a compositing X11 window manager (mutter) on a loaded machine,
    // the screen sometimes keeps the page's frame of the size before, with a
    // blank strip, although the window itself holds the new frame: the
    // manager takes the window's contents again only when it draws again.
    // The view draws once more when a resize has settled.
    QTimer m_settledRepaint;
    bool m_closeReported = false;
    BrowserPage *m_page = nullptr;
};
