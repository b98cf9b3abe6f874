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

QString nothingToPrint(const QStringList& columns, const QVector<QVector<QVariant>>& rows) {
    if (rows.isEmpty()) return QStringLiteral("Die Biegetabelle hat keine Zeilen.");
    // The columns a worksheet prints beside Nr, which only a computation fills.
    for (const char* name :
         {schema::col::m, schema::col::mzb, schema::col::bw, schema::col::vw, schema::col::vwa}) {
        qsizetype column = 0;
        while (column < columns.size() &&
               columns[column].compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
            ++column;
        for (const QVector<QVariant>& row : rows)
            if (column < row.size() && db::isNumeric(row[column])) return {};
    }
    return QStringLiteral("Keine Zeile der Biegetabelle ist berechnet.");
}

QString nothingToPrint(const db::Cursor& view) {
    const QStringList columns = view.columns();
    QVector<QVector<QVariant>> rows;
    for (int r = 0; r < view.count(); ++r) {
        QVector<QVariant> values;
        for (int c = 0; c < columns.size(); ++c)
            values.push_back(view.valueAt(r, c));
        rows.push_back(std::move(values));
    }
    return nothingToPrint(columns, rows);
}

QString suggestedCsvName(const QString& job) {
    return jobFileName(job, QStringLiteral("Biegetabelle")) + QStringLiteral(".csv");
}

bool exportBendingTable(db::Cursor& view, const QLocale& locale, const QString& path, QString& why,
                        const std::vector<SpringbackPoint>& springback) {
    return files::writeWhole(path, tableCsv(readTableRows(view), locale, springback), why);
}

} // namespace bend
