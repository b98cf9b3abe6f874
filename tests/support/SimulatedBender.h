// A bending machine as the tests imagine it: machine values in, the measured points of the part
// it bends out, with its springback, its feed and twist errors and the noise of the measuring arm.
#pragma once

#include "bend/MeasuredPart.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace support {

using Point = std::array<double, 3>;

struct SimulatedBender {
    double radius = 40; // mm, the die's centre-line radius
    // The angle the tube keeps after it was bent with the machine set to `set`, per material.
    std::map<QString, std::function<double(double set)>> springback;
    double feedScale = 1; // the feed the machine makes for a feed asked: feed * scale + offset
    double feedOffset = 0;
    double twistError = 0; // degrees added to every twist asked
    double noise = 0;      // each coordinate measured up to this far off (mm), either way
    unsigned seed = 1;
    // Where the part lies while it is measured: turned about an axis, then moved.
    Point axis{0, 0, 1};
    double turn = 0; // degrees
    Point offset{0, 0, 0};

    // The points where the straights of the bent part meet, the free ends included, measured
    // from the part's first end. A row of angle 0 feeds without bending.
    std::vector<Point> bend(const std::vector<bend::MachineRow>& rows,
                            const QString& material) const;
};

// The exact part of a table: feeds, twists (about the tube, right-handed) and bend angles, one
// each a row, with no machine between; what the design's points are made from.
std::vector<Point> exactPart(const std::vector<std::array<double, 3>>& feedTwistAngle,
                             double radius);

// The points as a measuring arm writes them: "Nr;X;Y;Z" with decimal commas, a header line.
QString armCsv(const std::vector<Point>& points);

} // namespace support
