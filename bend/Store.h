// Opening the program's database file, and making it with its tables when it is missing.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace store {

// Creates the tables Koordinaten, Rohrdaten (with its first row) and Maschine in an
// open, empty database. Fails (and changes nothing) when any of them already exists.
bool create_tables(db::Database& database);

// Opens <folder>/Torvelin.mdb. A missing file is created with its tables; an existing
// file is opened as it is and never overwritten, even when it is no database.
// Returns false when the file could not be opened or made.
bool open_program_database(db::Database& database, const QString& folder);

} // namespace store
