// Saved jobs: catalogue operations, the make-table copy, job-name rules and the job sequences.
#include "workshop/Jobs.h"

#include "bend/Schema.h"

#include <array>

namespace workshop {

namespace {

// Tables that are never jobs; "Notiz" is a table of its own that is never listed.
const std::array<QLatin1StringView, 5> kHidden = {
    QLatin1StringView("Maschine"), QLatin1StringView("Koordinaten"), QLatin1StringView("Rohrdaten"),
    QLatin1StringView("KESTRALUX"), QLatin1StringView("Notiz")};

// Save lets "Notiz" through: a job may bear that name, it is only never listed.
const std::array<QLatin1StringView, 4> kRefusedBySave = {
    QLatin1StringView("Maschine"), QLatin1StringView("Rohrdaten"), QLatin1StringView("Koordinaten"),
    QLatin1StringView("KESTRALUX")};

bool hasBracket(const QString& name) {
    return name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'));
}

} // namespace

bool table_exists(const QString& name, db::Database& connection) {
    return connection.tableExists(name);
}

std::optional<QStringList> list_tables(db::Database& connection) {
    QVector<db::TableInfo> tables;
    if (!connection.listTables(tables)) return std::nullopt;
    QStringList names;
    for (const db::TableInfo& t : tables)
        if (t.type == QLatin1String("TABLE")) names << t.name;
    return names;
}

bool drop_table(const QString& name, db::Database& connection) {
    if (!table_exists(name, connection)) return false;
    return connection.dropTable(name);
}

bool dbCopyTableExtern(db::Database& connection, const QString& name) {
    // CREATE TABLE ... AS SELECT keeps each column's type (REAL, TEXT), so the copy sorts,
    // stores and computes like the working table; it fails when the name is taken.
    return connection.copyTable(QLatin1String(schema::kWorkingTable), name);
}

QStringList job_names(const QStringList& tables) {
    QStringList jobs;
    for (const QString& t : tables) {
        bool hidden = false;
        for (QLatin1StringView h : kHidden)
            hidden = hidden || t == h;
        if (!hidden) jobs << t;
    }
    return jobs;
}

bool refused_by_save(const QString& name) {
    for (QLatin1StringView r : kRefusedBySave)
        if (name == r) return true;
    return hasBracket(name);
}

bool refused_by_open(const QString& name) {
    for (QLatin1StringView r : kHidden)
        if (name.compare(r, Qt::CaseInsensitive) == 0) return true;
    return hasBracket(name);
}

QString copy_error_text(const db::Error& error) {
    return QStringLiteral("Fehler beim Kopieren der DB-Tabelle!\r\n") +
           QString::number(error.number) + QStringLiteral(", ") + error.text;
}

SaveResult save_job(const QString& name, bend::JobDocument& job, const QString& databaseFile) {
    if (name.isEmpty()) return {SaveOutcome::EmptyName, QLatin1String(kEmptyNameMessage)};
    if (refused_by_save(name)) return {SaveOutcome::Refused, {}};

    job.add_job_entry(name);

    // The copy runs on a connection of its own, released when this function returns.
    db::Database copy;
    if (!copy.open(databaseFile, db::Database::OpenMode::ExistingOnly) ||
        !dbCopyTableExtern(copy, name))
        return {SaveOutcome::CopyFailed, copy_error_text(copy.lastError())};
    return {SaveOutcome::Saved, {}};
}

void point_main_window_at_job(const QString& name, bend::JobDocument& job) {
    job.open_job_table(name);
    job.setJobNumber(name);
}

bool open_job(const QString& name, bend::JobDocument& job) {
    if (refused_by_open(name)) return false;
    job.open_job_table(name);
    job.setJobNumber(name);
    job.take_tube_data_from_current_row();
    return true;
}

bool delete_job(const QString& name, bool entrySelected, db::Database& catalogue) {
    if (!entrySelected || refused_by_open(name)) return false;
    drop_table(name, catalogue); // a failed deletion is skipped without a word
    return true;
}

} // namespace workshop
