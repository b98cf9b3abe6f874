// Rows of a table taken whole and put back, under their own row ids.
#include "platform/TableRows.h"

#include "platform/Cursor.h"
#include "platform/store/Backend.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {

// A null from the driver can still carry its column's type; turning each into the plain invalid
// QVariant makes nulls look alike whatever column they came from.
QVariant normalized(const QVariant& v) {
    return v.isNull() ? QVariant() : v;
}

// Appends to `out.rows` without clearing it, so readRows can call it once per id. `out.key` and
// `out.columns` must be set beforehand, and `where` goes into the statement as it is, with its own
// leading space.
bool readInto(Database& database, const QString& table, const QString& where,
              const QVariantList& values, TableRows& out) {
    // A negative key column means the id is not among the table's columns, so it has to be
    // selected separately, ahead of them.
    const bool ownId = out.key.column < 0;
    const QString version = database.backend().rowVersion();
    QSqlQuery q(database.handle());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT ") +
                        (ownId ? out.key.sql + QStringLiteral(", ") : QString()) +
                        (version.isEmpty() ? QString() : version + QStringLiteral(", ")) +
                        QStringLiteral("* FROM ") + database.table(table) + where +
                        QStringLiteral(" ORDER BY ") + out.key.sql;
    if (!database.exec(q, sql, values)) return false;
    // With a separate id and a version the record runs id, version, columns: `first` is 2 and
    // column i is read at i + 2. With neither it is 0. Values are matched to `out.columns` by
    // position alone, so both must have the same order.
    const int first = (ownId ? 1 : 0) + (version.isEmpty() ? 0 : 1);
    const int n = static_cast<int>(out.columns.size());
    while (q.next()) {
        StoredRow row;
        row.values.resize(n);
        for (int i = 0; i < n; ++i)
            row.values[i] = normalized(q.value(i + first));
        row.rowid = ownId ? q.value(0).toLongLong() : row.values[out.key.column].toLongLong();
        if (!version.isEmpty()) row.version = q.value(ownId ? 1 : 0).toString();
        out.rows.push_back(std::move(row));
    }
    return true;
}

// Has to name the columns in the order in which insertValues binds them, with the same one left
// out. For columns id and name with the key at 0, `withId` gives two marks, and without it only
// name remains.
QString insertStatement(const Database& database, const TableRows& rows, bool withId) {
    QStringList names;
    QStringList marks;
    if (withId && rows.key.column < 0) {
        names << rows.key.sql;
        marks << QStringLiteral("?");
    }
    for (int i = 0; i < rows.columns.size(); ++i) {
        if (!withId && i == rows.key.column) continue; // the key is given anew
        names << quotedIdentifier(rows.columns[i]);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ") + database.table(rows.table) + QStringLiteral(" (") +
           names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
}

QVariantList insertValues(const TableRows& rows, const StoredRow& row, bool withId) {
    QVariantList values;
    if (withId && rows.key.column < 0) values << row.rowid;
    for (int i = 0; i < row.values.size(); ++i)
        if (withId || i != rows.key.column) values << row.values[i];
    return values;
}

// A query that fails also counts as not taken; the insert is then tried under the old id.
bool idTaken(Database& database, const TableRows& rows, qint64 id) {
    QSqlQuery q(database.handle());
    return database.exec(q,
                         QStringLiteral("SELECT 1 FROM ") + database.table(rows.table) +
                             QStringLiteral(" WHERE ") + rows.key.sql + QStringLiteral(" = ?"),
                         {id}) &&
           q.next();
}

bool insertAll(Database& database, TableRows& rows) {
    const QString version = database.backend().rowVersion();
    for (StoredRow& row : rows.rows) {
        // Asked row by row, since an earlier insert may have used up a later row's id: if 5 is
        // taken and its row is given 6, the row stored as 6 must move on too.
        const bool withId = !idTaken(database, rows, row.rowid);
        QSqlQuery q(database.handle());
        QString returning = withId ? QString() : database.backend().returningKey(rows.key.sql);
        // The version the row has now, so that taking it away again finds it as it was left.
        if (!version.isEmpty())
            returning +=
                (returning.isEmpty() ? QStringLiteral(" RETURNING ") : QStringLiteral(", ")) +
                version;
        if (!database.exec(q, insertStatement(database, rows, withId) + returning,
                           insertValues(rows, row, withId)))
            return false;
        // With a kept id the version is alone in the answer, at 0; a newly given id comes first
        // and moves it to 1. Without an answer the version stays empty, and deleteRows then goes
        // by the id alone.
        const bool answered = !returning.isEmpty() && q.next();
        if (!version.isEmpty())
            row.version = answered ? q.value(withId ? 0 : 1).toString() : QString();
        if (withId) continue;
        // Under the id it has now, so that doing the change again finds this row.
        row.rowid = returning.isEmpty() ? q.lastInsertId().toLongLong()
                                        : (answered ? q.value(0).toLongLong() : 0);
        // A key that is also a column is held twice, and insertValues binds the copy in `values`,
        // so both must change together.
        if (rows.key.column >= 0) row.values[rows.key.column] = row.rowid;
    }
    return true;
}

} // namespace

bool readTable(Database& database, const QString& table, TableRows& out) {
    out = TableRows{};
    out.table = table;
    if (!isSafeTableName(table) || !database.isOpen()) return false;
    out.columns = database.columns(table);
    if (out.columns.isEmpty()) return false;
    // Besides the key this fetches the statement that recreateTable runs to make the table again.
    if (!database.backend().stepKey(database, table, out.columns, out.key, out.createSql))
        return false;
    return out.key.isValid() && readInto(database, table, {}, {}, out);
}

// Rows come in the order of `ids`. An id no longer in the table adds nothing and is no error, so
// `out.rows` can be shorter than `ids`. `createSql` stays empty, so recreateTable refuses such a
// result.
bool readRows(Database& database, const QString& table, const RowKey& key,
              const QVector<qint64>& ids, TableRows& out) {
    out = TableRows{};
    out.table = table;
    out.key = key;
    if (!isSafeTableName(table) || !key.isValid() || !database.isOpen()) return false;
    out.columns = database.columns(table);
    if (out.columns.isEmpty()) return false;
    for (qint64 id : ids) {
        if (!readInto(database, table, QStringLiteral(" WHERE ") + key.sql + QStringLiteral(" = ?"),
                      {id}, out))
            return false;
    }
    return true;
}

// Changes `rows`: ids and versions become those the table gave, so a later deleteRows needs this
// same object to find them.
bool insertRows(Database& database, TableRows& rows) {
    if (!isSafeTableName(rows.table) || !rows.key.isValid()) return false;
    Transaction transaction(&database);
    return transaction.isActive() && insertAll(database, rows) && transaction.commit();
}

bool deleteRows(Database& database, const TableRows& rows) {
    if (!isSafeTableName(rows.table) || !rows.key.isValid()) return false;
    Transaction transaction(&database);
    bool ok = transaction.isActive();
    const QString version = database.backend().rowVersion();
    const QString sql = QStringLiteral("DELETE FROM ") + database.table(rows.table) +
                        QStringLiteral(" WHERE ") + rows.key.sql + QStringLiteral(" = ?");
    // Where others write too, only the row as it was left here goes.
    const QString checked =
        sql + QStringLiteral(" AND ") + version + QStringLiteral(" = ? RETURNING 1");
    for (const StoredRow& row : rows.rows) {
        if (!ok) break;
        // Without a version to compare, the row is deleted by id, and whether one was there is not
        // checked.
        if (version.isEmpty() || row.version.isEmpty()) {
            ok = database.exec(sql, {row.rowid});
            continue;
        }
        QSqlQuery q(database.handle());
        ok = database.exec(q, checked, {row.rowid, row.version});
        // RETURNING yields a record only for a row really deleted. None means that the id is gone
        // or its version differs, and the commit below is then not reached.
        if (ok && !q.next()) {
            database.setError(conflictError(QStringLiteral("geändert oder gelöscht")));
            ok = false;
        }
    }
    return ok && transaction.commit();
}

bool recreateTable(Database& database, TableRows& rows) {
    if (!isSafeTableName(rows.table) || rows.createSql.isEmpty()) return false;
    if (database.tableExists(rows.table)) {
        database.setError(-1, QStringLiteral("Die Tabelle %1 gibt es schon.").arg(rows.table));
        return false;
    }
    // Making the table and filling it share one transaction, so a row that fails keeps the new
    // table from being committed without its rows.
    Transaction transaction(&database);
    return transaction.isActive() && database.exec(rows.createSql) && insertAll(database, rows) &&
           transaction.commit();
}

} // namespace db
