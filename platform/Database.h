// A connection to a database file of this station or to a server all stations share:
// statements, transactions and the catalogue, in SQL that reads the same on both.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <unordered_map>

namespace db {

class Backend;

// Error of the last failing call: the database's error number and its description.
struct Error {
    // What the user can be told beyond the text: the server is gone, or a row was changed
    // elsewhere since it was read.
    enum class Kind { Other, Unreachable, Conflict };
    int number = 0;
    QString text;
    Kind kind = Kind::Other;
    // The values a failed write did not store, as "column = value", for the user to type again.
    QString unsaved{};
    // A server's SQLSTATE of the failed statement ("23505"); empty for a file.
    QString state{};
    // The database's or driver's own (English) words, for a details part only; `text` is what
    // the user reads.
    QString details{};
    // Why a server could not be reached, as far as the driver's words tell.
    enum class Reach {
        Unknown,
        NotRunning,    // no server on the local socket
        NameNotFound,  // the host's name is not known
        NoRoute,       // the host cannot be reached on the network
        PortClosed,    // nothing accepts connections on that port
        LoginRefused,  // the server refused the user
        NoDatabase,    // the server has no such database
        WrongProtocol, // something else than PostgreSQL answers on that port
        TimedOut,      // no answer in time
        Lost,          // the connection broke while working
        NoDriver       // Qt's driver for the server is not installed
    };
    Reach reach = Reach::Unknown;
};

// What the driver's (English) words about a failed or broken connection tell.
Error::Reach reachOf(const QString& driverText);

// A shared server as a station names it. The password is never ours to keep: the server's
// own means (a .pgpass file, peer authentication) supply it.
struct Server {
    QString host; // a name, an address or the folder of a Unix socket
    int port = 5432;
    QString database;
    QString user;
    bool operator==(const Server&) const = default;
};

struct TableInfo {
    QString name;
    QString type; // "TABLE", "VIEW" or "SYSTEM TABLE"
};

// Where a store is: a database file, or a server when `server` is set. A file's path alone
// converts, as every store was a file before.
struct Location {
    Location() = default;
    Location(const QString& path) : file(path) {} // NOLINT: a path is a location
    QString file;
    std::optional<Server> server;
    bool isServer() const { return server.has_value(); }
};

// A table name may enter SQL only as a quoted identifier, and only without brackets.
bool isSafeTableName(const QString& name);
QString bracketed(const QString& name); // "[name]"; call only with a safe name

// Any column name as an SQL identifier: in double quotes, a quote inside doubled.
QString quotedIdentifier(const QString& name);

// How long a statement waits for another program's lock before it counts as failed.
inline constexpr int kDefaultBusyTimeoutMs = 3000;

class Database {
  public:
    enum class OpenMode {
        ExistingOnly,   // fail when the file is missing; never creates a file
        CreateIfMissing // SQLite makes an empty file when none is there
    };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file. Opening succeeds for any existing file; a file that is no
    // database fails at its first statement, which isValidDatabase() tells early.
    bool open(const QString& path, OpenMode mode = OpenMode::ExistingOnly);
    // The file (never created) or the server.
    bool open(const Location& where);
    // Connects to a server; false with an Unreachable error when it cannot.
    bool openServer(const Server& server);
    // A server connection that was lost is made again (a file needs nothing); true when the
    // connection answers.
    bool reconnect();
    // The same, but only after a statement found the server gone: cheap to call before every
    // write, so that work goes on as soon as the server is back.
    void reconnectIfLost() {
        if (m_lost && m_txDepth == 0) reconnect();
    }
    // What this connection does differently for the kind of place it goes to.
    Backend& backend() const { return *m_backend; }
    // Other stations work on the same tables (a server).
    bool isServer() const;
    const Server& server() const { return m_server; }
    // Where this connection goes, for messages: the file's path or "host:port/database".
    QString placeText() const;
    // Both connections go to the same file or the same server.
    bool isSamePlace(const Database& other) const;
    // A table's name as SQL takes it on this connection (call only with a safe name).
    QString table(const QString& name) const;
    // Takes effect at the next open().
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    int busyTimeout() const { return m_busyTimeoutMs; }
    void close();
    bool isOpen() const;
    bool isValidDatabase() const; // the file reads as an SQLite database
    QString path() const { return m_path; }
    QSqlDatabase handle() const;

    // Runs one statement with bound values (positional "?").
    bool exec(const QString& sql, const QVariantList& values = {});
    // The same, leaving the statement in `query` to read its rows or its new row id.
    bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
    // The statement `query` holds (prepared by exec above) run once more with other values:
    // many rows, one statement prepared once.
    bool execAgain(QSqlQuery& query, const QVariantList& values);
    const Error& lastError() const { return m_error; }
    // The same as exec(sql, values), through a statement this connection keeps prepared: on a
    // server a statement run again costs one round trip instead of three (prepare, run, free).
    // The query returned holds the rows until the next keptExec of the same text; nullptr
    // when the statement failed.
    QSqlQuery* keptExec(const QString& sql, const QVariantList& values);
    // A file's schema version (SQLite's, which any change of a table's columns moves on) and
    // which opening of this connection it was read on; nothing on a server or when closed.
    // Equal values mean the tables are shaped as they were.
    struct SchemaVersion {
        int openId = 0;
        qint64 version = 0;
        bool operator==(const SchemaVersion&) const = default;
    };
    std::optional<SchemaVersion> schemaVersion();

    // Transactions nest: only the outermost begin/commit reach SQLite. The outermost begin
    // takes the write lock at once, so a writer elsewhere is met before anything is done.
    // A transaction is all or nothing: after one failed statement every further statement
    // is refused and commit() rolls back and returns false. rollback() ends every level.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Catalogue. A server's catalogue is read from pg_catalog for the current schema; names are
    // matched in any letter case on both, as the file has always matched them.
    bool listTables(QVector<TableInfo>& out);
    bool tableExists(const QString& name); // as SQLite matches names: any letter case
    bool dropTable(const QString& name);   // false when it does not exist or fails
    bool copyTable(const QString& source,
                   const QString& target);     // make-table copy; fails when target exists
    QStringList columns(const QString& table); // in table order; empty on failure
    // The single-column primary key of a table on a server; empty when it has none. Asked of
    // the server once per table and connection (a table's key is never changed here).
    QString serverKey(const QString& table);
    // What a table's rows are ordered by to come in the order they were added.
    QString additionOrder(const QString& table);

    void setError(int number, const QString& text);
    void setError(const Error& error) { m_error = error; }
    // A statement run past the driver failed: its error is taken as any statement's (a lost
    // connection noted, an open transaction spoilt).
    void statementFailed(const Error& error, bool lost);
    // Inside a transaction a statement failed already: nothing more may run. The error is then
    // the one that spoilt it.
    bool refusesStatements();
    // Whether a server's connection answers.
    bool connectionLost() const;

    // How a query's rows read at once came back: `Unsupported` (nothing read, no error) when
    // the faster way does not take them and the driver reads them instead.
    enum class Read { Done, Failed, Unsupported };

    // The error of a statement the driver refused, as this connection tells it.
    void takeError(const class QSqlError& e);

  private:
    bool connect(std::unique_ptr<Backend> backend, OpenMode mode);
    bool finished(QSqlQuery& q, bool ok); // takes the error of a failed statement
    bool endTransaction(const QString& statement);
    QString m_connection;
    QString m_path;
    std::unique_ptr<Backend> m_backend;
    bool m_lost = false; // a statement found the server gone
    Server m_server;
    Error m_error;
    Error m_txError; // the failure that spoilt the open transaction
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_kept; // by statement text
    int m_txDepth = 0;
    bool m_txFailed = false;
    int m_openId = 0; // which successful open() of a file this is; 0 when closed
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
};

// One transaction for a pass over many rows: stored by commit(), rolled back when it goes
// out of scope without one, so a pass that stops half-way leaves the file as it was.
// A write on a server that met its row no more as it was read: another station changed or
// deleted it since (`what`: "geändert", "geändert oder gelöscht"). `unsaved`: the values not
// written, as "column = value".
Error conflictError(const QString& what, const QString& unsaved = {});

class Transaction {
  public:
    explicit Transaction(Database* db) : m_db(db) { m_active = m_db && m_db->begin(); }
    ~Transaction() {
        if (m_active) m_db->rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; } // false when begin failed
    bool commit() {
        if (!m_active) return false;
        m_active = false;
        return m_db->commit();
    }

  private:
    Database* m_db;
    bool m_active = false;
};

} // namespace db
