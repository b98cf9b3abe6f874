// The bending table of new points computed in memory, exactly as a fresh working table would give
// it.
#pragma once

#include "bend/BendTable.h"
#include "bend/CoordinateEntry.h"
#include "bend/TableCsv.h"

#include <vector>

namespace bend {

// One row as a fresh working table holds it before "&berechnen": its number and the values of
// the computation's columns (an empty member is a field that holds nothing).
struct FreshRow {
    double nr = 0;
    PointResult values;
};

// The rows that appending the points to an empty working table stores.
std::vector<FreshRow> freshRows(const std::vector<EnteredPoint>& points);
// The rows that taking over a centre line stores (rows of `centreLineRows`, numbered 1, 2, ...).
std::vector<FreshRow> freshRows(const std::vector<PointResult>& centreLine);

// The bending table "&berechnen" leaves in a working table that held just these rows, in Nr
// order, with every value as the table gives it back: what the export of that table writes,
// without a database. A command that computes many tubes and keeps none of them has no use for
// the table's rows in between.
std::vector<TableRow> computedTable(std::vector<FreshRow> rows, const JobValues& job);

} // namespace bend
