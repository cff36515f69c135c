#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a store window opens, where the next one cascades to, where a window
// goes when its user drags its edges or its title strip, and what keeps it
// within reach: arithmetic on rectangles only, the same for every platform.
namespace WindowGeometry {

// A new window takes this share of its screen's available area across and
// down, and never less than the smallest size.
constexpr float openingShare = 0.6225f;
constexpr int smallestWidth = 696;
constexpr int smallestHeight = 446;
// The frame a new window opens with on a screen's available area: centred,
// with its title bar inside the area even where the window is taller.
QRect openingFrame(const QRect &available);

constexpr int cascadeOffset = 30;
// Where a new window of newSize goes after previous: cascadeOffset pixels
// right and down, if it then stays inside available; otherwise nowhere (it
// keeps its place).
std::optional<QPoint> cascadePosition(const QRect &previous, const QSize &newSize, const QRect &available);

// The frame after dragging the given edges of start to globalPos. An
// invalid (null) result means the drag went past the opposite side and the
// frame should stay as it is. A side whose move would break the minimum or
// maximum size stays where it was.
QRect resizedRect(const QRect &start, Qt::Edges edges, const QPoint &globalPos, const QSize &minimumSize,
                  const QSize &maximumSize = QSize());

// Where frame has to go so that its title strip can still be grabbed:
// the whole strip's height, and reachableTitleWidth of its width (all of
// a narrower one), on one of the available areas. The nearest such
// place; frame itself when it is reachable or there are no areas.
QRect reachableFrame(const QRect &frame, const QList<QRect> &availableAreas, int titleHeight);
bool isReachable(const QRect &frame, const QList<QRect> &availableAreas, int titleHeight);
constexpr int reachableTitleWidth = 100;

// The resize cursor for edges; Qt::ArrowCursor where there is none.
Qt::CursorShape cursorShapeFor(Qt::Edges edges);

// resized, unless it would take the title strip of start out of reach of
// areas: then the top stops where the strip is still in reach, or the frame
// stays at start. A frame out of reach already is not held back.
QRect keepTitleReachable(const QRect &start, const QRect &resized, Qt::Edges edges, const QSize &minimumSize,
                         const QList<QRect> &areas, int titleHeight);

} // namespace WindowGeometry
