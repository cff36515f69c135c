#include "x11windowsystem.h"

#include <QMargins>
#include <QWidget>
#include <QX11Info>

namespace {

// Qt asks the X11 window manager for the focus with the server time of the
// last event it read. A request that comes over the launcher's socket follows
// no input of ours: when the manager has moved the focus since (to another
// program, once the window on top closed), that time is older than the
// manager's own focus change, the server ignores the focus the manager passes
// on with it, and the window comes up without the focus. Asking the server
// for its time (one round trip, no other event is handled meanwhile) brings
// Qt's clock up to now.
void catchUpWithServerTime()
{
    if (QX11Info::isPlatformX11())
        QX11Info::setAppTime(QX11Info::getTimestamp());
}

} // namespace

void X11WindowSystem::place(QWidget *window, const QPoint &position)
{
    window->move(position);
}

void X11WindowSystem::bringToFront(QWidget *window)
{
    window->raise();
    catchUpWithServerTime();
    window->activateWindow();
}

void X11WindowSystem::activate(QWidget *window)
{
    window->activateWindow();
}

bool X11WindowSystem::resizeShowsBand() const
{
    return true;
}

void X11WindowSystem::setFrameGeometry(QWidget *window, const QRect &frame)
{
    // A window with a frame of its own gets its client area inside the
    // frame's outline.
    const QRect currentFrame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - currentFrame.left(), client.top() - currentFrame.top(),
                           currentFrame.right() - client.right(), currentFrame.bottom() - client.bottom());
    window->setGeometry(frame.marginsRemoved(margins));
}

bool X11WindowSystem::decidesWindowStates() const
{
    return false;
}

bool X11WindowSystem::translucencyShows() const
{
    // An X server without a compositing manager has no alpha, and the
    // corners a translucent window leaves out come out black.
    if (QX11Info::isPlatformX11())
        return QX11Info::isCompositingManagerRunning();
    return true;
}
