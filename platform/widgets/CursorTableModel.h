// Read-only grid model over a cursor: chosen columns under their captions, values as locale text.
#pragma once

#include "platform/Cursor.h"

#include <QAbstractTableModel>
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

    CursorTableModel(db::Cursor* cursor, QVector<Column> columns, QObject* parent = nullptr);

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
    QVector<int> m_sourceIndex; // cursor column of each shown column, -1 when missing
    int m_rows = 0;             // row count as last announced to the views
    bool m_changing = false;
};

// Keeps a grid's selected row and the cursor's current row the same, both ways:
// choosing a row in the grid makes it current, and a move of the cursor selects its row.
// `mayLeave`, when given, is asked before a row chosen in the grid is made current; while it
// says no (a field of the row still holds what it cannot take), the grid stays on the row.
void followCurrentRow(QTableView* grid, CursorTableModel* model,
                      std::function<bool()> mayLeave = {});

} // namespace widgets
