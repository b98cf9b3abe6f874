// Computes a bending table in memory, each value passed through what storing it would do.
#include "bend/ComputedTable.h"

#include "bend/RowColumns.h"

#include <algorithm>
#include <cmath>

namespace bend {

namespace {

// A number as a REAL column of the working table gives it back: nothing for a value that is
// not finite (NaN is stored as NULL, and the reader takes infinities for no number), and
// 0 for -0, which the file gives back without its sign.
Num stored(const Num& value) {
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return *value == 0 ? 0.0 : *value;
}

} // namespace

std::vector<FreshRow> freshRows(const std::vector<EnteredPoint>& points) {
    std::vector<FreshRow> rows;
    rows.reserve(points.size());
    for (const EnteredPoint& p : points) {
        FreshRow row;
        row.nr = p.nr;
        row.values.x = p.inc[0];
        row.values.y = p.inc[1];
        row.values.z = p.inc[2];
        row.values.xa = p.abs[0];
        row.values.ya = p.abs[1];
        row.values.za = p.abs[2];
        rows.push_back(row);
    }
    return rows;
}

std::vector<FreshRow> freshRows(const std::vector<PointResult>& centreLine) {
    std::vector<FreshRow> rows;
    rows.reserve(centreLine.size());
    for (size_t i = 0; i < centreLine.size(); ++i)
        rows.push_back({static_cast<double>(i + 1), centreLine[i]});
    return rows;
}

std::vector<TableRow> computedTable(std::vector<FreshRow> rows, const JobValues& job) {
    // What the table holds once written, in the order the view reads it for the computation.
    for (FreshRow& row : rows) {
        if (row.nr == 0) row.nr = 0.0;
        for (const PointColumn& c : kPointColumns)
            if (c.write) row.values.*c.write = stored(row.values.*c.write);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FreshRow& a, const FreshRow& b) { return a.nr < b.nr; });
    std::vector<PointRow> input;
    input.reserve(rows.size());
    for (const FreshRow& row : rows) {
        PointRow in;
        for (const PointColumn& c : kPointColumns)
            if (c.read && c.write) in.*c.read = row.values.*c.write;
        input.push_back(in);
    }
    const BendTableResult result = compute_bending_table(input, job);
    std::vector<TableRow> table;
    table.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        PointResult& values = rows[r].values;
        // An empty result leaves the field as it was, as the write into the table does.
        for (const PointColumn& c : kPointColumns)
            if (c.write)
                if (const Num& v = result.rows[r].*c.write) values.*c.write = stored(v);
        TableRow out;
        out.nr = stored(rows[r].nr);
        out.m = values.m;
        out.mzb = values.mzb;
        out.bw = values.bw;
        out.vw = values.vw;
        out.vwa = values.vwa;
        out.x = values.x;
        out.y = values.y;
        out.z = values.z;
        out.xa = values.xa;
        out.ya = values.ya;
        out.za = values.za;
        table.push_back(out);
    }
    return table;
}

} // namespace bend
