// Where saved jobs and machines live: the program's own file, or a PostgreSQL server that every
// station of a workshop shares. The setting, the server's tables, and the copy of the working
// table onto the server.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace workshop {

// The settings file beside the program.
inline constexpr const char* kSettingsFile = "Torvelin.ini";
// The key column every table on a server carries, so that a row can be found again and written
// over only as it was read; a job's table made in the file has none.
inline constexpr const char* kServerKey = "zeile_id";

struct JobStoreSetting {
    bool server = false; // false: "lokal", the file beside the program
    db::Server where;    // used when `server` is set
    bool operator==(const JobStoreSetting&) const = default;
};

// The setting as the INI file holds it; "lokal" when the file or the key is missing, and a
// server without host or database also counts as "lokal".
JobStoreSetting readJobStoreSetting(const QString& iniFile);
// Written whole; false with a German reason when the file cannot be written.
bool writeJobStoreSetting(const QString& iniFile, const JobStoreSetting& setting,
                          QString* reason = nullptr);

// The machine chosen at this station with "OK" of the machine window, by its name; empty when
// none was chosen (or the file is missing).
QString readChosenMachine(const QString& iniFile);
// Written beside the job store's setting; false with a German reason when it cannot be.
bool writeChosenMachine(const QString& iniFile, const QString& name, QString* reason = nullptr);

// Where the jobs are: the file, or the server of the setting.
db::Location jobStoreLocation(const JobStoreSetting& setting, const QString& databaseFile);

// On a server, Rohrdaten, Maschine and the later tables are made when missing (each with its key
// column), and Rohrdaten gains the columns it lacks, in one
// transaction. Nothing to do for a file. False when the server refused.
bool prepareServerTables(db::Database& server);

// Copies every row of the working table of `local` (the station's file) into a new table `name`
// on `server`, inside the caller's transaction on the server: the columns and their kinds
// as the file declares them, plus the key column. A value that the server's column cannot hold
// (a text in a number column) fails the copy with a German reason naming the row and column,
// before anything is written; that reason also goes to `refusedValue` when given.
bool copyWorkingTableAcross(db::Database& local, db::Database& server, const QString& name,
                            QString* refusedValue = nullptr);

} // namespace workshop
