// Why the database file refused a change, in German, for the status line and the job window.
#include "bend/StoreStatus.h"

#include <QFileInfo>

namespace bend {

namespace {
// SQLite's primary result codes that the user can do something about.
constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kIoErr = 10, kCorrupt = 11,
              kFull = 13, kCantOpen = 14, kAuth = 23, kNotADb = 26;
} // namespace

QString failureReason(const db::Error& error, const QString& databaseFile) {
    if (error.kind == db::Error::Kind::Unreachable)
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar");
    if (error.kind == db::Error::Kind::Conflict)
        return QStringLiteral("Die Zeile wurde inzwischen an einem anderen Arbeitsplatz geändert "
                              "und neu gelesen");
    // A file that is gone explains any error; SQLite itself reports it in several ways
    // (cannot open, read-only, I/O error) or not at all, when our own open refused it.
    if (!databaseFile.isEmpty() && !QFileInfo(databaseFile).isFile())
        return QStringLiteral("Datenbankdatei fehlt");
    if (error.number <= 0) return QStringLiteral("Datenbankfehler");
    switch (error.number & 0xff) { // extended codes carry the primary code in the low byte
    case kBusy:
    case kLocked:
        return QStringLiteral("Datenbank von einem anderen Programm gesperrt");
    case kPerm:
    case kReadOnly:
    case kAuth:
        return QStringLiteral("Datenbank schreibgeschützt");
    case kFull:
        return QStringLiteral("Datenbank oder Datenträger voll");
    case kCantOpen:
        return QStringLiteral("Datenbankdatei fehlt oder lässt sich nicht öffnen");
    case kIoErr:
        return QStringLiteral("Lese- oder Schreibfehler der Datenbankdatei");
    case kCorrupt:
    case kNotADb:
        return QStringLiteral("Datenbankdatei beschädigt oder keine Datenbank");
    default:
        return QStringLiteral("Datenbankfehler");
    }
}

QString storeFailureText(const db::Error& error, const QString& databaseFile) {
    if (!error.unsaved.isEmpty())
        return failureReason(error, databaseFile) +
               QStringLiteral(" – nicht gespeichert: %1.").arg(error.unsaved);
    return failureReason(error, databaseFile) +
           QStringLiteral(" – die letzte Änderung wurde nicht gespeichert.");
}

} // namespace bend
