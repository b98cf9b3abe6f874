// The line the main window shows when a change could not be stored in the database file.
#include "bend/StoreStatus.h"

namespace bend {

namespace {
// SQLite's primary result codes that the user can do something about.
constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kFull = 13, kCantOpen = 14;
} // namespace

QString storeFailureText(const db::Error& error) {
    switch (error.number & 0xff) { // extended codes carry the primary code in the low byte
    case kPerm:
    case kBusy:
    case kLocked:
    case kReadOnly:
    case kCantOpen:
        return QStringLiteral("Datenbank gesperrt oder schreibgeschützt – die letzte Änderung "
                              "wurde nicht gespeichert.");
    case kFull:
        return QStringLiteral("Datenbank oder Datenträger voll – die letzte Änderung wurde "
                              "nicht gespeichert.");
    default:
        return QStringLiteral("Datenbankfehler – die letzte Änderung wurde nicht gespeichert.");
    }
}

} // namespace bend
