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

// How often a run starts again over rows that another station changed meanwhile; a station
// that changes rows faster than that is told as a failure.
constexpr int kRunsOverChangedRows = 4;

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
        if (!ok) error = view.database()->lastError();
        for (int r = 0; ok && r < view.count(); ++r) {
            ok = view.moveTo(r);
            if (ok) {
                columns.write(view, results[static_cast<size_t>(r)]);
                ok = view.update();
            }
            // The cursor's own error: a row changed elsewhere is told there, not by the
            // database, whose last error may be an old one. The values of a whole run are no
            // one's typing to be named.
            if (!ok) {
                error = view.lastError();
                error.unsaved.clear();
            }
        }
        if (ok) {
            ok = transaction.commit();
            if (!ok) error = view.database()->lastError();
        }
    }
    if (!ok) {
        view.requery();
        sortByNr(view);
    }
    view.moveFirst();
    return ok ? StoreResult::Stored : StoreResult::Failed;
}

// Reads the rows in Nr order, computes, writes; once more over the rows as they are now when
// another station changed one of them in between. `stored` learns the result that was stored.
template <class Row, class Result, std::size_t N, class Compute, class Stored>
RunOutcome runOver(db::Cursor& view, const std::array<ColumnEntry<Row, Result>, N>& entries,
                   Compute compute, Stored stored) {
    RunOutcome outcome;
    for (int run = 0; run < kRunsOverChangedRows; ++run) {
        sortByNr(view);
        const RowColumns columns(view, entries);
        const auto result = compute(readRows(view, columns));
        db::Error error;
        const StoreResult written = writeRows(view, columns, result.rows, error);
        if (written == StoreResult::Failed) {
            outcome = {std::nullopt, std::nullopt, StoreResult::Failed, error,
                       outcome.tookUpChanges};
            if (error.kind != db::Error::Kind::Conflict) return outcome;
            outcome.tookUpChanges = true; // the view now holds the rows as they are
            continue;
        }
        stored(result);
        return {result.fakt, result.maxLength, written, {}, outcome.tookUpChanges};
    }
    return outcome;
}

} // namespace

RunOutcome runBendingTable(db::Cursor& view, const JobValues& job,
                           std::array<double, 3>& running_abs) {
    return runOver(
        view, kPointColumns, [&](const auto& rows) { return compute_bending_table(rows, job); },
        [&](const BendTableResult& result) { running_abs = result.running_abs; });
}

RunOutcome runYbcMarks(db::Cursor& view, const JobValues& job) {
    return runOver(
        view, kYbcColumns, [&](const auto& rows) { return compute_ybc_marks(rows, job); },
        [](const YbcMarksResult&) {});
}

} // namespace bend
