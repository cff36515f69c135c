#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

// What the program does with its top-level windows, done the way the
// windowing system allows: X11 lets a program place, raise, focus and size
// its windows; Wayland leaves all of it to the compositor, and a verb that
// asks for what the platform refuses does nothing.
namespace WindowFront {

// Puts a window's frame at position; nothing where the compositor places
// windows.
void place(QWidget *window, const QPoint &position);

// Puts a top-level window above the others and gives it the focus without
// leaving it on top for good, where the platform allows it.
void bringToFront(QWidget *window);
// Gives a window the focus, where the platform allows it.
void activate(QWidget *window);
// Whether focusing this widget now would make Qt ask the platform to activate
// its window: Qt does so for a window that the platform already reports active
// but that Qt has not yet made its focus window, because the activation is
// still waiting in the event queue. Wayland refuses the request (only its
// platform windows report themselves active, so X11 never gets here).
bool focusAsksForActivation(const QWidget *widget);

// The platform's interactive move and resize, which take the mouse until the
// button goes up; false where the platform has none (no window manager).
bool startMove(QWidget *window);
bool startResize(QWidget *window, Qt::Edges edges);
// Whether a resize may be outlined by a band and the window given the band's
// geometry at the release (setFrameGeometry); elsewhere only the platform's
// interactive resize sizes a window right.
bool resizeShowsBand();
// Gives a window the frame outlined by a resize band.
void setFrameGeometry(QWidget *window, const QRect &frame);

// Whether a translucent window shows as such: an X server without a
// compositing manager has no alpha, and the corners a translucent window
// leaves out come out black.
bool translucencyShows();

// The state the window is shown in: what the compositor last reported where
// it decides (once a WindowStateWatch follows the window), else the widget's
// own state.
Qt::WindowStates shownState(const QWidget *window);
void setState(QWidget *window, Qt::WindowStates states);
// Maximises a window shown normal or fullscreen, and restores a maximised
// one. From the state shown, not the last request: a request the compositor
// ignored must not turn the next toggle into its undoing.
void toggleMaximized(QWidget *window);

} // namespace WindowFront
