/*
 * Makes frameless top-level widgets movable and resizable with the mouse, and lets a double click
 * on the title area toggle maximised. addWindow registers a widget, saves its flags, mouse
 * tracking and hover attributes, and installs the helper as its event filter. The filter sends
 * each registered widget's left-button presses, moves, releases, double clicks and hover moves to
 * the handle functions. A press is hit-tested against the frame: on an edge it starts a resize, in
 * the title strip a move, and either is handed to the platform through WindowFront when it can,
 * drawn as a rubber band, or followed by the helper itself. Border width and title height are
 * shared by every helper in the program, while the other options belong to one helper, and the
 * destructor puts back what addWindow changed.
 */
#include "framelesshelper.h"

#include "windowfront.h"
#include "windowgeometry.h"
#include "windowstatewatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Shared by all helper instances: a setter called on any helper changes the hit test of every
// registered window.
int sharedBorderWidth = 5;
int sharedTitleHeight = 30;

// A window shown in either state gets no edge resize and no resize cursor, and moveTo leaves it in
// place.
constexpr Qt::WindowStates notResizableStates = Qt::WindowFullScreen | Qt::WindowMaximized;

} // namespace

// Options of one helper and the per-widget records it owns; each WindowData is deleted by
// forgetWindow or by the destructor.
struct FramelessHelper::Private
{
    QHash<QWidget *, WindowData *> windows;
    bool doubleClickMaximize = false;
    bool movable = false;
    bool resizable = false;
    bool rubberBandOnResize = false;
};

// State of one registered widget between a press and its release; handlePress never sets
// movePressed and resizePressed together.
struct FramelessHelper::WindowData
{
    Private *helper = nullptr;
    QRubberBand *rubberBand = nullptr;
    QWidget *widget = nullptr;
    // Hit at the last press or double click, whose edges choose the sides resizeTo moves; reset to
    // an empty hit on release.
    EdgeHit pressHit;
    EdgeHit hoverHit;
    bool cursorChanged = false;
    // Taken at registration so the destructor can undo what was changed on the widget.
    Qt::WindowFlags savedFlags;
    bool savedMouseTracking = false;
    bool savedHover = false;
    bool movePressed = false;
    bool resizePressed = false;
    // The platform has no loop of its own: the helper follows the mouse.
    bool followingMouse = false;
    // Cursor and window position at the press; a followed move keeps the window offset from the
    // cursor by their difference.
    QPoint pressGlobalPos;
    QPoint pressWindowPos;

    // Created at most once; the band has no parent, so deleteRubberBand is what frees it.
    void createRubberBand()
    {
        if (!rubberBand)
            rubberBand = new QRubberBand(QRubberBand::Rectangle);
    }
    void deleteRubberBand()
    {
        delete rubberBand;
        rubberBand = nullptr;
    }
};

FramelessHelper::FramelessHelper(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
}

FramelessHelper::~FramelessHelper()
{
    // A copy of the keys, since take() removes entries from the hash being walked.
    const QList<QWidget *> widgets = d->windows.keys();
    for (QWidget *widget : widgets) {
        WindowData *data = d->windows.take(widget);
        widget->removeEventFilter(this);
        widget->setAttribute(Qt::WA_MouseTracking, data->savedMouseTracking);
        // Changing the flags re-creates the native window and hides it; only
        // flags that someone changed since the registration are put back.
        if (widget->windowFlags() != data->savedFlags) {
            const bool visible = widget->isVisible();
            widget->setWindowFlags(data->savedFlags);
            if (visible)
                widget->show();
        }
        widget->setAttribute(Qt::WA_Hover, data->savedHover);
        if (data->cursorChanged)
            widget->unsetCursor();
        data->deleteRubberBand();
        delete data;
    }
}

// Zero is ignored and keeps the previous width; any other value is stored for every helper.
void FramelessHelper::setBorderWidth(int width)
{
    if (width != 0)
        sharedBorderWidth = width;
}

int FramelessHelper::borderWidth()
{
    return sharedBorderWidth;
}

void FramelessHelper::setTitleHeight(int height)
{
    if (height != 0)
        sharedTitleHeight = height;
}

int FramelessHelper::titleHeight()
{
    return sharedTitleHeight;
}

void FramelessHelper::setDoubleClickMaximize(bool on)
{
    d->doubleClickMaximize = on;
}

void FramelessHelper::setMovable(bool on)
{
    d->movable = on;
}

void FramelessHelper::setResizable(bool on)
{
    d->resizable = on;
}

// Applies to windows already registered as well: each gets or loses its band at once.
void FramelessHelper::setRubberBandOnResize(bool on)
{
    d->rubberBandOnResize = on;
    for (WindowData *data : qAsConst(d->windows)) {
        if (on)
            data->createRubberBand();
        else
            data->deleteRubberBand();
    }
}

// Null and already registered widgets are ignored, so a second call cannot overwrite the saved
// attributes with the ones the helper itself set.
void FramelessHelper::addWindow(QWidget *widget)
{
    if (!widget || d->windows.contains(widget))
        return;
    auto *data = new WindowData;
    data->helper = d.get();
    data->widget = widget;
    data->savedFlags = widget->windowFlags();
    data->savedMouseTracking = widget->testAttribute(Qt::WA_MouseTracking);
    data->savedHover = widget->testAttribute(Qt::WA_Hover);
    // Mouse tracking brings moves without a button held, and hover brings the HoverMove events
    // that shape the resize cursor.
    widget->setAttribute(Qt::WA_MouseTracking, true);
    widget->setAttribute(Qt::WA_Hover, true);
    if (d->rubberBandOnResize)
        data->createRubberBand();
    d->windows.insert(widget, data);
    widget->installEventFilter(this);
    WindowStateWatch::of(widget);
    // A widget emits this before its children go, so the helper learns of it
    // before anything of the widget is torn down.
    connect(widget, &QObject::destroyed, this, &FramelessHelper::forgetWindow);
}

FramelessHelper::WindowData *FramelessHelper::dataFor(const QObject *object) const
{
    // Compared as objects: the object may be a dying widget, no longer safe
    // to cast.
    for (auto it = d->windows.constBegin(); it != d->windows.constEnd(); ++it) {
        if (static_cast<const QObject *>(it.key()) == object)
            return it.value();
    }
    return nullptr;
}

// Slot for destroyed; an object that was never registered, or is already forgotten, is ignored.
void FramelessHelper::forgetWindow(QObject *object)
{
    WindowData *data = dataFor(object);
    if (!data)
        return;
    d->windows.remove(data->widget);
    data->deleteRubberBand();
    delete data;
}

// Bounds are inclusive. Example: a frame at x 100 with width 800 and border 5 hits the left edge
// for cursor x 100 to 105 and the right edge for 895 to 900. Near a corner two edges are set, such
// as Left and Top. The title strip runs from the frame's top down titleHeight pixels, so it
// overlaps the top edge.
FramelessHelper::EdgeHit FramelessHelper::hitTest(const QPoint &globalPos, const QRect &frame, int borderWidth,
                                                  int titleHeight)
{
    const int x = frame.x();
    const int y = frame.y();
    const int w = frame.width();
    const int h = frame.height();
    EdgeHit hit;
    hit.inTitle = y <= globalPos.y() && globalPos.y() <= y + titleHeight;
    if (x <= globalPos.x() && globalPos.x() <= x + borderWidth)
        hit.edges |= Qt::LeftEdge;
    if (x + w - borderWidth <= globalPos.x() && globalPos.x() <= x + w)
        hit.edges |= Qt::RightEdge;
    if (y <= globalPos.y() && globalPos.y() <= y + borderWidth)
        hit.edges |= Qt::TopEdge;
    if (y + h - borderWidth <= globalPos.y() && globalPos.y() <= y + h)
        hit.edges |= Qt::BottomEdge;
    // True when any edge was hit, so a corner and a single side both count.
    hit.onEdges = hit.edges != Qt::Edges();
    return hit;
}

FramelessHelper::EdgeHit FramelessHelper::hitTest(const QPoint &globalPos, const QRect &frame)
{
    return hitTest(globalPos, frame, sharedBorderWidth, sharedTitleHeight);
}

// The usable area of each screen, inside which move and resize keep the title.
QList<QRect> FramelessHelper::availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

QRect FramelessHelper::keepTitleReachable(const QRect &start, const QRect &resized, Qt::Edges edges,
                                          const QSize &minimumSize)
{
    return WindowGeometry::keepTitleReachable(start, resized, edges, minimumSize, availableAreas(), sharedTitleHeight);
}

// Only mouse and hover events of registered widgets are handled, and every event is still passed
// on through the base class, so the widget receives it too.
bool FramelessHelper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    WindowData *data = dataFor(watched);
    if (!data)
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        handlePress(data, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release ends a press; another button's release during a drag leaves
        // it running.
        if (mouse->button() == Qt::LeftButton)
            handleRelease(data, data->widget->mapToGlobal(mouse->pos()));
        break;
    }
    case QEvent::MouseButtonDblClick:
        handleDoubleClick(data, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        handleMove(data, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::HoverMove:
        // The cursor keeps the shape it had at the press while dragging.
        if (d->resizable && !data->movePressed && !data->resizePressed)
            updateCursor(data, data->widget->mapToGlobal(static_cast<QHoverEvent *>(event)->pos()));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A band is used only when this helper has it on, the widget has one, and WindowFront reports that
// a resize should show one.
bool FramelessHelper::usesRubberBand(const WindowData *data) const
{
    return d->rubberBandOnResize && data->rubberBand && WindowFront::resizeShowsBand();
}

// A resize wins over a move: a press in a top corner, which is also in the title, resizes, unless
// the window is shown maximised or fullscreen, where it starts a move instead.
void FramelessHelper::handlePress(WindowData *data, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !(d->movable || d->resizable))
        return;
    QWidget *widget = data->widget;
    data->pressHit = hitTest(event->globalPos(), widget->frameGeometry());
    data->pressGlobalPos = event->globalPos();
    data->pressWindowPos = widget->pos();
    data->followingMouse = false;
    // Judged by the state WindowFront reports as shown, not by the widget's own windowState.
    const bool canResize = !(WindowFront::shownState(widget) & notResizableStates);
    if (canResize && data->pressHit.onEdges && d->resizable)
        data->resizePressed = true;
    else if (data->pressHit.inTitle && d->movable)
        data->movePressed = true;
    // A move is not started here but at the first drag motion in handleMove, so a plain click in
    // the title starts no platform move.
    if (!data->resizePressed)
        return;
    // Tried in order: a band the helper sizes and applies on release, a platform resize loop, or
    // the helper setting the geometry itself at each motion.
    if (usesRubberBand(data)) {
        data->rubberBand->setGeometry(widget->frameGeometry());
        data->rubberBand->show();
    } else if (WindowFront::startResize(widget, data->pressHit.edges)) {
        endAfterPlatformLoop(data, event->globalPos());
    } else {
        data->followingMouse = true;
    }
}

// Does nothing without a press this helper took; after a platform loop the flags are already
// cleared, so the motions that follow are ignored.
void FramelessHelper::handleMove(WindowData *data, QMouseEvent *event)
{
    if (!data->movePressed && !data->resizePressed)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a grab, a popup): it is over all the
        // same, and a stale press would start a move on a mere hover.
        handleRelease(data, event->globalPos());
        return;
    }
    if (data->resizePressed) {
        resizeTo(data, event->globalPos());
        return;
    }
    // The first motion of a title drag asks the platform to move the window; if it refuses, this
    // and each later motion move the window directly.
    if (data->followingMouse) {
        moveTo(data, event->globalPos());
    } else if (WindowFront::startMove(data->widget)) {
        endAfterPlatformLoop(data, event->globalPos());
    } else {
        data->followingMouse = true;
        moveTo(data, event->globalPos());
    }
}

// Also ends a band resize: the window takes the band's last geometry in one step.
void FramelessHelper::handleRelease(WindowData *data, const QPoint &globalPos)
{
    data->movePressed = false;
    data->resizePressed = false;
    data->followingMouse = false;
    updateCursor(data, globalPos);
    data->pressHit = EdgeHit();
    if (data->rubberBand && data->rubberBand->isVisible()) {
        data->rubberBand->hide();
        WindowFront::setFrameGeometry(data->widget, data->rubberBand->geometry());
    }
}

// Only a double click in the title strip toggles; the cursor is reset because the toggled window
// no longer matches the hover hit that shaped it.
void FramelessHelper::handleDoubleClick(WindowData *data, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !d->doubleClickMaximize)
        return;
    data->pressHit = hitTest(event->globalPos(), data->widget->frameGeometry());
    if (!data->pressHit.inTitle)
        return;
    QWidget *widget = data->widget;
    WindowFront::toggleMaximized(widget);
    widget->unsetCursor();
    data->cursorChanged = false;
}

void FramelessHelper::endAfterPlatformLoop(WindowData *data, const QPoint &globalPos)
{
    // From here the platform owns the mouse and the release goes to it, not
    // to this program. Without a release Qt keeps the pressed widget as the
    // receiver of every later mouse event, so hover and clicks on the other
    // widgets would stay dead until the next click: give Qt the release it
    // will not get.
    data->movePressed = false;
    data->resizePressed = false;
    data->followingMouse = false;
    data->pressHit = EdgeHit();
    QWindow *window = data->widget->windowHandle();
    if (!window)
        return;
    // Posted as a left-button release with no buttons still held, at the cursor in window
    // coordinates; it is queued, not delivered at once.
    const QPointF local = window->mapFromGlobal(globalPos);
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, QPointF(globalPos),
                                                        Qt::LeftButton, Qt::NoButton,
                                                        QGuiApplication::keyboardModifiers()));
}

// Example: pressed at global (500, 40) with the window at (200, 10); the mouse at (550, 60) asks
// for a window at (250, 30) before reachableFrame adjusts it.
void FramelessHelper::moveTo(WindowData *data, const QPoint &globalPos)
{
    // Without a window manager a maximised window has nowhere to go.
    if (data->widget->windowState() & notResizableStates)
        return;
    // The mouse can leave every screen's usable area (a panel, the corner
    // of a smaller screen): the window stays where its title can be grabbed.
    const QRect wanted(data->pressWindowPos + (globalPos - data->pressGlobalPos), data->widget->frameGeometry().size());
    data->widget->move(WindowGeometry::reachableFrame(wanted, availableAreas(), sharedTitleHeight).topLeft());
}

// Runs only while resizePressed is set; with neither a band nor mouse following, it changes
// nothing.
void FramelessHelper::resizeTo(WindowData *data, const QPoint &globalPos)
{
    QWidget *widget = data->widget;
    const bool banded = usesRubberBand(data);
    // The band's geometry, not its frame: a band given the frame geometry of
    // the window would otherwise grow by its own frame margins at every step.
    const QRect start = banded ? data->rubberBand->geometry() : widget->frameGeometry();
    // Moves the sides in pressHit.edges to the cursor within the widget's minimum and maximum
    // size; an invalid result keeps the previous geometry.
    QRect rect = WindowGeometry::resizedRect(start, data->pressHit.edges, globalPos, widget->minimumSize(), widget->maximumSize());
    if (!rect.isValid())
        return;
    rect = keepTitleReachable(start, rect, data->pressHit.edges, widget->minimumSize());
    if (banded)
        data->rubberBand->setGeometry(rect);
    else if (data->followingMouse)
        widget->setGeometry(rect);
}

// Sets a resize cursor only over an edge and unsets it once the hover leaves the edges;
// cursorChanged keeps the helper from unsetting a cursor it never set.
void FramelessHelper::updateCursor(WindowData *data, const QPoint &globalPos)
{
    QWidget *widget = data->widget;
    if (!d->resizable || (WindowFront::shownState(widget) & notResizableStates)) {
        if (data->cursorChanged) {
            widget->unsetCursor();
            data->cursorChanged = false;
        }
        return;
    }
    data->hoverHit = hitTest(globalPos, widget->frameGeometry());
    const Qt::CursorShape shape = WindowGeometry::cursorShapeFor(data->hoverHit.edges);
    if (shape != Qt::ArrowCursor) {
        widget->setCursor(shape);
        data->cursorChanged = true;
    } else if (data->cursorChanged) {
        widget->unsetCursor();
        data->cursorChanged = false;
    }
}
