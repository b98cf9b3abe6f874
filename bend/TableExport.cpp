// The bending table from the working view into a CSV file, written whole or not at all.
#include "bend/TableExport.h"

#include "bend/JobFileName.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "platform/SafeFile.h"

namespace bend {

std::vector<TableRow> readTableRows(db::Cursor& view) {
    // Sorting is a step like any other: if it fails, the rows go out as they stand.
    view.sortBy(QLatin1String(schema::col::Nr));
    const RowColumns columns(view, kTableColumns);
    std::vector<TableRow> rows;
    rows.reserve(static_cast<size_t>(view.count()));
    for (int r = 0; r < view.count(); ++r)
        rows.push_back(columns.read(view, r));
    return rows;
}

QString suggestedCsvName(const QString& job) {
    return jobFileName(job, QStringLiteral("Biegetabelle")) + QStringLiteral(".csv");
}

bool exportBendingTable(db::Cursor& view, const QLocale& locale, const QString& path, QString& why,
                        const std::vector<SpringbackPoint>& springback) {
    return files::writeWhole(path, tableCsv(readTableRows(view), locale, springback), why);
}

} // namespace bend
