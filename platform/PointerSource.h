// Where the mouse cursor is on the screen, in screen pixels; tests can pin it to a fixed point.
#pragma once

#include <QPoint>

namespace pointer {

// The cursor position in screen pixels: the system cursor unless a fixed point is set.
QPoint position();

// Pins position() to the given point until clearFixed(); lets tests drive drags exactly.
void setFixed(const QPoint& screenPos);
void clearFixed();

} // namespace pointer
