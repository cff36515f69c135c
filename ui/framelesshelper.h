#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QMouseEvent;
class QWidget;

// Gives frameless top-level widgets back what the system frame did: a left
// press in the title strip moves the window, one on a border strip resizes it
// (through a rubber band or the platform's resize), a double-click in the
// title strip toggles maximise, and hovering a border strip shows the resize
// cursor. The helper only watches: it never consumes an event.
//
// The platform's move and resize loops take the mouse away from the program,
// which then never sees the button go up (X11 does this), so the helper ends
// the press itself as soon as such a loop has started. Where the platform has
// no such loop (no window manager), the helper moves or resizes the window
// itself, following the mouse until the release. Whatever the helper moves
// or resizes itself keeps its title strip where it can be grabbed again.
//
// Its double-click and its resizing go by the state the window is shown in
// (WindowFront::shownState), which the helper starts following for every
// registered widget.
//
// A registered widget must outlive the helper, or at least not be destroyed
// while it is being dragged; a widget that is destroyed first is forgotten.
class FramelessHelper : public QObject
{
    Q_OBJECT
public:
    struct EdgeHit
    {
        Qt::Edges edges;
        bool inTitle = false;
        bool onEdges = false;
    };

    explicit FramelessHelper(QObject *parent = nullptr);
    ~FramelessHelper() override;

    // Shared by every helper in the process; 0 keeps the current value.
    static void setBorderWidth(int width);
    static int borderWidth();
    static void setTitleHeight(int height);
    static int titleHeight();

    void setDoubleClickMaximize(bool on);
    void setMovable(bool on);
    void setResizable(bool on);
    void setRubberBandOnResize(bool on);

    // Registers a top-level widget; a second call for the same one does
    // nothing.
    void addWindow(QWidget *widget);

    // The strips a global point falls in for a window frame. Every bound is
    // inclusive, and only one coordinate is tested per strip: the top border
    // lies inside the title strip.
    static EdgeHit hitTest(const QPoint &globalPos, const QRect &frame, int borderWidth, int titleHeight);
    static EdgeHit hitTest(const QPoint &globalPos, const QRect &frame);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    struct WindowData;

    WindowData *dataFor(const QObject *object) const;
    void forgetWindow(QObject *object);
    bool usesRubberBand(const WindowData *data) const;
    void handlePress(WindowData *data, QMouseEvent *event);
    void handleMove(WindowData *data, QMouseEvent *event);
    void handleRelease(WindowData *data, const QPoint &globalPos);
    void handleDoubleClick(WindowData *data, QMouseEvent *event);
    void endAfterPlatformLoop(WindowData *data, const QPoint &globalPos);
    void moveTo(WindowData *data, const QPoint &globalPos);
    void resizeTo(WindowData *data, const QPoint &globalPos);
    void updateCursor(WindowData *data, const QPoint &globalPos);
    static QList<QRect> availableAreas();
    static QRect keepTitleReachable(const QRect &start, const QRect &resized, Qt::Edges edges,
                                    const QSize &minimumSize);

    std::unique_ptr<Private> d;
};
