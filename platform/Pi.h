// The circle constant as the program computes it, and the decimal value two routes keep.
#pragma once

#include <cmath>

namespace num {

inline const double kPi = 4.0 * std::atan(1.0);

// The Y-B-C marks and the mouse rotation have always worked with this decimal value of pi;
// their results keep it.
inline constexpr double kPiDecimal = 3.14159265358979;

} // namespace num
