// A connection to one SQLite database file or to a PostgreSQL server: statements,
// transactions and the catalogue.
#include "platform/Database.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {
std::atomic<int> g_connectionCounter{0};
std::atomic<int> g_openCounter{0};

// How long a server may take to answer a connection, in seconds: a station must not freeze for
// minutes when the server is gone.
constexpr int kServerConnectTimeoutS = 5;

// German for the user, the driver's words kept for a details part.
Error unreachable(const Server& server, const QString& detail,
                  Error::Reach reach = Error::Reach::Unknown) {
    Error e{-1, {}, Error::Kind::Unreachable};
    e.details = detail.simplified();
    e.reach = reach != Error::Reach::Unknown ? reach : reachOf(e.details);
    const QString place = QStringLiteral("%1:%2 (Datenbank %3)")
                              .arg(server.host)
                              .arg(server.port)
                              .arg(server.database);
    if (e.reach == Error::Reach::LoginRefused)
        e.text = QStringLiteral("Der Server %1 hat die Anmeldung als „%2“ abgelehnt.")
                     .arg(place, server.user);
    else if (e.reach == Error::Reach::NoDatabase)
        e.text =
            QStringLiteral("Der Server %1 hat keine Datenbank „%2“.").arg(place, server.database);
    else
        e.text = QStringLiteral("Der Server %1 ist nicht erreichbar.").arg(place);
    return e;
}
} // namespace

Error::Reach reachOf(const QString& driverText) {
    using R = Error::Reach;
    const auto has = [&](const char* words) {
        return driverText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // The login and the database first: their texts come after a connection that worked.
    if (has("password authentication failed") || has("authentication failed") ||
        has("no pg_hba.conf entry") || has("no password supplied") ||
        (has("role \"") && has("does not exist")))
        return R::LoginRefused;
    if (has("database \"") && has("does not exist")) return R::NoDatabase;
    if (has("could not translate host name") || has("Name or service not known") ||
        has("nodename nor servname") || has("Temporary failure in name resolution"))
        return R::NameNotFound;
    if (has("Network is unreachable") || has("No route to host")) return R::NoRoute;
    if (has("timeout expired")) return R::TimedOut;
    if (has("invalid response to SSL negotiation") || has("expected authentication request") ||
        has("unsupported frontend protocol") || has("invalid byte sequence") ||
        has("received invalid response"))
        return R::WrongProtocol;
    if (has("on socket") && (has("No such file or directory") || has("Connection refused")))
        return R::NotRunning;
    if (has("Connection refused")) return R::PortClosed;
    if (has("server closed the connection unexpectedly") || has("no connection to the server") ||
        has("terminating connection") || has("connection to server was lost") ||
        has("could not send data") || has("could not receive data"))
        return R::Lost;
    return R::Unknown;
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
    m_backend = Backend::File;
    m_server = {};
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
    m_openId = g_openCounter.fetch_add(1) + 1;
    m_error = {};
    return true;
}

std::optional<Database::SchemaVersion> Database::schemaVersion() {
    if (m_backend != Backend::File || m_openId == 0 || !isOpen()) return std::nullopt;
    QSqlQuery* q = keptExec(QStringLiteral("PRAGMA schema_version"), {});
    if (!q) return std::nullopt;
    const bool read = q->next();
    const qint64 version = read ? q->value(0).toLongLong() : 0;
    q->finish(); // no statement left running between two reads of it
    if (!read) return std::nullopt;
    return SchemaVersion{m_openId, version};
}

bool Database::open(const Location& where) {
    return where.server ? openServer(*where.server) : open(where.file, OpenMode::ExistingOnly);
}

bool Database::openServer(const Server& server) {
    close();
    m_backend = Backend::Server;
    m_server = server;
    m_path.clear();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_error = unreachable(server, {}, Error::Reach::NoDriver);
        return false;
    }
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    d.setHostName(server.host);
    d.setPort(server.port);
    d.setDatabaseName(server.database);
    d.setUserName(server.user);
    d.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kServerConnectTimeoutS));
    if (!d.open()) {
        m_error = unreachable(server, d.lastError().databaseText());
        m_lost = true;
        return false;
    }
    m_lost = false;
    // The server's notes ("relation already exists, skipping") are no news to a user and
    // would otherwise reach standard error.
    QSqlQuery quiet(d);
    quiet.exec(QStringLiteral("SET client_min_messages = warning"));
    // A lock held by another station is waited for as long as a file's lock is, then the
    // statement fails instead of hanging the window.
    QSqlQuery q(d);
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeoutMs));
    m_error = {};
    return true;
}

bool Database::reconnect() {
    if (m_backend != Backend::Server) return isOpen();
    if (isOpen() && !connectionLost()) return true;
    return openServer(m_server);
}

bool Database::connectionLost() const {
    if (!isOpen()) return true;
    QSqlQuery q(handle());
    return !q.exec(QStringLiteral("SELECT 1"));
}

QString Database::placeText() const {
    if (m_backend == Backend::File) return m_path;
    return QStringLiteral("%1:%2/%3").arg(m_server.host).arg(m_server.port).arg(m_server.database);
}

QString Database::table(const QString& name) const {
    return m_backend == Backend::Server ? quotedIdentifier(name) : bracketed(name);
}

void Database::close() {
    m_kept.clear(); // before the connection they run on goes
    m_openId = 0;
    if (!QSqlDatabase::contains(m_connection)) return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_serverKeys.clear();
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
    if (m_backend == Backend::Server) return q.exec(QStringLiteral("SELECT 1"));
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void Database::setError(int number, const QString& text) {
    m_error.number = number;
    m_error.text = text;
    m_error.kind = Error::Kind::Other;
}

void Database::takeError(const QSqlError& e) {
    if (m_backend == Backend::Server) {
        // SQLSTATE class 08 is a lost or refused connection; the server's other codes are
        // texts, not numbers.
        const QString state = e.nativeErrorCode();
        QString text = e.databaseText();
        if (text.isEmpty()) text = e.driverText();
        // A connection that broke mid-statement leaves no code at all.
        if (state.startsWith(QLatin1String("08")) || e.type() == QSqlError::ConnectionError ||
            (state.isEmpty() && connectionLost())) {
            m_error = unreachable(m_server, text);
            m_lost = true;
        } else
            m_error = {-1, text, Error::Kind::Other, {}, state};
        return;
    }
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
    if (m_backend == Backend::Server && values.isEmpty()) {
        // A server prepares only queries and row changes, not statements that make or drop
        // tables; without values there is nothing to bind anyway.
        return finished(q, q.exec(sql));
    }
    if (!q.prepare(sql)) return finished(q, false);
    return execAgain(q, values);
}

QSqlQuery* Database::keptExec(const QString& sql, const QVariantList& values) {
    if (!isOpen()) {
        setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return nullptr;
    }
    auto found = m_kept.find(sql);
    if (found != m_kept.end())
        return execAgain(*found->second, values) ? found->second.get() : nullptr;
    if (m_txFailed) {
        m_error = m_txError;
        return nullptr;
    }
    auto q = std::make_unique<QSqlQuery>(handle());
    // A statement that failed is not kept.
    if (!q->prepare(sql)) {
        finished(*q, false);
        return nullptr;
    }
    if (!execAgain(*q, values)) return nullptr;
    return m_kept.emplace(sql, std::move(q)).first->second.get();
}

bool Database::execAgain(QSqlQuery& q, const QVariantList& values) {
    if (m_txFailed) {
        m_error = m_txError;
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return finished(q, q.exec());
}

bool Database::finished(QSqlQuery& q, bool ok) {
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
        // A file's writer takes its lock at once; a server locks row by row as it goes.
        if (!q.exec(m_backend == Backend::Server ? QStringLiteral("BEGIN")
                                                 : QStringLiteral("BEGIN IMMEDIATE"))) {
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
    if (m_backend == Backend::Server) {
        // The server's own catalogue for the schema new tables go into. The driver's table list
        // is no help: it leaves out every table whose name begins with "pg_", "sql_" or "inv"
        // in any letter case, and those are ordinary job names.
        QSqlQuery q(handle());
        if (!exec(q, QStringLiteral("SELECT c.relname, c.relkind FROM pg_catalog.pg_class c "
                                    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                    "WHERE n.nspname = current_schema() "
                                    "AND c.relkind IN ('r', 'p', 'v', 'm')")))
            return false;
        while (q.next())
            out.push_back(
                {q.value(0).toString(), q.value(1).toString() == QLatin1String("v") ||
                                                q.value(1).toString() == QLatin1String("m")
                                            ? QStringLiteral("VIEW")
                                            : QStringLiteral("TABLE")});
        std::stable_sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        return true;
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

std::optional<QString> Database::serverTableName(const QString& name) {
    // Letter case counts only from A to Z, as in the file; the server's lower() would also
    // fold umlauts.
    static const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString kLower = kUpper.toLower();
    // Kept prepared: a save asks it more than once, and each round trip counts.
    QSqlQuery* q =
        keptExec(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                                "AND translate(c.relname, ?, ?) = translate(?, ?, ?) "
                                "ORDER BY c.relname = ? DESC, c.relname LIMIT 1"),
                 {kUpper, kLower, name, kUpper, kLower, name});
    if (!q) return std::nullopt;
    std::optional<QString> found;
    if (q->next()) found = q->value(0).toString();
    q->finish(); // no statement left running on the connection
    return found;
}

bool Database::tableExists(const QString& name) {
    if (!isOpen() || name.isEmpty()) return false;
    if (m_backend == Backend::Server) return serverTableName(name).has_value();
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
    if (!isSafeTableName(name) || !isOpen()) return false;
    if (m_backend == Backend::Server) {
        // The catalogue's own spelling: a server tells names apart by their letter case.
        const std::optional<QString> spelled = serverTableName(name);
        if (spelled) m_serverKeys.remove(*spelled);
        return spelled && exec(QStringLiteral("DROP TABLE ") + table(*spelled));
    }
    return tableExists(name) && exec(QStringLiteral("DROP TABLE ") + bracketed(name));
}

bool Database::copyTable(const QString& source, const QString& target) {
    if (!isSafeTableName(source) || !isSafeTableName(target)) {
        setError(-1, QStringLiteral("Ungültiger Tabellenname."));
        return false;
    }
    if (m_backend == Backend::Server) {
        // The copy keeps the key and the column types of the source.
        return exec(QStringLiteral("CREATE TABLE ") + table(target) + QStringLiteral(" (LIKE ") +
                    table(source) + QStringLiteral(" INCLUDING DEFAULTS INCLUDING CONSTRAINTS)")) &&
               exec(QStringLiteral("INSERT INTO ") + table(target) +
                    QStringLiteral(" SELECT * FROM ") + table(source));
    }
    return exec(QStringLiteral("CREATE TABLE ") + bracketed(target) +
                QStringLiteral(" AS SELECT * FROM ") + bracketed(source));
}

QStringList Database::columns(const QString& table) {
    QStringList out;
    if (!isOpen() || !isSafeTableName(table)) return out;
    QSqlQuery head(handle());
    if (!exec(head,
              QStringLiteral("SELECT * FROM ") + this->table(table) + QStringLiteral(" LIMIT 0")))
        return out;
    const QSqlRecord r = head.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    if (m_backend == Backend::Server) return out; // the server reports names whole
    // The driver drops every '"' from the names it reports; the catalogue has them whole.
    QSqlQuery names(handle());
    QStringList exact;
    if (exec(names, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        while (names.next())
            exact << names.value(0).toString();
    if (exact.size() == out.size()) out = exact;
    return out;
}

QString Database::serverKey(const QString& table) {
    if (m_backend != Backend::Server || !isOpen() || !isSafeTableName(table)) return {};
    if (const auto known = m_serverKeys.constFind(table); known != m_serverKeys.constEnd())
        return *known;
    QSqlQuery q(handle());
    if (!exec(q,
              QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a "
                             "ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                             "WHERE i.indrelid = to_regclass(?) AND i.indisprimary"),
              {quotedIdentifier(table)}))
        return {};
    QStringList keys;
    while (q.next())
        keys << q.value(0).toString();
    // A table without a key is not kept: it may be one that does not exist yet.
    if (keys.size() != 1) return {};
    m_serverKeys.insert(table, keys.front());
    return keys.front();
}

namespace {

// The driver's own connection under a QSqlDatabase, when it is of the kind asked for.
// (Qt names libpq's handle by its struct, "pg_conn*", or by its typedef.)
template <typename Handle>
Handle* nativeHandle(const QSqlDatabase& d, const char* typeName, const char* alias = nullptr) {
    if (!d.isValid() || !d.driver()) return nullptr;
    const QVariant v = d.driver()->handle();
    if (!v.isValid() || !v.typeName() ||
        (std::strcmp(v.typeName(), typeName) != 0 &&
         (!alias || std::strcmp(v.typeName(), alias) != 0)))
        return nullptr;
    return *static_cast<Handle* const*>(v.constData());
}

// The server's type numbers of the kinds read in binary form (pg_type.oid, fixed since ever).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
              kFloat8 = 701, kVarchar = 1043;

std::uint64_t bigEndian(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

sqlite3* Database::fileHandle() const {
    if (m_backend != Backend::File || !isOpen()) return nullptr;
    return nativeHandle<sqlite3>(handle(), "sqlite3*");
}

void Database::takeServerError(PGconn* conn, PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString code = QString::fromUtf8(state ? state : "");
    const QString text = QString::fromUtf8(message ? message : PQerrorMessage(conn)).trimmed();
    if (code.startsWith(QLatin1String("08")) || PQstatus(conn) != CONNECTION_OK) {
        m_error = unreachable(m_server, text);
        m_lost = true;
    } else
        m_error = {-1, text, Error::Kind::Other, {}, code};
    if (m_txDepth > 0) {
        m_txFailed = true;
        m_txError = m_error;
    }
}

bool Database::copyBegin(const QString& sql) {
    PGconn* conn = m_backend == Backend::Server && isOpen()
                       ? nativeHandle<PGconn>(handle(), "PGconn*", "pg_conn*")
                       : nullptr;
    if (!conn) {
        setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    if (m_txFailed) {
        m_error = m_txError;
        return false;
    }
    PGresult* started = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        takeServerError(conn, started);
        PQclear(started);
        // A COPY that did not start may still have left results behind.
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
        return false;
    }
    PQclear(started);
    m_copying = conn;
    m_copyFailed = false;
    return true;
}

bool Database::copyPut(const char* data, qsizetype size) {
    if (!m_copying || m_copyFailed) return false;
    // In messages the socket takes at once: the server reads each message whole before it
    // stores a row of it.
    constexpr qsizetype kPiece = 1 << 15;
    for (qsizetype at = 0; at < size && !m_copyFailed; at += kPiece)
        m_copyFailed =
            PQputCopyData(m_copying, data + at, static_cast<int>(std::min(kPiece, size - at))) != 1;
    return !m_copyFailed;
}

bool Database::copyEnd(const char* brokenOff) {
    PGconn* conn = std::exchange(m_copying, nullptr);
    if (!conn) return false;
    // Ended with a reason when a piece did not go: the server then drops what it has.
    const char* reason = brokenOff ? brokenOff : m_copyFailed ? "abgebrochen" : nullptr;
    bool ok = PQputCopyEnd(conn, reason) == 1 && !reason;
    PGresult* failure = nullptr;
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            if (!failure) {
                failure = result;
                continue;
            }
        }
        PQclear(result);
    }
    if (!ok) takeServerError(conn, failure);
    PQclear(failure);
    return ok;
}

Database::Read Database::readBinary(const QString& sql, QStringList& names,
                                    QVector<QVariant>& cells) {
    PGconn* conn = m_backend == Backend::Server && isOpen()
                       ? nativeHandle<PGconn>(handle(), "PGconn*", "pg_conn*")
                       : nullptr;
    // A statement of the driver's still sending its rows owns the connection: the driver reads
    // this one after it.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE) return Read::Unsupported;
    if (m_txFailed) {
        m_error = m_txError;
        return Read::Failed;
    }
    const QByteArray text = sql.toUtf8();
    PGresult* result =
        PQexecParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1 /* binary */);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        takeServerError(conn, result);
        PQclear(result);
        return Read::Failed;
    }
    const int columns = PQnfields(result), rows = PQntuples(result);
    std::vector<Oid> kinds(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        kinds[static_cast<size_t>(c)] = PQftype(result, c);
        switch (kinds[static_cast<size_t>(c)]) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kFloat4:
        case kFloat8:
        case kText:
        case kVarchar:
            break;
        default:
            PQclear(result);
            return Read::Unsupported;
        }
    }
    names.clear();
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(PQfname(result, c));
    cells.clear();
    cells.reserve(static_cast<qsizetype>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c)) {
                cells.push_back(QVariant());
                continue;
            }
            const char* v = PQgetvalue(result, r, c);
            const int length = PQgetlength(result, r, c);
            // The kinds as the driver gives them: whole numbers as int or qlonglong.
            switch (kinds[static_cast<size_t>(c)]) {
            case kBool:
                cells.push_back(QVariant(v[0] != 0));
                break;
            case kInt2:
                cells.push_back(
                    QVariant(static_cast<int>(static_cast<std::int16_t>(bigEndian(v, 2)))));
                break;
            case kInt4:
                cells.push_back(
                    QVariant(static_cast<int>(static_cast<std::int32_t>(bigEndian(v, 4)))));
                break;
            case kInt8:
                cells.push_back(QVariant(static_cast<qlonglong>(bigEndian(v, 8))));
                break;
            case kFloat4: {
                const auto bits = static_cast<std::uint32_t>(bigEndian(v, 4));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                cells.push_back(QVariant(static_cast<double>(f)));
                break;
            }
            case kFloat8: {
                const std::uint64_t bits = bigEndian(v, 8);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                cells.push_back(QVariant(d));
                break;
            }
            default:
                cells.push_back(QVariant(QString::fromUtf8(v, length)));
            }
        }
    }
    PQclear(result);
    return Read::Done;
}

} // namespace db
