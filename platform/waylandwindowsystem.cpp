#include "waylandwindowsystem.h"

void WaylandWindowSystem::place(QWidget *, const QPoint &)
{
}

void WaylandWindowSystem::bringToFront(QWidget *)
{
}

void WaylandWindowSystem::activate(QWidget *)
{
}

bool WaylandWindowSystem::resizeShowsBand() const
{
    // A band and a new geometry at the release would grow the window on the
    // wrong side: only the compositor's interactive resize sizes it right.
    return false;
}

void WaylandWindowSystem::setFrameGeometry(QWidget *, const QRect &)
{
}

bool WaylandWindowSystem::decidesWindowStates() const
{
    // A compositor may ignore a request (sway keeps floating windows as they
    // are, cage keeps every window maximised); only its answer says what the
    // window is.
    return true;
}

bool WaylandWindowSystem::translucencyShows() const
{
    return true;
}
