/*
 * Routes window requests to WindowSystemBackend::current(), and a null window is dropped before
 * the backend is reached. State queries prefer the WindowStateWatch found for the window, and fall
 * back to Qt's own window state.
 */
#include "windowfront.h"

#include "windowstatewatch.h"
#include "windowsystembackend.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace WindowFront {

namespace {

WindowSystemBackend &backend()
{
    return WindowSystemBackend::current();
}

} // namespace

void place(QWidget *window, const QPoint &position)
{
    if (window)
        backend().place(window, position);
}

void bringToFront(QWidget *window)
{
    if (window)
        backend().bringToFront(window);
}

void activate(QWidget *window)
{
    if (window)
        backend().activate(window);
}

bool focusAsksForActivation(const QWidget *widget)
{
    // The same test Qt makes when a widget takes the focus.
    if (!widget || !widget->testAttribute(Qt::WA_WState_Created))
        return false;
    const QWindow *window = widget->window()->windowHandle();
    // True only for a created widget whose window has a handle that is not a popup and not already
    // the focus window, while the widget's window is active.
    return window && window->type() != Qt::Popup && window != QGuiApplication::focusWindow()
        && widget->isActiveWindow();
}

bool startMove(QWidget *window)
{
    // A null window answers false without asking the backend.
    return window && backend().startMove(window);
}

bool startResize(QWidget *window, Qt::Edges edges)
{
    return window && backend().startResize(window, edges);
}

bool resizeShowsBand()
{
    return backend().resizeShowsBand();
}

void setFrameGeometry(QWidget *window, const QRect &frame)
{
    if (window)
        backend().setFrameGeometry(window, frame);
}

bool translucencyShows()
{
    return backend().translucencyShows();
}

Qt::WindowStates shownState(const QWidget *window)
{
    if (const WindowStateWatch *watch = WindowStateWatch::find(window))
        return watch->shownState();
    // WindowActive is masked off so only the size states remain.
    return window ? window->windowState() & ~Qt::WindowActive : Qt::WindowNoState;
}

void setState(QWidget *window, Qt::WindowStates states)
{
    if (window)
        window->setWindowState(states);
}

void toggleMaximized(QWidget *window)
{
    // XOR flips maximised: shown NoState becomes Maximized, shown Maximized becomes NoState. Full
    // screen is always cleared, so a full-screen window becomes Maximized.
    setState(window, (shownState(window) ^ Qt::WindowMaximized) & ~Qt::WindowFullScreen);
}

} // namespace WindowFront
