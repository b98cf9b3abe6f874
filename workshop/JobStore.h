// Where saved jobs and machines live: the program's own file, or a server that every station of
// a workshop shares. The setting, and the tables a shared store makes when it lacks them.
#pragma once

#include "platform/Database.h"
#include "platform/store/JobStore.h"

#include <QString>
#include <QVector>

namespace workshop {

// The settings file beside the program.
inline constexpr const char* kSettingsFile = "Torvelin.ini";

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

// Rohrdaten, Maschine and the later tables as a store makes them when it lacks them, with the
// columns an older store's tables gain.
QVector<store::TablePlan> storeTables();
// On a shared store, those tables are made when missing (each with its key column), and the
// columns they lack are added, in one transaction. Nothing to do for a file. False when the
// store refused.
bool prepareServerTables(db::Database& store);

} // namespace workshop
