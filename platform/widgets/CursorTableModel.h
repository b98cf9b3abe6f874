// Read-only grid model over a cursor: chosen columns under their captions, values as locale text.
#pragma once

#include "platform/Cursor.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

class QTableView;

namespace widgets {

class CursorTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using Column = QPair<QString, QString>; // caption, column name
    // Extra data of a cell for a role, by its column name and stored value (e.g. a colour
    // or a tooltip); an invalid value leaves the cell as the model shows it anyway.
    using CellRole =
        std::function<QVariant(const QString& column, const QVariant& value, int role)>;

    // The value a shown column computes from the stored value of another column.
    using Derive = std::function<QVariant(const QVariant& source)>;
    // The same from the stored value and the row it stands in (its other values in the cursor).
    using DeriveInRow = std::function<QVariant(const QVariant& source, int row)>;

    CursorTableModel(db::Cursor* cursor, QVector<Column> columns, QObject* parent = nullptr);
    // Other columns shown (the grid reads every row again).
    void setColumns(QVector<Column> columns);
    // A column name that the cursor does not hold, shown as `derive` of the cursor's column
    // `source`; the cell role hook sees it under its own name with the derived value.
    void setDerivedColumn(const QString& name, const QString& source, Derive derive);
    void setRowDerivedColumn(const QString& name, const QString& source, DeriveInRow derive);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    db::Cursor* cursor() const { return m_cursor; }
    // True while rows come or go: a view then moves its current index by itself, which
    // must not move the cursor.
    bool isChanging() const { return m_changing; }
    QString columnName(int section) const;
    void setCellRole(CellRole cellRole);

  private:
    void reload();
    void onRowChanged(int row);
    void onRowInserted(int row);
    void onRowRemoved(int row);

    db::Cursor* m_cursor;
    QVector<Column> m_columns;
    CellRole m_cellRole;
    QVector<int> m_sourceIndex;      // cursor column of each shown column, -1 when missing
    QVector<DeriveInRow> m_deriveOf; // of each shown column, empty for a stored one
    QHash<QString, QPair<QString, DeriveInRow>> m_derived; // by lower-case name: source, derive
    int m_rows = 0; // row count as last announced to the views
    bool m_changing = false;
};

// Keeps a grid's selected row and the cursor's current row the same, both ways:
// choosing a row in the grid makes it current, and a move of the cursor selects its row.
// `mayLeave`, when given, is asked before a row chosen in the grid is made current; while it
// says no (a field of the row still holds what it cannot take), the grid stays on the row.
void followCurrentRow(QTableView* grid, CursorTableModel* model,
                      std::function<bool()> mayLeave = {});

} // namespace widgets
