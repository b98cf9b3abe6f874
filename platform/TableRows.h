// Rows of a table taken whole (row id and every value) and put back, for changes taken back.
#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// How statements name a table's row: SQLite's row id under a name no column shadows, or a
// key column (a server's, or an INTEGER PRIMARY KEY), whose value is then one of the row's.
struct RowKey {
    QString sql;     // the name as a statement takes it; empty: rows cannot be told apart
    int column = -1; // the key's index among the columns, -1 for SQLite's own row id
    bool isValid() const { return !sql.isEmpty(); }
};

struct StoredRow {
    qint64 rowid = 0;
    QVector<QVariant> values; // in the order of TableRows::columns
    // Where others write too: the row's version as read or last written here, so that a step
    // taken back removes it only as it was; empty in a file.
    QString version{};
};

// Some or all rows of one table as the file held them.
struct TableRows {
    QString table;
    QStringList columns;
    RowKey key;
    QString createSql; // the table's own CREATE statement, when it was read with one
    QVector<StoredRow> rows;
};

// Every row of `table` in row-id order, with the statement that made the table (file only).
bool readTable(Database& database, const QString& table, TableRows& out);
// The rows of `table` whose ids are given, in row-id order.
bool readRows(Database& database, const QString& table, const RowKey& key,
              const QVector<qint64>& ids, TableRows& out);

// Puts the rows back under their own ids, all or none (one transaction unless one is open).
// A row whose id has been taken since is added under a new one, so nothing is lost; `rows`
// then holds that id, and each row the version it now has.
bool insertRows(Database& database, TableRows& rows);
// Deletes the rows of `rows` by their ids, all or none. Where others write too, a row that is
// no more as `rows` has its version fails them all as a conflict (Error::Kind::Conflict).
bool deleteRows(Database& database, const TableRows& rows);
// Makes the table again with its own statement and puts its rows back, all or none. False
// when the table exists again meanwhile (nothing is then changed).
bool recreateTable(Database& database, TableRows& rows);

} // namespace db
