// Rows removed, added or changed, and tables made or dropped, as steps of an undo stack.
#include "platform/RowCommands.h"

#include <algorithm>

#include "platform/store/Backend.h"

#include <QHash>
#include <QSqlQuery>
#include <utility>

namespace db {

namespace {

// Rows and tables already changed in the database become steps that can take the change back and
// make it again. A step holds full rows, or values before and after, and its apply() writes them,
// refreshes the view and reports through a callback. Each step skips its first redo, so the
// database must already hold the change when the step is pushed. While a step runs, the counter
// below is above zero, and the recorders connected to a cursor then push nothing. A step that
// fails once is marked obsolete and does nothing afterwards.
int g_applying = 0; // one thread: the window system's

// Does nothing unless the view shows this very table of this database, table names compared
// without regard to case. The move to the current row comes last, after the rows have been read
// again and sorted.
void showInView(Cursor* view, Database* database, const QString& table, const QString& sortColumn,
                std::optional<qint64> current) {
    if (!view || view->database() != database ||
        view->table().compare(table, Qt::CaseInsensitive) != 0)
        return;
    view->requery();
    if (!sortColumn.isEmpty()) view->sortBy(sortColumn);
    if (current) view->moveToRowId(*current);
}

} // namespace

bool applyingStep() {
    return g_applying > 0;
}
// A counter rather than a flag, so that nested guards work: applyingStep() stays true until the
// outermost one is destroyed.
ApplyingStep::ApplyingStep() {
    ++g_applying;
}
ApplyingStep::~ApplyingStep() {
    --g_applying;
}

// Merging is kept only for an added row. A removal made with `mergeEdits` true still refuses every
// merge.
RowsCommand::RowsCommand(const QString& text, Database* database, TableRows rows, Change change,
                         Cursor* view, QString sortColumn, UndoTold told, undo::Command* parent,
                         bool mergeEdits)
    : undo::Command(text, parent), m_mergeEdits(mergeEdits && change == Change::Add),
      m_database(database), m_rows(std::move(rows)), m_change(change), m_view(view),
      m_sortColumn(std::move(sortColumn)), m_told(std::move(told)) {}

namespace {

// Later changes merged into earlier ones, row by row: for each column the value before stays
// the first one, the value after is the latest.
void mergeChanges(QVector<RowChange>& mine, const QVector<RowChange>& later, qsizetype from) {
    // Rows below `from` are left to the caller: an added row has already taken the first one into
    // its stored values and passes 1, while a plain value change passes 0.
    for (qsizetype k = from; k < later.size(); ++k) {
        const RowChange* theirs = &later[k];
        const auto same = [theirs](const RowChange& row) { return row.rowid == theirs->rowid; };
        const auto found = std::find_if(mine.begin(), mine.end(), same);
        if (found == mine.end()) {
            // A row not met before is taken whole, with its own values before.
            mine << *theirs;
            continue;
        }
        // The later write is the one the row has; a row without columns only names the row.
        if (!theirs->columns.isEmpty()) found->version = theirs->version;
        for (int i = 0; i < theirs->columns.size(); ++i) {
            const int at = static_cast<int>(found->columns.indexOf(theirs->columns[i]));
            if (at >= 0) {
                // Only the value after moves on: 5 to 7 followed by 7 to 9 becomes 5 to 9, so one
                // undo brings back 5.
                found->after[at] = theirs->after[i];
            } else {
                // The three lists run in parallel by index, so a column new to this row must be
                // added to all of them.
                found->columns << theirs->columns[i];
                found->before << theirs->before[i];
                found->after << theirs->after[i];
            }
        }
    }
}

// The values before or after the changes written in one transaction; a row without columns
// writes nothing. Where others write too, as a typed change is written: over a row only as
// this station left it, each row then holding its new version; one that another station
// changed or deleted since fails them all as a conflict, naming what was not written.
bool writeChanges(Database* database, const QString& table, const RowKey& key,
                  QVector<RowChange>& rows, bool after) {
    // The table name goes into the SQL as text, not as a bound value, so it is checked before any
    // statement is built.
    if (!database || !isSafeTableName(table) || !key.isValid()) return false;
    const QString version = database->backend().rowVersion();
    Transaction transaction(database);
    bool ok = transaction.isActive();
    for (RowChange& row : rows) {
        if (!ok) break;
        if (row.columns.isEmpty()) continue;
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < row.columns.size(); ++i) {
            sets << quotedIdentifier(row.columns[i]) + QStringLiteral(" = ?");
            values << (after ? row.after[i] : row.before[i]);
        }
        // Bound values follow the order of the question marks: the columns first, then the row id
        // and, for a checked write, the version.
        values << row.rowid;
        QString sql = QStringLiteral("UPDATE ") + database->table(table) + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + key.sql +
                      QStringLiteral(" = ?");
        // Without a version expression from the backend, or a version noted for the row, the row
        // is written by its key alone.
        const bool checked = !version.isEmpty() && !row.version.isEmpty();
        if (!checked) {
            ok = database->exec(sql, values);
            continue;
        }
        // The new version comes back from the same statement, so no other write can slip in
        // between writing the row and reading its version.
        sql += QStringLiteral(" AND ") + version + QStringLiteral(" = ? RETURNING ") + version;
        values << row.version;
        QSqlQuery q(database->handle());
        ok = database->exec(q, sql, values);
        // The statement succeeded but matched no row: the id is gone or its version is no longer
        // the noted one.
        if (ok && !q.next()) {
            QStringList unsaved;
            // Bounded by the columns, because `values` also holds the row id and the version at
            // its end.
            for (int i = 0; i < row.columns.size(); ++i)
                unsaved << row.columns[i] + QStringLiteral(" = ") + valueText(values[i]);
            database->setError(conflictError(QStringLiteral("geändert oder gelöscht"),
                                             unsaved.join(QStringLiteral(", "))));
            ok = false;
        } else if (ok) {
            // Kept for the next undo or redo, which must find the row as this write left it.
            row.version = q.value(0).toString();
        }
    }
    return ok && transaction.commit();
}

} // namespace

// Takes an edit into the step that added the row, so that one undo removes the row together with
// what was typed into it. This needs a step of exactly one row, with that same row first in the
// edit; other rows in the edit are ones that moved along with it.
bool RowsCommand::mergeWith(const undo::Command* other) {
    const auto* edit = dynamic_cast<const RowValuesCommand*>(other);
    if (!edit || !m_mergeEdits || m_failed || m_rows.rows.size() != 1 || edit->rows().isEmpty() ||
        edit->database() != m_database ||
        edit->table().compare(m_rows.table, Qt::CaseInsensitive) != 0 ||
        edit->rows().first().rowid != m_rows.rows.first().rowid)
        return false;
    // Done again, the row comes back as it was last typed.
    StoredRow& row = m_rows.rows.first();
    const RowValuesCommand::Row& typed = edit->rows().first();
    // Goes with the values: the stored row must carry the version of its latest write.
    if (!typed.columns.isEmpty()) row.version = typed.version;
    for (int i = 0; i < typed.columns.size(); ++i) {
        const int c = indexOfColumn(m_rows.columns, typed.columns[i]);
        if (c >= 0 && c < row.values.size()) row.values[c] = typed.after[i];
    }
    // Starts at 1 because the first row is the added one, whose values were just put into `row`.
    mergeChanges(m_moved, edit->rows(), 1);
    return true;
}

// Undoing an addition removes the rows; undoing a removal inserts them again.
void RowsCommand::undo() {
    apply(m_change == Change::Add);
}

void RowsCommand::redo() {
    if (std::exchange(m_first, false)) return; // made before it was pushed
    apply(m_change == Change::Remove);
}

// Shared by both directions: `remove` says what happens to the rows now, whatever the step first
// did.
void RowsCommand::apply(bool remove) {
    if (m_failed) return;
    // Set before the pending field is stored below, so that storing it is not recorded as a new
    // step in the middle of this one.
    ApplyingStep applying;
    if (m_view && m_view->isDirty()) m_view->update(); // a field typed into goes first
    // The rows the added row's edits moved go back before it goes, and move again after it
    // came.
    const bool moved = !m_moved.isEmpty() && m_change == Change::Add;
    bool ok = m_database != nullptr;
    if (ok && moved && remove)
        ok = writeChanges(m_database, m_rows.table, m_rows.key, m_moved, false);
    // Skipped when the moved rows could not be put back, so the added row then stays.
    ok = ok && (remove ? deleteRows(*m_database, m_rows) : insertRows(*m_database, m_rows));
    if (ok && moved && !remove)
        ok = writeChanges(m_database, m_rows.table, m_rows.key, m_moved, true);
    // What the file holds now is what stays; the step leaves the stack.
    m_failed = !ok;
    if (!ok) setObsolete(true);
    std::optional<qint64> current;
    // Only rows just put back can be moved to; after a removal no row is named.
    if (!remove && !m_rows.rows.isEmpty()) current = m_rows.rows.first().rowid;
    // Runs after a failure too, so the view shows what the database really holds.
    showInView(m_view, m_database, m_rows.table, m_sortColumn, current);
    // The last argument is true for an undo: an addition being removed gives true == true, a
    // removal being inserted again gives false == false. The callback may be empty.
    if (m_told)
        m_told(ok, m_database ? m_database->lastError() : Error{}, m_rows.table,
               remove == (m_change == Change::Add));
}

RowValuesCommand::RowValuesCommand(const QString& text, Database* database, QString table,
                                   RowKey key, QVector<Row> rows, Cursor* view, QString sortColumn,
                                   UndoTold told, bool mergeRows, undo::Command* parent)
    : undo::Command(text, parent), m_database(database), m_table(std::move(table)),
      m_key(std::move(key)), m_rows(std::move(rows)), m_view(view),
      m_sortColumn(std::move(sortColumn)), m_told(std::move(told)), m_merge(mergeRows) {}

void RowValuesCommand::undo() {
    apply(false);
}

void RowValuesCommand::redo() {
    if (std::exchange(m_first, false)) return;
    apply(true);
}

// Both steps must allow merging and begin with the same row. The first row stands for the edited
// one, and the rows after it are merged by their ids.
bool RowValuesCommand::mergeWith(const undo::Command* other) {
    const auto* next = dynamic_cast<const RowValuesCommand*>(other);
    if (!next || !m_merge || !next->m_merge || m_failed || m_rows.isEmpty() ||
        next->m_rows.isEmpty() || next->m_database != m_database || next->m_table != m_table ||
        next->m_rows.first().rowid != m_rows.first().rowid)
        return false;
    mergeChanges(m_rows, next->m_rows, 0);
    return true;
}

void RowValuesCommand::apply(bool after) {
    if (m_failed) return;
    ApplyingStep applying;
    if (m_view && m_view->isDirty()) m_view->update();
    const bool ok = writeChanges(m_database, m_table, m_key, m_rows, after);
    m_failed = !ok;
    if (!ok) setObsolete(true);
    std::optional<qint64> current;
    // A step over several unrelated rows names none as current; a mergeable one names its first,
    // the row that was edited.
    if (m_rows.size() == 1 || m_merge) current = m_rows.first().rowid;
    showInView(m_view, m_database, m_table, m_sortColumn, current);
    if (m_told) m_told(ok, m_database ? m_database->lastError() : Error{}, m_table, !after);
}

// Compares two states of a table by row id and makes at most one step each for rows gone, changed
// and new, in that order, as children of `parent`. With rows 1, 2, 3 before and 2, 3, 4 after,
// where 3 has a new value, it removes 1, changes 3, adds 4 and returns 3; equal states return 0.
int addChangeSteps(const QString& text, Database* database, const TableRows& before,
                   const TableRows& after, Cursor* view, const QString& sortColumn,
                   const UndoTold& told, undo::Command* parent) {
    QHash<qint64, int> afterAt;
    for (int i = 0; i < after.rows.size(); ++i)
        afterAt.insert(after.rows[i].rowid, i);
    // Copied for the table, key and columns; the rows are then filled in one by one.
    TableRows gone = before;
    gone.rows.clear();
    TableRows come = after;
    come.rows.clear();
    QVector<RowValuesCommand::Row> changed;
    QSet<qint64> seen;
    for (const StoredRow& row : before.rows) {
        const auto found = afterAt.constFind(row.rowid);
        if (found == afterAt.constEnd()) {
            gone.rows << row;
            continue;
        }
        seen.insert(row.rowid);
        const StoredRow& now = after.rows[*found];
        // Carries the version of the later state, because that is what the first undo will find in
        // the table.
        RowValuesCommand::Row change{row.rowid, {}, {}, {}, now.version};
        for (int c = 0; c < before.columns.size() && c < now.values.size(); ++c) {
            // The key column is left out, since the two rows were matched by it.
            if (c == before.key.column || row.values[c] == now.values[c]) continue;
            change.columns << before.columns[c];
            change.before << row.values[c];
            change.after << now.values[c];
        }
        if (!change.columns.isEmpty()) changed << change;
    }
    // What was not matched above exists only in the later state.
    for (const StoredRow& row : after.rows)
        if (!seen.contains(row.rowid)) come.rows << row;
    int added = 0;
    if (!gone.rows.isEmpty()) {
        new RowsCommand(text, database, gone, Change::Remove, view, sortColumn, told, parent);
        ++added;
    }
    if (!changed.isEmpty()) {
        new RowValuesCommand(text, database, before.table, before.key, changed, view, sortColumn,
                             told, false, parent);
        ++added;
    }
    if (!come.rows.isEmpty()) {
        new RowsCommand(text, database, come, Change::Add, view, sortColumn, told, parent);
        ++added;
    }
    return added;
}

TableCommand::TableCommand(const QString& text, Database* database, TableRows table, Change change,
                           UndoTold told, undo::Command* parent)
    : undo::Command(text, parent), m_database(database), m_table(std::move(table)),
      m_change(change), m_told(std::move(told)) {}

void TableCommand::undo() {
    apply(m_change == Change::Add);
}

void TableCommand::redo() {
    if (std::exchange(m_first, false)) return;
    apply(m_change == Change::Remove);
}

// Works from the table's content held in the step, so a dropped table can be made again with its
// rows.
void TableCommand::apply(bool drop) {
    if (m_failed) return;
    ApplyingStep applying;
    const bool ok = m_database && (drop ? m_database->dropTable(m_table.table)
                                        : recreateTable(*m_database, m_table));
    m_failed = !ok;
    if (!ok) setObsolete(true);
    if (m_told)
        m_told(ok, m_database ? m_database->lastError() : Error{}, m_table.table,
               drop == (m_change == Change::Add));
}

// Turns what a user does in the view into undo steps. The handlers end with `context`, and `stack`
// must live as long as they can be called.
void recordRowSteps(Cursor* view, undo::Stack* stack, QObject* context, const QString& added,
                    const QString& changed) {
    QObject::connect(view, &Cursor::rowInserted, context, [view, stack, added](int position) {
        TableRows rows;
        // The guard is tested first, so a row inserted by an undo or redo is neither read nor
        // recorded.
        if (applyingStep() || !readRows(*view->database(), view->table(), view->rowKey(),
                                        {view->rowIdAt(position)}, rows))
            return;
        // The final true lets later edits of this row join the step.
        stack->push(new RowsCommand(added, view->database(), std::move(rows), Change::Add, view, {},
                                    {}, nullptr, true));
    });
    QObject::connect(view, &Cursor::rowStored, context,
                     [view, stack, changed](qint64 rowid, const QStringList& columns,
                                            const QVariantList& before, const QVariantList& after) {
                         if (applyingStep()) return;
                         // The version is asked for after the row was stored, so the undo checks
                         // against the row as this edit left it.
                         stack->push(new RowValuesCommand(
                             changed, view->database(), view->table(), view->rowKey(),
                             {{rowid, columns, before, after, view->versionOf(rowid)}}, view, {},
                             {}, true));
                     });
}

bool deleteCurrentRow(Cursor* view, undo::Stack* stack, const QString& text) {
    if (!view->hasCurrent()) return false;
    // A pending edit is stored first, so the row read below holds what was typed.
    if (view->isDirty()) view->update();
    TableRows rows;
    // Read before the deletion, as afterwards there is nothing left to read. Without a stack, or
    // when the read does not give exactly one row, the row is still deleted but no step is pushed.
    const bool taken = stack &&
                       readRows(*view->database(), view->table(), view->rowKey(),
                                {view->rowIdAt(view->position())}, rows) &&
                       rows.rows.size() == 1;
    if (!view->deleteCurrent()) return false;
    if (taken)
        stack->push(
            new RowsCommand(text, view->database(), std::move(rows), Change::Remove, view, {}, {}));
    return true;
}

} // namespace db
