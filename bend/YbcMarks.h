// Absolute twists, marks and feeds of a bending table typed as length, rotation and bend.
#pragma once

#include "bend/BendTable.h"

#include <vector>

namespace bend {

// One row as the Y-B-C route reads it: the typed length, twist and bend, and the computed
// columns as they stand (a step that cannot be done leaves its column as it was).
struct YbcRow {
    Num blxyz, vw, bw; // length, rotation before the bend, bend angle
    Num vwa, m;
};

// New values of one row; an empty member means "leave the column as it was".
struct YbcResult {
    Num vwa, m, mzb;
    Num biegeradius, rohrdurch, streckung;
};

struct YbcMarksResult {
    std::vector<YbcResult> rows; // one per input row, same order
    Num fakt;                    // display factor; empty: keep the old one
    Num maxLength;               // greatest length; empty when no row has one
};

// Rows in ascending Nr. The absolute twist is the plain running sum of the twists from the
// first row's own (neither wrapped into 0..360 nor reset); marks and feeds as in the
// bending table. The direction options play no part here. No coordinates are touched.
YbcMarksResult compute_ybc_marks(const std::vector<YbcRow>& rows, const JobValues& job);

} // namespace bend
