// The bending table's rows as numbers, read once from the working view.
#include "bend/TubeRows.h"

#include "bend/RowColumns.h"
#include "bend/Schema.h"

namespace bend {

namespace col = schema::col;

// All four parameters have the same type, so swapped arguments would compile unnoticed; the order
// is Nr, feed, twist, bend. `nrText` comes from the stored value itself, not from the parsed
// number.
TubeRow tubeRowOf(const QVariant& nr, const QVariant& mzb, const QVariant& vw, const QVariant& bw) {
    return TubeRow{numberOf(nr), numberOf(mzb), numberOf(vw), numberOf(bw), db::valueText(nr)};
}

TubeRow tubeRowAt(const db::Cursor& view, int row) {
    const auto value = [&](const char* column) {
        return view.valueAt(row, view.columnIndex(QLatin1String(column)));
    };
    return tubeRowOf(value(col::Nr), value(col::mzb), value(col::vw), value(col::bw));
}

// Reads through value(), which takes no row, whereas tubeRowAt() names its row to valueAt().
TubeRow currentTubeRow(const db::Cursor& view) {
    const auto value = [&](const char* column) { return view.value(QLatin1String(column)); };
    return tubeRowOf(value(col::Nr), value(col::mzb), value(col::vw), value(col::bw));
}

} // namespace bend
