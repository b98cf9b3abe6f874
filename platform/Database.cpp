// A connection to a database file or to a shared server: statements, transactions and the
// catalogue, one code path over the backend's seam.
#include "platform/Database.h"

#include "platform/store/Backend.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <utility>

namespace db {

namespace {
// Atomic, since Database objects may be made on several threads. This one numbers the connection
// names; Qt keeps its connections in one process-wide table by name, so two objects must not share
// one.
std::atomic<int> g_connectionCounter{0};
// Shared by all Database objects, so an open id stands for one opening in the whole process, not
// just one within its object.
std::atomic<int> g_openCounter{0};
} // namespace

// Inside [name] a closing bracket would end the identifier early and cannot be escaped here, so
// such names are refused: "Kunden 2024" passes, "a]b" does not.
bool isSafeTableName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('[')) &&
           !name.contains(QLatin1Char(']')) && !name.contains(QChar(0));
}

QString bracketed(const QString& name) {
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Takes any name, unlike bracketed(), because the quote that could end the identifier is doubled:
// a"b becomes "a""b".
QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

Database::Database()
    : m_connection(QStringLiteral("torvelin_db_%1").arg(g_connectionCounter.fetch_add(1))),
      m_backend(Backend::forFile()) {}

Database::~Database() {
    close();
}

bool Database::isServer() const {
    return m_backend->isShared();
}

// Expects close() to have run, so m_openId is 0 and stays 0 when the backend refuses. The backend
// receives this object, so path and server must be set before the call.
bool Database::connect(std::unique_ptr<Backend> backend, OpenMode mode) {
    m_backend = std::move(backend);
    if (std::optional<Error> refused = m_backend->connect(m_connection, *this, mode)) {
        m_error = *refused;
        // Marks the connection for reconnectIfLost(). A missing driver is left out, as trying
        // again would not bring it.
        m_lost =
            refused->kind == Error::Kind::Unreachable && refused->reach != Error::Reach::NoDriver;
        return false;
    }
    m_lost = false;
    // Adding 1 keeps 0 free for "closed": the first successful open gets 1, the next 2, whichever
    // object makes it.
    m_openId = g_openCounter.fetch_add(1) + 1;
    m_error = {};
    return true;
}

bool Database::open(const QString& path, OpenMode mode) {
    close();
    m_server = {};
    m_path = path;
    return connect(Backend::forFile(), mode);
}

// The open id makes versions from different openings unequal: version 7 read before a reopen does
// not match version 7 read after it.
std::optional<Database::SchemaVersion> Database::schemaVersion() {
    if (m_openId == 0 || !isOpen()) return std::nullopt;
    const std::optional<qint64> version = m_backend->schemaVersion(*this);
    if (!version) return std::nullopt;
    return SchemaVersion{m_openId, *version};
}

bool Database::open(const Location& where) {
    return where.server ? openServer(*where.server) : open(where.file, OpenMode::ExistingOnly);
}

bool Database::openServer(const Server& server) {
    close();
    m_server = server;
    m_path.clear();
    return connect(Backend::forServer(), OpenMode::ExistingOnly);
}

// A file only reports whether it is open. A server is asked with a real statement, and a new
// connection is made only when that fails, which drops the kept statements and any transaction
// count.
bool Database::reconnect() {
    if (!m_backend->isShared()) return isOpen();
    if (isOpen() && !connectionLost()) return true;
    // Passes a reference to the member itself; that works because close() leaves m_server
    // untouched.
    return openServer(m_server);
}

// Costs a round trip on a server. The query runs outside exec(), so a failure changes neither
// lastError() nor the state of a transaction.
bool Database::connectionLost() const {
    if (!isOpen()) return true;
    QSqlQuery q(handle());
    return !q.exec(QStringLiteral("SELECT 1"));
}

QString Database::placeText() const {
    return m_backend->placeText(*this);
}

bool Database::isSamePlace(const Database& other) const {
    return m_backend->isSamePlace(*this, other);
}

QString Database::table(const QString& name) const {
    return m_backend->table(name);
}

void Database::close() {
    m_kept.clear(); // before the connection they run on goes
    m_openId = 0;
    if (!QSqlDatabase::contains(m_connection)) return;
    {
        // The inner block destroys this handle before removeDatabase(), which Qt requires: a
        // connection still referenced counts as in use. The false keeps Qt from opening it just to
        // close it.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // A new backend of the same kind carries nothing over from the old connection, while
    // isServer() keeps its answer after closing.
    m_backend = m_backend->isShared() ? Backend::forServer() : Backend::forFile();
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
    return q.exec(m_backend->probeStatement());
}

Error conflictError(const QString& what, const QString& unsaved) {
    return {-1,
            QStringLiteral("Die Zeile wurde inzwischen an einem anderen Arbeitsplatz %1; sie wird "
                           "neu gelesen.")
                .arg(what),
            Error::Kind::Conflict, unsaved};
}

void Database::setError(int number, const QString& text) {
    m_error.number = number;
    m_error.text = text;
    m_error.kind = Error::Kind::Other;
}

// For statements that did not go through finished(): it leaves the same marks, so commit() will
// roll back here too.
void Database::statementFailed(const Error& error, bool lost) {
    m_error = error;
    if (lost) m_lost = true;
    if (m_txDepth > 0) {
        m_txFailed = true;
        m_txError = m_error;
    }
}

bool Database::refusesStatements() {
    if (!m_txFailed) return false;
    m_error = m_txError;
    return true;
}

// Only ever raises m_lost; a successful connect() is what clears it.
void Database::takeError(const QSqlError& e) {
    bool lost = false;
    m_error = m_backend->errorOf(e, *this, lost);
    if (lost) m_lost = true;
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
        // Other calls may have replaced m_error since, so the failure that spoilt the transaction
        // is put back.
        m_error = m_txError;
        return false;
    }
    // Without values there is nothing to bind, and a server prepares only queries and row
    // changes, not statements that make or drop tables.
    if (!m_backend->preparesUnbound() && values.isEmpty()) return finished(q, q.exec(sql));
    if (!q.prepare(sql)) return finished(q, false);
    return execAgain(q, values);
}

// The statement's text is the key, so values belong in the bindings: text with values written into
// it would add an entry for each value. A kept statement that fails on a later run stays in the
// map.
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
    // The map holds pointers, so the query stays where it is when the map grows; the returned
    // pointer is valid until close() clears m_kept.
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

// Every exec path ends here. Within a transaction the first failure is remembered, and as later
// statements are refused before they run, it remains the one reported.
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
        if (!q.exec(m_backend->beginStatement())) {
            takeError(q.lastError());
            return false;
        }
        m_txFailed = false;
    }
    // Inner levels only count. For begin, begin, commit, commit the depth goes 1, 2, 1, 0, and
    // only the first and last calls reach the database.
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
    // Also the outer commit's answer after an inner level rolled back, since rollback() sets the
    // depth to 0.
    if (m_txDepth <= 0) return false;
    if (m_txFailed) {
        const Error e = m_txError;
        // Ends all levels, even when an inner commit() finds the failure.
        rollback();
        m_error = e;
        return false;
    }
    if (--m_txDepth > 0) return true;
    if (endTransaction(QStringLiteral("COMMIT"))) return true;
    // A busy reader makes the commit fail with the transaction still open: nothing of it
    // may reach the file later.
    const Error e = m_error;
    // Sent directly: the depth is already 0, so rollback() would return without doing anything.
    QSqlQuery q(handle());
    q.exec(QStringLiteral("ROLLBACK"));
    m_error = e;
    return false;
}

void Database::rollback() {
    if (m_txDepth <= 0) return;
    // The count is cleared even when the connection is gone, so that a later begin() starts a new
    // transaction.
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
    return m_backend->listTables(*this, out);
}

bool Database::tableExists(const QString& name) {
    if (!isOpen() || name.isEmpty()) return false;
    return m_backend->tableName(*this, name).has_value();
}

bool Database::dropTable(const QString& name) {
    if (!isSafeTableName(name) || !isOpen()) return false;
    // The catalogue's own spelling: a server tells names apart by their letter case.
    const std::optional<QString> spelled = m_backend->tableName(*this, name);
    if (!spelled) return false;
    // Comes before the drop and uses the catalogue's spelling, the same name the statement gets.
    m_backend->forget(*spelled);
    return exec(QStringLiteral("DROP TABLE ") + table(*spelled));
}

bool Database::copyTable(const QString& source, const QString& target) {
    if (!isSafeTableName(source) || !isSafeTableName(target)) {
        setError(-1, QStringLiteral("Ungültiger Tabellenname."));
        return false;
    }
    return m_backend->copyTable(*this, source, target);
}

QStringList Database::columns(const QString& table) {
    QStringList out;
    if (!isOpen() || !isSafeTableName(table)) return out;
    QSqlQuery head(handle());
    // LIMIT 0 returns no rows but still describes the columns. As this goes through exec(), a
    // missing table spoils an open transaction like any failed statement.
    if (!exec(head,
              QStringLiteral("SELECT * FROM ") + this->table(table) + QStringLiteral(" LIMIT 0")))
        return out;
    const QSqlRecord r = head.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return m_backend->exactColumns(*this, table, out);
}

QString Database::serverKey(const QString& table) {
    if (!isOpen() || !isSafeTableName(table)) return {};
    return m_backend->primaryKey(*this, table);
}

QString Database::additionOrder(const QString& table) {
    return m_backend->additionOrder(*this, table);
}

} // namespace db
