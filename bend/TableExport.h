// "Biegetabelle exportieren...": the working view's bending table read in Nr order and written
// to a CSV file; whether it holds anything to put out.
#pragma once

#include "bend/TableCsv.h"
#include "platform/Cursor.h"

#include <QLocale>
#include <QString>
#include <vector>

namespace bend {

// Every row of the view, sorted by Nr as the computations sort it; a change pending in the
// current row is stored first, and the current row stays the same row.
std::vector<TableRow> readTableRows(db::Cursor& view);

// Why a printout of a table would show no bend: it has no rows, or no row holds a
// computed mark, feed, bend or twist. Empty when there is something to print.
// The rows are given by their columns' names, each row's values in that order.
QString nothingToPrint(const QStringList& columns, const QVector<QVector<QVariant>>& rows);
QString nothingToPrint(const db::Cursor& view);

// A file name to offer for a job's table: the job number as a file name, and ".csv".
QString suggestedCsvName(const QString& job);

// The view's table as CSV for the locale into the file, written whole or not at all; on
// failure `why` gets the German reason.
// With springback points, the machine angle as a last column.
bool exportBendingTable(db::Cursor& view, const QLocale& locale, const QString& path, QString& why,
                        const std::vector<SpringbackPoint>& springback = {});

} // namespace bend
