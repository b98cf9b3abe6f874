// A tube's pieces as read from a model (plain data) and the centre line put together from them.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace exchange {

using Vec3 = std::array<double, 3>;

// The centre line of one cylindrical face: its two ends on the axis, and its radius.
struct StraightFace {
    Vec3 start{}, end{};
    double radius = 0;
};

// The centre line of one toroidal face: an arc about `centre`, turning counter-clockwise about
// the unit `normal` by `sweep` radians from `start`; bend radius and tube radius in mm.
struct BendFace {
    Vec3 centre{}, normal{}, start{}, end{}, middle{};
    double sweep = 0;
    double bendRadius = 0;
    double tubeRadius = 0;
};

// One bent tube: the points a user would type (the two free ends and, between them, the
// corners where the axes of consecutive straight pieces meet), all in mm.
struct TubeLine {
    std::vector<Vec3> points;
    std::optional<double> bendRadius; // empty for a tube without a bend
    double diameter = 0;
};

// Either the tube or a German sentence saying why the model is not one bent tube.
struct TubeImport {
    std::optional<TubeLine> tube;
    QString error;
};

// Orders the faces along the tube and computes its corner points. Faces that repeat another
// (the two halves of a seam, the inner wall of a hollow tube) count once with the larger
// radius; straight faces in line and arcs of one bend are joined.
TubeImport assembleTube(const std::vector<StraightFace>& straights,
                        const std::vector<BendFace>& bends);

} // namespace exchange
