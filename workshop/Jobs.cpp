// Saved jobs: catalogue operations, the make-table copy, job-name rules and the job sequences.
#include "workshop/Jobs.h"

#include "bend/JobCommands.h"
#include "bend/Schema.h"
#include "bend/StoreStatus.h"
#include "platform/QuotedText.h"
#include "platform/store/JobStore.h"
#include "workshop/JobStore.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <array>
#include <map>
#include <memory>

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

QString nameLengthRefusal(const QString& name) {
    const qsizetype bytes = name.toUtf8().size();
    if (bytes <= kMaxJobNameBytes) return {};
    return QStringLiteral("Der Name ist zu lang: ein Auftragsname darf höchstens %1 Bytes haben "
                          "(ein Umlaut oder ß zählt doppelt), dieser hat %2. Bitte kürzen Sie "
                          "ihn.")
        .arg(kMaxJobNameBytes)
        .arg(bytes);
}

QString nameTakenText(const QString& name) {
    return QStringLiteral("Einen Auftrag „%1“ gibt es schon; er wird nicht überschrieben.")
        .arg(text::quotable(name));
}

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
                        db::quotedIdentifier(QLatin1String(col::GegenUhrzeigersinn)),
                        db::quotedIdentifier(QLatin1String(col::Gespeichert)),
                        db::quotedIdentifier(QLatin1String(col::Werkstoff))};
    const QString insert = QStringLiteral("INSERT INTO ") +
                           connection.table(QLatin1String(schema::kJobTable)) +
                           QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?)");
    const QVariantList values{name,
                              flag(options.absolut),
                              flag(options.bendRight),
                              flag(options.twistCcw),
                              QDateTime::currentSecsSinceEpoch(),
                              options.material.value_or(QString())};
    // Kept prepared: on a server one round trip instead of three.
    QSqlQuery* q = connection.keptExec(insert, values);
    if (q) q->finish();
    return q != nullptr;
}

std::vector<JobListEntry> jobListEntries(db::Database& catalogue, const QStringList& names) {
    namespace col = schema::col;
    const QString jobs = QLatin1String(schema::kJobTable);
    // The newest entry of each name: a name saved, deleted and saved again counts from then.
    std::map<QString, qint64> savedAt;
    if (catalogue.columns(jobs).contains(QLatin1String(col::Gespeichert), Qt::CaseInsensitive)) {
        QSqlQuery q(catalogue.handle());
        if (catalogue.exec(q, QStringLiteral("SELECT ") +
                                  db::quotedIdentifier(QLatin1String(col::Auftrag)) +
                                  QStringLiteral(", max(") +
                                  db::quotedIdentifier(QLatin1String(col::Gespeichert)) +
                                  QStringLiteral(") FROM ") + catalogue.table(jobs) +
                                  QStringLiteral(" GROUP BY ") +
                                  db::quotedIdentifier(QLatin1String(col::Auftrag))))
            while (q.next())
                if (!q.value(1).isNull()) savedAt[q.value(0).toString()] = q.value(1).toLongLong();
    }
    std::vector<JobListEntry> entries;
    for (const QString& name : names) {
        JobListEntry entry;
        entry.name = name;
        if (const auto found = savedAt.find(name); found != savedAt.end())
            entry.savedAt = QDateTime::fromSecsSinceEpoch(found->second);
        // The job's notes are those of its first row.
        QSqlQuery q(catalogue.handle());
        if (db::isSafeTableName(name) &&
            catalogue.exec(
                q, QStringLiteral("SELECT ") + db::quotedIdentifier(QLatin1String(col::notizen)) +
                       QStringLiteral(" FROM ") + catalogue.table(name) +
                       QStringLiteral(" ORDER BY ") + db::quotedIdentifier(QLatin1String(col::Nr)) +
                       QStringLiteral(" LIMIT 1")) &&
            q.next())
            entry.notes =
                q.value(0).toString().section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
        entries.push_back(entry);
    }
    return entries;
}

bend::JobOptions readJobOptions(db::Database& store, const QString& name) {
    namespace col = schema::col;
    const QString jobs = QLatin1String(schema::kJobTable);
    const QStringList have = store.columns(jobs);
    const char* wanted[] = {col::Absolut, col::Rechts, col::GegenUhrzeigersinn, col::Werkstoff};
    QStringList select;
    for (const char* c : wanted)
        select << (have.contains(QLatin1String(c), Qt::CaseInsensitive)
                       ? db::quotedIdentifier(QLatin1String(c))
                       : QStringLiteral("NULL"));
    bend::JobOptions options;
    if (have.isEmpty()) return options;
    // The newest entry: the last of the rows in the order they came.
    const QString order = store.additionOrder(jobs);
    // Kept prepared: every job opened asks the same.
    QSqlQuery* q = store.keptExec(
        QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            store.table(jobs) + QStringLiteral(" WHERE ") +
            db::quotedIdentifier(QLatin1String(col::Auftrag)) + QStringLiteral(" = ? ORDER BY ") +
            order + QStringLiteral(" DESC LIMIT 1"),
        {name});
    if (!q || !q->next()) return options;
    std::optional<bool>* into[] = {&options.absolut, &options.bendRight, &options.twistCcw};
    for (int i = 0; i < 3; ++i)
        if (!q->value(i).isNull()) *into[i] = q->value(i).toLongLong() != 0;
    if (!q->value(3).isNull()) options.material = q->value(3).toString();
    return options;
}

SaveResult saveJob(const QString& name, bend::JobDocument& job, const db::Location& store) {
    if (name.isEmpty()) return {SaveOutcome::EmptyName, QLatin1String(kEmptyNameMessage), {}, {}};
    if (refusedBySave(name)) return {SaveOutcome::Refused, {}, {}, {}};
    if (const QString tooLong = nameLengthRefusal(name); !tooLong.isEmpty())
        return {SaveOutcome::TooLong, tooLong, {}, tooLong};
    // A job is kept with a table that belongs to its tube data, or not at all.
    if (const std::optional<QString> stale = job.computeIfStale())
        return {SaveOutcome::NotComputed,
                *stale + QStringLiteral(" Der Auftrag wurde nicht "
                                        "gespeichert."),
                {},
                *stale};

    // A job is its Rohrdaten row and its table: half of one makes the list and "öffnen"
    // disagree with the store, so both go into one transaction on one connection. A file's
    // immediate begin meets a writer elsewhere once, before anything is done. On a server the
    // same holds there: the working table is read from the station's file and written in the
    // server's transaction, so a server lost half-way keeps nothing. The job store's own
    // connection serves where it can (see JobStore::open).
    const std::unique_ptr<store::JobStore> target =
        store::JobStore::open(store, job.jobStore(), job.database()->busyTimeout());
    db::Database& copy = target->database();
    bool taken = false;
    QString refusedValue; // a value of the working table the store cannot hold
    bool saved = copy.isOpen() && target->prepare(storeTables());
    if (saved) {
        db::Transaction transaction(&copy);
        saved = transaction.isActive() && target->holdName(name) &&
                addJobEntry(copy, name, job.options());
        taken = saved && table_exists(name, copy);
        // The file refuses a name taken in another letter case by itself; a store that tells
        // such names apart is told here.
        const bool refusedHere = taken && target->refusesTakenName();
        if (refusedHere)
            copy.setError(-1, QStringLiteral("Die Tabelle %1 gibt es schon.").arg(name));
        saved = saved && !refusedHere &&
                target->copyWorkingTable(*job.database(), QLatin1String(schema::kWorkingTable),
                                         name, QLatin1String(schema::col::Nr), &refusedValue) &&
                transaction.commit();
    }
    if (saved) {
        job.finishJobSave(name, true, {});
        SaveResult result{SaveOutcome::Saved, {}, {}, {}};
        result.shared = target->isShared();
        return result;
    }
    db::Error error = copy.lastError();
    // Should a station have made the name without waiting for the lock, the store's own
    // refusal means the same.
    if (!taken && target->nameTakenMeanwhile(error)) {
        taken = true;
        error = {-1, QStringLiteral("Die Tabelle %1 gibt es schon.").arg(name)};
    }
    const QString file = copy.path(); // a server has no file that could be gone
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
    return {SaveOutcome::CopyFailed, saveFailureText(name, reason, advice), error, reason, taken,
            copyErrorText(error)};
}

void pointMainWindowAtJob(const QString& name, bend::JobDocument& job) {
    job.openJobTable(name);
    job.setJobNumber(name);
}

SaveResult saveJobUndoable(const QString& name, bend::JobDocument& job, const db::Location& store) {
    bend::JobDocument::Quiet quiet(job);
    const bend::JobState before = job.state();
    SaveResult result = saveJob(name, job, store);
    if (result.outcome != SaveOutcome::Saved) return result;
    db::Cursor* entries = job.jobView();
    const qint64 entry = entries->rowIdAt(entries->position()); // the row the save appended
    pointMainWindowAtJob(name, job);
    if (result.shared) return result; // other stations may work on it: no step back there
    db::Database& file = *job.database();
    db::TableRows table;
    db::TableRows entryRows;
    if (!db::readTable(file, name, table) ||
        !db::readRows(file, entries->table(), entries->rowKey(), {entry}, entryRows) ||
        entryRows.rows.size() != 1)
        return result;
    const QString text = QStringLiteral("Auftrag „%1“ speichern").arg(name);
    auto* step = new undo::Command(text);
    // Taken back in the reverse order: the main window's view first, then the entry, the table.
    new db::TableCommand(text, &file, std::move(table), db::Change::Add, job.undoTold(), step);
    new db::RowsCommand(text, &file, std::move(entryRows), db::Change::Add, entries, {},
                        job.undoTold(), step);
    new bend::JobStateCommand(text, job, before, job.state(), step);
    job.undoStack()->push(step);
    return result;
}

bool openJob(const QString& name, bend::JobDocument& job, QString* reason, QString* details) {
    if (refusedByOpen(name)) return false;
    // A server that went away is tried once more; without it nothing changes.
    db::Database* store = job.jobStore();
    if (!store::JobStore::over(*store)->reconnect()) {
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
    if (job.entriesInJobView())
        job.showJobEntry(name);
    else
        job.takeJobOptions(readJobOptions(*store, name));
    job.takeStoredTable(); // computed when it was saved, with the tube data just taken
    return true;
}

QString shownJobDeletedText(const QString& name) {
    return QStringLiteral("Der Auftrag „%1“ wurde gelöscht – das Hauptfenster zeigt wieder die "
                          "Arbeitstabelle (wie nach „neuer Auftrag“). Strg+Z holt ihn zurück.")
        .arg(name);
}

namespace {

// The main window shows that job: its working view reads the table from the same store.
bool showsJob(bend::JobDocument& job, const QString& name, const db::Database& catalogue) {
    const db::Cursor* view = job.workingView();
    return view->database() && view->database()->isSamePlace(catalogue) &&
           view->table().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

bool deleteJob(const QString& name, bool entrySelected, db::Database& catalogue,
               bend::JobDocument* job) {
    if (!entrySelected || refusedByOpen(name)) return false;
    if (!job) {
        drop_table(name, catalogue); // a failed deletion is skipped without a word
        return true;
    }
    const bool shown = showsJob(*job, name, catalogue);
    bend::JobDocument::Quiet quiet(*job);
    db::Cursor* view = job->workingView();
    if (shown && view->isDirty()) view->update(); // the edit goes with the job, and comes back
    const QString text = QStringLiteral("Auftrag „%1“ löschen").arg(name);
    auto step = std::make_unique<undo::Command>(text);
    db::Database& file = *job->database();
    if (!file.isSamePlace(catalogue)) {
        // Another store than the station's file: other stations may be working on it, and
        // there is nothing to take back here.
        if (!drop_table(name, catalogue)) return true;
    } else {
        if (!table_exists(name, file)) return true;
        db::TableRows table;
        if (!db::readTable(file, name, table)) {
            job->tellStatus(QStringLiteral("Auftrag „%1“ nicht gelöscht – er ließ sich nicht "
                                           "vollständig lesen: %2.")
                                .arg(name, bend::failureReason(file.lastError(), file.path())));
            return true;
        }
        if (!drop_table(name, file)) {
            job->tellStatus(QStringLiteral("Auftrag „%1“ nicht gelöscht – %2.")
                                .arg(name, bend::failureReason(file.lastError(), file.path())));
            return true;
        }
        // Taken back, the table comes first and then the main window shows it again.
        if (shown) bend::startNewJob(*job, step.get());
        new db::TableCommand(text, &file, std::move(table), db::Change::Remove, job->undoTold(),
                             step.get());
        job->undoStack()->push(step.release());
        if (shown) job->tellStatus(shownJobDeletedText(name));
        return true;
    }
    if (shown) {
        // The rows of the working table come back with Strg+Z, and the working table is what
        // the main window then shows: the job itself is gone for good.
        bend::JobState before = job->state();
        before.table = QLatin1String(schema::kWorkingTable);
        before.store = &file;
        before.jobNumber = QLatin1String(schema::kDefaultJob);
        db::TableRows rows = bend::workingRows(*job);
        job->newJob();
        bend::addNewJobSteps(*job, before, std::move(rows), step.get());
        job->undoStack()->push(step.release());
        job->tellStatus(QStringLiteral("Der Auftrag „%1“ wurde auf dem Server gelöscht – das "
                                       "Hauptfenster zeigt wieder die Arbeitstabelle.")
                            .arg(name));
    }
    return true;
}

} // namespace workshop
