// Overlapping bends: a negative feed means the bend before and the bend after share tube.
#pragma once

#include "bend/BendTable.h" // Num

#include <QString>
#include <QVariant>
#include <optional>

namespace bend {

// By how many millimetres the two bends around a straight overlap: the size of a negative
// feed. No value when the feed is not negative (or empty).
std::optional<double> overlapOfFeed(Num mzb);

// The sentence that says so, with the millimetres as the grid shows numbers; empty when the
// bends do not overlap.
QString overlapWarning(Num mzb);

// The same for the 3D view, about the bend with the number `nr` (a row's Nr text).
QString overlapNotice(const QString& nr, Num mzb);

// The overlap a cell of the working table shows: for a negative feed in the column `mzb`, the
// millimetres and the warning. No value for every other cell; how a grid marks it is its own.
struct CellOverlap {
    double mm = 0;
    QString warning;
};
std::optional<CellOverlap> overlapOfCell(const QString& column, const QVariant& value);

} // namespace bend
