// A connection to the station's own database file through SQLite.
#include "platform/store/FileBackend.h"

#include "platform/Cursor.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <cstring>
#include <sqlite3.h>

namespace db {

std::unique_ptr<Backend> Backend::forFile() {
    return std::make_unique<FileBackend>();
}

sqlite3* FileBackend::handleOf(const Database& db) {
    if (db.isServer() || !db.isOpen()) return nullptr;
    const QSqlDatabase d = db.handle();
    if (!d.isValid() || !d.driver()) return nullptr;
    const QVariant v = d.driver()->handle();
    if (!v.isValid() || !v.typeName() || std::strcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

std::optional<Error> FileBackend::connect(const QString& name, const Database& db,
                                          Database::OpenMode mode) {
    if (mode == Database::OpenMode::ExistingOnly && !QFileInfo(db.path()).isFile())
        return Error{-1, QStringLiteral("Die Datenbankdatei %1 fehlt.").arg(db.path())};
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    d.setDatabaseName(db.path());
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(db.busyTimeout()));
    if (!d.open()) {
        bool lost = false;
        return errorOf(d.lastError(), db, lost);
    }
    return std::nullopt;
}

bool FileBackend::isSamePlace(const Database& db, const Database& other) const {
    return !other.isServer() && !db.path().isEmpty() &&
           QFileInfo(db.path()) == QFileInfo(other.path());
}

Error FileBackend::errorOf(const QSqlError& e, const Database&, bool&) {
    bool ok = false;
    int number = e.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0) number = -1;
    QString text = e.databaseText();
    if (text.isEmpty()) text = e.driverText();
    return {number, text};
}

std::optional<qint64> FileBackend::schemaVersion(Database& db) {
    QSqlQuery* q = db.keptExec(QStringLiteral("PRAGMA schema_version"), {});
    if (!q) return std::nullopt;
    const bool read = q->next();
    const qint64 version = read ? q->value(0).toLongLong() : 0;
    q->finish(); // no statement left running between two reads of it
    if (!read) return std::nullopt;
    return version;
}

bool FileBackend::listTables(Database& db, QVector<TableInfo>& out) {
    QSqlQuery q(db.handle());
    if (!q.exec(QStringLiteral("SELECT name, type FROM sqlite_master "
                               "WHERE type IN ('table', 'view') ORDER BY name COLLATE NOCASE"))) {
        db.takeError(q.lastError());
        return false;
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString type = q.value(1).toString();
        QString kind = QStringLiteral("VIEW");
        if (type == QLatin1String("table"))
            kind = name.startsWith(QLatin1String("sqlite_")) ? QStringLiteral("SYSTEM TABLE")
                                                             : QStringLiteral("TABLE");
        out.push_back({name, kind});
    }
    return true;
}

std::optional<QString> FileBackend::tableName(Database& db, const QString& name) {
    // Not refused by a spoilt transaction: a save asks whether the name was taken after its
    // failure.
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(name);
    if (!q.exec()) {
        db.takeError(q.lastError());
        return std::nullopt;
    }
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

bool FileBackend::copyTable(Database& db, const QString& source, const QString& target) {
    return db.exec(QStringLiteral("CREATE TABLE ") + bracketed(target) +
                   QStringLiteral(" AS SELECT * FROM ") + bracketed(source));
}

QStringList FileBackend::exactColumns(Database& db, const QString& table,
                                      const QStringList& reported) {
    // The driver drops every '"' from the names it reports; the catalogue has them whole.
    QSqlQuery names(db.handle());
    QStringList exact;
    if (db.exec(names, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        while (names.next())
            exact << names.value(0).toString();
    return exact.size() == reported.size() ? exact : reported;
}

RowKey FileBackend::viewKey(Database& db, const QString& table, const QStringList& columns) {
    // A column of the table may bear any of SQLite's names for the row id; the first
    // name that is no column still means the row id.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (indexOfColumn(columns, QLatin1String(name)) >= 0) continue;
        QSqlQuery probe(db.handle());
        if (probe.prepare(QStringLiteral("SELECT %1 FROM ").arg(QLatin1String(name)) +
                          bracketed(table) + QStringLiteral(" LIMIT 0")))
            return {QLatin1String(name), -1};
        break; // a table without row ids
    }
    // Every name is taken: a single INTEGER PRIMARY KEY is the row id (or, in a table
    // without row ids, at least unique and never empty).
    QSqlQuery info(db.handle());
    if (!info.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"))) return {};
    info.addBindValue(table);
    if (!info.exec()) return {};
    QString key;
    int keys = 0;
    bool integer = false;
    while (info.next()) {
        if (info.value(2).toInt() <= 0) continue;
        ++keys;
        key = info.value(0).toString();
        integer =
            info.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    if (keys != 1 || !integer) return {};
    return {quotedIdentifier(key), indexOfColumn(columns, key)};
}

bool FileBackend::stepKey(Database& db, const QString& table, const QStringList& columns,
                          RowKey& key, QString& createSql) {
    // The row id as the file names it: the first of SQLite's names that no column takes.
    key = {};
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (indexOfColumn(columns, QLatin1String(name)) < 0) {
            key = {QLatin1String(name), -1};
            break;
        }
    QSqlQuery q(db.handle());
    if (!db.exec(q,
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' "
                                "AND name = ? COLLATE NOCASE"),
                 {table}) ||
        !q.next())
        return false;
    createSql = q.value(0).toString();
    return true;
}

} // namespace db
