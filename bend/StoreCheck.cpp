// Looking at the program's database file before the program works on it.
#include "bend/StoreCheck.h"

#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/StoreStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace store {

namespace {

using Kind = Verdict::Kind;

// SQLite's primary result codes that tell the user what is wrong with the file.
constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kCorrupt = 11, kCantOpen = 14,
              kNotADb = 26;

QString quoted(const QString& name) {
    return QString::fromUtf8("„%1“").arg(name);
}

// The verdict on a statement the file refused.
Verdict refused(const db::Error& error, bool writing) {
    switch (error.number & 0xff) { // extended codes carry the primary code in the low byte
    case kNotADb:
        return {Kind::NotADatabase, QStringLiteral("Die Datei ist keine Datenbank.")};
    case kCorrupt:
        return {Kind::Damaged, QString::fromUtf8("Die Datenbank ist beschädigt.")};
    case kBusy:
    case kLocked:
        return {Kind::Locked, QStringLiteral("Die Datei ist von einem anderen Programm gesperrt.")};
    case kPerm:
    case kReadOnly:
        return {Kind::ReadOnly, QString::fromUtf8("Die Datei oder ihr Ordner ist "
                                                  "schreibgeschützt.")};
    case kCantOpen:
        if (writing)
            return {Kind::ReadOnly, QString::fromUtf8("Die Datei oder ihr Ordner ist "
                                                      "schreibgeschützt.")};
        break;
    default:
        break;
    }
    return {Kind::Unreadable, QStringLiteral("Die Datei kann nicht gelesen werden."),
            bend::driverDetails(error)};
}

// Our three tables with every column they are made with; else the first table that is
// missing or lacks a column, named in German.
Verdict ourTables(db::Database& database) {
    for (const char* table : {schema::kWorkingTable, schema::kJobTable, schema::kMachineTable}) {
        const QString name = QLatin1String(table);
        QSqlQuery info(database.handle());
        if (!database.exec(info, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {name}))
            return refused(database.lastError(), false);
        QStringList have;
        while (info.next())
            have << info.value(0).toString().toLower(); // SQLite matches names in any case
        QString missing;
        if (have.isEmpty()) missing = QStringLiteral("Die Tabelle %1 fehlt.").arg(quoted(name));
        // A file from before a later column is ours all the same: the start adds it.
        const QStringList later = laterColumns(name);
        for (const QString& column : madeColumns(name))
            if (missing.isEmpty() && !have.contains(column.toLower()) && !later.contains(column))
                missing = QStringLiteral("Die Tabelle %1 hat keine Spalte %2.")
                              .arg(quoted(name), quoted(column));
        if (!missing.isEmpty())
            return {Kind::ForeignTables,
                    QString::fromUtf8("Die Tabellen gehören nicht zu diesem Programm: ") + missing};
    }
    return {Kind::Usable, QString()};
}

} // namespace

Verdict checkDatabaseFile(const QString& path, int busyTimeoutMs) {
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) return {Kind::Missing, QString()};
    if (!file.isFile())
        return {Kind::NotADatabase, QStringLiteral("Unter diesem Namen liegt keine Datei.")};
    if (file.size() == 0) return {Kind::Empty, QString()};

    db::Database probe;
    probe.setBusyTimeout(busyTimeoutMs);
    if (!probe.open(path, db::Database::OpenMode::ExistingOnly))
        return refused(probe.lastError(), false);

    // Every page once: a file that is no database, a damaged one and one another program
    // holds locked all fail here, the lock after one wait.
    QSqlQuery check(probe.handle());
    if (!probe.exec(check, QStringLiteral("PRAGMA quick_check")))
        return refused(probe.lastError(), false);
    if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
        return {Kind::Damaged, QString::fromUtf8("Die Datenbank ist beschädigt.")};
    check.finish();

    QSqlQuery tables(probe.handle());
    if (!probe.exec(tables,
                    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) ||
        !tables.next())
        return refused(probe.lastError(), false);
    const bool empty = tables.value(0).toInt() == 0;
    tables.finish();
    if (!empty) {
        const Verdict tablesFound = ourTables(probe);
        if (!tablesFound.usable()) return tablesFound;
    }

    // A write that is taken back: it needs the write lock, a journal beside the file and a
    // changed first page, so a lock, a read-only file and a read-only folder all show, while
    // the file keeps every byte.
    QSqlQuery version(probe.handle());
    if (!probe.exec(version, QStringLiteral("PRAGMA user_version")) || !version.next())
        return refused(probe.lastError(), false);
    const int userVersion = version.value(0).toInt();
    version.finish();
    if (!probe.begin()) return refused(probe.lastError(), true);
    const bool written =
        probe.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion == 0 ? 1 : 0));
    const db::Error writeError = probe.lastError();
    probe.rollback();
    if (!written) return refused(writeError, true);
    if (!file.isWritable())
        return {Kind::ReadOnly,
                QString::fromUtf8("Die Datei oder ihr Ordner ist schreibgeschützt.")};
    return {empty ? Kind::Empty : Kind::Usable, QString()};
}

Verdict openCheckedDatabase(db::Database& database, const QString& path, int busyTimeoutMs) {
    database.close();
    database.setBusyTimeout(busyTimeoutMs);
    Verdict verdict = checkDatabaseFile(path, busyTimeoutMs);
    switch (verdict.kind) {
    case Kind::Usable:
        if (!database.open(path, db::Database::OpenMode::ExistingOnly))
            return refused(database.lastError(), false);
        // A file from an earlier version gets the columns it lacks, without a word.
        if (upgradeTables(database)) return verdict;
        verdict = refused(database.lastError(), true);
        database.close();
        return verdict;
    case Kind::Missing:
        if (database.open(path, db::Database::OpenMode::CreateIfMissing) && createTables(database))
            return {Kind::Usable, QString()};
        database.close();
        QFile::remove(path); // no half-made file: the next start tries again
        return {Kind::CannotCreate,
                QStringLiteral("Die Datei fehlt und kann im Ordner %1 nicht "
                               "angelegt werden.")
                    .arg(quoted(QDir::toNativeSeparators(QFileInfo(path).absolutePath())))};
    case Kind::Empty:
        if (database.open(path, db::Database::OpenMode::ExistingOnly) && createTables(database))
            return {Kind::Usable, QString()};
        database.close();
        return {Kind::CannotCreate, QString::fromUtf8("Die Datei ist leer, und ihre Tabellen "
                                                      "können nicht angelegt werden.")};
    default:
        return verdict;
    }
}

bool lockedByOther(const QString& path) {
    db::Database probe;
    probe.setBusyTimeout(0);
    if (!probe.open(path, db::Database::OpenMode::ExistingOnly))
        return refused(probe.lastError(), false).kind == Kind::Locked;
    // The write lock a writer needs: held while another program writes or reads all of it.
    if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return refused(probe.lastError(), true).kind == Kind::Locked;
    probe.exec(QStringLiteral("ROLLBACK"));
    return false;
}

QString freeNameBeside(const QString& folder) {
    const QDir dir(folder);
    const QString base = QFileInfo(QLatin1String(schema::kDatabaseFile)).completeBaseName();
    const QString suffix = QFileInfo(QLatin1String(schema::kDatabaseFile)).suffix();
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1-neu.%2").arg(base, suffix)
                                    : QStringLiteral("%1-neu-%2.%3").arg(base).arg(n).arg(suffix);
        const QFileInfo candidate(dir.filePath(name));
        if (!candidate.exists() && !candidate.isSymLink()) return candidate.filePath();
    }
}

} // namespace store
