// A connection to the station's own database file through SQLite.
#pragma once

#include "platform/store/Backend.h"

struct sqlite3;

namespace db {

class FileBackend final : public Backend {
  public:
    // SQLite's own handle of a connection open on a file, for reading many rows without a
    // value object per cell; nullptr on a server or when closed.
    static ::sqlite3* handleOf(const Database& db);

    bool isShared() const override { return false; }
    std::optional<Error> connect(const QString& name, const Database& db,
                                 Database::OpenMode mode) override;
    QString placeText(const Database& db) const override { return db.path(); }
    bool isSamePlace(const Database& db, const Database& other) const override;
    QString table(const QString& name) const override { return bracketed(name); }
    bool preparesUnbound() const override { return true; }
    // IMMEDIATE takes the write lock at the start, so a busy file fails here and not at the first
    // write.
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // SQLite opens a file without reading it; this first read fails when it is no database.
    QString probeStatement() const override {
        return QStringLiteral("SELECT count(*) FROM sqlite_master");
    }
    // A missing or zero native code becomes -1; `lost` is left untouched.
    Error errorOf(const QSqlError& e, const Database& db, bool& lost) override;
    std::optional<qint64> schemaVersion(Database& db) override;

    bool listTables(Database& db, QVector<TableInfo>& out) override;
    std::optional<QString> tableName(Database& db, const QString& name) override;
    bool copyTable(Database& db, const QString& source, const QString& target) override;
    QStringList exactColumns(Database& db, const QString& table,
                             const QStringList& reported) override;
    QString primaryKey(Database&, const QString&) override { return {}; }
    void forget(const QString&) override {}

    // With a column called rowid, _rowid_ is probed next; index -1 marks a key that is no column.
    RowKey viewKey(Database& db, const QString& table, const QStringList& columns) override;
    bool stepKey(Database& db, const QString& table, const QStringList& columns, RowKey& key,
                 QString& createSql) override;
    QString rowVersion() const override { return {}; }
    QString returningKey(const QString&) const override { return {}; }
    Database::Read readRows(Database&, const QString&, QStringList&, QVector<QVariant>&) override {
        return Database::Read::Unsupported;
    }
    QString additionOrder(Database&, const QString&) override { return QStringLiteral("rowid"); }
};

} // namespace db
