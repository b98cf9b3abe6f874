// Runs the bending-table and Y-B-C computations over the working view.
#include "bend/Computation.h"

#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "bend/YbcMarks.h"

#include <vector>

namespace bend {

namespace {

// Sorting is a step like any other: if it fails, the rows are walked as they stand.
void sortByNr(db::Cursor& view) {
    view.sortBy(QLatin1String(schema::col::Nr));
}

template <class Row, class Result, std::size_t N>
std::vector<Row> readRows(const db::Cursor& view, const RowColumns<Row, Result, N>& columns) {
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(view.count()));
    for (int r = 0; r < view.count(); ++r)
        rows.push_back(columns.read(view, r));
    return rows;
}

// Every row's new values in one transaction: the file gets all of them or none. After a
// failure the view reads the file again, so it shows nothing the file does not hold.
template <class Row, class Result, std::size_t N>
StoreResult writeRows(db::Cursor& view, const RowColumns<Row, Result, N>& columns,
                      const std::vector<Result>& results, db::Error& error) {
    if (view.count() == 0) return StoreResult::NothingToStore;
    bool ok = false;
    {
        db::Transaction transaction(view.database());
        ok = transaction.isActive();
        for (int r = 0; ok && r < view.count(); ++r) {
            ok = view.moveTo(r);
            if (!ok) break;
            columns.write(view, results[static_cast<size_t>(r)]);
            ok = view.update();
        }
        ok = ok && transaction.commit();
    }
    if (!ok) {
        error = view.database()->lastError();
        view.requery();
        sortByNr(view);
    }
    view.moveFirst();
    return ok ? StoreResult::Stored : StoreResult::Failed;
}

} // namespace

RunOutcome runBendingTable(db::Cursor& view, const JobValues& job,
                           std::array<double, 3>& running_abs) {
    sortByNr(view);
    const RowColumns columns(view, kPointColumns);
    const BendTableResult result = compute_bending_table(readRows(view, columns), job);
    db::Error error;
    const StoreResult stored = writeRows(view, columns, result.rows, error);
    if (stored == StoreResult::Failed) return {std::nullopt, std::nullopt, stored, error};
    running_abs = result.running_abs;
    return {result.fakt, result.maxLength, stored, {}};
}

RunOutcome runYbcMarks(db::Cursor& view, const JobValues& job) {
    sortByNr(view);
    const RowColumns columns(view, kYbcColumns);
    const YbcMarksResult result = compute_ybc_marks(readRows(view, columns), job);
    db::Error error;
    const StoreResult stored = writeRows(view, columns, result.rows, error);
    if (stored == StoreResult::Failed) return {std::nullopt, std::nullopt, stored, error};
    return {result.fakt, result.maxLength, stored, {}};
}

} // namespace bend
