// Jobs and machines on the server every station of a workshop shares: its tables made when
// missing, a job's name held while it is saved, the working table copied across.
#include "platform/store/ServerJobStore.h"

#include "platform/Cursor.h"
#include "platform/store/FileBackend.h"
#include "platform/store/ServerBackend.h"

#include <QSqlQuery>
#include <QStringList>
#include <QUtf8StringView>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace store {

namespace {

// The server's kind of column for a kind the file declares.
QString serverType(const QString& declared) {
    const QString t = declared.trimmed().toUpper();
    if (t == QLatin1String("REAL") || t.startsWith(QLatin1String("DOUBLE")) ||
        t == QLatin1String("FLOAT") || t.startsWith(QLatin1String("NUMERIC")))
        return QStringLiteral("double precision");
    if (t.startsWith(QLatin1String("INT")) || t == QLatin1String("BIGINT"))
        return QStringLiteral("bigint");
    return QStringLiteral("text");
}

// The rows' stream as it is written: a cell costs a few stores, not an append each.
class CopyBuffer {
  public:
    template <typename Unsigned> void put(Unsigned v) {
        char* p = room(sizeof v);
        qToBigEndian(v, p);
        m_at += sizeof v;
    }
    // A cell of eight bytes: its length and its value, one room made for both.
    void putEight(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char* p = room(12);
        qToBigEndian(std::uint32_t{8}, p);
        qToBigEndian(bits, p + 4);
        m_at += 12;
    }
    void put(const char* bytes, qsizetype n) {
        std::memcpy(room(n), bytes, static_cast<size_t>(n));
        m_at += n;
    }
    const char* data() const { return m_bytes.constData(); }
    qsizetype size() const { return m_at; }
    void clear() { m_at = 0; } // the room stays for the next piece

  private:
    char* room(qsizetype n) {
        if (m_at + n > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_at + n + 4096));
        return m_bytes.data() + m_at;
    }
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// A cell of the file as text, as the driver's value gives it: a number in the shortest text
// that reads back to the same double.
QString cellText(sqlite3_stmt* q, int c) {
    switch (sqlite3_column_type(q, c)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(q, c));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(q, c);
        if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        char digits[32];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, d);
        return QString::fromLatin1(digits, r.ptr - digits);
    }
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, c)),
                                 sqlite3_column_bytes(q, c));
    }
}

QString keyColumn() {
    return db::quotedIdentifier(QLatin1String(kRowKey)) + QStringLiteral(" bigserial PRIMARY KEY");
}

QString columnText(const TablePlan::Column& c) {
    QString text = db::quotedIdentifier(c.name) + QLatin1Char(' ') + serverType(c.declared);
    if (!c.defaultValue.isEmpty()) text += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return text;
}

// Folded as the file folds letter case in names: from A to Z only, not umlauts.
QString foldedName(const QString& name) {
    QString folded = name;
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
    return folded;
}

// The columns the server has of each of `tables`, each table found as a table is looked up
// anywhere (letter case folded, the exact spelling first); a missing table has no entry. One
// round trip, kept prepared: every save asks it. Nothing when the server did not answer.
std::optional<std::map<QString, QStringList>> serverColumns(db::Database& server,
                                                            const QStringList& tables) {
    static const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString kLower = kUpper.toLower();
    QStringList marks;
    QVariantList values{kUpper, kLower};
    for (const QString& t : tables) {
        marks << QStringLiteral("?");
        values << foldedName(t);
    }
    QSqlQuery* q = server.keptExec(
        QStringLiteral("SELECT c.relname, a.attname FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                       "AND a.attnum > 0 AND NOT a.attisdropped "
                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                       "AND translate(c.relname, ?, ?) IN (") +
            marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY c.relname, a.attnum"),
        values);
    if (!q) return std::nullopt;
    std::map<QString, QStringList> byName; // as the server spells them
    while (q->next()) {
        QStringList& columns = byName[q->value(0).toString()];
        if (!q->value(1).isNull()) columns << q->value(1).toString();
    }
    q->finish(); // no statement left running on the connection
    std::map<QString, QStringList> found;
    for (const QString& t : tables) {
        if (const auto exact = byName.find(t); exact != byName.end()) {
            found[t] = exact->second;
            continue;
        }
        for (const auto& [spelled, columns] : byName)
            if (foldedName(spelled) == foldedName(t)) {
                found[t] = columns;
                break;
            }
    }
    return found;
}

// Two stations saving one name at once: the second waits here until the first has committed
// or given up, and then finds the name taken. The key folds letter case as the names are
// matched.
constexpr int kNameLockSpace = 7301;

} // namespace

bool ServerJobStore::prepare(const QVector<TablePlan>& tables) {
    db::Database& server = database();
    // What each table lacks: all of it, or the columns added since an earlier version made it.
    struct Need {
        const TablePlan* plan;
        bool missing;
        QVector<TablePlan::Column> lacking;
    };
    std::vector<Need> needs;
    bool complete = true;
    QStringList names;
    for (const TablePlan& plan : tables)
        names << plan.table;
    const std::optional<std::map<QString, QStringList>> present = serverColumns(server, names);
    if (!present) return false;
    for (const TablePlan& plan : tables) {
        const auto found = present->find(plan.table);
        Need need{&plan, found == present->end(), plan.later};
        if (!need.missing) {
            const QStringList& have = found->second;
            need.lacking.removeIf([&](const TablePlan::Column& c) {
                return have.contains(c.name, Qt::CaseInsensitive);
            });
        }
        complete = complete && !need.missing && need.lacking.isEmpty();
        needs.push_back(std::move(need));
    }
    if (complete) return true;
    db::Transaction transaction(&server); // fails at once when the server is gone
    // Stations starting together on a new server would race to make the same tables (and
    // the loser's CREATE fail on the catalogue's unique index): one makes them, the others
    // wait and then find them made.
    bool ok = transaction.isActive() &&
              server.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7300, 0)"));
    for (const Need& need : needs) {
        if (!ok) break;
        const QString table = server.table(need.plan->table);
        if (need.missing) {
            QStringList columns{keyColumn()};
            for (const TablePlan::Column& c : need.plan->columns)
                columns << columnText(c);
            for (const TablePlan::Column& c : need.lacking)
                columns << columnText(c);
            ok = server.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table +
                             QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                             QStringLiteral(")"));
            continue;
        }
        for (const TablePlan::Column& c : need.lacking)
            ok = ok && server.exec(QStringLiteral("ALTER TABLE ") + table +
                                   QStringLiteral(" ADD COLUMN IF NOT EXISTS ") + columnText(c));
    }
    return ok && transaction.commit();
}

QString ServerJobStore::listNote() const {
    return QStringLiteral("Aufträge auf dem Server %1").arg(database().placeText());
}

QString ServerJobStore::deletionQuestion(const QString& name) const {
    return QStringLiteral("Den Auftrag „%1“ auf dem Server %2 löschen?\r\nEr wird für alle "
                          "Arbeitsplätze gelöscht und kann nicht rückgängig gemacht werden.")
        .arg(name, database().placeText());
}

bool ServerJobStore::holdName(const QString& name) {
    const QString folded = foldedName(name);
    // Kept prepared: a save's every round trip to the server counts.
    return database().keptExec(QStringLiteral("SELECT pg_advisory_xact_lock(?, hashtext(?))"),
                               {kNameLockSpace, folded}) != nullptr;
}

bool ServerJobStore::nameTakenMeanwhile(const db::Error& error) const {
    // The server's states for a name made by another transaction meanwhile: the table (or its
    // row type) is there already.
    return error.state == QLatin1String("42P07") || error.state == QLatin1String("23505");
}

bool ServerJobStore::copyWorkingTable(db::Database& local, const QString& working,
                                      const QString& name, const QString& numberColumn,
                                      QString* refusedValue) {
    db::Database& server = database();
    db::ServerBackend* const stream = db::ServerBackend::of(server);
    if (!db::isSafeTableName(name)) {
        server.setError(-1, QStringLiteral("Ungültiger Tabellenname."));
        return false;
    }
    // The columns and their declared kinds, as the file has them.
    QStringList names, kinds;
    {
        QSqlQuery info(local.handle());
        if (!local.exec(info, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                        {working})) {
            server.setError(-1, local.lastError().text);
            return false;
        }
        while (info.next()) {
            names << info.value(0).toString();
            kinds << serverType(info.value(1).toString());
        }
    }
    if (names.isEmpty()) {
        server.setError(-1, QStringLiteral("Die Arbeitstabelle fehlt in der Datei."));
        return false;
    }
    QStringList quoted;
    for (const QString& n : names)
        quoted << db::quotedIdentifier(n);
    sqlite3* file = db::FileBackend::handleOf(local);
    if (!file || !stream) {
        server.setError(-1, QStringLiteral("Keine Verbindung zur Datenbank."));
        return false;
    }
    const int columnCount = static_cast<int>(names.size());
    enum class Kind { Double, Whole, Text };
    std::vector<Kind> as;
    for (const QString& k : kinds)
        as.push_back(k == QLatin1String("double precision") ? Kind::Double
                     : k == QLatin1String("bigint")         ? Kind::Whole
                                                            : Kind::Text);
    const QByteArray select =
        (QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
         local.table(working) + QStringLiteral(" ORDER BY rowid"))
            .toUtf8();
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(file, select.constData(), static_cast<int>(select.size()), &q,
                           nullptr) != SQLITE_OK) {
        server.setError(-1, QString::fromUtf8(sqlite3_errmsg(file)));
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finish(q, sqlite3_finalize);

    // The key is made after the rows are in, and each row's key is its place: a server fills
    // an index and a sequence row by row slower than it builds the index once.
    const QString key = db::quotedIdentifier(QLatin1String(kRowKey));
    const QString table = server.table(name);
    QStringList columns{key + QStringLiteral(" bigserial")};
    for (int c = 0; c < names.size(); ++c)
        columns << quoted[c] + QLatin1Char(' ') + kinds[c];
    if (!server.exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
                     columns.join(QStringLiteral(", ")) + QStringLiteral(")")))
        return false;
    // All rows in one stream of the server's binary COPY form, in the same transaction: a
    // statement per row costs a round trip each, a number's text costs parsing, and the server
    // stores the first rows while the file's later ones are still read. The rows go straight
    // from SQLite into the stream: a value object per cell costs more than the server's insert.
    if (!stream->copyBegin(server, QStringLiteral("COPY ") + table + QStringLiteral(" (") + key +
                                       QStringLiteral(", ") + quoted.join(QStringLiteral(", ")) +
                                       QStringLiteral(") FROM STDIN (FORMAT binary)")))
        return false;
    CopyBuffer rows;
    rows.put("PGCOPY\n\377\r\n\0", 11);
    rows.put(std::uint32_t{0}); // flags
    rows.put(std::uint32_t{0}); // no header extension
    // The server reads a piece whole before it stores any of its rows, and the station waits
    // while a piece does not fit the socket: small pieces keep both sides busy at once, where
    // large ones make each wait for the other in turn.
    constexpr qsizetype kPiece = 1 << 15;
    qsizetype count = 0;
    const int nr = db::indexOfColumn(names, numberColumn);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(q)) == SQLITE_ROW) {
        ++count;
        rows.put(static_cast<std::uint16_t>(columnCount + 1));
        rows.put(std::uint32_t{8}); // the key: the row's place
        rows.put(static_cast<std::uint64_t>(count));
        for (int c = 0; c < columnCount; ++c) {
            const int stored = sqlite3_column_type(q, c);
            if (stored == SQLITE_NULL) {
                rows.put(std::uint32_t{0xFFFFFFFF});
                continue;
            }
            const Kind kind = as[static_cast<size_t>(c)];
            const bool number = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
            if (kind == Kind::Double && number) { // nearly every cell of a job
                rows.putEight(sqlite3_column_double(q, c));
                continue;
            }
            const double d = sqlite3_column_double(q, c);
            const bool whole = stored == SQLITE_INTEGER ||
                               (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18);
            if (kind != Kind::Text && (!number || (kind == Kind::Whole && !whole))) {
                // Nothing of the job stays: the stream broken off spoils the transaction.
                const QString rowName = nr >= 0 ? cellText(q, nr) : QString::number(count);
                const bool fraction = kind == Kind::Whole && number;
                stream->copyEnd(server, "abgewiesen");
                server.setError(
                    -1,
                    QStringLiteral("In Zeile Nr %1 steht in der Spalte %2 „%3“, "
                                   "keine %4; der Server nimmt dort nur %5.")
                        .arg(rowName, names[c], cellText(q, c).left(40),
                             fraction ? QStringLiteral("ganze Zahl") : QStringLiteral("Zahl"),
                             fraction ? QStringLiteral("ganze Zahlen") : QStringLiteral("Zahlen")));
                if (refusedValue) *refusedValue = server.lastError().text;
                return false;
            }
            if (kind == Kind::Whole) {
                const auto v = stored == SQLITE_INTEGER ? sqlite3_column_int64(q, c)
                                                        : static_cast<sqlite3_int64>(d);
                rows.put(std::uint32_t{8});
                rows.put(static_cast<std::uint64_t>(v));
            } else if (stored == SQLITE_TEXT) {
                // The file's UTF-8 as it is; bytes that are none go through QString, which
                // mends them as the driver's value always did.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, c));
                const int length = sqlite3_column_bytes(q, c);
                if (QUtf8StringView(text, length).isValidUtf8()) {
                    rows.put(static_cast<std::uint32_t>(length));
                    rows.put(text, length);
                    continue;
                }
                const QByteArray mended = QString::fromUtf8(text, length).toUtf8();
                rows.put(static_cast<std::uint32_t>(mended.size()));
                rows.put(mended.constData(), mended.size());
            } else {
                const QByteArray text = cellText(q, c).toUtf8();
                rows.put(static_cast<std::uint32_t>(text.size()));
                rows.put(text.constData(), text.size());
            }
        }
        if (rows.size() >= kPiece) {
            if (!stream->copyPut(rows.data(), rows.size())) return stream->copyEnd(server);
            rows.clear();
        }
    }
    if (step != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(file));
        stream->copyEnd(server, "abgebrochen");
        server.setError(-1, why);
        return false;
    }
    rows.put(std::uint16_t{0xFFFF}); // the end of the rows
    if (!stream->copyPut(rows.data(), rows.size()) || !stream->copyEnd(server)) {
        stream->copyEnd(server);
        return false;
    }
    // The next row added takes the key after the last.
    if (count > 0 &&
        !server.keptExec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
                         {table, QLatin1String(kRowKey), count}))
        return false;
    return server.exec(QStringLiteral("ALTER TABLE ") + table +
                       QStringLiteral(" ADD PRIMARY KEY (") + key + QLatin1Char(')'));
}

} // namespace store
