// A connection to one SQLite database file: statements, transactions and the catalogue.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// Error of the last failing call: the database's error number and its description.
struct Error {
    int number = 0;
    QString text;
};

struct TableInfo {
    QString name;
    QString type; // "TABLE", "VIEW" or "SYSTEM TABLE"
};

// A table name may enter SQL only as a bracketed identifier, and only without brackets.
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
    const Error& lastError() const { return m_error; }

    // Transactions nest: only the outermost begin/commit reach SQLite. The outermost begin
    // takes the write lock at once, so a writer elsewhere is met before anything is done.
    // A transaction is all or nothing: after one failed statement every further statement
    // is refused and commit() rolls back and returns false. rollback() ends every level.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Catalogue.
    bool listTables(QVector<TableInfo>& out);
    bool tableExists(const QString& name); // as SQLite matches names: any letter case
    bool dropTable(const QString& name);   // false when it does not exist or fails
    bool copyTable(const QString& source,
                   const QString& target);     // make-table copy; fails when target exists
    QStringList columns(const QString& table); // in table order; empty on failure

    void setError(int number, const QString& text);

  private:
    void takeError(const class QSqlError& e);
    bool endTransaction(const QString& statement);
    QString m_connection;
    QString m_path;
    Error m_error;
    Error m_txError; // the failure that spoilt the open transaction
    int m_txDepth = 0;
    bool m_txFailed = false;
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
};

// One transaction for a pass over many rows: stored by commit(), rolled back when it goes
// out of scope without one, so a pass that stops half-way leaves the file as it was.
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
