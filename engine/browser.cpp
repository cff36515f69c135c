/*
 * Wraps a BrowserView and its BrowserPage behind QPointer references. Every call first checks that
 * the view or page still exists, and once it is gone the call does nothing or returns an empty or
 * false value. Back and forward use the page's good-entry indices instead of the history's own
 * steps, so entries whose load failed are skipped.
 */
#include "browser.h"

#include "browserpage.h"
#include "browserview.h"

#include "windowfront.h"

#include <QWebEngineHistory>

Frame::Frame(BrowserPage *page)
    : m_page(page)
{
}

bool Frame::isValid() const
{
    return !m_page.isNull();
}

QString Frame::GetURL() const
{
    return m_page ? m_page->url().toString(QUrl::FullyEncoded) : QString();
}

void Frame::LoadURL(const QString &url) const
{
    if (m_page)
        m_page->load(QUrl::fromUserInput(url));
}

void Frame::ExecuteJavaScript(const QString &code) const
{
    if (m_page)
        m_page->runScriptIfAlive(code);
}

Browser::Browser(BrowserView *view)
    : m_view(view)
{
}

bool Browser::isValid() const
{
    return !m_view.isNull();
}

bool Browser::IsSame(const Browser &other) const
{
    // Two empty references do not count as the same browser, because an empty m_view makes the
    // result false.
    return m_view && m_view == other.m_view;
}

bool Browser::CanGoBack() const
{
    return m_view && m_view->browserPage()->previousGoodEntry() >= 0;
}

void Browser::GoBack() const
{
    goToEntry(m_view ? m_view->browserPage()->previousGoodEntry() : -1);
}

bool Browser::CanGoForward() const
{
    return m_view && m_view->browserPage()->nextGoodEntry() >= 0;
}

void Browser::GoForward() const
{
    goToEntry(m_view ? m_view->browserPage()->nextGoodEntry() : -1);
}

void Browser::goToEntry(int index) const
{
    // An index of -1 is what the page returns when no good entry exists, and it makes back or
    // forward do nothing.
    if (!m_view || index < 0)
        return;
    QWebEngineHistory *history = m_view->history();
    history->goToItem(history->itemAt(index));
}

void Browser::Reload() const
{
    if (BrowserPage *shown = page())
        shown->reloadEvenIfHung();
}

void Browser::ExitFullscreen() const
{
    if (BrowserPage *shown = page())
        shown->triggerAction(QWebEnginePage::ExitFullScreen);
}

Frame Browser::GetMainFrame() const
{
    return Frame(page());
}

Frame Browser::GetFocusedFrame() const
{
    // The main frame stands in for the focused frame, since a Frame here can only ever be a main
    // frame.
    return Frame(page());
}

QWidget *Browser::window() const
{
    return m_view;
}

bool Browser::isPopup() const
{
    return m_view && m_view->isWindow();
}

void Browser::SendFocusEvent(bool focus) const
{
    if (!m_view)
        return;
    // When focus is taken away, it is cleared only if the view or its focus proxy holds it, so
    // focus elsewhere in the window stays where it is.
    if (focus) {
        // Not while the window's activation is still queued: the activation
        // itself hands the focus on (the window's focus widget gets it), and
        // focusing now would only ask for an activation already under way.
        if (!WindowFront::focusAsksForActivation(m_view))
            m_view->setFocus(Qt::OtherFocusReason);
    } else if (m_view->hasFocus() || (m_view->focusProxy() && m_view->focusProxy()->hasFocus()))
        m_view->clearFocus();
}

BrowserView *Browser::view() const
{
    return m_view;
}

BrowserPage *Browser::page() const
{
    return m_view ? m_view->browserPage() : nullptr;
}
