// Where saved jobs and machines live: the setting, the server's tables, the copy across.
#include "workshop/JobStore.h"

#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/Cursor.h"

#include <QFileInfo>
#include <QSettings>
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

namespace workshop {

namespace {

const QString kGroup = QStringLiteral("Auftragsspeicher");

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

// The server's kind of a column Rohrdaten gained later.
QString serverLaterType(const QString& column) {
    return serverType(store::laterColumnType(column));
}

// The columns the server has of each of `tables`, found as a table is looked up anywhere (letter
// case folded from A to Z only, the exact spelling first); a missing table has no entry. One
// round trip, kept prepared: every save asks it. Nothing when the server did not answer.
std::optional<std::map<QString, QStringList>> serverColumns(db::Database& server,
                                                            const QStringList& tables) {
    static const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString kLower = kUpper.toLower();
    const auto fold = [](const QString& name) {
        QString folded = name;
        for (QChar& c : folded)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
        return folded;
    };
    QStringList marks;
    QVariantList values{kUpper, kLower};
    for (const QString& t : tables) {
        marks << QStringLiteral("?");
        values << fold(t);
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
        const auto exact = byName.find(t);
        if (exact != byName.end()) {
            found[t] = exact->second;
            continue;
        }
        for (const auto& [spelled, columns] : byName)
            if (fold(spelled) == fold(t)) {
                found[t] = columns;
                break;
            }
    }
    return found;
}

QString keyColumn() {
    return db::quotedIdentifier(QLatin1String(kServerKey)) +
           QStringLiteral(" bigserial PRIMARY KEY");
}

} // namespace

JobStoreSetting readJobStoreSetting(const QString& iniFile) {
    JobStoreSetting s;
    if (!QFileInfo::exists(iniFile)) return s;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    const QString kind = ini.value(QStringLiteral("Art"), QStringLiteral("lokal")).toString();
    s.where.host = ini.value(QStringLiteral("Host")).toString().trimmed();
    s.where.port = ini.value(QStringLiteral("Port"), 5432).toInt();
    s.where.database = ini.value(QStringLiteral("Datenbank")).toString().trimmed();
    s.where.user = ini.value(QStringLiteral("Benutzer")).toString().trimmed();
    ini.endGroup();
    if (s.where.port <= 0 || s.where.port > 65535) s.where.port = 5432;
    s.server = kind.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 &&
               !s.where.host.isEmpty() && !s.where.database.isEmpty();
    return s;
}

bool writeJobStoreSetting(const QString& iniFile, const JobStoreSetting& setting, QString* reason) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.setValue(QStringLiteral("Art"),
                 setting.server ? QStringLiteral("PostgreSQL") : QStringLiteral("lokal"));
    ini.setValue(QStringLiteral("Host"), setting.where.host);
    ini.setValue(QStringLiteral("Port"), setting.where.port);
    ini.setValue(QStringLiteral("Datenbank"), setting.where.database);
    ini.setValue(QStringLiteral("Benutzer"), setting.where.user);
    ini.endGroup();
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    if (reason)
        *reason = QStringLiteral("Die Einstellungsdatei %1 lässt sich nicht schreiben.")
                      .arg(QFileInfo(iniFile).absoluteFilePath());
    return false;
}

QString readChosenMachine(const QString& iniFile) {
    if (!QFileInfo::exists(iniFile)) return {};
    QSettings ini(iniFile, QSettings::IniFormat);
    return ini.value(QStringLiteral("Maschine/Name")).toString();
}

bool writeChosenMachine(const QString& iniFile, const QString& name, QString* reason) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Maschine/Name"), name);
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    if (reason)
        *reason = QStringLiteral("Die Einstellungsdatei %1 lässt sich nicht schreiben; die "
                                 "gewählte Maschine gilt nur bis zum Beenden.")
                      .arg(QFileInfo(iniFile).absoluteFilePath());
    return false;
}

db::Location jobStoreLocation(const JobStoreSetting& setting, const QString& databaseFile) {
    db::Location where(databaseFile);
    if (setting.server) where.server = setting.where;
    return where;
}

bool prepareServerTables(db::Database& server) {
    if (!server.isServer()) return true;
    const QString jobs = QLatin1String(schema::kJobTable);
    const QString machines = QLatin1String(schema::kMachineTable);
    // The later tables (those the server may lack) looked up with the two, in one round trip.
    const QStringList later = store::laterTables();
    const std::optional<std::map<QString, QStringList>> present =
        serverColumns(server, QStringList{jobs, machines} + later);
    if (!present) return false;
    const bool haveJobs = present->count(jobs) > 0;
    const bool haveMachines = present->count(machines) > 0;
    QStringList laterTables = later; // those the server lacks
    laterTables.removeIf([&](const QString& t) { return present->count(t) > 0; });
    // A Rohrdaten made by an earlier version lacks the columns added since.
    QStringList lacking = store::laterColumns(jobs);
    if (haveJobs) {
        const QStringList& have = present->at(jobs);
        lacking.removeIf([&](const QString& c) { return have.contains(c, Qt::CaseInsensitive); });
    }
    QStringList machinesLack = store::laterColumns(machines);
    if (haveMachines) {
        const QStringList& have = present->at(machines);
        machinesLack.removeIf(
            [&](const QString& c) { return have.contains(c, Qt::CaseInsensitive); });
    }
    if (haveJobs && haveMachines && laterTables.isEmpty() && lacking.isEmpty() &&
        machinesLack.isEmpty())
        return true;
    db::Transaction transaction(&server); // fails at once when the server is gone
    // Stations starting together on a new server would race to make the same tables (and
    // the loser's CREATE fail on the catalogue's unique index): one makes them, the others
    // wait and then find them made.
    bool ok = transaction.isActive() &&
              server.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7300, 0)"));
    if (ok && !haveJobs) {
        QStringList columns{keyColumn(),
                            db::quotedIdentifier(QLatin1String(schema::col::Auftrag)) +
                                QStringLiteral(" text"),
                            db::quotedIdentifier(QLatin1String(schema::col::Absolut)) +
                                QStringLiteral(" bigint DEFAULT 0")};
        for (const QString& c : lacking)
            columns << db::quotedIdentifier(c) + QLatin1Char(' ') + serverLaterType(c);
        ok = server.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + server.table(jobs) +
                         QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(")"));
    } else {
        for (const QString& c : lacking)
            ok = ok && server.exec(QStringLiteral("ALTER TABLE ") + server.table(jobs) +
                                   QStringLiteral(" ADD COLUMN IF NOT EXISTS ") +
                                   db::quotedIdentifier(c) + QLatin1Char(' ') + serverLaterType(c));
    }
    if (ok && !haveMachines) {
        QStringList columns{keyColumn(), db::quotedIdentifier(QLatin1String(schema::col::name)) +
                                             QStringLiteral(" text")};
        for (const auto& corner : schema::col::machineCorner)
            for (const char* c : corner)
                columns << db::quotedIdentifier(QLatin1String(c)) +
                               QStringLiteral(" double precision");
        for (const QString& c : machinesLack)
            columns << db::quotedIdentifier(c) + QLatin1Char(' ') + serverLaterType(c);
        ok = server.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + server.table(machines) +
                         QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(")"));
    } else {
        for (const QString& c : machinesLack)
            ok = ok && server.exec(QStringLiteral("ALTER TABLE ") + server.table(machines) +
                                   QStringLiteral(" ADD COLUMN IF NOT EXISTS ") +
                                   db::quotedIdentifier(c) + QLatin1Char(' ') + serverLaterType(c));
    }
    for (const QString& table : laterTables) {
        QStringList columns{keyColumn()};
        for (const QString& c : store::madeColumns(table))
            columns << db::quotedIdentifier(c) + QLatin1Char(' ') +
                           (store::laterTableHoldsText(c) ? QStringLiteral("text")
                                                          : QStringLiteral("double precision"));
        ok = ok && server.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + server.table(table) +
                               QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(")"));
    }
    return ok && transaction.commit();
}

bool copyWorkingTableAcross(db::Database& local, db::Database& server, const QString& name,
                            QString* refusedValue) {
    if (!db::isSafeTableName(name)) {
        server.setError(-1, QStringLiteral("Ungültiger Tabellenname."));
        return false;
    }
    const QString working = QLatin1String(schema::kWorkingTable);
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
    sqlite3* file = local.fileHandle();
    if (!file) {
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
    const QString key = db::quotedIdentifier(QLatin1String(kServerKey));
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
    if (!server.copyBegin(QStringLiteral("COPY ") + table + QStringLiteral(" (") + key +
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
    const int nr = db::indexOfColumn(names, QLatin1String(schema::col::Nr));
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
                server.copyEnd("abgewiesen");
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
            if (!server.copyPut(rows.data(), rows.size())) return server.copyEnd();
            rows.clear();
        }
    }
    if (step != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(file));
        server.copyEnd("abgebrochen");
        server.setError(-1, why);
        return false;
    }
    rows.put(std::uint16_t{0xFFFF}); // the end of the rows
    if (!server.copyPut(rows.data(), rows.size()) || !server.copyEnd()) {
        server.copyEnd();
        return false;
    }
    // The next row added takes the key after the last.
    if (count > 0 &&
        !server.keptExec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
                         {table, QLatin1String(kServerKey), count}))
        return false;
    return server.exec(QStringLiteral("ALTER TABLE ") + table +
                       QStringLiteral(" ADD PRIMARY KEY (") + key + QLatin1Char(')'));
}

} // namespace workshop
