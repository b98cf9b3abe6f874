// The design, the job and the machine the measured-part tests and their fixtures' tool share.
#pragma once

#include "bend/CentreLine.h"
#include "bend/MeasuredPart.h"
#include "support/SimulatedBender.h"

namespace measuredloop {
inline const QString kJob = QStringLiteral("A-4711");
inline const QString kMachine = QStringLiteral("M1");
inline const QString kSteel = QStringLiteral("Stahl");

// Six bends of different angles and twists, and the straight after the last.
inline const std::vector<std::array<double, 3>> kDesign = {
    {80, 0, 90},    {120, 90, 45},  {100, -60, 90}, {150, 30, 60},
    {90, 120, 120}, {110, -90, 30}, {70, 0, 0}};

// The design's bending table as "berechnen" computes it from the design's points.
inline std::vector<bend::TableRow> designTable(const bend::JobValues& job) {
    std::vector<bend::PointRow> rows;
    for (const bend::PointResult& r : bend::centreLineRows(support::exactPart(kDesign, 40))) {
        bend::PointRow row;
        row.xa = r.xa;
        row.ya = r.ya;
        row.za = r.za;
        rows.push_back(row);
    }
    bend::JobValues absolute = job;
    absolute.absolut = true;
    const bend::BendTableResult table = bend::compute_bending_table(rows, absolute);
    std::vector<bend::TableRow> out;
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const bend::PointResult& r = table.rows[i];
        bend::TableRow row;
        row.nr = double(i + 1);
        row.mzb = r.mzb;
        row.bw = r.bw;
        row.vw = r.vw;
        out.push_back(row);
    }
    return out;
}

inline bend::JobValues job() {
    bend::JobValues values;
    values.r = 40;
    values.d = 20;
    values.s = 0;
    return values;
}

// A machine that bends steel back by 3 % and 0.4 degrees, feeds 0.2 % and 0.8 mm too far and
// turns 0.7 degrees too far; its parts are measured to 0.05 mm.
inline support::SimulatedBender machine(unsigned seed = 7) {
    support::SimulatedBender bender;
    bender.radius = 40;
    bender.springback[kSteel] = [](double set) { return set * 0.97 - 0.4; };
    bender.springback[QStringLiteral("Edelstahl")] = [](double set) { return set * 0.94 - 1.0; };
    bender.feedScale = 1.002;
    bender.feedOffset = 0.8;
    bender.twistError = 0.7;
    bender.noise = 0.05;
    bender.seed = seed;
    return bender;
}

} // namespace measuredloop
