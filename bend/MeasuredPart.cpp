// Comparing a measured part with its design, and the corrections for the next part.
#include "bend/MeasuredPart.h"

#include "bend/CentreLine.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bend {

namespace {

// Two measured corners closer than this are one point measured twice, not a straight.
constexpr double kSamePlace = 0.001; // mm

// The feed, twist and bend of each row of a computed table; none when a row lacks one.
std::optional<std::vector<std::array<double, 3>>> tableValues(const std::vector<TableRow>& rows) {
    std::vector<std::array<double, 3>> values;
    for (const TableRow& row : rows) {
        // One incomplete row voids the whole table, so that entry i of the result belongs to row
        // i.
        if (!row.mzb || !row.vw || !row.bw) return std::nullopt;
        values.push_back({*row.mzb, *row.vw, *row.bw});
    }
    return values;
}

// Turns measured points into feed, twist and bend by the same table computation a design goes
// through, so both sides can be compared value by value. Gives none when a computed row lacks one
// of the three.
std::optional<std::vector<std::array<double, 3>>>
measuredValues(const std::vector<std::array<double, 3>>& points, const JobValues& job) {
    JobValues absolute = job;
    // The rows below carry absolute coordinates, so the flag is set on a copy, whatever the job
    // itself says.
    absolute.absolut = true;
    std::vector<PointRow> rows;
    for (const PointResult& r : centreLineRows(points)) {
        PointRow row;
        row.xa = r.xa;
        row.ya = r.ya;
        row.za = r.za;
        rows.push_back(row);
    }
    const BendTableResult table = compute_bending_table(rows, absolute);
    std::vector<std::array<double, 3>> values;
    for (const PointResult& r : table.rows) {
        if (!r.mzb || !r.vw || !r.bw) return std::nullopt;
        values.push_back({*r.mzb, *r.vw, *r.bw});
    }
    return values;
}

// Brings an angle into the range above -180 up to and including 180. fmod keeps the sign and
// leaves less than a full turn, so one shift is enough: 350 becomes -10, and -180 becomes 180.
double wrapped(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// Adds millimetres and degrees as plain numbers. The sum only serves to rank two readings of the
// same part against each other.
double misfit(const std::vector<ComparedRow>& rows) {
    double sum = 0;
    for (const ComparedRow& r : rows)
        sum += std::abs(r.feedDifference()) + std::abs(r.twistDifference()) +
               std::abs(r.angleDifference());
    return sum;
}

// Reads the three lists by one index, so both value lists need at least as many entries as the
// design. A row without a Nr takes its position, counted from 1.
std::vector<ComparedRow> paired(const std::vector<TableRow>& design,
                                const std::vector<std::array<double, 3>>& designValues,
                                const std::vector<std::array<double, 3>>& measured) {
    std::vector<ComparedRow> rows;
    for (size_t i = 0; i < design.size(); ++i)
        rows.push_back({design[i].nr.value_or(double(i + 1)), designValues[i], measured[i]});
    return rows;
}

// The first entry with exactly this Nr wins. The pointer leads into the caller's vector and holds
// only while that is unchanged; null means no correction.
const RowCorrection* correctionOf(const std::vector<RowCorrection>& corrections, double nr) {
    for (const RowCorrection& c : corrections)
        if (c.nr == nr) return &c;
    return nullptr;
}

// Angles that a machine cannot tell apart are one springback point.
double pointKey(double angle) {
    // Rounds to a hundredth: 45.004 shares the key 45 with 45.0, while 45.006 gets 45.01.
    return std::round(angle * 100) / 100;
}

} // namespace

double ComparedRow::twistDifference() const {
    // Designed 170 and measured -170 differ by -340 as plain numbers, which wraps to 20.
    return wrapped(measured[1] - design[1]);
}

std::array<bool, 3> withinTolerance(const ComparedRow& row, const Tolerances& tolerances) {
    // A hair of slack, so that a difference shown as the tolerance itself counts as within it.
    constexpr double kSlack = 1e-9;
    return {std::abs(row.feedDifference()) <= tolerances.feed + kSlack,
            std::abs(row.twistDifference()) <= tolerances.angle + kSlack,
            std::abs(row.angleDifference()) <= tolerances.angle + kSlack};
}

bool partWithinTolerance(const PartComparison& comparison, const Tolerances& tolerances) {
    // A failed comparison has no rows, and all_of is true for an empty list, so the error must be
    // tested first.
    if (!comparison.ok()) return false;
    return std::all_of(comparison.rows.begin(), comparison.rows.end(), [&](const ComparedRow& r) {
        const std::array<bool, 3> in = withinTolerance(r, tolerances);
        return in[0] && in[1] && in[2];
    });
}

PartComparison compareMeasuredPart(const std::vector<TableRow>& design,
                                   const std::vector<std::array<double, 3>>& measured,
                                   const JobValues& job) {
    PartComparison out;
    if (design.empty()) {
        out.error = QStringLiteral("Der Auftrag hat keine Biegetabelle.");
        return out;
    }
    const auto designValues = tableValues(design);
    if (!designValues) {
        out.error = QStringLiteral("Die Biegetabelle des Auftrags ist nicht vollständig "
                                   "berechnet; bitte zuerst „berechnen“.");
        return out;
    }
    // Each row ends at one point and the tube's start adds one more: 4 rows need 5 points.
    if (measured.size() != design.size() + 1) {
        out.error = QStringLiteral("Die Messung hat %1 Punkte, der Auftrag braucht %2 (seine %3 "
                                   "Zeilen und den Anfang des Rohres).")
                        .arg(measured.size())
                        .arg(design.size() + 1)
                        .arg(design.size());
        return out;
    }
    for (size_t i = 1; i < measured.size(); ++i) {
        double gap = 0;
        for (int a = 0; a < 3; ++a)
            gap += (measured[i][a] - measured[i - 1][a]) * (measured[i][a] - measured[i - 1][a]);
        // Written as a negated >= so that a coordinate that is not a number is refused too.
        if (!(std::sqrt(gap) >= kSamePlace)) {
            out.error = QStringLiteral("Die gemessenen Punkte %1 und %2 fallen zusammen.")
                            .arg(i)
                            .arg(i + 1);
            return out;
        }
    }
    // The part may have been measured from either end, so both directions are computed and the one
    // closer to the design is kept.
    std::vector<std::array<double, 3>> reversed(measured.rbegin(), measured.rend());
    const auto forward = measuredValues(measured, job);
    const auto backward = measuredValues(reversed, job);
    if (!forward && !backward) {
        out.error = QStringLiteral("Aus den gemessenen Punkten lässt sich keine Biegetabelle "
                                   "berechnen.");
        return out;
    }
    std::vector<ComparedRow> one, other;
    if (forward) one = paired(design, *designValues, *forward);
    if (backward) other = paired(design, *designValues, *backward);
    // The order of the tests matters: misfits are compared only when both directions gave a table,
    // as an empty list would score 0 and win. On a tie the order as measured stays.
    if (!forward || (backward && misfit(other) < misfit(one)))
        out.rows = std::move(other);
    else
        out.rows = std::move(one);
    return out;
}

// Compares exactly, without tolerance. The size test comes first because the loop indexes both
// lists by the design's rows.
bool sameDesign(const PartComparison& comparison, const std::vector<TableRow>& design) {
    const auto values = tableValues(design);
    if (!comparison.ok() || !values || values->size() != comparison.rows.size()) return false;
    for (size_t i = 0; i < design.size(); ++i)
        if (comparison.rows[i].design != (*values)[i] ||
            comparison.rows[i].nr != design[i].nr.value_or(double(i + 1)))
            return false;
    return true;
}

std::vector<MachineRow> machineRows(const std::vector<TableRow>& design,
                                    const std::vector<SpringbackPoint>& springback,
                                    const std::vector<RowCorrection>& corrections) {
    std::vector<MachineRow> rows;
    for (size_t i = 0; i < design.size(); ++i) {
        const TableRow& row = design[i];
        if (!row.mzb || !row.vw || !row.bw) continue;
        // The position counts skipped rows as well, so a row without a Nr gets the same number
        // here as in the comparison.
        const double nr = row.nr.value_or(double(i + 1));
        const RowCorrection* c = correctionOf(corrections, nr);
        rows.push_back({nr, *row.mzb + (c ? c->feed : 0.0), *row.vw + (c ? c->twist : 0.0),
                        shownMachineAngle(springback, *row.bw), *row.bw});
    }
    return rows;
}

namespace {
// Rounding -0.004 gives negative zero, which compares equal to 0 and is replaced by plain 0.
double hundredth(double value) {
    const double rounded = std::round(value * 100) / 100;
    return rounded == 0 ? 0.0 : rounded; // no "-0"
}
} // namespace

double correctedFeed(const std::vector<RowCorrection>& corrections, double nr, double feed) {
    const RowCorrection* c = correctionOf(corrections, nr);
    return hundredth(feed + (c ? c->feed : 0.0));
}

double correctedTwist(const std::vector<RowCorrection>& corrections, double nr, double twist) {
    const RowCorrection* c = correctionOf(corrections, nr);
    return hundredth(twist + (c ? c->twist : 0.0));
}

// Works on a copy of the corrections, so entries for rows not in the comparison stay as they were.
// A comparison without rows changes no correction and adds no point.
PartCorrection correctionFrom(const PartComparison& comparison,
                              const std::vector<SpringbackPoint>& springback,
                              const std::vector<RowCorrection>& corrections) {
    PartCorrection out;
    out.corrections = corrections;
    // The angle each bend of this design asks for, set anew from what the part showed.
    std::map<double, std::pair<double, int>> sums; // design angle -> (sum of new settings, count)
    for (const ComparedRow& row : comparison.rows) {
        const double wanted = std::abs(row.design[2]);
        // A row designed without a bend gives no springback point, but its feed and twist are
        // still corrected below.
        if (wanted > 0) {
            const double set = shownMachineAngle(springback, wanted);
            // A negative angle is bent as the mirror of its size.
            const double missing = wanted - std::abs(row.measured[2]);
            auto& [sum, count] = sums[pointKey(wanted)];
            // The shortfall is added to the angle that was set: wanted 90, set 92 and measured 88
            // give a new setting of 94.
            sum += set + missing;
            ++count;
        }
        auto it = std::find_if(out.corrections.begin(), out.corrections.end(),
                               [&](const RowCorrection& c) { return c.nr == row.nr; });
        // A row corrected for the first time starts from zero feed and twist. The iterator is
        // taken anew because inserting may move the vector's elements.
        if (it == out.corrections.end())
            it = out.corrections.insert(out.corrections.end(), {row.nr});
        // The difference is measured minus design, so it is subtracted: a feed 1 mm too long
        // lowers the correction by 1.
        it->feed -= row.feedDifference();
        // Wrapping keeps repeated corrections within one turn: 175 less a difference of -10 is
        // 185, stored as -175.
        it->twist = wrapped(it->twist - row.twistDifference());
    }
    // Bends sharing an angle are averaged: new settings of 94 and 95 give one point at 94.5.
    for (const auto& [wanted, sum] : sums)
        out.added.push_back({wanted, sum.first / sum.second});
    // Old points whose rounded angle was just set anew are dropped, so that no angle keeps both
    // its old and its new setting.
    for (const SpringbackPoint& p : springback)
        if (!sums.count(pointKey(p.wanted))) out.springback.push_back(p);
    out.springback.insert(out.springback.end(), out.added.begin(), out.added.end());
    return out;
}

} // namespace bend
