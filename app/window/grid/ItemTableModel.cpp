/*
 * Shows the table to Qt views and carries its changes to them. Reads go straight to the table
 * within the model's own counts; a write from the editor changes the table through setData. The
 * table's signals come back to followCell, followCounts and followReset, which bring the counts up
 * to date between Qt's begin and end calls and announce what changed.
 */
#include "app/window/grid/ItemTableModel.h"

namespace korslenta {

ItemTableModel::ItemTableModel(ItemTable& table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      rows_(table.rowCount()),
      cols_(table.colCount()),
      fixedRows_(table.fixedRows()) {
    connect(&table_, &ItemTable::cellChanged, this, &ItemTableModel::followCell);
    connect(&table_, &ItemTable::countsChanged, this, &ItemTableModel::followCounts);
    connect(&table_, &ItemTable::reset, this, &ItemTableModel::followReset);
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index)) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return table_.text(index.column(), index.row());
        case MarkRole:
            return table_.marked(index.column(), index.row());
        default:
            return {};
    }
}

bool ItemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !checkIndex(index) || index.row() < fixedRows_)
        return false;
    // The history gets the cell before setText replaces its old text. No dataChanged is emitted
    // here: that is followCell's task, on the table's cellChanged.
    if (history_) history_->recordCell(table_, index.column(), index.row());
    table_.setText(index.column(), index.row(), value.toString());
    table_.setPendingEdit(index.column(), index.row());
    emit edited();
    return true;
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index)) return Qt::NoItemFlags;
    if (index.row() < fixedRows_) return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (table_.editing()) flags |= Qt::ItemIsEditable;  // no editor opens while editing is off
    return flags;
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section;
    if (fixedRows_ < 1 || section < 0 || section >= cols_) return {};
    return table_.text(section, 0);
}

void ItemTableModel::followCell(int col, int row) {
    if (col >= cols_ || row >= rows_) return;  // outside the counts: not shown
    const QModelIndex cell = index(row, col);
    emit dataChanged(cell, cell);
    // A fixed row's text also stands in the header, which dataChanged does not refresh.
    if (row < fixedRows_) emit headerDataChanged(Qt::Horizontal, col, col);
}

void ItemTableModel::followCounts() {
    const int newCols = table_.colCount();
    if (newCols > cols_) {
        // Columns come and go at the right end: going from 4 to 6 announces 4 to 5 as inserted,
        // going back announces 4 to 5 as removed. The count changes between begin and end, as Qt
        // requires.
        beginInsertColumns({}, cols_, newCols - 1);
        cols_ = newCols;
        endInsertColumns();
    } else if (newCols < cols_) {
        beginRemoveColumns({}, newCols, cols_ - 1);
        cols_ = newCols;
        endRemoveColumns();
    }
    const int newRows = table_.rowCount();
    if (newRows > rows_) {
        beginInsertRows({}, rows_, newRows - 1);
        rows_ = newRows;
        endInsertRows();
    } else if (newRows < rows_) {
        beginRemoveRows({}, newRows, rows_ - 1);
        rows_ = newRows;
        endRemoveRows();
    }
    if (table_.fixedRows() != fixedRows_) {
        // Stored before the signals go out, because views answer them by asking flags and
        // headerData, which read fixedRows_.
        fixedRows_ = table_.fixedRows();
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        emit dataChanged(index(0, 0), index(0, cols_ - 1));  // row 0's flags changed
        emit fixedRowsChanged(fixedRows_);
    }
}

// A bulk change (a read, a clear, a paste) may have touched any cell. Announcing it as changed
// data rather than a model reset keeps the view's scroll position, current cell and selection.
void ItemTableModel::followReset() {
    // The counts come first, so that the corner indexes below belong to the new size; with no rows
    // or no columns there is no such range to announce.
    followCounts();
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}

}  // namespace korslenta
