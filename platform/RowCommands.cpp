// Rows removed from or added to a table, and tables dropped, as steps of an undo stack.
#include "platform/RowCommands.h"

#include <utility>

namespace db {

RowsCommand::RowsCommand(const QString& text, Database* database, TableRows rows, Change change,
                         Cursor* view, QString sortColumn, UndoTold told, QUndoCommand* parent)
    : QUndoCommand(text, parent), m_database(database), m_rows(std::move(rows)), m_change(change),
      m_view(view), m_sortColumn(std::move(sortColumn)), m_told(std::move(told)) {}

void RowsCommand::undo() {
    apply(m_change == Change::Add);
}

void RowsCommand::redo() {
    if (std::exchange(m_first, false)) return; // made before it was pushed
    apply(m_change == Change::Remove);
}

void RowsCommand::apply(bool remove) {
    if (m_failed) return;
    if (m_view && m_view->isDirty()) m_view->update(); // a field typed into goes first
    const bool ok =
        m_database && (remove ? deleteRows(*m_database, m_rows) : insertRows(*m_database, m_rows));
    // What the file holds now is what stays; the step leaves the stack.
    m_failed = !ok;
    if (!ok) setObsolete(true);
    if (m_told) m_told(ok, m_database ? m_database->lastError() : Error{});
    showInView(remove);
}

void RowsCommand::showInView(bool removed) {
    if (!m_view || m_view->database() != m_database ||
        m_view->table().compare(m_rows.table, Qt::CaseInsensitive) != 0)
        return;
    m_view->requery();
    if (!m_sortColumn.isEmpty()) m_view->sortBy(m_sortColumn);
    if (!removed && !m_rows.rows.isEmpty()) m_view->moveToRowId(m_rows.rows.first().rowid);
}

TableDropCommand::TableDropCommand(const QString& text, Database* database, TableRows table,
                                   UndoTold told, QUndoCommand* parent)
    : QUndoCommand(text, parent), m_database(database), m_table(std::move(table)),
      m_told(std::move(told)) {}

void TableDropCommand::undo() {
    if (m_failed) return;
    const bool ok = m_database && recreateTable(*m_database, m_table);
    m_failed = !ok;
    if (!ok) setObsolete(true);
    if (m_told) m_told(ok, m_database ? m_database->lastError() : Error{});
}

void TableDropCommand::redo() {
    if (std::exchange(m_first, false) || m_failed) return;
    const bool ok = m_database && m_database->dropTable(m_table.table);
    m_failed = !ok;
    if (!ok) setObsolete(true);
    if (m_told) m_told(ok, m_database ? m_database->lastError() : Error{});
}

} // namespace db
