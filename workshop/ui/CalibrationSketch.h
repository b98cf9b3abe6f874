// The calibration window's sketch of the bent test piece.
#pragma once

#include <QPixmap>

namespace workshop {

// An L: the upright leg "1" with an arrow head at its free end, the lying leg "2", a circle
// at the bend.
QPixmap testPieceSketch();

} // namespace workshop
