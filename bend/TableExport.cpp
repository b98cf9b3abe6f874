// The bending table from the working view into a CSV file, written whole or not at all.
#include "bend/TableExport.h"

#include "bend/JobFileName.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString& why) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    file.cancelWriting(); // nothing half written stays behind
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        why = QStringLiteral("Den Ordner \"%1\" gibt es nicht.")
                  .arg(QDir::toNativeSeparators(info.absolutePath()));
    else if (info.isDir())
        why = QStringLiteral("\"%1\" ist ein Ordner.").arg(QDir::toNativeSeparators(path));
    else
        why = QStringLiteral("In den Ordner \"%1\" darf nicht geschrieben werden, die Datei ist "
                             "schreibgeschützt oder der Datenträger ist voll.")
                  .arg(QDir::toNativeSeparators(info.absolutePath()));
    return false;
}

bool exportBendingTable(db::Cursor& view, const QLocale& locale, const QString& path,
                        QString& why) {
    return writeWholeFile(path, tableCsv(readTableRows(view), locale), why);
}

} // namespace bend
