#pragma once

#include "windowsystembackend.h"

// Wayland: the compositor places windows, raises and focuses them, sizes
// them (outside its own interactive resize) and gives them their states.
// Asking for what it refuses only fills the log with "does not support"
// lines, so nothing is asked.
class WaylandWindowSystem : public WindowSystemBackend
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
