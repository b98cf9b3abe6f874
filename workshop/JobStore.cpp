// Where saved jobs and machines live: the setting, the server's tables, the copy across.
#include "workshop/JobStore.h"

#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/Cursor.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QStringList>
#include <charconv>
#include <cmath>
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

bool isNumberType(const QString& serverKind) {
    return serverKind != QLatin1String("text");
}

// One value as an element of a server array's text: a number in the shortest text that reads
// back to the same double, a text in double quotes with '\\' and '"' escaped, NULL for none.
void appendArrayElement(QByteArray& out, const QVariant& v, bool number) {
    if (v.isNull() || !v.isValid()) {
        out += "NULL";
        return;
    }
    if (number) {
        char digits[32];
        const int type = v.typeId();
        const bool whole =
            type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Bool;
        const double d = v.toDouble();
        if (!whole && std::isinf(d)) {
            out += d > 0 ? "Infinity" : "-Infinity";
            return;
        }
        const std::to_chars_result r =
            whole ? std::to_chars(digits, digits + sizeof digits, v.toLongLong())
                  : std::to_chars(digits, digits + sizeof digits, d);
        out.append(digits, r.ptr - digits);
        return;
    }
    QByteArray text = v.toString().toUtf8();
    text.replace('\\', "\\\\");
    text.replace('"', "\\\"");
    out += '"';
    out += text;
    out += '"';
}

// The server's kind of a column Rohrdaten gained later.
QString serverLaterType(const QString& column) {
    return serverType(store::laterColumnType(column));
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
    const bool haveJobs = server.tableExists(jobs);
    const bool haveMachines = server.tableExists(machines);
    const QString springback = QLatin1String(schema::kSpringbackTable);
    const bool haveSpringback = server.tableExists(springback);
    // A Rohrdaten made by an earlier version lacks the columns added since.
    QStringList lacking = store::laterColumns(jobs);
    if (haveJobs) {
        const QStringList have = server.columns(jobs);
        lacking.removeIf([&](const QString& c) { return have.contains(c, Qt::CaseInsensitive); });
    }
    if (haveJobs && haveMachines && haveSpringback && lacking.isEmpty()) return true;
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
        ok = server.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + server.table(machines) +
                         QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(")"));
    }
    if (ok && !haveSpringback) {
        QStringList columns{keyColumn()};
        for (const QString& c : store::madeColumns(springback))
            columns << db::quotedIdentifier(c) + QLatin1Char(' ') +
                           (c == QLatin1String(schema::col::Soll) ||
                                    c == QLatin1String(schema::col::Einstellen)
                                ? QStringLiteral("double precision")
                                : QStringLiteral("text"));
        ok = server.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + server.table(springback) +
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
    // Every row read first, so that a value the server cannot take stops the copy before
    // anything is written; each column of every row goes into the text of a server array.
    std::vector<QByteArray> arrays(static_cast<size_t>(names.size()), QByteArray("{"));
    qsizetype count = 0;
    {
        QSqlQuery q(local.handle());
        q.setForwardOnly(true);
        if (!local.exec(q, QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + local.table(working) +
                               QStringLiteral(" ORDER BY rowid"))) {
            server.setError(-1, local.lastError().text);
            return false;
        }
        const int nr = db::indexOfColumn(names, QLatin1String(schema::col::Nr));
        while (q.next()) {
            for (int c = 0; c < names.size(); ++c) {
                const QVariant v = q.value(c);
                const bool number = isNumberType(kinds[c]);
                if (!v.isNull() && number && !db::isNumeric(v)) {
                    const QString rowName =
                        nr >= 0 ? db::valueText(q.value(nr)) : QString::number(count + 1);
                    server.setError(-1,
                                    QStringLiteral("In Zeile Nr %1 steht in der Spalte %2 „%3“, "
                                                   "keine Zahl; der Server nimmt dort nur Zahlen.")
                                        .arg(rowName, names[c], v.toString().left(40)));
                    if (refusedValue) *refusedValue = server.lastError().text;
                    return false;
                }
                QByteArray& out = arrays[static_cast<size_t>(c)];
                if (count > 0) out += ',';
                appendArrayElement(out, v, number);
            }
            ++count;
        }
    }
    // The key is made after the rows are in, and each row's key is its place: a server fills
    // an index and a sequence row by row far slower than it builds the index once.
    const QString key = db::quotedIdentifier(QLatin1String(kServerKey));
    const QString table = server.table(name);
    QStringList columns{key + QStringLiteral(" bigserial")};
    for (int c = 0; c < names.size(); ++c)
        columns << quoted[c] + QLatin1Char(' ') + kinds[c];
    if (!server.exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
                     columns.join(QStringLiteral(", ")) + QStringLiteral(")")))
        return false;
    if (count > 0) {
        // All rows in one statement of one array per column, unnested by the server: a row per
        // statement costs a round trip each, and a statement of thousands of values costs the
        // server long to plan.
        QStringList parameters, fields, aliases;
        QVariantList values;
        for (int c = 0; c < names.size(); ++c) {
            parameters << QStringLiteral("?::") + kinds[c] + QStringLiteral("[]");
            aliases << QStringLiteral("c%1").arg(c);
            fields << QStringLiteral("u.c%1").arg(c);
            arrays[static_cast<size_t>(c)] += '}';
            values << QString::fromUtf8(arrays[static_cast<size_t>(c)]);
        }
        if (!server.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + key +
                             QStringLiteral(", ") + quoted.join(QStringLiteral(", ")) +
                             QStringLiteral(") SELECT u.place, ") +
                             fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM unnest(") +
                             parameters.join(QStringLiteral(", ")) +
                             QStringLiteral(") WITH ORDINALITY AS u(") +
                             aliases.join(QStringLiteral(", ")) + QStringLiteral(", place)"),
                         values))
            return false;
        // The next row added takes the key after the last.
        if (!server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
                         {table, QLatin1String(kServerKey), count}))
            return false;
    }
    return server.exec(QStringLiteral("ALTER TABLE ") + table +
                       QStringLiteral(" ADD PRIMARY KEY (") + key + QLatin1Char(')'));
}

} // namespace workshop
