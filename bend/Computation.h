// "&berechnen" on either tab: the pure computations run over the working view.
#pragma once

#include "platform/Cursor.h"

#include <array>
#include <optional>

namespace bend {

using Num = std::optional<double>; // an empty field, or a text that is not a number

// Values of the main window that the computations read.
struct JobValues {
    bool absolut = false; // coordinates typed as absolute values
    Num r;                // bend radius, mm
    Num d;                // tube diameter, mm
    Num s;                // stretch, percent
    bool bendRight = false; // "Biegerichtung rechts"
    bool twistCcw = false;  // "Verdrehwinkel gegen Uhrzeigersinn"
};

struct RunOutcome {
    std::optional<double> fakt;      // new display factor; empty: keep the old one
    std::optional<double> maxLength; // greatest straight length found
};

// Sorts the view by Nr, computes the bending table from the points, writes every row in
// one transaction and leaves the view on its first row. running_abs ends at the absolute
// position of the last row.
RunOutcome run_bending_table(db::Cursor& view, const JobValues& job,
                             std::array<double, 3>& running_abs);

// The same for a bending table typed as length, rotation and bend.
RunOutcome run_ybc_marks(db::Cursor& view, const JobValues& job);

} // namespace bend
