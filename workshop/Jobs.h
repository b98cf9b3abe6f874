// Saved jobs: the table catalogue, the make-table copy, the rules for job names, and the
// save, open and delete sequences as the job window runs them against the main window.
#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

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
QStringList job_names(const QStringList& tables);
// Save refuses four reserved names (letter case counts) and any name with a bracket.
bool refused_by_save(const QString& name);
// Open and delete refuse the five reserved names in any letter case, and brackets.
bool refused_by_open(const QString& name);

inline constexpr const char* kEmptyNameMessage =
    "Bitte geben Sie eine Auftragsnummer / -bezeichnung ein";
// "Fehler beim Kopieren der DB-Tabelle!", CR LF, the error number, ", ", its description.
QString copy_error_text(const db::Error& error);

// What the job window asks of the main window. It never reaches into the main window's
// controls; whoever creates the job window hands it one of these.
class JobHost {
  public:
    virtual ~JobHost() = default;
    // A new row in the main window's view of Rohrdaten naming the job, stored at once; it
    // stays that view's current row. The tube data and notes texts stay as they are.
    virtual void add_job_entry(const QString& name) = 0;
    // Shows the main window with its working view over every row of `table`, re-read.
    virtual void show_job(const QString& table) = 0;
    virtual void set_job_number(const QString& name) = 0;
    // Tube data fields from biegeradius, rohrdurch and streckung of the working view's
    // current row, as the row holds them (empty for an empty value).
    virtual void take_tube_data_from_current_row() = 0;
};

enum class SaveOutcome {
    EmptyName,  // nothing done; the user is asked for a name
    Refused,    // a reserved name or a bracket: nothing done, nothing said
    CopyFailed, // the Rohrdaten row was added, the copy failed; see the message
    Saved       // copied; the main window now shows the job's table
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Refused;
    QString message; // the text to show, if any
};

// Save up to and including the copy: the Rohrdaten row, then the copy on a connection of
// its own to `databaseFile`, released before returning. The caller refreshes its list and
// then calls point_main_window_at_job on success.
SaveResult save_job(const QString& name, JobHost& host, const QString& databaseFile);
// After a successful save: the main window shows the job's table under its number.
void point_main_window_at_job(const QString& name, JobHost& host);
// Open: false (nothing done) for a refused name; otherwise the main window shows the table,
// even one that does not exist (then without rows), and takes its tube data.
bool open_job(const QString& name, JobHost& host);
// Delete: only with an entry of the job list selected and never a refused name; no question
// is asked. True when the deletion was tried (the caller then refreshes its list).
bool delete_job(const QString& name, bool entrySelected, db::Database& catalogue);

} // namespace workshop
