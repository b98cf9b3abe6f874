// Why the database file refused a change, in German, for the status line and the job window.
#include "bend/StoreStatus.h"

#include <QFileInfo>

namespace bend {

namespace {
// SQLite's primary result codes that the user can do something about.
constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kIoErr = 10, kCorrupt = 11,
              kFull = 13, kCantOpen = 14, kAuth = 23, kNotADb = 26;
} // namespace

namespace {

// The causes a user can tell apart and do something about.
enum class Cause {
    // Callers never see these values: causeOf() sorts an error into one of them, and
    // failureReason() and failureAdvice() each turn it into a sentence. A new cause therefore
    // needs a case in both switches, or it gets the general wording of Other.
    Unreachable,
    Conflict,
    Gone,
    Locked,
    ReadOnly,
    Full,
    CannotOpen,
    Io,
    Damaged,
    Other
};

// The order of the tests decides. The kinds Unreachable and Conflict win over the look at the
// file, and that look wins over the result code. A folder of the given name counts as gone too,
// because isFile() is false for it. An empty `databaseFile` skips the look, so a vanished file
// then shows only through its code.
Cause causeOf(const db::Error& error, const QString& databaseFile) {
    if (error.kind == db::Error::Kind::Unreachable) return Cause::Unreachable;
    if (error.kind == db::Error::Kind::Conflict) return Cause::Conflict;
    // A file that is gone explains any error; SQLite itself reports it in several ways
    // (cannot open, read-only, I/O error) or not at all, when our own open refused it.
    if (!databaseFile.isEmpty() && !QFileInfo(databaseFile).isFile()) return Cause::Gone;
    // A number of 0 or below is no SQLite failure code and must not reach the mask: -251 & 0xff,
    // for example, would give 5 and pass for a busy database.
    if (error.number <= 0) return Cause::Other;
    // For example, 778 (a failed write) is 3 * 256 + 10 and lands at kIoErr, while 2067 (a broken
    // UNIQUE constraint) leaves 19, which has no case here and becomes Other.
    switch (error.number & 0xff) { // extended codes carry the primary code in the low byte
    case kBusy:
    case kLocked:
        return Cause::Locked;
    // A denied permission, a read-only database and a refused authorization look alike to the
    // user, so they share one cause and one piece of advice.
    case kPerm:
    case kReadOnly:
    case kAuth:
        return Cause::ReadOnly;
    case kFull:
        return Cause::Full;
    // With a path given, this is reached only while a regular file stands there; without one, the
    // file may just as well be missing.
    case kCantOpen:
        return Cause::CannotOpen;
    case kIoErr:
        return Cause::Io;
    case kCorrupt:
    case kNotADb:
        return Cause::Damaged;
    default:
        return Cause::Other;
    }
}

// What happened when a server could not be reached, without a full stop.
QString unreachableReason(db::Error::Reach reach) {
    using R = db::Error::Reach;
    // There is no default label, so that a compiler with switch warnings on can report a new Reach
    // value that has no text. The same holds for the switch in unreachableAdvice().
    switch (reach) {
    case R::NotRunning:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: auf diesem "
                              "Rechner läuft kein PostgreSQL-Server");
    case R::NameNotFound:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: sein Name "
                              "ist im Netz nicht bekannt");
    case R::NoRoute:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: sein "
                              "Rechner ist über das Netz nicht zu erreichen");
    case R::PortClosed:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: an seinem "
                              "Port nimmt niemand Verbindungen an");
    case R::LoginRefused:
        return QStringLiteral("Der Server des Auftragsspeichers hat die Anmeldung abgelehnt");
    case R::NoDatabase:
        return QStringLiteral("Der Server des Auftragsspeichers hat keine Datenbank dieses "
                              "Namens");
    case R::WrongProtocol:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: an seinem "
                              "Port antwortet ein anderes Programm, kein PostgreSQL-Server");
    case R::TimedOut:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: er "
                              "antwortet nicht");
    case R::Lost:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: die "
                              "Verbindung ist abgebrochen");
    case R::NoDriver:
        return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar: der "
                              "PostgreSQL-Treiber von Qt fehlt auf diesem Rechner");
    // Leaves the switch for the general sentence below, which names no cause.
    case R::Unknown:
        break;
    }
    return QStringLiteral("Der Server des Auftragsspeichers ist nicht erreichbar");
}

// What to do about it, one sentence with its full stop.
QString unreachableAdvice(db::Error::Reach reach) {
    using R = db::Error::Reach;
    // Must cover the same values as unreachableReason(), since reason and advice for one error are
    // looked up separately by its `reach`.
    switch (reach) {
    case R::NotRunning:
        return QStringLiteral("Starten Sie den PostgreSQL-Server (oder lassen Sie ihn starten) "
                              "und versuchen Sie es noch einmal.");
    case R::NameNotFound:
        return QStringLiteral("Prüfen Sie unter „Speicherort...“ die Schreibweise des Hosts und "
                              "die Netzwerkverbindung dieses Rechners.");
    case R::NoRoute:
        return QStringLiteral("Prüfen Sie die Netzwerkverbindung dieses Rechners und ob der "
                              "Rechner des Servers eingeschaltet ist.");
    case R::PortClosed:
        return QStringLiteral("Prüfen Sie unter „Speicherort...“ den Port (meist 5432) und ob der "
                              "Server läuft und Verbindungen über das Netz annimmt.");
    case R::LoginRefused:
        return QStringLiteral("Prüfen Sie unter „Speicherort...“ den Benutzer; das Kennwort "
                              "und die Freigabe richtet ein, wer den Server betreut.");
    case R::NoDatabase:
        return QStringLiteral("Prüfen Sie unter „Speicherort...“ den Namen der Datenbank, oder "
                              "lassen Sie sie auf dem Server anlegen.");
    case R::WrongProtocol:
        return QStringLiteral("Prüfen Sie unter „Speicherort...“ den Port: PostgreSQL hört "
                              "meist auf 5432.");
    case R::TimedOut:
        return QStringLiteral("Prüfen Sie die Netzwerkverbindung und ob der Server läuft, und "
                              "versuchen Sie es noch einmal.");
    case R::NoDriver:
        return QStringLiteral("Installieren Sie Qts PostgreSQL-Treiber (Paket libqt6sql6-psql).");
    // A lost connection has a reason of its own but no special remedy, so it shares the general
    // advice with Unknown.
    case R::Lost:
    case R::Unknown:
        break;
    }
    return QStringLiteral("Prüfen Sie die Verbindung zum Server und versuchen Sie es noch "
                          "einmal.");
}

} // namespace

// The phrases carry no full stop because storeFailureText() continues them after a dash. Only
// Unreachable needs a second lookup, by `error.reach`; every other cause has one fixed phrase.
QString failureReason(const db::Error& error, const QString& databaseFile) {
    switch (causeOf(error, databaseFile)) {
    case Cause::Unreachable:
        return unreachableReason(error.reach);
    case Cause::Conflict:
        return QStringLiteral("Die Zeile wurde inzwischen an einem anderen Arbeitsplatz geändert "
                              "und neu gelesen");
    case Cause::Gone:
        return QStringLiteral("Datenbankdatei fehlt");
    case Cause::Locked:
        return QStringLiteral("Datenbank von einem anderen Programm gesperrt");
    case Cause::ReadOnly:
        return QStringLiteral("Datenbank schreibgeschützt");
    case Cause::Full:
        return QStringLiteral("Datenbank oder Datenträger voll");
    // The wording leaves open whether the file is missing, because without a path causeOf() cannot
    // tell the two apart.
    case Cause::CannotOpen:
        return QStringLiteral("Datenbankdatei fehlt oder lässt sich nicht öffnen");
    case Cause::Io:
        return QStringLiteral("Lese- oder Schreibfehler der Datenbankdatei");
    case Cause::Damaged:
        return QStringLiteral("Datenbankdatei beschädigt oder keine Datenbank");
    case Cause::Other:
        break;
    }
    return QStringLiteral("Datenbankfehler");
}

// Sorts the error through causeOf() just as failureReason() does, so pass both the same
// `databaseFile`. With a path in one call and none in the other, the reason could say that the
// file is missing while the advice treats a read-only one.
QString failureAdvice(const db::Error& error, const QString& databaseFile) {
    switch (causeOf(error, databaseFile)) {
    case Cause::Unreachable:
        return unreachableAdvice(error.reach);
    case Cause::Conflict:
        return QStringLiteral("Prüfen Sie die neu gelesenen Werte und geben Sie Ihre Änderung "
                              "noch einmal ein.");
    // Two causes with different reasons but one remedy: a file in its place that can be opened,
    // followed by a restart.
    case Cause::Gone:
    case Cause::CannotOpen:
        return QStringLiteral("Legen Sie die Datenbankdatei wieder in den Programmordner und "
                              "starten Sie das Programm neu.");
    case Cause::Locked:
        return QStringLiteral("Warten Sie, bis das andere Programm die Datenbank freigibt, und "
                              "versuchen Sie es noch einmal.");
    case Cause::ReadOnly:
        return QStringLiteral("Geben Sie die Datenbankdatei und ihren Ordner zum Schreiben frei "
                              "und versuchen Sie es noch einmal.");
    case Cause::Full:
        return QStringLiteral("Schaffen Sie Platz auf dem Datenträger und versuchen Sie es noch "
                              "einmal.");
    // Read or write errors and damage both lead to the backup, as trying again is not offered for
    // either.
    case Cause::Io:
    case Cause::Damaged:
        return QStringLiteral("Beenden Sie das Programm und ersetzen Sie die Datenbankdatei aus "
                              "einer Sicherung.");
    case Cause::Other:
        break;
    }
    return QStringLiteral("Versuchen Sie es noch einmal; hilft das nicht, geben Sie die "
                          "Einzelheiten an Ihre Systembetreuung weiter.");
}

// The sources are tried in order: the driver's separate words, then the error's own text with its
// number, then that text alone. An empty result means there is nothing to show as details.
QString driverDetails(const db::Error& error) {
    // A server's driver keeps its words apart from the German text.
    if (!error.details.isEmpty())
        return QStringLiteral("Meldung des Treibers: %1").arg(error.details);
    // Without separate driver words, an unreachable server yields no details, so `error.text` is
    // not presented as a message of the database.
    if (error.kind == db::Error::Kind::Unreachable) return {};
    // A text of nothing but white space counts as empty; otherwise the label would stand there
    // with nothing after it.
    if (error.text.trimmed().isEmpty()) return {};
    // The number goes in first and the text last, so a "%1" or "%2" inside the database's message
    // is not taken for a placeholder.
    if (error.number > 0)
        return QStringLiteral("Meldung der Datenbank (%1): %2").arg(error.number).arg(error.text);
    return QStringLiteral("Meldung der Datenbank: %1").arg(error.text);
}

// When `error.unsaved` names what was lost, the sentence ends with it, otherwise with a general
// remark on the last change. A read-only file and an unsaved "X" give "Datenbank schreibgeschützt
// – nicht gespeichert: X."
QString storeFailureText(const db::Error& error, const QString& databaseFile) {
    if (!error.unsaved.isEmpty())
        return failureReason(error, databaseFile) +
               QStringLiteral(" – nicht gespeichert: %1.").arg(error.unsaved);
    return failureReason(error, databaseFile) +
           QStringLiteral(" – die letzte Änderung wurde nicht gespeichert.");
}

} // namespace bend
