// Where the program keeps its database and settings: beside a program whose folder the user may
// write, in the user's own folders for an installed one.
#pragma once

#include <QString>

namespace workshop {

struct DataPlaces {
    QString databaseFile; // Torvelin.mdb
    QString settingsFile; // Torvelin.ini
    bool besideProgram = true;
};

// The places for a program in `programFolder`. A folder the user may write (a build folder, a
// copy on a stick) keeps both files beside the program. Otherwise, and always for the folder an
// installed program lies in, the database goes into the user's data folder
// (~/.local/share/Torvelin) and the settings into the user's configuration folder
// (~/.config/Torvelin). Nothing is made here; see makeDataFolders().
DataPlaces dataPlaces(const QString& programFolder);

// Makes the folders the two files go into; false when the database's folder cannot be made.
bool makeDataFolders(const DataPlaces& places);

// The settings file that belongs to a database file: the user's one for the user's database,
// otherwise the one beside the database (a file named with --datenbank brings its own).
QString settingsFileFor(const QString& databaseFile);

} // namespace workshop
