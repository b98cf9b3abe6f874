// Read-only grid model over a cursor, and the link between a grid's selection and the cursor.
#include "platform/widgets/CursorTableModel.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace widgets {

// Feeds a cursor's rows to Qt table views and, through followCurrentRow, ties a grid's selected
// row to the cursor's current row. Cell values are read from the cursor on demand; the model keeps
// only the row count it last announced and, per shown column, which cursor column to read and how
// to derive its value. reload() rebuilds that state, and a change of columns or derivations goes
// through it. The cursor's signals become Qt's row announcements, with m_changing set meanwhile so
// that followCurrentRow ignores moves the view makes by itself.
CursorTableModel::CursorTableModel(db::Cursor* cursor, QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_cursor(cursor), m_columns(std::move(columns)) {
    connect(m_cursor, &db::Cursor::reset, this, &CursorTableModel::reload);
    connect(m_cursor, &db::Cursor::rowChanged, this, &CursorTableModel::onRowChanged);
    connect(m_cursor, &db::Cursor::rowInserted, this, &CursorTableModel::onRowInserted);
    connect(m_cursor, &db::Cursor::rowRemoved, this, &CursorTableModel::onRowRemoved);
    reload();
}

// Gives the announced count, not the cursor's: during rowInserted the cursor is already one row
// ahead, and a view must not see that before beginInsertRows. A valid parent gets 0 because cells
// of a table have no children.
int CursorTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int CursorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString CursorTableModel::columnName(int section) const {
    return section >= 0 && section < m_columns.size() ? m_columns[section].second : QString();
}

void CursorTableModel::setColumns(QVector<Column> columns) {
    m_columns = std::move(columns);
    reload();
}

// Wraps the function so that it ignores the row, leaving one kind of derivation for data() to
// call.
void CursorTableModel::setDerivedColumn(const QString& name, const QString& source, Derive derive) {
    setRowDerivedColumn(name, source, [derive = std::move(derive)](const QVariant& value, int) {
        return derive(value);
    });
}

void CursorTableModel::setRowDerivedColumn(const QString& name, const QString& source,
                                           DeriveInRow derive) {
    // reload() looks names up in lower case too, and before the cursor's own columns, so a derived
    // name hides a stored column of that name. Defining a name again replaces its earlier
    // derivation.
    m_derived.insert(name.toLower(), {source, std::move(derive)});
    reload();
}

void CursorTableModel::setCellRole(CellRole cellRole) {
    m_cellRole = std::move(cellRole);
    // With no rows or no columns the corner indexes would be invalid.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_sourceIndex.size())
        return {};
    const int source = m_sourceIndex[index.column()];
    // A column the cursor lacks shows blank cells, and the cell role hook is not asked about it.
    if (source < 0) return {};
    QVariant value = m_cursor->valueAt(index.row(), source);
    if (const DeriveInRow& derive = m_deriveOf[index.column()]) value = derive(value, index.row());
    // The hook comes before the switch, so it can also replace the text or the alignment, not just
    // add roles.
    if (m_cellRole) {
        QVariant extra = m_cellRole(m_columns[index.column()].second, value, role);
        if (extra.isValid()) return extra;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the whole text, also of a cell too narrow for it
        return db::shownText(value);
    case Qt::TextAlignmentRole: {
        // Numbers line up on the right, as in the entry fields.
        const bool text = value.typeId() == QMetaType::QString;
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    default:
        return {};
    }
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].first;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CursorTableModel::reload() {
    // Stays set until endResetModel() has returned, as views react inside that call.
    m_changing = true;
    beginResetModel();
    m_sourceIndex.clear();
    m_deriveOf.clear();
    for (const Column& c : m_columns) {
        const auto derived = m_derived.constFind(c.second.toLower());
        const bool isDerived = derived != m_derived.constEnd();
        // A derived column reads its source column; its own name need not exist in the cursor.
        m_sourceIndex.append(m_cursor->columnIndex(isDerived ? derived->first : c.second));
        m_deriveOf.append(isDerived ? derived->second : DeriveInRow());
    }
    m_rows = m_cursor->count();
    endResetModel();
    m_changing = false;
}

void CursorTableModel::onRowChanged(int row) {
    if (row < 0 || row >= m_rows || m_columns.isEmpty()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CursorTableModel::onRowInserted(int row) {
    // The cursor has already grown by one row; anything else means we lost track.
    if (row < 0 || row > m_rows || m_cursor->count() != m_rows + 1) return reload();
    // Here row may equal m_rows, which is an append: with 5 rows, row 5 is accepted if the cursor
    // now counts 6. m_rows must change between the begin and end calls.
    m_changing = true;
    beginInsertRows({}, row, row);
    ++m_rows;
    endInsertRows();
    m_changing = false;
}

void CursorTableModel::onRowRemoved(int row) {
    // With 5 rows announced, only rows 0 to 4 can go and the cursor must now count 4; otherwise
    // everything is read again.
    if (row < 0 || row >= m_rows || m_cursor->count() != m_rows - 1) return reload();
    m_changing = true;
    beginRemoveRows({}, row, row);
    --m_rows;
    endRemoveRows();
    m_changing = false;
}

void followCurrentRow(QTableView* grid, CursorTableModel* model, std::function<bool()> mayLeave) {
    db::Cursor* cursor = model->cursor();
    // Shared by both lambdas, which outlive this function. It is set while the grid is being moved
    // to the cursor's row, so the selection handler does not answer with a move of the cursor.
    auto following = std::make_shared<bool>(false);

    // Selects the cursor's row in the grid (or nothing), without moving the cursor back.
    auto showCurrent = [grid, cursor, following] {
        QItemSelectionModel* selection = grid->selectionModel();
        if (!selection) return;
        *following = true;
        const int row = cursor->position();
        if (row >= 0 && row < grid->model()->rowCount()) {
            // Keeps the user's column; without a current index column() is -1, which becomes 0.
            const int column = std::max(0, selection->currentIndex().column());
            selection->setCurrentIndex(grid->model()->index(row, column),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
            grid->scrollTo(grid->model()->index(row, column));
        } else {
            selection->clear();
        }
        *following = false;
    };

    // Must come before the connection below, because setModel() gives the grid a new selection
    // model.
    grid->setModel(model);
    QObject::connect(
        grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
        [grid, cursor, model, following, showCurrent, mayLeave](const QModelIndex& current) {
            if (*following || model->isChanging() || !current.isValid()) return;
            // Already the cursor's row, so mayLeave is not asked for nothing.
            if (current.row() == cursor->position()) return;
            // A move refused or failed leaves the grid on the row the fields
            // still show. Told later, as the selection is still changing now.
            if ((mayLeave && !mayLeave()) || !cursor->moveTo(current.row()))
                QMetaObject::invokeMethod(grid, showCurrent, Qt::QueuedConnection);
        });
    // Connected after the model's own slots, so the grid already knows the new rows.
    QObject::connect(cursor, &db::Cursor::currentChanged, grid, showCurrent);
    // A model reset drops the grid's current index, so the row is selected again even if the
    // cursor's position stayed the same.
    QObject::connect(cursor, &db::Cursor::reset, grid, showCurrent);
    QObject::connect(cursor, &db::Cursor::rowInserted, grid, showCurrent);
    QObject::connect(cursor, &db::Cursor::rowRemoved, grid, showCurrent);
    showCurrent();
}

} // namespace widgets
