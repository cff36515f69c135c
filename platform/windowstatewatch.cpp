#include "windowstatewatch.h"

#include "windowsystembackend.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowStateWatch::WindowStateWatch(QWidget *window)
    : QObject(window)
    , m_widget(window)
{
    window->installEventFilter(this);
    watchWindowHandle();
}

WindowStateWatch *WindowStateWatch::of(QWidget *window)
{
    if (WindowStateWatch *watch = find(window))
        return watch;
    return new WindowStateWatch(window);
}

WindowStateWatch *WindowStateWatch::find(const QWidget *window)
{
    return window ? window->findChild<WindowStateWatch *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

Qt::WindowStates WindowStateWatch::shownState() const
{
    if (!WindowSystemBackend::current().decidesWindowStates())
        return m_widget->windowState() & ~Qt::WindowActive;
    return m_reportedState;
}

void WindowStateWatch::watchWindowHandle()
{
    QWindow *window = m_widget->windowHandle();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // A new native window starts unshown; its compositor reports soon.
    m_reportedState = Qt::WindowNoState;
    if (window)
        window->installEventFilter(this);
}

bool WindowStateWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_widget) {
        // The native window exists by the time the widget is shown, and is
        // made anew when the widget's flags change.
        watchWindowHandle();
    } else if (event->type() == QEvent::WindowStateChange && event->spontaneous() && m_window
               && watched == m_window) {
        // Only the platform's own reports come spontaneously: the widget's
        // requests reach its native window as plain calls. Qt has already
        // taken the report into the native window's state; the widget hears
        // of it only when it differs from what it requested.
        m_reportedState = m_window->windowStates() & ~Qt::WindowActive;
        emit shownStateChanged();
    }
    return QObject::eventFilter(watched, event);
}
