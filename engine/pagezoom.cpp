#include "pagezoom.h"

#include <QKeyEvent>

#include <iterator>

namespace PageZoom {

namespace {

// Qt WebEngine takes factors from 0.25 to 5.
const double levels[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
// The wheel's steps land between levels; a factor this close counts as on one.
constexpr double onLevel = 0.005;

} // namespace

Command commandFor(const QKeyEvent &event)
{
    // Shift is part of typing "+" on most layouts.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier)
        return None;
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return In;
    case Qt::Key_Minus:
        return Out;
    case Qt::Key_0:
        return Reset;
    default:
        return None;
    }
}

double stepped(double factor, Command command)
{
    switch (command) {
    case In:
        for (double level : levels) {
            if (level > factor + onLevel)
                return level;
        }
        return std::end(levels)[-1];
    case Out:
        for (auto level = std::rbegin(levels); level != std::rend(levels); ++level) {
            if (*level < factor - onLevel)
                return *level;
        }
        return levels[0];
    case Reset:
        return 1.0;
    case None:
        break;
    }
    return factor;
}

} // namespace PageZoom
