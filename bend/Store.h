// Opening the program's database file, and making it with its tables when it is missing.
#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>

namespace store {

// Creates the tables Koordinaten, Rohrdaten (with its first row), Maschine and the later tables
// in an open, empty database. Fails (and changes nothing) when any of them already exists.
bool createTables(db::Database& database);

// The columns createTables gives one of the tables (by its catalogue name), in order;
// empty for any other name.
QStringList madeColumns(const QString& table);

// The columns of a table that files made before them lack, and that upgradeTables adds:
// Rechts, GegenUhrzeigersinn, Gespeichert and Werkstoff of Rohrdaten, the limits MinGerade,
// MaxBiegewinkel and MaxRohrlaenge of Maschine. Empty for any other table.
QStringList laterColumns(const QString& table);
// The file's kind of a later column: TEXT for Werkstoff, REAL for the limits, INTEGER else.
QString laterColumnType(const QString& column);

// The tables that files made before them lack, and that upgradeTables adds, empty: the springback
// points Rueckfederung and the measured corrections Messkorrektur.
QStringList laterTables();
// Whether a column of a later table holds text (the machine's name, the material, the job) rather
// than a number.
bool laterTableHoldsText(const QString& column);

// Adds the later columns an older file lacks and the later tables that are missing, all in one
// transaction, or none. True when the file has them all afterwards (also when it had them before).
bool upgradeTables(db::Database& database);

// True when the open database holds no table at all (a 0-byte file reads so too).
bool hasNoTable(db::Database& database);

// Opens <folder>/Torvelin.mdb. A missing file, a 0-byte file and a database without any
// table get their tables; a file that is no database, or a database with tables of its
// own, is opened as it is and never changed. Returns false when the file could not be
// opened or made.
bool openProgramDatabase(db::Database& database, const QString& folder);

} // namespace store
