// Appends whole point rows to a working table, all of them or none.
#pragma once

#include "bend/CoordinateEntry.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace bend {

// Appends the rows to the table in one transaction, writing Nr, X, Y, Z, XA, YA, ZA, XX and
// XY where the table has such a column (columns: the table's names, as the view reads them).
// An unsafe table name, a failed statement or a failed commit stores nothing and fills
// error.
bool appendPoints(db::Database& database, const QString& table, const QStringList& columns,
                  const std::vector<EnteredPoint>& rows, db::Error& error);

} // namespace bend
