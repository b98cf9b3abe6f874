// A connection to the server every station of a workshop shares, through PostgreSQL.
#pragma once

#include "platform/store/Backend.h"

#include <QHash>

struct pg_conn;
struct pg_result;

namespace db {

class ServerBackend final : public Backend {
  public:
    // The backend of a connection to a server; nullptr for any other.
    static ServerBackend* of(Database& db);

    bool isShared() const override { return true; }
    std::optional<Error> connect(const QString& name, const Database& db,
                                 Database::OpenMode mode) override;
    QString placeText(const Database& db) const override;
    bool isSamePlace(const Database& db, const Database& other) const override {
        return other.isServer() && db.server() == other.server();
    }
    QString table(const QString& name) const override { return quotedIdentifier(name); }
    bool preparesUnbound() const override { return false; }
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    QString probeStatement() const override { return QStringLiteral("SELECT 1"); }
    Error errorOf(const QSqlError& e, const Database& db, bool& lost) override;
    std::optional<qint64> schemaVersion(Database&) override { return std::nullopt; }

    bool listTables(Database& db, QVector<TableInfo>& out) override;
    std::optional<QString> tableName(Database& db, const QString& name) override;
    bool copyTable(Database& db, const QString& source, const QString& target) override;
    QStringList exactColumns(Database&, const QString&, const QStringList& reported) override {
        return reported; // the server reports names whole
    }
    QString primaryKey(Database& db, const QString& table) override;
    void forget(const QString& table) override { m_keys.remove(table); }

    RowKey viewKey(Database& db, const QString& table, const QStringList& columns) override;
    bool stepKey(Database& db, const QString& table, const QStringList& columns, RowKey& key,
                 QString& createSql) override;
    // xmin changes with every write to a row.
    QString rowVersion() const override { return QStringLiteral("xmin::text"); }
    QString returningKey(const QString& keySql) const override {
        return QStringLiteral(" RETURNING ") + keySql;
    }
    // In the server's binary form, each value taken without a text between; Unsupported when
    // a column is of a kind not read this way.
    Database::Read readRows(Database& db, const QString& sql, QStringList& names,
                            QVector<QVariant>& cells) override;
    QString additionOrder(Database& db, const QString& table) override;

    // A `COPY … FROM STDIN` inside the open transaction, its data given in pieces as they are
    // made, so that the server stores rows while the rest are still read. Rows go in as one
    // stream instead of statements; a failure (the server gone half-way among them) is taken
    // as any statement's and spoils the transaction. copyEnd() with a reason breaks the stream
    // off: the server drops what it has, and the transaction is spoilt.
    bool copyBegin(Database& db, const QString& sql);
    bool copyPut(const char* data, qsizetype size);
    bool copyEnd(Database& db, const char* brokenOff = nullptr);

  private:
    // A statement run on the server's own connection, past the driver, failed.
    void takeServerError(Database& db, ::pg_conn* conn, ::pg_result* result);
    QHash<QString, QString> m_keys; // by table, as primaryKey() found them
    ::pg_conn* m_copying = nullptr; // the server's connection while a COPY's data go in
    bool m_copyFailed = false;      // a piece of it did not go
};

} // namespace db
