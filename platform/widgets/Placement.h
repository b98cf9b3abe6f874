// Where a window opens: over the window it was opened from, and wholly on the screen.
#pragma once

class QWidget;

namespace widgets {

// Centres the window on its owner's frame (without an owner, on the screen) and then moves
// it, shrinking it first when it is larger and may be resized, into the available area of
// the owner's screen (the taskbar left out). Call before the window is shown.
void placeOver(QWidget* window, const QWidget* owner);

} // namespace widgets
