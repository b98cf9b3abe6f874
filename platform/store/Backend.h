// What a connection does differently on a database file and on a shared server: the driver, the
// catalogue, how a row is named and which version of it was read, the make-table copy. The
// connection and the cursor run one code path over this seam.
#pragma once

#include "platform/Database.h"
#include "platform/TableRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace db {

class Backend {
  public:
    // One for each kind of place a Location names; each is made in its own file.
    static std::unique_ptr<Backend> forFile();
    static std::unique_ptr<Backend> forServer();
    virtual ~Backend() = default;

    // Other stations work on the same tables.
    virtual bool isShared() const = 0;

    // The driver's connection `name` made and opened for `db` (its file or server, its busy
    // timeout); the error the user is told when it cannot be.
    virtual std::optional<Error> connect(const QString& name, const Database& db,
                                         Database::OpenMode mode) = 0;
    virtual QString placeText(const Database& db) const = 0;
    // Both connections go to the same store.
    virtual bool isSamePlace(const Database& db, const Database& other) const = 0;
    virtual QString table(const QString& name) const = 0;
    // False: a statement without values runs as it stands instead of being prepared.
    virtual bool preparesUnbound() const = 0;
    virtual QString beginStatement() const = 0;
    // A statement that fails when the connection does not reach a database of ours.
    virtual QString probeStatement() const = 0;
    // A failed statement's error as the user is told it; `lost` is set when the connection
    // is gone.
    virtual Error errorOf(const QSqlError& e, const Database& db, bool& lost) = 0;
    // The file's schema version; nothing where there is none.
    virtual std::optional<qint64> schemaVersion(Database& db) = 0;

    // The catalogue: tables and views in name order, a table's own spelling matched in any
    // letter case (as the file has always matched names), its column names whole.
    virtual bool listTables(Database& db, QVector<TableInfo>& out) = 0;
    virtual std::optional<QString> tableName(Database& db, const QString& name) = 0;
    virtual bool copyTable(Database& db, const QString& source, const QString& target) = 0;
    virtual QStringList exactColumns(Database& db, const QString& table,
                                     const QStringList& reported) = 0;
    // A table's single-column primary key, as the cursor finds rows by it; empty when none.
    virtual QString primaryKey(Database& db, const QString& table) = 0;
    // The table is gone: what was known of it is forgotten.
    virtual void forget(const QString& table) = 0;

    // How a view names its rows in statements (empty: it cannot, and is read-only).
    virtual RowKey viewKey(Database& db, const QString& table, const QStringList& columns) = 0;
    // How a change taken back names them, and the table's own statement where the database
    // keeps one; false when the table has no such name for its rows.
    virtual bool stepKey(Database& db, const QString& table, const QStringList& columns,
                         RowKey& key, QString& createSql) = 0;
    // The expression a row is read with to write over only that version of it; empty where
    // one station alone writes.
    virtual QString rowVersion() const = 0;
    // What an INSERT appends to be told the new row's key; empty: the driver's last id.
    virtual QString returningKey(const QString& keySql) const = 0;
    // Every row of a query at once, in a form faster than the driver's where the database has
    // one; Unsupported (nothing read) where the driver reads it.
    virtual Database::Read readRows(Database& db, const QString& sql, QStringList& names,
                                    QVector<QVariant>& cells) = 0;
    // What the rows of a table are ordered by to come in the order they were added.
    virtual QString additionOrder(Database& db, const QString& table) = 0;
};

} // namespace db
