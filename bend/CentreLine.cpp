// Writes a centre line's points into the working table in one transaction.
#include "bend/CentreLine.h"

#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "platform/NumberText.h"

namespace bend {

std::vector<PointResult> centreLineRows(const std::vector<Point3>& points) {
    std::vector<PointResult> rows;
    for (size_t i = 1; i < points.size(); ++i) {
        PointResult row;
        // A model's floating-point noise (300.000000000006) is no length anybody drew: the
        // points are kept to a millionth of a millimetre, the steps taken between them.
        auto relative = [&](size_t k, int a) {
            return num::roundHalfEven(points[k][a] - points[0][a], 6);
        };
        Point3 at{}, step{};
        for (int a = 0; a < 3; ++a) {
            at[a] = relative(i, a);
            step[a] = num::roundHalfEven(at[a] - relative(i - 1, a), 6);
        }
        row.xa = at[0];
        row.ya = at[1];
        row.za = at[2];
        row.x = step[0];
        row.y = step[1];
        row.z = step[2];
        rows.push_back(row);
    }
    return rows;
}

StoreResult replaceWithCentreLine(db::Cursor& view, const std::vector<Point3>& points,
                                  db::Error& error) {
    const std::vector<PointResult> rows = centreLineRows(points);
    if (rows.empty()) return StoreResult::NothingToStore;
    const RowColumns columns(view, kPointColumns);
    const QString nr = QLatin1String(schema::col::Nr);
    bool ok = false;
    {
        db::Transaction transaction(view.database());
        ok = transaction.isActive();
        while (ok && view.count() > 0)
            ok = view.moveFirst() && view.deleteCurrent();
        for (size_t i = 0; ok && i < rows.size(); ++i) {
            ok = view.addNew();
            if (!ok) break;
            // As "&neu" leaves a row: the sketch offsets 0; the point number typed in.
            view.setValue(nr, static_cast<double>(i + 1));
            view.setValue(QLatin1String(schema::col::XX), 0.0);
            view.setValue(QLatin1String(schema::col::XY), 0.0);
            columns.write(view, rows[i]);
            ok = view.update();
        }
        ok = ok && transaction.commit();
    }
    if (!ok) {
        error = view.database()->lastError();
        view.requery();
    }
    view.sortBy(nr);
    view.moveFirst();
    return ok ? StoreResult::Stored : StoreResult::Failed;
}

} // namespace bend
