// Client-side cursor over one table: all rows read on open, changes written through by rowid.
#include "platform/Cursor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace db {

namespace {

QVariant normalized(const QVariant& v) {
    return v.isNull() ? QVariant() : v;
}

// Empty values first, then numbers by value, then texts.
int rank(const QVariant& v) {
    return v.isNull() || !v.isValid() ? 0 : isNumeric(v) ? 1 : 2;
}

bool lessThan(const QVariant& a, const QVariant& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 1) return a.toDouble() < b.toDouble();
    if (ra == 2) return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    return false;
}

Error errorOf(const QSqlError& e) {
    bool ok = false;
    int number = e.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0) number = -1;
    return {number, e.databaseText().isEmpty() ? e.driverText() : e.databaseText()};
}

} // namespace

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

Cursor::Cursor(Database* db, QObject* parent) : QObject(parent), m_db(db) {}

bool Cursor::fail(const Error& e) {
    m_error = e;
    return false;
}

bool Cursor::setTable(const QString& table) {
    leaveRow();
    m_table = table;
    return requery();
}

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
    if (!isSafeTableName(m_table)) return fail({-1, QStringLiteral("Ungültiger Tabellenname.")});
    if (!m_db || !m_db->isOpen())
        return fail({-1, QStringLiteral("Keine Verbindung zur Datenbank.")});
    QSqlQuery q(m_db->handle());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT rowid, * FROM ") + bracketed(m_table)))
        return fail(errorOf(q.lastError()));
    const QSqlRecord rec = q.record();
    for (int i = 1; i < rec.count(); ++i)
        m_columns << rec.fieldName(i);
    const int n = static_cast<int>(m_columns.size());
    while (q.next()) {
        Row row;
        row.rowid = q.value(0).toLongLong();
        row.values.resize(n);
        for (int i = 0; i < n; ++i)
            row.values[i] = normalized(q.value(i + 1));
        m_rows.push_back(std::move(row));
    }
    return true;
}

bool Cursor::sortBy(const QString& column) {
    const int c = columnIndex(column);
    if (c < 0) return fail({-1, QStringLiteral("Unbekannte Spalte %1.").arg(column)});
    leaveRow();
    const qint64 current = hasCurrent() ? m_rows[m_pos].rowid : -1;
    std::stable_sort(m_rows.begin(), m_rows.end(), [c](const Row& a, const Row& b) {
        return lessThan(a.values[c], b.values[c]);
    });
    if (current >= 0)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].rowid == current) m_pos = i;
    emit reset();
    emit currentChanged(position());
    return true;
}

void Cursor::setPos(int pos) {
    if (pos == m_pos) return;
    m_pos = pos;
    emit currentChanged(position());
}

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
    setPos(m_rows.isEmpty() ? 0 : count() - 1);
    return hasCurrent();
}

bool Cursor::moveTo(int row) {
    if (row < 0 || row >= count()) return fail({-1, QStringLiteral("Kein solcher Datensatz.")});
    leaveRow();
    setPos(row);
    return true;
}

int Cursor::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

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
    if (!hasCurrent()) return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    if (c < 0) return fail({-1, QStringLiteral("Unbekannte Spalte %1.").arg(column)});
    m_rows[m_pos].values[c] = normalized(value);
    if (!m_dirty.contains(c)) m_dirty.push_back(c);
    emit rowChanged(m_pos);
    return true;
}

bool Cursor::update() {
    if (m_dirty.isEmpty()) return true;
    if (!hasCurrent() || !m_db || !m_db->isOpen()) {
        m_dirty.clear();
        return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    }
    Row& row = m_rows[m_pos];
    QString sql = QStringLiteral("UPDATE ") + bracketed(m_table) + QStringLiteral(" SET ");
    for (int i = 0; i < m_dirty.size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += bracketed(m_columns[m_dirty[i]]) + QStringLiteral(" = ?");
    }
    sql += QStringLiteral(" WHERE rowid = ?");
    QSqlQuery q(m_db->handle());
    bool ok = q.prepare(sql);
    if (ok) {
        for (int c : m_dirty)
            q.addBindValue(row.values[c]);
        q.addBindValue(row.rowid);
        ok = q.exec();
    }
    m_dirty.clear();
    if (ok) return true;
    const Error e = errorOf(q.lastError());
    // The row shows again what the table holds, so the window never shows an unsaved value.
    reread(row);
    emit rowChanged(m_pos);
    return fail(e);
}

void Cursor::reread(Row& row) {
    QSqlQuery q(m_db->handle());
    q.prepare(QStringLiteral("SELECT * FROM ") + bracketed(m_table) +
              QStringLiteral(" WHERE rowid = ?"));
    q.addBindValue(row.rowid);
    if (q.exec() && q.next())
        for (int i = 0; i < m_columns.size(); ++i)
            row.values[i] = normalized(q.value(i));
}

bool Cursor::addNew() {
    leaveRow();
    if (!m_db || !m_db->isOpen() || !isSafeTableName(m_table) || m_columns.isEmpty())
        return fail({-1, QStringLiteral("Keine Tabelle geöffnet.")});
    QSqlQuery q(m_db->handle());
    if (!q.exec(QStringLiteral("INSERT INTO ") + bracketed(m_table) +
                QStringLiteral(" DEFAULT VALUES")))
        return fail(errorOf(q.lastError()));
    Row row;
    row.rowid = q.lastInsertId().toLongLong();
    row.values.resize(m_columns.size());
    reread(row); // the table's defaults, if it has any
    m_rows.push_back(row);
    const int pos = count() - 1;
    emit rowInserted(pos);
    m_pos = -2; // force the notification below
    setPos(pos);
    return true;
}

bool Cursor::deleteCurrent() {
    if (!hasCurrent()) return fail({-1, QStringLiteral("Kein aktueller Datensatz.")});
    if (!m_db || !m_db->isOpen())
        return fail({-1, QStringLiteral("Keine Verbindung zur Datenbank.")});
    QSqlQuery q(m_db->handle());
    q.prepare(QStringLiteral("DELETE FROM ") + bracketed(m_table) +
              QStringLiteral(" WHERE rowid = ?"));
    q.addBindValue(m_rows[m_pos].rowid);
    if (!q.exec()) return fail(errorOf(q.lastError()));
    m_dirty.clear();
    const int pos = m_pos;
    m_rows.removeAt(pos);
    emit rowRemoved(pos);
    emit currentChanged(position());
    return true;
}

} // namespace db
