// What a database file holds, read back by plain SQL for a test to compare.
#pragma once

#include "platform/Database.h"

#include <QStringList>
#include <QVariant>

namespace support {

// The first value of the query's first row; an invalid QVariant when the query fails or
// gives no row.
QVariant scalar(const db::Database& database, const QString& sql, const QVariantList& values = {});

// The first value of every row; a single "failed: <sql>" when the query fails, so that a
// comparison with the expected values shows what went wrong.
QVariantList column(const db::Database& database, const QString& sql);

// How many rows a table holds; -1 when it cannot be read.
int rowCount(const db::Database& database, const QString& table);

// Every row with all its values as the file holds them, in the query's order; empty when
// the query fails.
QList<QVariantList> rows(const db::Database& database, const QString& sql);

// Every row as its values joined by '|', in the query's order; "failed: <sql>" as above.
QStringList rowTexts(const db::Database& database, const QString& sql);

// Every row of a table (all columns) joined as above, sorted, so that two states of the
// file compare regardless of the order in which rows were written.
QStringList sortedTableRows(const db::Database& database, const QString& table);

// The whole file as text: every table's name and statement, then each of its rows with its row
// id and every value, tables by name and rows by id. Two states of the file compare equal when
// nothing in any table differs.
QStringList wholeFile(const db::Database& database);

} // namespace support
