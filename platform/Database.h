// A connection to one SQLite database file: statements, transactions and the catalogue.
#pragma once

#include <QSqlDatabase>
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
    void close();
    bool isOpen() const;
    bool isValidDatabase() const; // the file reads as an SQLite database
    QString path() const { return m_path; }
    QSqlDatabase handle() const;

    // Runs one statement with bound values (positional "?").
    bool exec(const QString& sql, const QVariantList& values = {});
    const Error& lastError() const { return m_error; }

    // Transactions nest: only the outermost begin/commit reach SQLite.
    bool begin();
    bool commit();
    void rollback();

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
    QString m_connection;
    QString m_path;
    Error m_error;
    int m_txDepth = 0;
};

// Commits on destruction unless rolled back; one transaction for a pass over many rows.
class Transaction {
  public:
    explicit Transaction(Database* db) : m_db(db) { m_active = m_db && m_db->begin(); }
    ~Transaction() {
        if (m_active) m_db->commit();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Database* m_db;
    bool m_active = false;
};

} // namespace db
