#pragma once

#include "windowsystembackend.h"

// X11, and every platform that leaves the program its windows: it places,
// raises, focuses and sizes them, and the state it asks for is the state
// the window shows.
class X11WindowSystem : public WindowSystemBackend
{
public:
    void place(QWidget *window, const QPoint &position) override;
    void bringToFront(QWidget *window) override;
    void activate(QWidget *window) override;
    bool resizeShowsBand() const override;
    void setFrameGeometry(QWidget *window, const QRect &frame) override;
    bool decidesWindowStates() const override;
    bool translucencyShows() const override;
};
