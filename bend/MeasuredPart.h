// A bent part as measured, compared bend by bend with its design, and the corrections it gives.
#pragma once

#include "bend/BendTable.h"
#include "bend/Springback.h"
#include "bend/TableCsv.h" // TableRow

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace bend {

// How far a measured value may lie from the design's and still count as good.
struct Tolerances {
    double feed = 0.5;  // mm
    double angle = 0.5; // degrees, for twist and bend alike
};

// What the machine is set to for one row beyond the design's table: added to its feed and twist.
struct RowCorrection {
    double nr = 0;
    double feed = 0;  // mm
    double twist = 0; // degrees
    bool operator==(const RowCorrection&) const = default;
};

// The values a machine is set to for one row of the design: its feed and twist with the job's
// corrections added, and the bend angle the springback points ask for.
struct MachineRow {
    double nr = 0;
    double feed = 0;
    double twist = 0;
    double angle = 0;  // to set on the machine
    double wanted = 0; // the design's bend angle
};

// One row of the design and of the part as measured, with the differences (measured minus design).
struct ComparedRow {
    double nr = 0;
    std::array<double, 3> design{0, 0, 0};   // feed, twist, bend angle
    std::array<double, 3> measured{0, 0, 0}; // the same, from the part
    double feedDifference() const { return measured[0] - design[0]; }
    double twistDifference() const; // the shorter way round, within -180..180
    double angleDifference() const { return measured[2] - design[2]; }
    bool bends() const { return design[2] != 0 || measured[2] != 0; }
};

struct PartComparison {
    std::vector<ComparedRow> rows; // in the design's order
    QString error;                 // German; the rows are empty then
    bool ok() const { return error.isEmpty(); }
};

// Which of a row's three values lie within the tolerances: feed, twist, bend angle.
std::array<bool, 3> withinTolerance(const ComparedRow& row, const Tolerances& tolerances);
// Every value of every row within the tolerances.
bool partWithinTolerance(const PartComparison& comparison, const Tolerances& tolerances);

// The design's table (its rows in Nr order, computed) against the measured centre line: the
// points where the straights of the part meet, from one free end to the other, in any position
// and turn in space. The part's own table is computed with the job's values, so feeds, twists
// and bend angles are compared as the machine makes them and do not depend on where the part
// lay. A part measured from its other end is taken the right way round. A design row without
// feed, twist or bend, or a part with another number of points than the design has rows plus
// its start, gives an error.
PartComparison compareMeasuredPart(const std::vector<TableRow>& design,
                                   const std::vector<std::array<double, 3>>& measured,
                                   const JobValues& job);

// Whether the design's table is still the one the comparison was made with: the same rows
// with the same feeds, twists and bend angles.
bool sameDesign(const PartComparison& comparison, const std::vector<TableRow>& design);

// What the machine is set to for each row of the design (rows without a feed, twist or bend
// are left out): feed and twist with the corrections of the row's Nr added, the bend angle
// through the springback points.
std::vector<MachineRow> machineRows(const std::vector<TableRow>& design,
                                    const std::vector<SpringbackPoint>& springback,
                                    const std::vector<RowCorrection>& corrections);

// A row's feed or twist as the machine is set to it: the table's value with the correction of
// the row's Nr added (none: nothing added), to a hundredth, as the grid and the worksheet show it.
double correctedFeed(const std::vector<RowCorrection>& corrections, double nr, double feed);
double correctedTwist(const std::vector<RowCorrection>& corrections, double nr, double twist);

// The corrections a measured part gives, for the next part to come out as designed.
struct PartCorrection {
    std::vector<SpringbackPoint> springback; // every point of the machine and material after it
    std::vector<SpringbackPoint> added;      // the points set by this part (one per bend angle)
    std::vector<RowCorrection> corrections;  // every row's feed and twist correction after it
};

// From a part bent with `springback` and `corrections` in force: each bend's springback point
// becomes (design angle -> angle set + design angle - measured angle), replacing a point for
// that angle (bends of one angle share one point, from their mean); each row's feed and twist
// corrections grow by the design value less the measured one. Points for other angles stay.
PartCorrection correctionFrom(const PartComparison& comparison,
                              const std::vector<SpringbackPoint>& springback,
                              const std::vector<RowCorrection>& corrections);

} // namespace bend
