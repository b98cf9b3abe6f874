// Opening and making the program's database file.
#include "bend/Store.h"

#include "bend/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace store {

namespace {

// Builds and upgrades the tables of the SQLite file from lists of column names. The same lists
// feed the CREATE and ALTER statements here and, through madeColumns and laterColumns, the check
// in StoreCheck.cpp, so a column has to be changed in the lists and not in one statement.
// openProgramDatabase opens or makes the file and fills an empty one with createTables;
// upgradeTables brings an existing file up to the present columns and tables. Both table writers
// run in one transaction, and commit is reached only when every statement before it succeeded.
QStringList columnList(const QStringList& names, const char* type) {
    QStringList parts;
    for (const QString& n : names)
        parts << db::quotedIdentifier(n) + QLatin1Char(' ') + QLatin1String(type);
    return parts;
}

// Takes its types from laterColumnType, as upgradeTables does, so a column has the same type in a
// new file and in an upgraded one.
QStringList laterColumnList(const QString& table) {
    QStringList parts;
    for (const QString& n : laterColumns(table))
        parts << db::quotedIdentifier(n) + QLatin1Char(' ') + laterColumnType(n);
    return parts;
}

// The CREATE statement of a table that files made before it lack.
QString laterTableDefinition(db::Database& database, const QString& table) {
    // Used for new and for older files alike. For Messkorrektur the column list becomes Auftrag
    // TEXT, Nr REAL, Vorschub REAL, Rotation REAL.
    QStringList parts;
    for (const QString& c : madeColumns(table))
        parts << db::quotedIdentifier(c) +
                     (laterTableHoldsText(c) ? QStringLiteral(" TEXT") : QStringLiteral(" REAL"));
    return QStringLiteral("CREATE TABLE ") + database.table(table) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The check in StoreCheck.cpp expects each of these names in an existing file. A name added here
// alone would make older files count as foreign, because laterColumns is empty for this table and
// upgradeTables does not visit it.
QStringList workingColumns() {
    using namespace schema::col;
    return {Nr,  X,           Y,         Z,         XA,      YA, ZA, blxyz, bw, vw, vwa, m,
            mzb, biegeradius, rohrdurch, streckung, notizen, XX, XY, EX,    EY, SX, SY};
}

} // namespace

// A column named here is created in new files, added to older ones by upgradeTables and excused
// when the file check finds it absent. The table name must match exactly, including its case.
QStringList laterColumns(const QString& table) {
    if (table == QLatin1String(schema::kMachineTable))
        return {QLatin1String(schema::col::MinGerade), QLatin1String(schema::col::MaxBiegewinkel),
                QLatin1String(schema::col::MaxRohrlaenge)};
    if (table != QLatin1String(schema::kJobTable)) return {};
    return {QLatin1String(schema::col::Rechts), QLatin1String(schema::col::GegenUhrzeigersinn),
            QLatin1String(schema::col::Gespeichert), QLatin1String(schema::col::Werkstoff)};
}

// Decides between TEXT and REAL in laterTableDefinition: a new text column of a later table must
// be named here, or it is declared REAL.
bool laterTableHoldsText(const QString& column) {
    using namespace schema::col;
    for (const char* text : {Maschine, Werkstoff, Auftrag})
        if (column.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList laterTables() {
    return {QLatin1String(schema::kSpringbackTable), QLatin1String(schema::kCorrectionTable)};
}

// INTEGER is the fallback, which suits the two direction options and the whole seconds of
// Gespeichert. A later column of another type needs its own case here.
QString laterColumnType(const QString& column) {
    for (const char* limit :
         {schema::col::MinGerade, schema::col::MaxBiegewinkel, schema::col::MaxRohrlaenge})
        if (column.compare(QLatin1String(limit), Qt::CaseInsensitive) == 0)
            return QStringLiteral("REAL");
    return column.compare(QLatin1String(schema::col::Werkstoff), Qt::CaseInsensitive) == 0
               ? QStringLiteral("TEXT")
               : QStringLiteral("INTEGER");
}

// For Maschine this gives 28 names: name, then the 24 corner columns p1x to p8z, then the three
// limits. createTables writes the Rohrdaten and Maschine statements separately, so their order
// there has to be kept in step with this one.
QStringList madeColumns(const QString& table) {
    if (table == QLatin1String(schema::kWorkingTable)) return workingColumns();
    if (table == QLatin1String(schema::kJobTable))
        return QStringList{QLatin1String(schema::col::Auftrag),
                           QLatin1String(schema::col::Absolut)} +
               laterColumns(table);
    if (table == QLatin1String(schema::kSpringbackTable)) {
        using namespace schema::col;
        return {QLatin1String(Maschine), QLatin1String(Werkstoff), QLatin1String(Soll),
                QLatin1String(Einstellen)};
    }
    if (table == QLatin1String(schema::kCorrectionTable)) {
        using namespace schema::col;
        return {QLatin1String(Auftrag), QLatin1String(Nr), QLatin1String(Vorschub),
                QLatin1String(Rotation)};
    }
    if (table != QLatin1String(schema::kMachineTable)) return {};
    QStringList columns{QLatin1String(schema::col::name)};
    for (const auto& corner : schema::col::machineCorner)
        for (const char* column : corner)
            columns << QLatin1String(column);
    return columns + laterColumns(table);
}

bool createTables(db::Database& database) {
    const QString working = QLatin1String(schema::kWorkingTable);
    const QString jobs = QLatin1String(schema::kJobTable);
    const QString machines = QLatin1String(schema::kMachineTable);
    // One existing table is enough to refuse, before anything is written, so a file with data is
    // never partly filled.
    if (!database.isOpen() || database.tableExists(working) || database.tableExists(jobs) ||
        database.tableExists(machines))
        return false;
    for (const QString& table : laterTables())
        if (database.tableExists(table)) return false;

    QStringList cols;
    // notizen is the only text column; even the row number Nr is declared REAL.
    for (const QString& c : workingColumns())
        cols << db::quotedIdentifier(c) + (c == QLatin1String(schema::col::notizen)
                                               ? QStringLiteral(" TEXT")
                                               : QStringLiteral(" REAL"));
    QStringList corners;
    for (const auto& corner : schema::col::machineCorner)
        for (const char* column : corner)
            corners << QLatin1String(column);

    db::Transaction transaction(&database); // all tables or none
    // The && chain stops at the first statement that fails. The INSERT has to follow the CREATE of
    // Rohrdaten; it gives that table its first row, with Absolut 0 and the other columns NULL.
    bool ok =
        transaction.isActive() &&
        database.exec(QStringLiteral("CREATE TABLE ") + db::bracketed(working) +
                      QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                      QStringLiteral(")")) &&
        database.exec(QStringLiteral("CREATE TABLE ") + db::bracketed(jobs) + QStringLiteral(" (") +
                      db::quotedIdentifier(QLatin1String(schema::col::Auftrag)) +
                      QStringLiteral(" TEXT, ") +
                      db::quotedIdentifier(QLatin1String(schema::col::Absolut)) +
                      QStringLiteral(" INTEGER DEFAULT 0, ") +
                      laterColumnList(jobs).join(QStringLiteral(", ")) + QStringLiteral(")")) &&
        database.exec(QStringLiteral("INSERT INTO ") + db::bracketed(jobs) + QStringLiteral(" (") +
                          db::quotedIdentifier(QLatin1String(schema::col::Absolut)) +
                          QStringLiteral(") VALUES (?)"),
                      {0}) &&
        database.exec(
            QStringLiteral("CREATE TABLE ") + db::bracketed(machines) + QStringLiteral(" (") +
            db::quotedIdentifier(QLatin1String(schema::col::name)) + QStringLiteral(" TEXT, ") +
            (columnList(corners, "REAL") + laterColumnList(machines)).join(QStringLiteral(", ")) +
            QStringLiteral(")"));
    for (const QString& table : laterTables())
        ok = ok && database.exec(laterTableDefinition(database, table));
    return ok && transaction.commit();
}

bool upgradeTables(db::Database& database) {
    // The columns each table lacks, as (table, column).
    QList<QPair<QString, QString>> missing;
    for (const char* name : {schema::kJobTable, schema::kMachineTable}) {
        const QString table = QLatin1String(name);
        QStringList have;
        // SQLite treats column names that differ only in case as the same, so adding "Rechts"
        // beside an existing "rechts" would fail; both sides are compared in lower case.
        for (const QString& c : database.columns(table))
            have << c.toLower();
        // No columns means the table itself is missing. That is not an older file, so nothing is
        // added.
        if (have.isEmpty()) return false;
        // A file that already has Rechts and GegenUhrzeigersinn, for example, gets only
        // Gespeichert and Werkstoff.
        for (const QString& c : laterColumns(table))
            if (!have.contains(c.toLower())) missing.append({table, c});
    }
    QStringList tables = laterTables();
    tables.removeIf([&](const QString& t) { return database.tableExists(t); });
    // A file that is up to date returns here, before a transaction is begun.
    if (missing.isEmpty() && tables.isEmpty()) return true;
    // Without a default: the entries saved before hold no option, and opening them keeps the
    // ticks as they are rather than claiming "off"; a machine's limit not known is not checked.
    db::Transaction transaction(&database);
    bool ok = transaction.isActive();
    for (const auto& [table, c] : missing)
        ok = ok && database.exec(QStringLiteral("ALTER TABLE ") + db::bracketed(table) +
                                 QStringLiteral(" ADD COLUMN ") + db::quotedIdentifier(c) +
                                 QLatin1Char(' ') + laterColumnType(c));
    // A file from before the springback points or the measured corrections gets their
    // tables, empty.
    for (const QString& table : tables)
        ok = ok && database.exec(laterTableDefinition(database, table));
    return ok && transaction.commit();
}

// A failed query gives false, the same answer as for a file with tables, so openProgramDatabase
// does not try to fill a file it could not read.
bool hasNoTable(db::Database& database) {
    QSqlQuery q(database.handle());
    return database.exec(
               q, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) &&
           q.next() && q.value(0).toInt() == 0;
}

bool openProgramDatabase(db::Database& database, const QString& folder) {
    const QString path = QDir(folder).filePath(QLatin1String(schema::kDatabaseFile));
    if (QFileInfo::exists(path)) {
        // ExistingOnly, since the file was just found; creating one is left to the branch below.
        if (!database.open(path, db::Database::OpenMode::ExistingOnly)) return false;
        // A 0-byte file (a first start that was cut short) or a database without any table
        // is ours to fill; a file that is no database, or holds tables, stays as it is.
        if (database.isValidDatabase() && hasNoTable(database)) createTables(database);
        return true;
    }

    if (!database.open(path, db::Database::OpenMode::CreateIfMissing)) return false;
    if (createTables(database)) return true;
    // Leave no half-made file behind: the next start tries again.
    database.close();
    QFile::remove(path);
    return false;
}

} // namespace store
