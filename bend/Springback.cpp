// The springback law between measured points: interpolation and extrapolation.
#include "bend/Springback.h"

#include <algorithm>
#include <cmath>

namespace bend {

double machineAngle(const std::vector<SpringbackPoint>& points, double wanted) {
    if (wanted < 0) return -machineAngle(points, -wanted);
    std::vector<SpringbackPoint> law{{0, 0}};
    for (const SpringbackPoint& p : points) {
        if (!(p.wanted > 0) || !std::isfinite(p.wanted) || !std::isfinite(p.machine)) continue;
        const bool known = std::any_of(
            law.begin(), law.end(), [&](const SpringbackPoint& q) { return q.wanted == p.wanted; });
        if (!known) law.push_back(p);
    }
    if (law.size() == 1) return wanted;
    std::sort(law.begin(), law.end(), [](const SpringbackPoint& a, const SpringbackPoint& b) {
        return a.wanted < b.wanted;
    });
    // The segment that holds the angle, or the last one beyond the last point.
    size_t upper = 1;
    while (upper + 1 < law.size() && law[upper].wanted < wanted)
        ++upper;
    const SpringbackPoint& a = law[upper - 1];
    const SpringbackPoint& b = law[upper];
    return a.machine + (wanted - a.wanted) * (b.machine - a.machine) / (b.wanted - a.wanted);
}

double shownMachineAngle(const std::vector<SpringbackPoint>& points, double wanted) {
    const double rounded = std::round(machineAngle(points, wanted) * 100) / 100;
    return rounded == 0 ? 0.0 : rounded; // no "-0"
}

} // namespace bend
