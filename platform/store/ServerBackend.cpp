// A connection to the server every station of a workshop shares, through PostgreSQL.
#include "platform/store/ServerBackend.h"

#include "platform/Cursor.h"

#include <QLibrary>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <libpq-fe.h>
#include <utility>

namespace db {

namespace {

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

// libpq's functions, taken at run time from the library that Qt's PostgreSQL driver has
// loaded for the server's connection: the program itself links no libpq, so a start that never
// reaches a server (the command line above all) does not load it and what it needs.
struct Libpq {
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQfname) fname = nullptr;
    decltype(&::PQftype) ftype = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    bool loaded = false;
};

const Libpq& pq() {
    static const Libpq functions = [] {
        Libpq made;
        // Kept loaded: QLibrary's end does not unload the library.
        QLibrary library(QStringLiteral("pq"), 5);
        made.clear = reinterpret_cast<decltype(&::PQclear)>(library.resolve("PQclear"));
        made.errorMessage =
            reinterpret_cast<decltype(&::PQerrorMessage)>(library.resolve("PQerrorMessage"));
        made.exec = reinterpret_cast<decltype(&::PQexec)>(library.resolve("PQexec"));
        made.execParams =
            reinterpret_cast<decltype(&::PQexecParams)>(library.resolve("PQexecParams"));
        made.fname = reinterpret_cast<decltype(&::PQfname)>(library.resolve("PQfname"));
        made.ftype = reinterpret_cast<decltype(&::PQftype)>(library.resolve("PQftype"));
        made.getResult = reinterpret_cast<decltype(&::PQgetResult)>(library.resolve("PQgetResult"));
        made.getisnull = reinterpret_cast<decltype(&::PQgetisnull)>(library.resolve("PQgetisnull"));
        made.getlength = reinterpret_cast<decltype(&::PQgetlength)>(library.resolve("PQgetlength"));
        made.getvalue = reinterpret_cast<decltype(&::PQgetvalue)>(library.resolve("PQgetvalue"));
        made.nfields = reinterpret_cast<decltype(&::PQnfields)>(library.resolve("PQnfields"));
        made.ntuples = reinterpret_cast<decltype(&::PQntuples)>(library.resolve("PQntuples"));
        made.putCopyData =
            reinterpret_cast<decltype(&::PQputCopyData)>(library.resolve("PQputCopyData"));
        made.putCopyEnd =
            reinterpret_cast<decltype(&::PQputCopyEnd)>(library.resolve("PQputCopyEnd"));
        made.resultErrorField = reinterpret_cast<decltype(&::PQresultErrorField)>(
            library.resolve("PQresultErrorField"));
        made.resultStatus =
            reinterpret_cast<decltype(&::PQresultStatus)>(library.resolve("PQresultStatus"));
        made.status = reinterpret_cast<decltype(&::PQstatus)>(library.resolve("PQstatus"));
        made.transactionStatus = reinterpret_cast<decltype(&::PQtransactionStatus)>(
            library.resolve("PQtransactionStatus"));
        made.loaded = made.clear && made.errorMessage && made.exec && made.execParams &&
                      made.fname && made.ftype && made.getResult && made.getisnull &&
                      made.getlength && made.getvalue && made.nfields && made.ntuples &&
                      made.putCopyData && made.putCopyEnd && made.resultErrorField &&
                      made.resultStatus && made.status && made.transactionStatus;
        return made;
    }();
    return functions;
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
std::unique_ptr<Backend> Backend::forServer() {
    return std::make_unique<ServerBackend>();
}

ServerBackend* ServerBackend::of(Database& db) {
    return dynamic_cast<ServerBackend*>(&db.backend());
}

std::optional<Error> ServerBackend::connect(const QString& name, const Database& db,
                                            Database::OpenMode) {
    const Server& server = db.server();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return unreachable(server, {}, Error::Reach::NoDriver);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    d.setHostName(server.host);
    d.setPort(server.port);
    d.setDatabaseName(server.database);
    d.setUserName(server.user);
    d.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kServerConnectTimeoutS));
    if (!d.open()) return unreachable(server, d.lastError().databaseText());
    // The server's notes ("relation already exists, skipping") are no news to a user and
    // would otherwise reach standard error.
    QSqlQuery quiet(d);
    quiet.exec(QStringLiteral("SET client_min_messages = warning"));
    // A lock held by another station is waited for as long as a file's lock is, then the
    // statement fails instead of hanging the window.
    QSqlQuery q(d);
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(db.busyTimeout()));
    return std::nullopt;
}

QString ServerBackend::placeText(const Database& db) const {
    const Server& s = db.server();
    return QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
}

Error ServerBackend::errorOf(const QSqlError& e, const Database& db, bool& lost) {
    // SQLSTATE class 08 is a lost or refused connection; the server's other codes are
    // texts, not numbers.
    const QString state = e.nativeErrorCode();
    QString text = e.databaseText();
    if (text.isEmpty()) text = e.driverText();
    // A connection that broke mid-statement leaves no code at all.
    if (state.startsWith(QLatin1String("08")) || e.type() == QSqlError::ConnectionError ||
        (state.isEmpty() && db.connectionLost())) {
        lost = true;
        return unreachable(db.server(), text);
    }
    return {-1, text, Error::Kind::Other, {}, state};
}

bool ServerBackend::listTables(Database& db, QVector<TableInfo>& out) {
    // The server's own catalogue for the schema new tables go into. The driver's table list
    // is no help: it leaves out every table whose name begins with "pg_", "sql_" or "inv"
    // in any letter case, and those are ordinary job names.
    QSqlQuery q(db.handle());
    if (!db.exec(q, QStringLiteral("SELECT c.relname, c.relkind FROM pg_catalog.pg_class c "
                                   "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = current_schema() "
                                   "AND c.relkind IN ('r', 'p', 'v', 'm')")))
        return false;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString() == QLatin1String("v") ||
                                                      q.value(1).toString() == QLatin1String("m")
                                                  ? QStringLiteral("VIEW")
                                                  : QStringLiteral("TABLE")});
    std::stable_sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return true;
}

std::optional<QString> ServerBackend::tableName(Database& db, const QString& name) {
    // Letter case counts only from A to Z, as in the file; the server's lower() would also
    // fold umlauts.
    static const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString kLower = kUpper.toLower();
    // Kept prepared: a save asks it more than once, and each round trip counts.
    QSqlQuery* q =
        db.keptExec(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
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

bool ServerBackend::copyTable(Database& db, const QString& source, const QString& target) {
    // The copy keeps the key and the column types of the source.
    return db.exec(QStringLiteral("CREATE TABLE ") + table(target) + QStringLiteral(" (LIKE ") +
                   table(source) + QStringLiteral(" INCLUDING DEFAULTS INCLUDING CONSTRAINTS)")) &&
           db.exec(QStringLiteral("INSERT INTO ") + table(target) +
                   QStringLiteral(" SELECT * FROM ") + table(source));
}

QString ServerBackend::primaryKey(Database& db, const QString& table) {
    if (const auto known = m_keys.constFind(table); known != m_keys.constEnd()) return *known;
    QSqlQuery q(db.handle());
    if (!db.exec(q,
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
    m_keys.insert(table, keys.front());
    return keys.front();
}

RowKey ServerBackend::viewKey(Database& db, const QString& table, const QStringList& columns) {
    const QString key = primaryKey(db, table);
    const int column = key.isEmpty() ? -1 : indexOfColumn(columns, key);
    // Without its key the view is read-only.
    if (column < 0) return {};
    return {quotedIdentifier(key), column};
}

bool ServerBackend::stepKey(Database& db, const QString& table, const QStringList& columns,
                            RowKey& key, QString& createSql) {
    createSql.clear();
    const QString name = primaryKey(db, table);
    if (name.isEmpty()) return false;
    key = {quotedIdentifier(name), indexOfColumn(columns, name)};
    return true;
}

QString ServerBackend::additionOrder(Database& db, const QString& table) {
    // Every table made on the server numbers its rows by its key as they come.
    const QString key = primaryKey(db, table);
    return quotedIdentifier(key.isEmpty() ? QStringLiteral("zeile_id") : key);
}

void ServerBackend::takeServerError(Database& db, PGconn* conn, PGresult* result) {
    const char* state = result ? pq().resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? pq().resultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString code = QString::fromUtf8(state ? state : "");
    const QString text = QString::fromUtf8(message ? message : pq().errorMessage(conn)).trimmed();
    if (code.startsWith(QLatin1String("08")) || pq().status(conn) != CONNECTION_OK)
        db.statementFailed(unreachable(db.server(), text), true);
    else
        db.statementFailed({-1, text, Error::Kind::Other, {}, code}, false);
}

bool ServerBackend::copyBegin(Database& db, const QString& sql) {
    PGconn* conn = db.isOpen() ? nativeHandle<PGconn>(db.handle(), "PGconn*", "pg_conn*") : nullptr;
    if (!conn) {
        db.setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    if (!pq().loaded) {
        db.setError(-1, QStringLiteral("Die PostgreSQL-Bibliothek libpq.so.5 lässt sich nicht "
                                       "laden."));
        return false;
    }
    if (db.refusesStatements()) return false;
    PGresult* started = pq().exec(conn, sql.toUtf8().constData());
    if (pq().resultStatus(started) != PGRES_COPY_IN) {
        takeServerError(db, conn, started);
        pq().clear(started);
        // A COPY that did not start may still have left results behind.
        while (PGresult* rest = pq().getResult(conn))
            pq().clear(rest);
        return false;
    }
    pq().clear(started);
    m_copying = conn;
    m_copyFailed = false;
    return true;
}

bool ServerBackend::copyPut(const char* data, qsizetype size) {
    if (!m_copying || m_copyFailed) return false;
    // In messages the socket takes at once: the server reads each message whole before it
    // stores a row of it.
    constexpr qsizetype kPiece = 1 << 15;
    for (qsizetype at = 0; at < size && !m_copyFailed; at += kPiece)
        m_copyFailed = pq().putCopyData(m_copying, data + at,
                                        static_cast<int>(std::min(kPiece, size - at))) != 1;
    return !m_copyFailed;
}

bool ServerBackend::copyEnd(Database& db, const char* brokenOff) {
    PGconn* conn = std::exchange(m_copying, nullptr);
    if (!conn) return false;
    // Ended with a reason when a piece did not go: the server then drops what it has.
    const char* reason = brokenOff ? brokenOff : m_copyFailed ? "abgebrochen" : nullptr;
    bool ok = pq().putCopyEnd(conn, reason) == 1 && !reason;
    PGresult* failure = nullptr;
    while (PGresult* result = pq().getResult(conn)) {
        if (pq().resultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            if (!failure) {
                failure = result;
                continue;
            }
        }
        pq().clear(result);
    }
    if (!ok) takeServerError(db, conn, failure);
    pq().clear(failure);
    return ok;
}

Database::Read ServerBackend::readRows(Database& db, const QString& sql, QStringList& names,
                                       QVector<QVariant>& cells) {
    PGconn* conn = db.isOpen() ? nativeHandle<PGconn>(db.handle(), "PGconn*", "pg_conn*") : nullptr;
    // A statement of the driver's still sending its rows owns the connection: the driver reads
    // this one after it.
    if (!conn || !pq().loaded || pq().transactionStatus(conn) == PQTRANS_ACTIVE)
        return Database::Read::Unsupported;
    if (db.refusesStatements()) return Database::Read::Failed;
    const QByteArray text = sql.toUtf8();
    PGresult* result = pq().execParams(conn, text.constData(), 0, nullptr, nullptr, nullptr,
                                       nullptr, 1 /* binary */);
    if (pq().resultStatus(result) != PGRES_TUPLES_OK) {
        takeServerError(db, conn, result);
        pq().clear(result);
        return Database::Read::Failed;
    }
    const int columns = pq().nfields(result), rows = pq().ntuples(result);
    std::vector<Oid> kinds(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        kinds[static_cast<size_t>(c)] = pq().ftype(result, c);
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
            pq().clear(result);
            return Database::Read::Unsupported;
        }
    }
    names.clear();
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(pq().fname(result, c));
    cells.clear();
    cells.reserve(static_cast<qsizetype>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (pq().getisnull(result, r, c)) {
                cells.push_back(QVariant());
                continue;
            }
            const char* v = pq().getvalue(result, r, c);
            const int length = pq().getlength(result, r, c);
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
    pq().clear(result);
    return Database::Read::Done;
}

} // namespace db
