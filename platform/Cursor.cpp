// Client-side cursor over one table: all rows read on open, changes written through by row id.
#include "platform/Cursor.h"

#include "platform/NumberText.h"
#include "platform/store/Backend.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <utility>

namespace db {

namespace {

// A NULL read from a driver arrives as a typed null variant. Turning it into an invalid QVariant
// gives empty cells one form, whether they were read or set through setValueAt().
QVariant normalized(const QVariant& v) {
    return v.isNull() ? QVariant() : v;
}

// Empty values first, then numbers by value, then texts.
int rank(const QVariant& v) {
    return v.isNull() || !v.isValid() ? 0 : isNumeric(v) ? 1 : 2;
}

// The ranks keep numbers and texts from being compared with each other: 9 comes before 10 by
// value, and both come before the text "10". Two empty values are equal here, as are texts that
// differ only in case, so the stable sort in sortBy() leaves such rows in their previous order.
bool lessThan(const QVariant& a, const QVariant& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 1) return a.toDouble() < b.toDouble();
    if (ra == 2) return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    return false;
}

// Shared by the methods that change rows. Without a row id a WHERE clause could not single out one
// row, so they refuse before touching the table.
Error readOnly(const QString& table) {
    return {-1, QStringLiteral("Die Tabelle %1 hat keine Zeilenkennung und kann nur gelesen "
                               "werden.")
                    .arg(table)};
}

} // namespace

// Decides by the stored type, not by the content: a text "12" is no number, while a bool is one
// and sorts as 0 or 1.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The first match wins, ignoring case. Callers rely on -1 for an unknown name.
int indexOfColumn(const QStringList& columns, const QString& name) {
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    return isNumeric(value) ? num::toText(value.toDouble()) : value.toString();
}

QString shownText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    return isNumeric(value) ? num::toShownText(value.toDouble()) : value.toString();
}

Cursor::Cursor(Database* db, QObject* parent) : QObject(parent), m_db(db) {}

// Returns false so that a caller can record the error and leave in one statement. It emits
// nothing; signals are up to the caller.
bool Cursor::fail(const Error& e) {
    m_error = e;
    return false;
}

bool Cursor::setTable(const QString& table) {
    // Must come before m_table changes, because update() builds its SQL from m_table and a pending
    // edit belongs to the old table. The second leaveRow() in requery() then finds nothing
    // pending.
    leaveRow();
    m_table = table;
    return requery();
}

bool Cursor::setTable(const QString& table, Database* db) {
    // Stores the pending edit through the old connection, so it has to run before m_db is
    // replaced.
    leaveRow();
    m_db = db;
    m_table = table;
    return requery();
}

// The signals go out even when load() fails: by then the old rows are gone, and listeners must
// drop what they show. The cursor goes back to position 0 in either case.
bool Cursor::requery() {
    leaveRow();
    const bool ok = load();
    m_pos = 0;
    emit reset();
    emit currentChanged(position());
    return ok;
}

bool Cursor::load() {
    m_rows.clear();
    m_columns.clear();
    m_dirty.clear();
    m_before.clear();
    m_rowId.clear();
    m_rowIdColumn = -1;
    if (!isSafeTableName(m_table)) return fail({-1, QStringLiteral("Ungültiger Tabellenname.")});
    if (m_db) m_db->reconnectIfLost();
    if (!m_db || !m_db->isOpen())
        return fail({-1, QStringLiteral("Keine Verbindung zur Datenbank.")});
    Backend& backend = m_db->backend();
    // The column names first: they decide how a row can be named. A file's are read again
    // only when its schema changed since the last load of the same table: a view loaded for
    // every tube of a run would spend most of its time in the catalogue.
    const std::optional<Database::SchemaVersion> version = m_db->schemaVersion();
    if (version && m_shape.version == *version && m_shape.table == m_table) {
        m_columns = m_shape.columns;
        m_rowId = m_shape.rowId;
        m_rowIdColumn = m_shape.rowIdColumn;
    } else {
        m_shape = {};
        m_columns = m_db->columns(m_table);
        if (m_columns.isEmpty()) return fail(m_db->lastError());
        const RowKey key = backend.viewKey(*m_db, m_table, m_columns);
        m_rowId = key.sql;
        m_rowIdColumn = key.column;
        if (version) m_shape = {*version, m_table, m_columns, m_rowId, m_rowIdColumn};
    }
    // Before the columns: the row's version where other stations write too, and its id where
    // that is no column of its own.
    const QString versionSql = backend.rowVersion();
    const bool versioned = !versionSql.isEmpty();
    const bool ownId = !m_rowId.isEmpty() && m_rowIdColumn < 0;
    QString lead;
    if (versioned) lead += versionSql + QStringLiteral(", ");
    if (ownId) lead += m_rowId + QStringLiteral(", ");
    const int first = (versioned ? 1 : 0) + (ownId ? 1 : 0);
    const QString select =
        QStringLiteral("SELECT ") + lead + QStringLiteral("* FROM ") + m_db->table(m_table);
    const int n = static_cast<int>(m_columns.size());
    // The row's id: its own, its key's value, or without either its place in the table.
    const auto idOf = [&](const QVariant* cell, const Row& row) -> qint64 {
        if (ownId) return cell[first - 1].toLongLong();
        if (m_rowIdColumn >= 0) return row.values[m_rowIdColumn].toLongLong();
        return m_rows.size();
    };
    // Read at once where the database has a faster way than the driver's: a number's text
    // parsed again into a double costs more than the server's reading of the rows.
    QStringList names;
    QVector<QVariant> cells;
    const Database::Read read = backend.readRows(*m_db, select, names, cells);
    if (read == Database::Read::Failed) return fail(m_db->lastError());
    if (read == Database::Read::Done) {
        const qsizetype width = names.size();
        const qsizetype rows = width == 0 ? 0 : cells.size() / width;
        m_rows.reserve(rows);
        for (qsizetype r = 0; r < rows; ++r) {
            const QVariant* cell = cells.constData() + r * width;
            Row row;
            if (versioned) row.version = cell[0].toString();
            row.values = QVector<QVariant>(cell + first, cell + first + n);
            row.rowid = idOf(cell, row);
            m_rows.push_back(std::move(row));
        }
        return true;
    }
    // Not kept prepared: the driver would read a statement whose columns changed with the
    // table by the count it had before.
    QSqlQuery q(m_db->handle());
    q.setForwardOnly(true);
    if (!m_db->exec(q, select)) return fail(m_db->lastError());
    QVariant leading[2];
    while (q.next()) {
        Row row;
        for (int i = 0; i < first; ++i)
            leading[i] = q.value(i);
        if (versioned) row.version = leading[0].toString();
        row.values.resize(n);
        for (int i = 0; i < n; ++i)
            row.values[i] = normalized(q.value(i + first));
        row.rowid = idOf(leading, row);
        m_rows.push_back(std::move(row));
    }
    return true;
}

bool Cursor::conflict(Row& row, const QString& what, const QString& unsaved) {
    m_error = conflictError(what, unsaved);
    reread(row);
    emit rowChanged(m_pos);
    emit rowReread(m_pos);
    if (!m_db->inTransaction()) emit storeFinished(false);
    return false;
}

bool Cursor::sortBy(const QString& column) {
    const int c = columnIndex(column);
    if (c < 0) return fail({-1, QStringLiteral("Unbekannte Spalte %1.").arg(column)});
    // Stored before the row's id is noted, since storing an edited key column can change that id,
    // and the id is what finds the row again after sorting.
    leaveRow();
    const bool had = hasCurrent();
    const qint64 current = had ? m_rows[m_pos].rowid : 0; // row ids may be negative
    std::stable_sort(m_rows.begin(), m_rows.end(), [c](const Row& a, const Row& b) {
        return lessThan(a.values[c], b.values[c]);
    });
    if (had)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].rowid == current) m_pos = i;
    emit reset();
    emit currentChanged(position());
    return true;
}

// Callers store pending edits first: m_dirty holds only column numbers, which refer to whichever
// row m_pos points at. An unchanged position emits nothing.
void Cursor::setPos(int pos) {
    if (pos == m_pos) return;
    m_pos = pos;
    emit currentChanged(position());
}

// True when nothing was pending or the edit was stored. update() empties m_dirty on each of its
// paths, so calling this twice in a row writes once.
bool Cursor::leaveRow() {
    return m_dirty.isEmpty() || update();
}

bool Cursor::moveFirst() {
    leaveRow();
    setPos(0);
    return hasCurrent();
}

bool Cursor::moveNext() {
    if (isEof()) return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    leaveRow();
    setPos(m_pos + 1);
    return true;
}

bool Cursor::movePrevious() {
    if (isBof()) return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    leaveRow();
    setPos(m_pos - 1);
    return true;
}

bool Cursor::moveLast() {
    leaveRow();
    // An empty table gives position 0, the same as after requery(), not -1.
    setPos(m_rows.isEmpty() ? 0 : count() - 1);
    return hasCurrent();
}

bool Cursor::moveTo(int row) {
    // Checked before leaveRow(), so a wrong row number neither moves the cursor nor stores a
    // pending edit.
    if (row < 0 || row >= count()) return fail({-1, QStringLiteral("Kein solcher Datensatz.")});
    leaveRow();
    setPos(row);
    return true;
}

QString Cursor::versionOf(qint64 rowid) const {
    if (hasCurrent() && m_rows[m_pos].rowid == rowid) return m_rows[m_pos].version;
    for (const Row& row : m_rows)
        if (row.rowid == rowid) return row.version;
    return {};
}

bool Cursor::moveToRowId(qint64 rowid) {
    for (int i = 0; i < count(); ++i)
        if (m_rows[i].rowid == rowid) return moveTo(i);
    return false;
}

int Cursor::columnIndex(const QString& name) const {
    return indexOfColumn(m_columns, name);
}

// An unknown column or a missing current row gives the same invalid QVariant as an empty cell; the
// result alone does not tell them apart.
QVariant Cursor::value(const QString& column) const {
    const int c = columnIndex(column);
    if (!hasCurrent() || c < 0) return QVariant();
    return m_rows[m_pos].values[c];
}

QVariant Cursor::valueAt(int row, int column) const {
    if (row < 0 || row >= count() || column < 0 || column >= m_columns.size()) return QVariant();
    return m_rows[row].values[column];
}

bool Cursor::setValue(const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    // An unknown column is reported only when there is a current row. Otherwise setValueAt() gets
    // the -1 and reports the missing row first.
    if (c < 0 && hasCurrent())
        return fail({-1, QStringLiteral("Unbekannte Spalte %1.").arg(column)});
    return setValueAt(c, value);
}

bool Cursor::setValueAt(int c, const QVariant& value) {
    if (!hasCurrent()) return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    if (c < 0 || c >= m_columns.size())
        return fail({-1, QStringLiteral("Unbekannte Spalte %1.").arg(c)});
    if (m_rowId.isEmpty()) return fail(readOnly(m_table));
    QVariant& field = m_rows[m_pos].values[c];
    if (!m_dirty.contains(c)) {
        m_dirty.push_back(c);
        m_before.push_back(field);
    }
    const QVariant before = field;
    field = normalized(value);
    emit rowChanged(m_pos);
    if (field != before || field.isNull() != before.isNull()) emit valueChanged(m_pos, c);
    return true;
}

bool Cursor::update() {
    if (m_dirty.isEmpty()) return true;
    if (m_db) m_db->reconnectIfLost();
    if (!hasCurrent() || !m_db || !m_db->isOpen()) {
        m_dirty.clear();
        m_before.clear();
        return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    }
    Row& row = m_rows[m_pos];
    QString sql = QStringLiteral("UPDATE ") + m_db->table(m_table) + QStringLiteral(" SET ");
    QVariantList values;
    for (int i = 0; i < m_dirty.size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += quotedIdentifier(m_columns[m_dirty[i]]) + QStringLiteral(" = ?");
        values << row.values[m_dirty[i]];
    }
    sql += QStringLiteral(" WHERE ") + m_rowId + QStringLiteral(" = ?");
    values << row.rowid;
    const QString version = m_db->backend().rowVersion();
    const bool versioned = !version.isEmpty();
    if (versioned) {
        // Optimistic: only the row as this station read it is written over.
        sql += QStringLiteral(" AND ") + version + QStringLiteral(" = ? RETURNING ") + version;
        values << row.version;
    }
    const QVector<int> dirty = std::exchange(m_dirty, {});
    const QVector<QVariant> before = std::exchange(m_before, {});
    // The same statement for every row of a pass: kept prepared on the connection.
    QSqlQuery* q = m_db->keptExec(sql, values);
    bool stored = q != nullptr;
    bool met = stored;
    if (stored && versioned) {
        met = q->next();
        if (met) row.version = q->value(0).toString();
    }
    if (stored && !met) {
        // What was typed is named, so that it can be typed again over the other's value.
        QStringList unsaved;
        for (int c : dirty)
            unsaved << m_columns[c] + QStringLiteral(" = ") + valueText(row.values[c]);
        for (int i = 0; i < dirty.size(); ++i)
            row.values[dirty[i]] = before[i];
        conflict(row, QStringLiteral("geändert oder gelöscht"), unsaved.join(QStringLiteral(", ")));
        return false;
    }
    if (stored) {
        // A new value of an INTEGER PRIMARY KEY is the row's new id.
        if (m_rowIdColumn >= 0 && dirty.contains(m_rowIdColumn))
            row.rowid = row.values[m_rowIdColumn].toLongLong();
        QStringList names;
        QVariantList was;
        QVariantList now;
        for (int i = 0; i < dirty.size(); ++i) {
            names << m_columns[dirty[i]];
            was << before[i];
            now << row.values[dirty[i]];
        }
        written();
        emit rowStored(row.rowid, names, was, now);
        return true;
    }
    Error e = m_db->lastError();
    // A server that is gone may stay gone for a while: what was typed is named in the
    // message, so that nothing typed is lost without a word.
    if (e.kind == Error::Kind::Unreachable) {
        QStringList unsaved;
        for (int c : dirty)
            unsaved << m_columns[c] + QStringLiteral(" = ") + valueText(row.values[c]);
        e.unsaved = unsaved.join(QStringLiteral(", "));
    }
    // The row shows again what the table holds, so the window never shows an unsaved value;
    // when even reading fails, the values it had before the change come back.
    for (int i = 0; i < dirty.size(); ++i)
        row.values[dirty[i]] = before[i];
    reread(row);
    emit rowChanged(m_pos);
    m_error = e;
    if (!m_db->inTransaction()) emit storeFinished(false);
    return false;
}

void Cursor::reread(Row& row) {
    if (m_rowId.isEmpty()) return;
    QSqlQuery q(m_db->handle());
    const QString version = m_db->backend().rowVersion();
    const int first = version.isEmpty() ? 0 : 1;
    if (m_db->exec(q,
                   QStringLiteral("SELECT ") +
                       (first ? version + QStringLiteral(", ") : QString()) +
                       QStringLiteral("* FROM ") + m_db->table(m_table) +
                       QStringLiteral(" WHERE ") + m_rowId + QStringLiteral(" = ?"),
                   {row.rowid}) &&
        q.next()) {
        if (first) row.version = q.value(0).toString();
        for (int i = 0; i < m_columns.size(); ++i)
            row.values[i] = normalized(q.value(i + first));
    }
}

bool Cursor::writeFailed() {
    m_error = m_db->lastError();
    if (!m_db->inTransaction()) emit storeFinished(false);
    return false;
}

void Cursor::written() {
    if (!m_db->inTransaction()) emit storeFinished(true);
}

bool Cursor::addNew() {
    leaveRow();
    if (m_db) m_db->reconnectIfLost();
    if (!m_db || !m_db->isOpen() || !isSafeTableName(m_table) || m_columns.isEmpty())
        return fail({-1, QStringLiteral("Keine Tabelle geöffnet.")});
    if (m_rowId.isEmpty()) return fail(readOnly(m_table));
    QSqlQuery q(m_db->handle());
    const QString returning = m_db->backend().returningKey(m_rowId);
    if (!m_db->exec(q, QStringLiteral("INSERT INTO ") + m_db->table(m_table) +
                           QStringLiteral(" DEFAULT VALUES") + returning))
        return writeFailed();
    Row row;
    if (!returning.isEmpty() && !q.next()) return writeFailed();
    row.rowid = returning.isEmpty() ? q.lastInsertId().toLongLong() : q.value(0).toLongLong();
    row.values.resize(m_columns.size());
    reread(row); // the table's defaults, if it has any
    m_rows.push_back(row);
    const int pos = count() - 1;
    emit rowInserted(pos);
    m_pos = -2; // force the notification below
    setPos(pos);
    written();
    return true;
}

bool Cursor::deleteCurrent() {
    if (!hasCurrent()) return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    if (m_db) m_db->reconnectIfLost();
    if (!m_db || !m_db->isOpen())
        return fail({-1, QStringLiteral("Keine Verbindung zur Datenbank.")});
    if (m_rowId.isEmpty()) return fail(readOnly(m_table));
    const QString version = m_db->backend().rowVersion();
    const bool versioned = !version.isEmpty();
    QVariantList where{m_rows[m_pos].rowid};
    if (versioned) where << m_rows[m_pos].version;
    // The same statement for every row a table is emptied of: kept prepared on the connection.
    QSqlQuery* q = m_db->keptExec(
        QStringLiteral("DELETE FROM ") + m_db->table(m_table) + QStringLiteral(" WHERE ") +
            m_rowId + QStringLiteral(" = ?") +
            (versioned ? QStringLiteral(" AND ") + version + QStringLiteral(" = ? RETURNING 1")
                       : QString()),
        where);
    if (!q) return writeFailed();
    if (versioned && !q->next()) {
        // Changed elsewhere since it was read: it stays, as the server now has it.
        m_dirty.clear();
        m_before.clear();
        return conflict(m_rows[m_pos], QStringLiteral("geändert"));
    }
    m_dirty.clear();
    m_before.clear();
    const int pos = m_pos;
    m_rows.removeAt(pos);
    emit rowRemoved(pos);
    emit currentChanged(position());
    written();
    return true;
}

} // namespace db
