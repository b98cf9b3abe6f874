// Values the coordinate entry derives while a point is typed.
#include "bend/CoordinateEntry.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"

#include <algorithm>
#include <cmath>

namespace bend {

SketchOffsets sketchOffsets(double x) {
    // Positive X is drawn to the lower-number side horizontally and upwards in value vertically: x
    // = 100 gives 100 * 0.5 * 0.7071 = 35.355, so xx = -35.36 and xy = 35.36.
    const double c = std::cos(45.0 * num::kPi / 180.0);
    return {num::roundHalfEven(x * 0.5 * c * -1.0, 2), num::roundHalfEven(x * 0.5 * c, 2)};
}

double provisionalAbsolute(double runningAbs, double increment) {
    return runningAbs + increment;
}

double nextPointNumber(std::optional<double> highest) {
    // Rounding down before adding 1 also gives a whole number after a fractional one: 3.5 leads to
    // 4, as does 3.
    return highest ? std::floor(*highest) + 1 : 1;
}

std::vector<EnteredPoint> enteredPoints(const std::vector<PointLine>& points, bool absolut,
                                        std::optional<double> highestNr,
                                        std::array<double, 3>& running_abs) {
    std::vector<EnteredPoint> rows;
    rows.reserve(points.size());
    // A table's own numbers would interleave its points with those already there: they count
    // only in a table without points.
    const bool ownNumbers = !highestNr;
    for (const PointLine& point : points) {
        EnteredPoint row;
        // highestNr is this function's own copy and grows with the loop, so ownNumbers had to be
        // settled before it. In a table without points, the numbers 5, none, 2, none become 5, 6,
        // 2, 7.
        row.nr = point.nr && ownNumbers ? *point.nr : nextPointNumber(highestNr);
        if (!highestNr || row.nr > *highestNr) highestNr = row.nr;
        if (absolut) {
            // running_abs stays untouched here, and the row is not marked as sketched.
            row.abs = point.xyz;
        } else {
            row.inc = point.xyz;
            // Typing "0" into X leaves the offsets "&neu" set.
            if (point.xyz[0] != 0) {
                row.sketch = sketchOffsets(point.xyz[0]);
                row.sketched = true;
            }
            for (size_t axis = 0; axis < 3; ++axis) {
                row.abs[axis] = provisionalAbsolute(running_abs[axis], point.xyz[axis]);
                // Carried into the next point: from 10, steps of 5 and -2 give 15 and 13.
                // JobDocument::rowsEnd discards the rows and uses just this end position.
                running_abs[axis] = row.abs[axis];
            }
        }
        rows.push_back(row);
    }
    return rows;
}

std::optional<double> repeatedNumber(const std::vector<PointLine>& points) {
    std::vector<double> seen;
    for (const PointLine& point : points) {
        if (!point.nr) continue;
        // Numbers match only when exactly equal, and the earliest second occurrence decides: 1, 2,
        // 2, 1 returns 2.
        if (std::find(seen.begin(), seen.end(), *point.nr) != seen.end()) return point.nr;
        seen.push_back(*point.nr);
    }
    return std::nullopt;
}

QString repeatedNumberText(double nr) {
    return QStringLiteral("Die Biegung-Nr. %1 steht zweimal in der Tabelle. Jede Biegung braucht "
                          "eine eigene Nummer; die Tabelle wurde nicht übernommen.")
        .arg(num::toText(nr));
}

} // namespace bend
