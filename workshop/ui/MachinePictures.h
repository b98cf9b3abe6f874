// The machine window's two illustrations: the axis directions and the labelled machine box.
#pragma once

#include <QPixmap>

namespace workshop {

// X+ to the left, Y+ down, Z+ towards the viewer.
QPixmap axisCrossPicture();

// The box in perspective, corners P1..P8, the origin 0,0,0 in the middle of the edge P1-P2
// and the tube's feed direction m along that edge.
QPixmap machineBoxPicture();

} // namespace workshop
