// Values the coordinate entry derives while a point is typed: sketch offsets, provisional
// absolutes, and whole rows as typing them would leave them.
#pragma once

#include "bend/PointsText.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace bend {

// Offsets of an incremental X value in the oblique sketch (X drawn at 45 degrees at half
// scale), each rounded to 2 decimals, halves to even.
struct SketchOffsets {
    double xx = 0; // horizontal
    double xy = 0; // vertical
};
SketchOffsets sketchOffsets(double x);

// The absolute coordinate reached by one more incremental step; not rounded.
double provisionalAbsolute(double runningAbs, double increment);

// A point row as "&neu" and the coordinate fields store it when its values are typed.
struct EnteredPoint {
    double nr = 0;
    std::array<double, 3> inc{0, 0, 0}; // X, Y, Z
    std::array<double, 3> abs{0, 0, 0}; // XA, YA, ZA
    SketchOffsets sketch;               // XX, XY
    // Whether X gave the offsets: a step of 0 gives none, and a row typed keeps those it had
    // (a new row 0, as "&neu" leaves it).
    bool sketched = false;
};

// The number for a point without one: the next whole number after the highest in the table
// (1 in a table without numbers).
double nextPointNumber(std::optional<double> highest);

// The rows of points appended after the table's last row. In incremental mode X, Y, Z are the
// values given, the absolutes run on from running_abs (which is left at the last one) and X
// gives the sketch offsets; in absolute mode XA, YA, ZA are the values given and the
// incremental ones stay 0. Points appended after others (highestNr given) are numbered on
// from the highest in their order, whatever numbers they bring; into a table without points
// they keep their own, and those without one are numbered on from the highest so far.
std::vector<EnteredPoint> enteredPoints(const std::vector<PointLine>& points, bool absolut,
                                        std::optional<double> highestNr,
                                        std::array<double, 3>& running_abs);

// The first number that two points of a table bring, when they are to keep their own
// numbers (nothing when none repeats). Two bends under one number would be bent in an order
// nobody chose, so such a table is refused.
std::optional<double> repeatedNumber(const std::vector<PointLine>& points);
// "Die Biegung-Nr. <nr> steht zweimal in der Tabelle. ..." for a table that is refused so.
QString repeatedNumberText(double nr);

} // namespace bend
