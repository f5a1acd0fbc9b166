#pragma once

#include <QAbstractTableModel>

#include "table/ItemTable.h"
#include "table/TableHistory.h"

namespace korslenta {

// The item table as a Qt model: model row r and column c are the table's cell (c, r), row 0
// included. The fixed header row can be neither selected nor edited; its texts are also the
// horizontal header's, so a view can keep them in sight while it scrolls.
//
// The model keeps its own copy of the counts: the table reports a change after it happened, and
// the view must hear the old counts until the matching insert or remove has been announced.
class ItemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MarkRole = Qt::UserRole + 1;

    explicit ItemTableModel(ItemTable& table, QObject* parent = nullptr);

    ItemTable& table() const { return table_; }
    // Where the user's cell edits are kept for undo; none by default.
    void setHistory(TableHistory* history) { history_ = history; }
    int fixedRows() const { return fixedRows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the cell editor writes through the model: the text goes to the cell (an undo step of
    // its own), and the cell becomes the pending edit that the next Tab or Enter marks.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void fixedRowsChanged(int fixedRows);
    // The user changed a cell through the editor.
    void edited();

private:
    void followCell(int col, int row);
    void followCounts();
    void followReset();

    ItemTable& table_;
    TableHistory* history_ = nullptr;
    int rows_;
    int cols_;
    int fixedRows_;
};

}  // namespace korslenta
