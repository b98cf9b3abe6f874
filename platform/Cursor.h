// Client-side cursor over one table: all rows read on open, changes written through by the row's
// id or key (and where other stations write too, only over the row as it was read).
#pragma once

#include "platform/Database.h"
#include "platform/TableRows.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace db {

// Where a column is in a list of column names, the letter case aside (as SQL names it);
// -1 when it is not there.
int indexOfColumn(const QStringList& columns, const QString& name);

// A stored value that is a number (not a text, not empty).
bool isNumeric(const QVariant& value);
// A stored value as fields and grids show it: a number in the user's locale text, a text as
// it is, nothing for an empty value.
QString valueText(const QVariant& value);
// A stored value as a grid's cell or a printed sheet shows it for reading only: a number
// freed of its binary noise (num::toShownText), else as valueText. Never read back or written.
QString shownText(const QVariant& value);

// Behaves like a bound view: a current row, moves, a sort that lasts until the next
// reload, and a changed field stored when the cursor leaves the row (or on update()).
// Positions run 0..count()-1; isEof() is true past the last row and on an empty view.
// Every call reports failure by its result and leaves the cursor usable.
class Cursor : public QObject {
    Q_OBJECT
  public:
    explicit Cursor(Database* db, QObject* parent = nullptr);

    // All columns and rows of one table ("select * from [table]"); reloads at once.
    // A name with a bracket is refused. On failure the view is empty.
    bool setTable(const QString& table);
    // The same on another connection: a job's table may live on a server.
    bool setTable(const QString& table, Database* db);
    QString table() const { return m_table; }
    bool requery(); // reload; the sort ends; the first row becomes current

    // Ascending by one column; empty values first, numbers by value, then texts.
    // The current row stays the same row.
    bool sortBy(const QString& column);

    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();
    bool moveTo(int row);
    bool isEof() const { return m_pos >= m_rows.size(); }
    bool isBof() const { return m_pos < 0; }
    bool hasCurrent() const { return m_pos >= 0 && m_pos < m_rows.size(); }
    int position() const { return hasCurrent() ? m_pos : -1; }
    int count() const { return static_cast<int>(m_rows.size()); }

    QStringList columns() const { return m_columns; }
    int columnIndex(const QString& name) const;  // any letter case; -1 when unknown
    QVariant value(const QString& column) const; // current row; invalid without one
    QVariant valueAt(int row, int column) const;
    // What tells a row apart from every other of the table, whatever the sort (its row id or
    // key); 0 without such a row.
    qint64 rowKey(int row) const { return row >= 0 && row < count() ? m_rows[row].rowid : 0; }

    // Changes the current row's field; stored when the cursor leaves the row or on update().
    bool setValue(const QString& column, const QVariant& value);
    bool setValueAt(int column, const QVariant& value); // by columnIndex()
    bool isDirty() const { return !m_dirty.isEmpty(); }
    bool update();

    bool addNew();        // insert an empty row and store it; it becomes the current row
    bool deleteCurrent(); // delete and store; the next row (or the end) becomes current

    Database* database() const { return m_db; }
    const Error& lastError() const { return m_error; }

    // How this view names its rows in statements, and the id of a row (0 without one): what a
    // change that is taken back needs to find the row again.
    RowKey rowKey() const { return {m_rowId, m_rowIdColumn}; }
    // Where others write too: the version of the row with that id as this cursor last read or
    // wrote it; empty in a file, or for a row it does not hold.
    QString versionOf(qint64 rowid) const;
    qint64 rowIdAt(int row) const { return row >= 0 && row < count() ? m_rows[row].rowid : 0; }
    // Makes the row of that id current; false when the view has none.
    bool moveToRowId(qint64 rowid);

  signals:
    void reset();                 // rows reloaded, sorted or cleared
    void currentChanged(int row); // -1 when there is no current row
    void rowChanged(int row);     // values of a row changed
    // A write found the row changed elsewhere and read it again: its values are another's now.
    void rowReread(int row);
    // setValue gave a field another value than it held (a store's failure that puts the old
    // value back is told by rowChanged only).
    void valueChanged(int row, int column);
    void rowInserted(int row);
    void rowRemoved(int row);
    // A write of this cursor reached the file, or failed there (addNew, deleteCurrent,
    // update). Told only outside a transaction: inside one, its owner learns at commit.
    void storeFinished(bool ok);
    // A changed row reached the table (update, or leaving the row): its id, the columns
    // written, their values before the change and as stored. Told inside a transaction too.
    void rowStored(qint64 rowid, const QStringList& columns, const QVariantList& before,
                   const QVariantList& after);

  private:
    struct Row {
        qint64 rowid = 0;
        QString
            version; // where others write too: the row's version as read, to write over only that
        QVector<QVariant> values;
    };
    bool load();
    // A write on a server that met no row: someone else changed or deleted it since. The row
    // (the current one) is read again and the failed store told; returns false.
    bool conflict(Row& row, const QString& what, const QString& unsaved = {});
    bool leaveRow();       // stores pending changes
    void reread(Row& row); // the row's values as the table holds them
    void setPos(int pos);
    bool fail(const Error& e);
    bool writeFailed(); // takes the database's error, tells storeFinished(false)
    void written();     // tells storeFinished(true)

    Database* m_db;
    QString m_table;
    QStringList m_columns;
    QVector<Row> m_rows;
    QVector<int> m_dirty;       // column indices changed in the current row
    QVector<QVariant> m_before; // their values before the change, in the same order
    // How statements name a row's id: SQLite's rowid under a name no column of the table
    // shadows, or the table's own INTEGER PRIMARY KEY. Empty: the view is read-only.
    QString m_rowId;
    int m_rowIdColumn = -1; // index of that primary key column, -1 when it is none
    int m_pos = 0;
    Error m_error;
    // The columns and row id of the table as last loaded, and the file's schema version then.
    struct Shape {
        Database::SchemaVersion version;
        QString table;
        QStringList columns;
        QString rowId;
        int rowIdColumn = -1;
    };
    Shape m_shape;
};

} // namespace db
