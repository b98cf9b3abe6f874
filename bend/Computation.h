// "&berechnen" on either tab: the pure computations run over the working view.
#pragma once

#include "bend/BendTable.h" // Num and JobValues
#include "platform/Cursor.h"

#include <array>
#include <optional>

namespace bend {

// What became of a write to the file.
enum class StoreResult {
    NothingToStore, // nothing was to be written (an empty view)
    Stored,         // every row reached the file
    Failed          // nothing reached the file; the view shows the file as it is
};

struct RunOutcome {
    std::optional<double> fakt;      // new display factor; empty: keep the old one
    std::optional<double> maxLength; // greatest straight length found
    StoreResult stored = StoreResult::NothingToStore;
    db::Error error; // why the rows could not be stored
    // Rows that another station changed since the view read them were read again, and the
    // table computed and stored over what the store now holds.
    bool tookUpChanges = false;
};

// Sorts the view by Nr, computes the bending table from the points, writes every row in
// one transaction and leaves the view on its first row. running_abs ends at the absolute
// position of the last row. When the rows cannot be stored, the file keeps all of its old
// values, the view is read again, and neither fakt nor running_abs changes: the run counts
// as not made. A row that another station changed meanwhile (a job on a server) is no failure:
// the rows are read again and the run made once more over them, a few times at most.
RunOutcome runBendingTable(db::Cursor& view, const JobValues& job,
                           std::array<double, 3>& running_abs);

// The same for a bending table typed as length, rotation and bend.
RunOutcome runYbcMarks(db::Cursor& view, const JobValues& job);

} // namespace bend
