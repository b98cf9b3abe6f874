// A machine's limits and the bends of a table that break them, with the reason in German.
#pragma once

#include "bend/TableCsv.h" // TableRow

#include <QString>
#include <optional>
#include <vector>

namespace bend {

// What a machine can bend; a limit not given is not checked.
struct MachineLimits {
    std::optional<double> minStraight; // mm the clamp needs straight before a bend
    std::optional<double> maxBend;     // degrees
    std::optional<double> maxLength;   // mm of tube, its stretched length
    bool any() const { return minStraight || maxBend || maxLength; }
};

// One row that breaks a limit: its Nr as the grid shows it and every reason, one a line.
struct LimitMark {
    QString nr;
    QString reason;
    bool operator==(const LimitMark&) const = default;
};

// The rows, in the order given, that break a limit: a bend (a bend angle other than 0) whose
// feed before it is shorter than the clamp needs, a bend angle larger than the machine bends
// (by its size), and, on the last row, a tube longer than the machine takes (its last mark).
std::vector<LimitMark> limitMarks(const std::vector<TableRow>& rows, const MachineLimits& limits);

} // namespace bend
