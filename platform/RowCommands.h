// Rows removed, added or changed in a table, and tables made or dropped, as steps of an undo stack.
#pragma once

#include "platform/Cursor.h"
#include "platform/TableRows.h"
#include "platform/UndoStack.h"

#include <QPointer>
#include <functional>

namespace db {

// How a step taken back (`undone`) or done again ended, for the window to tell: ok, or the
// reason; and the table it changed.
using UndoTold =
    std::function<void(bool ok, const Error& error, const QString& table, bool undone)>;

// True while a step is being taken back or done again: the changes it makes are its own and
// are not steps of their own.
bool applyingStep();
class ApplyingStep {
  public:
    ApplyingStep();
    ~ApplyingStep();
    ApplyingStep(const ApplyingStep&) = delete;
    ApplyingStep& operator=(const ApplyingStep&) = delete;
};

enum class Change { Remove, Add };

// The values of one row's columns before and after a change.
struct RowChange {
    qint64 rowid = 0;
    QStringList columns;
    QVariantList before;
    QVariantList after;
    // Where others write too: the row's version as the change (or its last undo or redo) left
    // it. A row that is no more so is not written over: the step fails as a conflict.
    QString version{};
};

// Rows that leave a table (delete) or come into it (paste, "&neu"), as one step of an undo
// stack. Undo puts removed rows back under their own ids and removes added ones; redo the
// reverse. The view showing the table, while it still shows it, is read again afterwards,
// sorted by `sortColumn` when one is given, on the first row of the change. A step that the
// file refuses is told and leaves the stack: its rows are as the file now holds them.
class RowsCommand : public undo::Command {
  public:
    // `rows` as the table held them before a removal, or holds them after an addition. The
    // change is made already when the command is pushed (through the view, as the window
    // always made it): the first redo does nothing.
    // `mergeEdits`: one row added that takes in the edits of that row which follow it ("&neu"
    // and what is typed into the new row are one step), with the other rows those edits
    // moved: taken back before the row goes, done again after it came.
    RowsCommand(const QString& text, Database* database, TableRows rows, Change change,
                Cursor* view, QString sortColumn, UndoTold told, undo::Command* parent = nullptr,
                bool mergeEdits = false);

    void undo() override;
    void redo() override;
    int id() const override { return m_mergeEdits ? 1 : -1; }
    bool mergeWith(const undo::Command* other) override;

  private:
    void apply(bool remove);
    bool m_mergeEdits = false;

    Database* m_database;
    TableRows m_rows;
    Change m_change;
    QPointer<Cursor> m_view;
    QString m_sortColumn;
    UndoTold m_told;
    bool m_first = true;
    bool m_failed = false;      // the file refused it once: it does nothing any more
    QVector<RowChange> m_moved; // other rows the edits of the added row moved
};

// Values of rows changed (a field typed, a computation): undo writes the values before, redo
// those after, each row found by its id. With `mergeRows`, consecutive changes whose first row
// is the same row merge into one step, so typing a row is one step, with the other rows the
// typing moved (given after it; a first row without columns only names the row typed). The
// view is left on that first row.
class RowValuesCommand : public undo::Command {
  public:
    using Row = RowChange;
    RowValuesCommand(const QString& text, Database* database, QString table, RowKey key,
                     QVector<Row> rows, Cursor* view, QString sortColumn, UndoTold told,
                     bool mergeRows = false, undo::Command* parent = nullptr);

    void undo() override;
    void redo() override;
    int id() const override { return m_merge ? 1 : -1; }
    bool mergeWith(const undo::Command* other) override;

    Database* database() const { return m_database; }
    const QString& table() const { return m_table; }
    const QVector<Row>& rows() const { return m_rows; }

  private:
    void apply(bool after);

    Database* m_database;
    QString m_table;
    RowKey m_key;
    QVector<Row> m_rows;
    QPointer<Cursor> m_view;
    QString m_sortColumn;
    UndoTold m_told;
    bool m_merge = false;
    bool m_first = true;
    bool m_failed = false;
};

// Every difference between two readings of one table (by row id) as children of `parent`:
// rows gone, rows come, rows whose values changed. Returns how many children it added.
int addChangeSteps(const QString& text, Database* database, const TableRows& before,
                   const TableRows& after, Cursor* view, const QString& sortColumn,
                   const UndoTold& told, undo::Command* parent);

// The steps of a grid over one table through `view`: a row added with "neu", with what is typed
// into it before it is first stored, is one step named `added`; each later store of a row is one
// named `changed`. Recording ends with `context`.
void recordRowSteps(Cursor* view, undo::Stack* stack, QObject* context, const QString& added,
                    const QString& changed);

// Deletes the current row of `view`, a pending edit of it stored first so that the row goes as
// the table holds it; with a `stack`, as one step named `text` that puts the row back. False
// when nothing was deleted.
bool deleteCurrentRow(Cursor* view, undo::Stack* stack, const QString& text);

// A table dropped (undo makes it again with every row) or made (undo drops it); file only.
class TableCommand : public undo::Command {
  public:
    // `table` as readTable gave it before the drop or after the making, which is done already
    // when the command is pushed.
    TableCommand(const QString& text, Database* database, TableRows table, Change change,
                 UndoTold told, undo::Command* parent = nullptr);
    void undo() override;
    void redo() override;

  private:
    void apply(bool drop);

    Database* m_database;
    TableRows m_table;
    Change m_change;
    UndoTold m_told;
    bool m_first = true;
    bool m_failed = false;
};

} // namespace db
