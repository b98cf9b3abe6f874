// Where saved jobs and machines live: the setting, and the tables a shared store makes.
#include "workshop/JobStore.h"

#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/store/JobStore.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace workshop {

namespace {

// Turns a station's INI settings into the place where jobs are stored, and lists the tables a
// store there needs. Reading a setting yields a JobStoreSetting, which jobStoreLocation() combines
// with the database file into the location to open. storeTables() builds the table plans from the
// schema's names, and prepareServerTables() hands them to an open store. The chosen machine goes
// through the same kind of INI file under a key of its own. Nothing is kept in memory between
// calls; each read or write opens the file anew.
const QString kGroup = QStringLiteral("Auftragsspeicher");

// Pairs each later column of `table` with its type, in the order store::laterColumns() gives.
QVector<store::TablePlan::Column> laterOf(const QString& table) {
    QVector<store::TablePlan::Column> later;
    for (const QString& c : store::laterColumns(table))
        later.push_back({c, store::laterColumnType(c)});
    return later;
}

} // namespace

JobStoreSetting readJobStoreSetting(const QString& iniFile) {
    JobStoreSetting s;
    // Without a file the defaults stand, so `server` stays false.
    if (!QFileInfo::exists(iniFile)) return s;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    const QString kind = ini.value(QStringLiteral("Art"), QStringLiteral("lokal")).toString();
    s.where.host = ini.value(QStringLiteral("Host")).toString().trimmed();
    s.where.port = ini.value(QStringLiteral("Port"), 5432).toInt();
    s.where.database = ini.value(QStringLiteral("Datenbank")).toString().trimmed();
    s.where.user = ini.value(QStringLiteral("Benutzer")).toString().trimmed();
    ini.endGroup();
    // Text that is no number reads as 0, so "abc" and 70000 both end as 5432.
    if (s.where.port <= 0 || s.where.port > 65535) s.where.port = 5432;
    // "postgresql" counts as well, since case is ignored. An empty user does not stop a server
    // from being used, and `where` keeps what was read even when the result is local.
    s.server = kind.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 &&
               !s.where.host.isEmpty() && !s.where.database.isEmpty();
    return s;
}

bool writeJobStoreSetting(const QString& iniFile, const JobStoreSetting& setting, QString* reason) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.setValue(QStringLiteral("Art"),
                 setting.server ? QStringLiteral("PostgreSQL") : QStringLiteral("lokal"));
    // The address is written for "lokal" too, so switching to the file does not lose the server's
    // details.
    ini.setValue(QStringLiteral("Host"), setting.where.host);
    ini.setValue(QStringLiteral("Port"), setting.where.port);
    ini.setValue(QStringLiteral("Datenbank"), setting.where.database);
    ini.setValue(QStringLiteral("Benutzer"), setting.where.user);
    ini.endGroup();
    // QSettings may delay writing; only after sync() does status() tell whether the file took the
    // values.
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    if (reason)
        *reason = QStringLiteral("Die Einstellungsdatei %1 lässt sich nicht schreiben.")
                      .arg(QFileInfo(iniFile).absoluteFilePath());
    return false;
}

QString readChosenMachine(const QString& iniFile) {
    if (!QFileInfo::exists(iniFile)) return {};
    QSettings ini(iniFile, QSettings::IniFormat);
    return ini.value(QStringLiteral("Maschine/Name")).toString();
}

bool writeChosenMachine(const QString& iniFile, const QString& name, QString* reason) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Maschine/Name"), name);
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    if (reason)
        *reason = QStringLiteral("Die Einstellungsdatei %1 lässt sich nicht schreiben; die "
                                 "gewählte Maschine gilt nur bis zum Beenden.")
                      .arg(QFileInfo(iniFile).absoluteFilePath());
    return false;
}

db::Location jobStoreLocation(const JobStoreSetting& setting, const QString& databaseFile) {
    db::Location where(databaseFile);
    // The file path stays in the location either way; the server is added to it only when the
    // setting asks for one.
    if (setting.server) where.server = setting.where;
    return where;
}

QVector<store::TablePlan> storeTables() {
    namespace col = schema::col;
    const QString jobs = QLatin1String(schema::kJobTable);
    const QString machines = QLatin1String(schema::kMachineTable);
    store::TablePlan jobTable{
        jobs,
        {{QLatin1String(col::Auftrag), QStringLiteral("TEXT")},
         {QLatin1String(col::Absolut), QStringLiteral("INTEGER"), QStringLiteral("0")}},
        laterOf(jobs)};
    store::TablePlan machineTable{
        machines, {{QLatin1String(col::name), QStringLiteral("TEXT")}}, laterOf(machines)};
    // Each corner's column names are added one by one as REAL, after the name column.
    for (const auto& corner : col::machineCorner)
        for (const char* c : corner)
            machineTable.columns.push_back({QLatin1String(c), QStringLiteral("REAL")});
    QVector<store::TablePlan> tables{jobTable, machineTable};
    for (const QString& table : store::laterTables()) {
        // These tables are planned with all their columns at once, so their list of later columns
        // stays empty.
        store::TablePlan later{table, {}, {}};
        for (const QString& c : store::madeColumns(table))
            later.columns.push_back({c, store::laterTableHoldsText(c) ? QStringLiteral("TEXT")
                                                                      : QStringLiteral("REAL")});
        tables.push_back(later);
    }
    return tables;
}

bool prepareServerTables(db::Database& store) {
    return store::JobStore::over(store)->prepare(storeTables());
}

} // namespace workshop
