#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

// What the windowing system lets the program do with its windows, one
// implementation per platform. Only WindowFront and WindowStateWatch ask it:
// everyone else gets verbs that already do the right thing.
class WindowSystemBackend
{
public:
    virtual ~WindowSystemBackend();

    // The installed backend, else the one for the running platform (chosen
    // at the first call, by the platform's name).
    static WindowSystemBackend &current();
    // Puts backend in place of the platform's own until it is installed
    // again with nullptr; not owned. For tests that need a window system the
    // offscreen platform does not have.
    static void install(WindowSystemBackend *backend);

    virtual void place(QWidget *window, const QPoint &position) = 0;
    virtual void bringToFront(QWidget *window) = 0;
    virtual void activate(QWidget *window) = 0;
    // The platform's interactive move and resize; false where it has none.
    virtual bool startMove(QWidget *window);
    virtual bool startResize(QWidget *window, Qt::Edges edges);
    // Whether a resize may be outlined by a band and the window then be given
    // the band's geometry.
    virtual bool resizeShowsBand() const = 0;
    virtual void setFrameGeometry(QWidget *window, const QRect &frame) = 0;
    // Whether a window's state is what the windowing system last reported
    // rather than what the program asked for.
    virtual bool decidesWindowStates() const = 0;
    virtual bool translucencyShows() const = 0;
};
