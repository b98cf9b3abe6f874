// Values the coordinate entry derives while a point is typed.
#include "bend/CoordinateEntry.h"

#include "platform/NumberText.h"

#include <cmath>

namespace bend {

SketchOffsets sketch_offsets(double x) {
    const double pi = 4.0 * std::atan(1.0);
    const double c = std::cos(45.0 * pi / 180.0);
    return {num::roundHalfEven(x * 0.5 * c * -1.0, 2), num::roundHalfEven(x * 0.5 * c, 2)};
}

double provisional_absolute(double runningAbs, double increment) {
    return runningAbs + increment;
}

} // namespace bend
