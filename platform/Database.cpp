// A connection to one SQLite database file: statements, transactions and the catalogue.
#include "platform/Database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace db {

namespace {
std::atomic<int> g_connectionCounter{0};
}

bool isSafeTableName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('[')) &&
           !name.contains(QLatin1Char(']')) && !name.contains(QChar(0));
}

QString bracketed(const QString& name) {
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

Database::Database()
    : m_connection(QStringLiteral("torvelin_db_%1").arg(g_connectionCounter.fetch_add(1))) {}

Database::~Database() {
    close();
}

bool Database::open(const QString& path, OpenMode mode) {
    close();
    m_path = path;
    if (mode == OpenMode::ExistingOnly && !QFileInfo(path).isFile()) {
        setError(-1, QStringLiteral("Die Datenbankdatei %1 fehlt.").arg(path));
        return false;
    }
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(path);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!d.open()) {
        takeError(d.lastError());
        return false;
    }
    m_error = {};
    return true;
}

void Database::close() {
    if (!QSqlDatabase::contains(m_connection)) return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_txDepth = 0;
    m_txFailed = false;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connection) &&
           QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connection, false);
}

bool Database::isValidDatabase() const {
    if (!isOpen()) return false;
    QSqlQuery q(handle());
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void Database::setError(int number, const QString& text) {
    m_error.number = number;
    m_error.text = text;
}

void Database::takeError(const QSqlError& e) {
    bool ok = false;
    int number = e.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0) number = -1;
    QString text = e.databaseText();
    if (text.isEmpty()) text = e.driverText();
    setError(number, text);
}

bool Database::exec(const QString& sql, const QVariantList& values) {
    if (!isOpen()) {
        setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    QSqlQuery q(handle());
    return exec(q, sql, values);
}

bool Database::exec(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!isOpen()) {
        setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    // SQLite may already have rolled the transaction back (a full disk does that); a
    // statement now would be stored on its own, so nothing runs until the end.
    if (m_txFailed) {
        m_error = m_txError;
        return false;
    }
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (ok) return true;
    takeError(q.lastError());
    if (m_txDepth > 0) {
        m_txFailed = true;
        m_txError = m_error;
    }
    return false;
}

bool Database::begin() {
    if (!isOpen()) {
        setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    if (m_txDepth == 0) {
        QSqlQuery q(handle());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            takeError(q.lastError());
            return false;
        }
        m_txFailed = false;
    }
    ++m_txDepth;
    return true;
}

bool Database::endTransaction(const QString& statement) {
    QSqlQuery q(handle());
    if (q.exec(statement)) return true;
    takeError(q.lastError());
    return false;
}

bool Database::commit() {
    if (m_txDepth <= 0) return false;
    if (m_txFailed) {
        const Error e = m_txError;
        rollback();
        m_error = e;
        return false;
    }
    if (--m_txDepth > 0) return true;
    if (endTransaction(QStringLiteral("COMMIT"))) return true;
    // A busy reader makes the commit fail with the transaction still open: nothing of it
    // may reach the file later.
    const Error e = m_error;
    QSqlQuery q(handle());
    q.exec(QStringLiteral("ROLLBACK"));
    m_error = e;
    return false;
}

void Database::rollback() {
    if (m_txDepth <= 0) return;
    m_txDepth = 0;
    m_txFailed = false;
    if (isOpen()) {
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK")); // fails harmlessly when SQLite ended it already
    }
}

bool Database::listTables(QVector<TableInfo>& out) {
    out.clear();
    if (!isOpen()) {
        setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("SELECT name, type FROM sqlite_master "
                               "WHERE type IN ('table', 'view') ORDER BY name COLLATE NOCASE"))) {
        takeError(q.lastError());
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

bool Database::tableExists(const QString& name) {
    if (!isOpen() || name.isEmpty()) return false;
    QSqlQuery q(handle());
    q.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(name);
    if (!q.exec()) {
        takeError(q.lastError());
        return false;
    }
    return q.next();
}

bool Database::dropTable(const QString& name) {
    if (!isSafeTableName(name) || !tableExists(name)) return false;
    return exec(QStringLiteral("DROP TABLE ") + bracketed(name));
}

bool Database::copyTable(const QString& source, const QString& target) {
    if (!isSafeTableName(source) || !isSafeTableName(target)) {
        setError(-1, QStringLiteral("Ungültiger Tabellenname."));
        return false;
    }
    return exec(QStringLiteral("CREATE TABLE ") + bracketed(target) +
                QStringLiteral(" AS SELECT * FROM ") + bracketed(source));
}

QStringList Database::columns(const QString& table) {
    QStringList out;
    if (!isOpen() || !isSafeTableName(table)) return out;
    QSqlQuery head(handle());
    if (!exec(head,
              QStringLiteral("SELECT * FROM ") + bracketed(table) + QStringLiteral(" LIMIT 0")))
        return out;
    const QSqlRecord r = head.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    // The driver drops every '"' from the names it reports; the catalogue has them whole.
    QSqlQuery names(handle());
    QStringList exact;
    if (exec(names, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        while (names.next())
            exact << names.value(0).toString();
    if (exact.size() == out.size()) out = exact;
    return out;
}

} // namespace db
