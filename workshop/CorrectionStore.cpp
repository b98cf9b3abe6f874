// Reading and writing the measured corrections of a job and the springback points they set.
#include "workshop/CorrectionStore.h"

#include "bend/Schema.h"
#include "platform/Cursor.h"
#include "platform/TableRows.h"
#include "workshop/SpringbackStore.h"

#include <QSqlQuery>
#include <cmath>

namespace workshop {

namespace col = schema::col;

namespace {

// Reads a job's stored corrections, and replaces them together with the springback points measured
// along with them. A store checks its inputs, opens a transaction, removes the rows the new values
// supersede, adds the new ones and commits last. Both tables are changed through cursors on the
// same database, and each row removed or added is also recorded as a command under the caller's
// undo step. The old rows must go first, since the removal would otherwise match the new ones as
// well.
QVariant valueOf(const db::Cursor& rows, int row, const char* column) {
    return rows.valueAt(row, rows.columnIndex(QLatin1String(column)));
}

// Removes the rows of the view that `drop` picks, each taken whole first as a step of `step`.
template <class Picks>
bool removeRows(db::Database& store, db::Cursor& rows, const QString& text, Picks drop,
                const db::UndoTold& told, undo::Command* step) {
    // Goes from the last row to the first, so a deletion can shift only rows already visited.
    for (int row = rows.count() - 1; row >= 0; --row) {
        if (!drop(row)) continue;
        db::TableRows old;
        // The row is read before it is deleted, because the undo command needs its full content.
        // Any failure ends the whole removal and leaves it to the caller not to commit.
        if (!db::readRows(store, rows.table(), rows.rowKey(), {rows.rowIdAt(row)}, old) ||
            !rows.moveTo(row) || !rows.deleteCurrent())
            return false;
        new db::RowsCommand(text, &store, std::move(old), db::Change::Remove, nullptr, {}, told,
                            step);
    }
    return true;
}

// Adds one row with these values, as a step of `step`.
bool addRow(db::Database& store, db::Cursor& rows, const QString& text,
            const QList<QPair<const char*, QVariant>>& values, const db::UndoTold& told,
            undo::Command* step) {
    if (!rows.addNew()) return false;
    for (const auto& [column, value] : values)
        if (!rows.setValue(QLatin1String(column), value)) return false;
    db::TableRows added;
    // Read back only after update(), when the row has its key, so the undo command holds the row
    // as stored and not just the values passed in.
    if (!rows.update() ||
        !db::readRows(store, rows.table(), rows.rowKey(), {rows.rowIdAt(rows.position())}, added))
        return false;
    new db::RowsCommand(text, &store, std::move(added), db::Change::Add, nullptr, {}, told, step);
    return true;
}

double pointKey(double angle) {
    return std::round(angle * 100) / 100;
}

} // namespace

// A closed database, a missing table, a failed query and a job without corrections all give an
// empty list. The query sets no order, so callers must go by each row's number and not by its
// position.
std::vector<bend::RowCorrection> jobCorrections(db::Database& store, const QString& job) {
    std::vector<bend::RowCorrection> out;
    const QString table = QLatin1String(schema::kCorrectionTable);
    if (!store.isOpen() || !store.tableExists(table)) return out;
    QSqlQuery q(store.handle());
    q.setForwardOnly(true);
    const auto name = [](const char* c) { return db::quotedIdentifier(QLatin1String(c)); };
    if (!store.exec(q,
                    QStringLiteral("SELECT ") + name(col::Nr) + QStringLiteral(", ") +
                        name(col::Vorschub) + QStringLiteral(", ") + name(col::Rotation) +
                        QStringLiteral(" FROM ") + store.table(table) + QStringLiteral(" WHERE ") +
                        name(col::Auftrag) + QStringLiteral(" = ?"),
                    {job}))
        return out;
    while (q.next()) {
        if (!db::isNumeric(q.value(0)) || !db::isNumeric(q.value(1)) || !db::isNumeric(q.value(2)))
            continue;
        out.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()});
    }
    return out;
}

// True means committed. On false, `why`, if given, holds a German text for the user, and `step`
// may already contain commands for rows that were not committed, so it must not be used. An empty
// list of corrections still removes the job's old ones, whereas an empty list of points removes no
// points.
bool storePartCorrection(db::Database& store, const QString& job, const QString& machine,
                         const QString& material, const bend::PartCorrection& correction,
                         const db::UndoTold& told, undo::Command* step, QString* why) {
    const auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    // The unsaved job's name is every new job's: corrections kept under it would come to the
    // next job begun.
    if (job.trimmed().isEmpty() ||
        job.compare(QLatin1String(schema::kDefaultJob), Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("Der Auftrag ist noch nicht gespeichert; Korrekturen gehören "
                                     "zu einem gespeicherten Auftrag („Datei“, „speichern“)."));
    if (machine.isEmpty())
        return refuse(QStringLiteral("Es ist keine Maschine gewählt (im Maschinenfenster mit "
                                     "„OK“)."));
    if (material.trimmed().isEmpty())
        return refuse(QStringLiteral("Der Auftrag nennt keinen Werkstoff („Werkstoff:“ auf "
                                     "Rohrdaten)."));
    db::Transaction transaction(&store); // all of it or nothing
    db::Cursor points(&store);
    db::Cursor rows(&store);
    // The chain stops at the first failure, so no row is removed unless the transaction is active
    // and both tables are open.
    const bool ok =
        transaction.isActive() && points.setTable(QLatin1String(schema::kSpringbackTable)) &&
        rows.setTable(QLatin1String(schema::kCorrectionTable)) &&
        removeRows(
            store, points, QStringLiteral("Rückfederungspunkt ersetzen"),
            [&](int row) {
                const QVariant soll = valueOf(points, row, col::Soll);
                if (db::valueText(valueOf(points, row, col::Maschine)) != machine ||
                    !sameMaterial(valueOf(points, row, col::Werkstoff).toString(), material) ||
                    !db::isNumeric(soll))
                    return false;
                // Only angles measured anew are replaced. With a new point at 90, a stored 90.004
                // of the same machine and material goes and a stored 60 stays; if several stored
                // rows match, all of them go.
                for (const bend::SpringbackPoint& p : correction.added)
                    if (pointKey(p.wanted) == pointKey(soll.toDouble())) return true;
                return false;
            },
            told, step) &&
        removeRows(
            store, rows, QStringLiteral("Korrektur ersetzen"),
            [&](int row) { return db::valueText(valueOf(rows, row, col::Auftrag)) == job; }, told,
            step);
    // Carries a failed removal forward: the && below then skips every addRow(), as it also does
    // after the first row that cannot be added.
    bool added = ok;
    for (const bend::SpringbackPoint& p : correction.added)
        added = added && addRow(store, points, QStringLiteral("Rückfederungspunkt speichern"),
                                {{col::Maschine, machine},
                                 {col::Werkstoff, material.trimmed()},
                                 {col::Soll, p.wanted},
                                 {col::Einstellen, p.machine}},
                                told, step);
    for (const bend::RowCorrection& c : correction.corrections)
        added = added && addRow(store, rows, QStringLiteral("Korrektur speichern"),
                                {{col::Auftrag, job},
                                 {col::Nr, c.nr},
                                 {col::Vorschub, c.feed},
                                 {col::Rotation, c.twist}},
                                told, step);
    if (added && transaction.commit()) return true;
    // Not every refusal leaves a database error behind, so a general sentence stands in when the
    // error text is empty.
    QString reason = store.lastError().text;
    if (reason.isEmpty()) reason = QStringLiteral("Die Datenbank nahm die Werte nicht an.");
    return refuse(reason);
}

} // namespace workshop
