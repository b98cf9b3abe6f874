// Rows removed from or added to a table as changes on an undo stack, taken back and done again.
#pragma once

#include "platform/Cursor.h"
#include "platform/TableRows.h"

#include <QPointer>
#include <QUndoCommand>
#include <functional>

namespace db {

// How a change taken back or done again ended, for the window to tell: ok, or the reason.
using UndoTold = std::function<void(bool ok, const Error& error)>;

// Rows that leave a table (delete) or come into it (paste), as one step of an undo stack.
// Undo puts removed rows back under their own ids and removes added ones; redo the reverse.
// The view showing the table, while it still shows it, is read again afterwards, sorted by
// `sortColumn` when one is given, on the first row of the change. A step that the file
// refuses is told and leaves the stack: its rows are as the file now holds them.
class RowsCommand : public QUndoCommand {
  public:
    enum class Change { Remove, Add };

    // `rows` as the table held them before a removal, or holds them after an addition. The
    // change is made already when the command is pushed (through the view, as the window
    // always made it): the first redo does nothing.
    RowsCommand(const QString& text, Database* database, TableRows rows, Change change,
                Cursor* view, QString sortColumn, UndoTold told, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    const TableRows& rows() const { return m_rows; }

  private:
    void apply(bool remove);
    void showInView(bool removed);

    Database* m_database;
    TableRows m_rows;
    Change m_change;
    QPointer<Cursor> m_view;
    QString m_sortColumn;
    UndoTold m_told;
    bool m_first = true;
    bool m_failed = false; // the file refused it once: it does nothing any more
};

// A table dropped as one step: undo makes it again with every row (file only).
class TableDropCommand : public QUndoCommand {
  public:
    // `table` as readTable gave it before the drop, which is made already when the command is
    // pushed.
    TableDropCommand(const QString& text, Database* database, TableRows table, UndoTold told,
                     QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;

  private:
    Database* m_database;
    TableRows m_table;
    UndoTold m_told;
    bool m_first = true;
    bool m_failed = false;
};

} // namespace db
