#include "windowgeometry.h"

namespace WindowGeometry {

QRect openingFrame(const QRect &available)
{
    const int width = qMax(smallestWidth, int(float(available.width()) * openingShare));
    const int height = qMax(smallestHeight, int(float(available.height()) * openingShare));
    // Centred, a window that fits across lies inside the area; one that is
    // wider sticks out equally on both sides, which keeps the title's start
    // and the close button as visible as they can be.
    const int x = available.x() + (available.width() - width) / 2;
    // A window taller than the area would start above it, out of reach, or,
    // for a screen above the primary, on another screen: its title bar goes
    // to the area's top.
    const int y = qMax(available.y(), available.y() + (available.height() - height) / 2);
    return QRect(x, y, width, height);
}

std::optional<QPoint> cascadePosition(const QRect &previous, const QSize &newSize, const QRect &available)
{
    const QPoint position = previous.topLeft() + QPoint(cascadeOffset, cascadeOffset);
    if (position.x() + newSize.width() <= available.x() + available.width()
        && position.y() + newSize.height() <= available.y() + available.height())
        return position;
    return std::nullopt;
}

namespace {

// The positions a frame of size may take on area with its title strip still
// to be grabbed there.
QRect reachableOrigins(const QSize &size, const QRect &area, int titleHeight)
{
    const int grip = qMin(qMin(size.width(), reachableTitleWidth), area.width());
    const int strip = qMax(1, qMin(qMin(size.height(), titleHeight), area.height()));
    return QRect(QPoint(area.left() - (size.width() - grip), area.top()),
                 QPoint(area.right() + 1 - grip, area.bottom() + 1 - strip));
}

} // namespace

QRect resizedRect(const QRect &start, Qt::Edges edges, const QPoint &globalPos, const QSize &minimumSize,
                  const QSize &maximumSize)
{
    QPoint topLeft = start.topLeft();
    QPoint bottomRight = start.bottomRight();
    if (edges & Qt::TopEdge)
        topLeft.setY(globalPos.y());
    if (edges & Qt::BottomEdge)
        bottomRight.setY(globalPos.y());
    if (edges & Qt::LeftEdge)
        topLeft.setX(globalPos.x());
    if (edges & Qt::RightEdge)
        bottomRight.setX(globalPos.x());
    QRect rect(topLeft, bottomRight);
    if (!rect.isValid())
        return QRect();
    const bool tooNarrow = minimumSize.width() > rect.width();
    const bool tooWide = maximumSize.width() > 0 && rect.width() > maximumSize.width();
    if (tooNarrow || tooWide) {
        if (edges & Qt::LeftEdge)
            rect.setLeft(start.left());
        else
            rect.setRight(start.right());
    }
    const bool tooLow = minimumSize.height() > rect.height();
    const bool tooHigh = maximumSize.height() > 0 && rect.height() > maximumSize.height();
    if (tooLow || tooHigh) {
        if (edges & Qt::TopEdge)
            rect.setTop(start.top());
        else
            rect.setBottom(start.bottom());
    }
    return rect;
}

QRect reachableFrame(const QRect &frame, const QList<QRect> &availableAreas, int titleHeight)
{
    QPoint best = frame.topLeft();
    int bestDistance = -1;
    for (const QRect &area : availableAreas) {
        if (area.isEmpty())
            continue;
        const QRect origins = reachableOrigins(frame.size(), area, titleHeight);
        const QPoint candidate(qBound(origins.left(), frame.x(), origins.right()),
                               qBound(origins.top(), frame.y(), origins.bottom()));
        const int distance = (candidate - frame.topLeft()).manhattanLength();
        if (bestDistance < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return QRect(best, frame.size());
}

bool isReachable(const QRect &frame, const QList<QRect> &availableAreas, int titleHeight)
{
    return reachableFrame(frame, availableAreas, titleHeight) == frame;
}

Qt::CursorShape cursorShapeFor(Qt::Edges edges)
{
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect keepTitleReachable(const QRect &start, const QRect &resized, Qt::Edges edges, const QSize &minimumSize,
                         const QList<QRect> &areas, int titleHeight)
{
    // A window that was out of reach already is not held back.
    if (isReachable(resized, areas, titleHeight) || !isReachable(start, areas, titleHeight))
        return resized;
    if (edges & Qt::TopEdge) {
        // The top follows the mouse: it stops where the strip is still in reach.
        QRect stopped = resized;
        stopped.setTop(reachableFrame(resized, areas, titleHeight).top());
        if (stopped.height() >= minimumSize.height() && isReachable(stopped, areas, titleHeight))
            return stopped;
    }
    return start;
}

} // namespace WindowGeometry
