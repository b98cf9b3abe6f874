// Names of the tables and columns of the database file, in one place.
#pragma once

#include <QLatin1StringView>
#include <array>

namespace schema {

inline constexpr const char* kDatabaseFile = "Torvelin.mdb";

// The working table bears this name in the catalogue; queries may name it in any case.
inline constexpr const char* kWorkingTable = "Koordinaten";
inline constexpr const char* kJobTable = "Rohrdaten";
inline constexpr const char* kMachineTable = "Maschine";
inline constexpr const char* kDefaultJob = "KESTRALUX";
// The springback points of each machine and material (one row a point).
inline constexpr const char* kSpringbackTable = "Rueckfederung";
// What a measured part showed the machine to need beyond each job's table: per job and row, a
// feed and a twist added to the machine's values.
inline constexpr const char* kCorrectionTable = "Messkorrektur";

// Names no job may be saved under: the program's own tables and the default job.
inline constexpr std::array<const char*, 6> kReservedNames = {
    kMachineTable, kWorkingTable, kJobTable, kDefaultJob, kSpringbackTable, kCorrectionTable};
// A table of its own that is never listed as a job, though a job may be saved under its name.
inline constexpr const char* kUnlistedTable = "Notiz";

// Columns of the working table (and of every saved job's table).
namespace col {
inline constexpr const char* Nr = "Nr";
inline constexpr const char* X = "X";
inline constexpr const char* Y = "Y";
inline constexpr const char* Z = "Z";
inline constexpr const char* XA = "XA";
inline constexpr const char* YA = "YA";
inline constexpr const char* ZA = "ZA";
inline constexpr const char* blxyz = "blxyz";
inline constexpr const char* bw = "bw";
inline constexpr const char* vw = "vw";
inline constexpr const char* vwa = "vwa";
inline constexpr const char* m = "m";
inline constexpr const char* mzb = "mzb";
inline constexpr const char* biegeradius = "biegeradius";
inline constexpr const char* rohrdurch = "rohrdurch";
inline constexpr const char* streckung = "streckung";
inline constexpr const char* notizen = "notizen";
inline constexpr const char* XX = "XX";
inline constexpr const char* XY = "XY";
inline constexpr const char* EX = "EX";
inline constexpr const char* EY = "EY";
inline constexpr const char* SX = "SX";
inline constexpr const char* SY = "SY";
// Rohrdaten
inline constexpr const char* Auftrag = "Auftrag";
inline constexpr const char* Absolut = "Absolut";
// The two direction options a job was computed with ("Biegerichtung rechts", "Verdrehwinkel
// gegen Uhrzeigersinn"). Files from before them lack both columns until the program's start
// adds them; an entry that was saved before then holds neither (empty: not known).
inline constexpr const char* Rechts = "Rechts";
inline constexpr const char* GegenUhrzeigersinn = "GegenUhrzeigersinn";
// When the entry was saved, in whole seconds since 1970 (UTC). Added like the two above; the
// entries saved before it hold none.
inline constexpr const char* Gespeichert = "Gespeichert";
// The job's material, a text (empty: none named); added at start to older files as well.
inline constexpr const char* Werkstoff = "Werkstoff";
// Maschine
inline constexpr const char* name = "name";
// The eight corners P1..P8 of a machine's box, X, Y and Z each: p1x, p1y, p1z, ... p8z.
inline constexpr std::array<std::array<const char*, 3>, 8> machineCorner = {{
    {"p1x", "p1y", "p1z"},
    {"p2x", "p2y", "p2z"},
    {"p3x", "p3y", "p3z"},
    {"p4x", "p4y", "p4z"},
    {"p5x", "p5y", "p5z"},
    {"p6x", "p6y", "p6z"},
    {"p7x", "p7y", "p7z"},
    {"p8x", "p8y", "p8z"},
}};
// The machine's limits (mm, degrees, mm; empty: not checked): the shortest straight the
// clamp needs before a bend, the largest bend angle, the longest tube. Added at start to older
// tables.
inline constexpr const char* MinGerade = "MinGerade";
inline constexpr const char* MaxBiegewinkel = "MaxBiegewinkel";
inline constexpr const char* MaxRohrlaenge = "MaxRohrlaenge";
// Rueckfederung: the machine's name and the material a point belongs to, the wanted angle and
// the angle to set for it.
inline constexpr const char* Maschine = "Maschine";
inline constexpr const char* Soll = "Soll";
inline constexpr const char* Einstellen = "Einstellen";
// Messkorrektur: the job (its Auftrag), the row's Nr, and what is added to its feed (mm) and twist
// (degrees) on the machine.
inline constexpr const char* Vorschub = "Vorschub";
inline constexpr const char* Rotation = "Rotation";
} // namespace col

} // namespace schema
