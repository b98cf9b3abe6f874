// The bending table computed from the points of a tube's centre line (plain data in and out).
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace bend {

using Num = std::optional<double>; // an empty field, or a text that is not a number

// Values of the main window that the computations read.
struct JobValues {
    bool absolut = false;   // coordinates typed as absolute values
    Num r;                  // bend radius, mm
    Num d;                  // tube diameter, mm
    Num s;                  // stretch, percent
    bool bendRight = false; // "Biegerichtung rechts"
    bool twistCcw = false;  // "Verdrehwinkel gegen Uhrzeigersinn"
};

// One row of the working table as the computation reads it. The computed columns come in
// too: a step that cannot be done leaves its column as it was, and later steps read the
// row as it then stands.
struct PointRow {
    Num x, y, z;    // segment vector from the previous point (incremental)
    Num xa, ya, za; // the point itself (absolute)
    Num blxyz, bw, vw, vwa, m;
};

// New values of one row; an empty member means "leave the column as it was".
struct PointResult {
    Num x, y, z, xa, ya, za;
    Num biegeradius, rohrdurch, streckung;
    Num blxyz, bw, vw, vwa, m, mzb;
};

struct BendTableResult {
    std::vector<PointResult> rows; // one per input row, same order
    Num fakt;                      // display factor; empty: keep the old one
    Num maxLength;                 // greatest straight length; empty when no row has one
    std::array<double, 3> running_abs{0.0, 0.0, 0.0}; // absolute position of the last row
};

// Rows in ascending Nr. Coordinates are completed after the entry mode, then lengths,
// bend angles (0..180), twists, absolute twists (kept within 0..360), marks and feeds.
//
// Degenerate geometry, chosen so that the workshop still gets a tube it can bend:
// - A zero-length segment (a repeated point, or a first point at the origin) has no
//   direction. Its row does nothing: length 0, bend 0, twist 0, feed 0, and the mark of
//   the row before (the same place on the tube). The bend at that point is measured
//   between the nearest segments before and after it that have a length and shown on the
//   row of the segment before, and marks and feeds run on past the repeated point as if
//   it were not there.
// - A bend of 0 or 180 degrees has no plane of its own: its twist is 0 and the twist of
//   the next bend is measured from the last bend that had a plane.
// - The point numbers only order the rows; a number below 1 changes nothing.
// No value that is not finite is ever produced: such a step is skipped like any other.
BendTableResult compute_bending_table(const std::vector<PointRow>& rows, const JobValues& job);

// The job values with every value that is not a finite number made empty: such a value
// reads like a field that holds no number.
JobValues finiteJob(JobValues job);

// Values carried from one row's bend to the next when marks and feeds are computed.
struct MarkCarry {
    Num mark = 0.0;    // mark of the previous row as stored (rounded)
    Num arc = 0.0;     // arc length of the previous bend
    Num tangent = 0.0; // tangent length of the previous bend
};

struct RowMarks {
    Num m, mzb;
};

// Mark and feed of one row from its straight length L, its bend angle bw and the arc of
// that bend at the bend radius (before the stretch s in percent is taken off), with the
// bend radius r and the caller's value of pi. oldMark is the row's mark before the step;
// it is carried on when no new mark can be computed.
RowMarks markRow(Num length, Num bw, Num arc, Num r, Num s, double pi, Num oldMark,
                 MarkCarry& carry);

} // namespace bend
