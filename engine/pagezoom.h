#pragma once

class QKeyEvent;

// Zoom by keys, in the steps browsers take (90 %, 100 %, 110 %, 125 % ...).
// Ctrl+wheel zooms the same page factor in steps of its own, and the keys
// go on from wherever the wheel left it.
namespace PageZoom {

enum Command { None, In, Out, Reset };

// Ctrl with +, = or the keypad's +; Ctrl with - ; Ctrl with 0.
Command commandFor(const QKeyEvent &event);
// The factor after command, from factor.
double stepped(double factor, Command command);

} // namespace PageZoom
