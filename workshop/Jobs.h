// Saved jobs: the table catalogue, the make-table copy, the rules for job names, and the
// save, open and delete sequences as the job window runs them on the job document.
#pragma once

#include "bend/JobDocument.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace workshop {

// Catalogue operations, each on an open connection.
// True when the catalogue has a table of that name (as the database matches names).
bool table_exists(const QString& name, db::Database& connection);
// The ordinary tables in catalogue order (no system tables or views); nothing when the
// catalogue cannot be read.
std::optional<QStringList> list_tables(db::Database& connection);
// False when the table does not exist or the deletion failed.
bool drop_table(const QString& name, db::Database& connection);

// Copies every column and row of the working table into a new table `name` of the file that
// `connection` has open, as one statement. False when the copy fails (name taken, not a
// valid table name, no database); connection.lastError() then says why.
bool dbCopyTableExtern(db::Database& connection, const QString& name);

// The tables that are jobs, in the order given: the five reserved names are left out.
QStringList jobNames(const QStringList& tables);

// What the job list shows of a job beside its name: when it was saved (the newest entry of
// its name in Rohrdaten; invalid for an entry saved before that was kept) and the first line
// of its notes (those of its first row).
struct JobListEntry {
    QString name;
    QDateTime savedAt;
    QString notes;
};
std::vector<JobListEntry> jobListEntries(db::Database& catalogue, const QStringList& names);
// Save refuses four reserved names (letter case counts) and any name with a bracket.
bool refusedBySave(const QString& name);
// Open and delete refuse the five reserved names in any letter case, and brackets.
bool refusedByOpen(const QString& name);

// The longest job name, in bytes of UTF-8 (an umlaut or ß takes two): a server cuts a table's
// name at 63 bytes, and a job must open in the file and on a server alike.
inline constexpr qsizetype kMaxJobNameBytes = 63;
// The German refusal of a name longer than that, naming the limit; empty for a name that fits.
QString nameLengthRefusal(const QString& name);
// The one answer to a save under a name some job already has, on a file or a server, however
// the stations raced for it.
QString nameTakenText(const QString& name);

// Appends the job's Rohrdaten row on `connection`: its name in Auftrag and the options that
// decide its numbers ("Absolutwerte" and the two direction options).
bool addJobEntry(db::Database& connection, const QString& name, const bend::JobOptions& options);
// The options of the newest entry of job `name` in the store; nothing known when it has none
// (or the store's Rohrdaten lacks a column).
bend::JobOptions readJobOptions(db::Database& store, const QString& name);

inline constexpr const char* kEmptyNameMessage =
    "Bitte geben Sie eine Auftragsnummer / -bezeichnung ein";
// "Fehler beim Kopieren der DB-Tabelle!", CR LF, the error number, ", ", its description:
// the database's own words, shown only in a message's details.
QString copyErrorText(const db::Error& error);
// The message after a failed save, all German: that job `name` was not saved and why, then
// on a paragraph of its own what the user can do.
QString saveFailureText(const QString& name, const QString& reason, const QString& advice);

enum class SaveOutcome {
    EmptyName,   // nothing done; the user is asked for a name
    Refused,     // a reserved name or a bracket: nothing done, nothing said
    TooLong,     // longer than kMaxJobNameBytes: nothing done; the message names the limit
    CopyFailed,  // neither the Rohrdaten row nor the table was stored; see the message
    NotComputed, // the stale bending table could not be computed first: nothing done
    Saved        // both stored; the job's table can now be opened
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Refused;
    QString message;     // the text to show, if any
    db::Error error;     // why the save failed, as the database said it
    QString reason;      // the same in German, for the user
    bool taken = false;  // refused because a job of that name exists (see nameTakenText)
    QString details{};   // the database's own words (copyErrorText), for a details part only
    bool shared = false; // saved where other stations work: no step to take back here
};

// Save up to and including the copy, all or nothing: on a connection of its own to
// `databaseFile` (released before returning), one transaction appends the job's Rohrdaten
// row and copies the working table into the table `name`. A lock held elsewhere costs one
// wait of the program's busy timeout, after which nothing is stored. The document learns
// the outcome (finishJobSave) whenever the file was tried. The caller refreshes its list and
// then calls pointMainWindowAtJob on success.
// With a server, the working table is copied from the station's file onto the server in the
// server's transaction.
// A stale bending table is computed first (JobDocument::computeIfStale).
SaveResult saveJob(const QString& name, bend::JobDocument& job, const db::Location& store);
// After a successful save: the document's working view over the job's table, under its number.
void pointMainWindowAtJob(const QString& name, bend::JobDocument& job);
// The save as the job window does it: saveJob, then on success pointMainWindowAtJob, as one
// step of the document's undo stack when the jobs are in the station's file (taken back, the
// job's table and its Rohrdaten entry go and the main window shows what it showed before).
SaveResult saveJobUndoable(const QString& name, bend::JobDocument& job, const db::Location& store);
// Open: false (nothing done) for a refused name, or when the server of the job store cannot be
// reached (`reason` then says so in German and what to do, `details` in the driver's words);
// otherwise the document's working view shows the table, even one that does not exist (then
// without rows), and takes its tube data.
bool openJob(const QString& name, bend::JobDocument& job, QString* reason = nullptr,
             QString* details = nullptr);
// Delete: only with an entry of the job list selected and never a refused name; no question
// is asked. True when the deletion was tried (the caller then refreshes its list).
// With the job document given, a job in the station's file is taken whole first (its table's
// statement and every row) and its deletion goes onto the document's undo stack; one that
// cannot be taken whole is not deleted. When the job deleted is the one the main window shows,
// the main window goes back to the working table as "neuer Auftrag" does, in the same step, and
// its status line says so. A job on a server is deleted for good (the window asks first).
bool deleteJob(const QString& name, bool entrySelected, db::Database& catalogue,
               bend::JobDocument* job = nullptr);
// The text of the main window's status line after the job it showed was deleted.
QString shownJobDeletedText(const QString& name);

} // namespace workshop
