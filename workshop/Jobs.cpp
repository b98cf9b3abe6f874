// Saved jobs: catalogue operations, the make-table copy, job-name rules and the job sequences.
#include "workshop/Jobs.h"

#include "bend/Schema.h"
#include "bend/StoreStatus.h"
#include "workshop/JobStore.h"

#include <QSqlQuery>
#include <array>

namespace workshop {

namespace {

// One of the names no job is saved under, compared as `cs` says.
bool reserved(const QString& name, Qt::CaseSensitivity cs) {
    for (const char* r : schema::kReservedNames)
        if (name.compare(QLatin1StringView(r), cs) == 0) return true;
    return false;
}

// Never listed as a job: a reserved name or the table of its own that "Notiz" is.
bool hidden(const QString& name, Qt::CaseSensitivity cs) {
    return reserved(name, cs) || name.compare(QLatin1StringView(schema::kUnlistedTable), cs) == 0;
}

bool hasBracket(const QString& name) {
    return name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'));
}

} // namespace

bool table_exists(const QString& name, db::Database& connection) {
    return connection.tableExists(name);
}

std::optional<QStringList> list_tables(db::Database& connection) {
    QVector<db::TableInfo> tables;
    if (!connection.listTables(tables)) return std::nullopt;
    QStringList names;
    for (const db::TableInfo& t : tables)
        if (t.type == QLatin1String("TABLE")) names << t.name;
    return names;
}

bool drop_table(const QString& name, db::Database& connection) {
    if (!table_exists(name, connection)) return false;
    return connection.dropTable(name);
}

bool dbCopyTableExtern(db::Database& connection, const QString& name) {
    // CREATE TABLE ... AS SELECT keeps each column's type (REAL, TEXT), so the copy sorts,
    // stores and computes like the working table; it fails when the name is taken.
    return connection.copyTable(QLatin1String(schema::kWorkingTable), name);
}

QStringList jobNames(const QStringList& tables) {
    QStringList jobs;
    for (const QString& t : tables) {
        if (!hidden(t, Qt::CaseSensitive)) jobs << t;
    }
    return jobs;
}

bool refusedBySave(const QString& name) {
    // Save lets "Notiz" through: a job may bear that name, it is only never listed.
    return reserved(name, Qt::CaseSensitive) || hasBracket(name);
}

bool refusedByOpen(const QString& name) {
    return hidden(name, Qt::CaseInsensitive) || hasBracket(name);
}

QString copyErrorText(const db::Error& error) {
    return QStringLiteral("Fehler beim Kopieren der DB-Tabelle!\r\n") +
           QString::number(error.number) + QStringLiteral(", ") + error.text;
}

QString saveFailureText(const QString& name, const QString& reason, const QString& advice) {
    return QStringLiteral("Der Auftrag „%1“ wurde nicht gespeichert: %2.\n\n%3")
        .arg(name, reason, advice);
}

bool addJobEntry(db::Database& connection, const QString& name, const bend::JobOptions& options) {
    namespace col = schema::col;
    const auto flag = [](std::optional<bool> on) { return QVariant(on.value_or(false) ? 1 : 0); };
    QStringList columns{db::quotedIdentifier(QLatin1String(col::Auftrag)),
                        db::quotedIdentifier(QLatin1String(col::Absolut)),
                        db::quotedIdentifier(QLatin1String(col::Rechts)),
                        db::quotedIdentifier(QLatin1String(col::GegenUhrzeigersinn))};
    return connection.exec(
        QStringLiteral("INSERT INTO ") + connection.table(QLatin1String(schema::kJobTable)) +
            QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(") VALUES (?, ?, ?, ?)"),
        {name, flag(options.absolut), flag(options.bendRight), flag(options.twistCcw)});
}

bend::JobOptions readJobOptions(db::Database& store, const QString& name) {
    namespace col = schema::col;
    const QString jobs = QLatin1String(schema::kJobTable);
    const QStringList have = store.columns(jobs);
    const char* wanted[] = {col::Absolut, col::Rechts, col::GegenUhrzeigersinn};
    QStringList select;
    for (const char* c : wanted)
        select << (have.contains(QLatin1String(c), Qt::CaseInsensitive)
                       ? db::quotedIdentifier(QLatin1String(c))
                       : QStringLiteral("NULL"));
    // The newest entry: the file numbers its rows in the order they came, a server its key.
    const QString order = store.isServer() ? db::quotedIdentifier(QLatin1String(kServerKey))
                                           : QStringLiteral("rowid");
    QSqlQuery q(store.handle());
    bend::JobOptions options;
    if (have.isEmpty() ||
        !store.exec(q,
                    QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + store.table(jobs) + QStringLiteral(" WHERE ") +
                        db::quotedIdentifier(QLatin1String(col::Auftrag)) +
                        QStringLiteral(" = ? ORDER BY ") + order + QStringLiteral(" DESC LIMIT 1"),
                    {name}) ||
        !q.next())
        return options;
    std::optional<bool>* into[] = {&options.absolut, &options.bendRight, &options.twistCcw};
    for (int i = 0; i < 3; ++i)
        if (!q.value(i).isNull()) *into[i] = q.value(i).toLongLong() != 0;
    return options;
}

SaveResult saveJob(const QString& name, bend::JobDocument& job, const db::Location& store) {
    if (name.isEmpty())
        return {SaveOutcome::EmptyName, QLatin1String(kEmptyNameMessage), {}, {}, {}};
    if (refusedBySave(name)) return {SaveOutcome::Refused, {}, {}, {}, {}};

    // A job is its Rohrdaten row and its table: half of one makes the list and "öffnen"
    // disagree with the file, so both go into one transaction on one connection. Its
    // immediate begin meets a writer elsewhere once, before anything is done.
    // On a server the same holds there: the working table is read from the station's file and
    // written in the server's transaction, so a server lost half-way keeps nothing.
    db::Database copy;
    copy.setBusyTimeout(job.database()->busyTimeout());
    bool taken = false;
    QString refusedValue; // a value of the working table the server cannot hold
    bool saved = store.server ? copy.openServer(*store.server) && prepareServerTables(copy)
                              : copy.open(store.file, db::Database::OpenMode::ExistingOnly);
    if (saved) {
        db::Transaction transaction(&copy);
        saved = transaction.isActive() && addJobEntry(copy, name, job.options());
        taken = saved && table_exists(name, copy);
        // The file refuses a name taken in another letter case by itself; a server, which tells
        // such names apart, is told here.
        const bool refusedHere = taken && store.server;
        if (refusedHere)
            copy.setError(-1, QStringLiteral("Die Tabelle %1 gibt es schon.").arg(name));
        saved = saved && !refusedHere &&
                (store.server ? copyWorkingTableAcross(*job.database(), copy, name, &refusedValue)
                              : dbCopyTableExtern(copy, name)) &&
                transaction.commit();
    }
    if (saved) {
        job.finishJobSave(name, true, {});
        return {SaveOutcome::Saved, {}, {}, {}, {}};
    }
    const db::Error error = copy.lastError();
    const QString file = store.server ? QString() : store.file;
    QString reason = bend::failureReason(error, file);
    QString advice = bend::failureAdvice(error, file);
    if (taken && reserved(name, Qt::CaseInsensitive)) {
        // "maschine" passes the exact check, and the file matches it with its own table.
        reason = QStringLiteral("Der Name „%1“ gehört einer Tabelle des Programms").arg(name);
        advice = QStringLiteral("Wählen Sie einen anderen Namen.");
    } else if (!refusedValue.isEmpty()) {
        reason = refusedValue.chopped(refusedValue.endsWith(QLatin1Char('.')) ? 1 : 0);
        advice = QStringLiteral("Geben Sie dort eine Zahl ein und speichern Sie noch einmal.");
    } else if (taken) {
        reason = QStringLiteral("Einen Auftrag „%1“ gibt es schon").arg(name);
        advice = QStringLiteral("Wählen Sie einen anderen Namen, oder löschen Sie den "
                                "vorhandenen Auftrag zuerst (Menü „löschen“).");
    }
    job.finishJobSave(name, false, reason);
    return {SaveOutcome::CopyFailed, saveFailureText(name, reason, advice), error, reason,
            copyErrorText(error)};
}

void pointMainWindowAtJob(const QString& name, bend::JobDocument& job) {
    job.openJobTable(name);
    job.setJobNumber(name);
}

bool openJob(const QString& name, bend::JobDocument& job, QString* reason, QString* details) {
    if (refusedByOpen(name)) return false;
    // A server that went away is tried once more; without it nothing changes.
    db::Database* store = job.jobStore();
    if (store->isServer() && !store->reconnect()) {
        if (reason)
            *reason = bend::failureReason(store->lastError()) + QStringLiteral(". ") +
                      bend::failureAdvice(store->lastError());
        if (details) *details = bend::driverDetails(store->lastError());
        return false;
    }
    job.openJobTable(name);
    job.setJobNumber(name);
    job.takeTubeDataFromCurrentRow();
    // The options it was computed with come back with it: a job saved "rechts" is recomputed
    // "rechts", whatever the ticks showed before.
    if (store->isServer())
        job.takeJobOptions(readJobOptions(*store, name));
    else
        job.showJobEntry(name);
    return true;
}

bool deleteJob(const QString& name, bool entrySelected, db::Database& catalogue) {
    if (!entrySelected || refusedByOpen(name)) return false;
    drop_table(name, catalogue); // a failed deletion is skipped without a word
    return true;
}

} // namespace workshop
