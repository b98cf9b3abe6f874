// The machines of the jobs' store read by name: their corners and their limits.
#include "workshop/Machines.h"

#include "bend/Schema.h"
#include "bend/TableExport.h"
#include "platform/Cursor.h"

namespace workshop {

// A field counts as missing when it is empty or holds only whitespace. Whether its text is a
// number is not tested here.
QStringList missingCorners(const CornerTexts& corners) {
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    QStringList missing;
    for (int k = 0; k < kMachineCorners; ++k)
        for (int axis = 0; axis < 3; ++axis)
            if (corners[k][axis].trimmed().isEmpty())
                missing << QStringLiteral("P%1 %2").arg(k + 1).arg(QLatin1String(kAxes[axis]));
    return missing;
}

// The name must match exactly, letter case and spaces included, and the first row that bears it
// wins. A table without the name column ends like an unknown name: the loop's condition fails at
// once and nothing is returned.
std::optional<CornerTexts> machineCornerTexts(db::Database& store, const QString& name) {
    db::Cursor machines(&store);
    if (!machines.setTable(QLatin1String(schema::kMachineTable))) return std::nullopt;
    const int nameColumn = machines.columnIndex(QLatin1String(schema::col::name));
    for (int row = 0; nameColumn >= 0 && row < machines.count(); ++row) {
        if (db::valueText(machines.valueAt(row, nameColumn)) != name) continue;
        CornerTexts texts;
        // Index k is corner P(k + 1), so texts[2][1] is P3's Y; the schema's column names are
        // indexed the same way.
        for (int k = 0; k < kMachineCorners; ++k)
            for (int axis = 0; axis < 3; ++axis)
                texts[k][axis] = db::valueText(machines.valueAt(
                    row, machines.columnIndex(QLatin1String(schema::col::machineCorner[k][axis]))));
        return texts;
    }
    return std::nullopt;
}

std::optional<bend::MachineLimits> machineLimits(db::Database& store, const QString& name) {
    db::Cursor machines(&store);
    if (!machines.setTable(QLatin1String(schema::kMachineTable))) return std::nullopt;
    const int nameColumn = machines.columnIndex(QLatin1String(schema::col::name));
    for (int row = 0; nameColumn >= 0 && row < machines.count(); ++row) {
        if (db::valueText(machines.valueAt(row, nameColumn)) != name) continue;
        // Each limit is read on its own, so one without a usable number leaves the others in
        // force. A missing column yields an empty variant, which goes through the same number test
        // as a stored value.
        const auto limit = [&](const char* column) -> std::optional<double> {
            const int c = machines.columnIndex(QLatin1String(column));
            const QVariant v = c >= 0 ? machines.valueAt(row, c) : QVariant();
            if (!db::isNumeric(v)) return std::nullopt;
            return v.toDouble();
        };
        // The values are passed by position, so their order has to follow the members of
        // MachineLimits.
        return bend::MachineLimits{limit(schema::col::MinGerade),
                                   limit(schema::col::MaxBiegewinkel),
                                   limit(schema::col::MaxRohrlaenge)};
    }
    return std::nullopt;
}

QHash<QString, QString> limitLines(db::Cursor& rows, const bend::MachineLimits& limits) {
    QHash<QString, QString> lines;
    // Without any limit the job's rows are not read at all.
    if (!limits.any()) return lines;
    // The hash keeps one reason per Nr: if two marks carry the same Nr, the later one replaces the
    // earlier.
    for (const bend::LimitMark& mark : bend::limitMarks(bend::readTableRows(rows), limits))
        lines.insert(mark.nr, mark.reason);
    return lines;
}

} // namespace workshop
