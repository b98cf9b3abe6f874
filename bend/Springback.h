// Springback: the angle to set on the machine for a wanted bend angle, from measured points.
#pragma once

#include <vector>

namespace bend {

// One measured pair: bent with `machine` set, the tube sprang back to `wanted`.
struct SpringbackPoint {
    double wanted = 0;
    double machine = 0;
    bool operator==(const SpringbackPoint&) const = default;
};

// The machine angle for a wanted angle: linear between the points (in any order), through
// 0 -> 0, beyond the last point along the last segment's slope; one point is a proportional
// law; without points the wanted angle itself. A point at 0 or below and a second point at the
// same wanted angle are left out (the first of them counts). A negative wanted angle is set as
// the mirror of its size.
double machineAngle(const std::vector<SpringbackPoint>& points, double wanted);

// The same to a hundredth of a degree, finer than any machine is set: what the grid, the
// export and the worksheet show.
double shownMachineAngle(const std::vector<SpringbackPoint>& points, double wanted);

} // namespace bend
