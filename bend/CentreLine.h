// A tube's centre line taken over into the working table as absolute points.
#pragma once

#include "bend/BendTable.h"
#include "bend/Computation.h"
#include "platform/Cursor.h"

#include <array>
#include <vector>

namespace bend {

using Point3 = std::array<double, 3>;

// The rows a user would type for the centre line from `points[0]` through the others: the
// table's first segment starts at the origin, so every point is taken relative to the first
// one and the first point itself gets no row. Each row holds the point (XA, YA, ZA) and its
// step from the point before (X, Y, Z), both rounded to a millionth of a millimetre.
std::vector<PointResult> centreLineRows(const std::vector<Point3>& points);

// Replaces every row of the view with the rows of `centreLineRows`, numbered 1, 2, ...,
// in one transaction: the file gets all of them or keeps its old rows, which the view then
// shows again. Fewer than two points change nothing.
StoreResult replaceWithCentreLine(db::Cursor& view, const std::vector<Point3>& points,
                                  db::Error& error);

} // namespace bend
