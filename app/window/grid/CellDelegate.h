#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace korslenta {

class ItemGrid;

// Draws edit marks and runs the grid's cell editor: the editor hands its text to the cell at
// every change (each change is a new pending edit), and every character typed into it passes
// the typing rules first.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QColor kMarkColour{255, 255, 74};

    explicit CellDelegate(ItemGrid& grid);

    QWidget* openEditor() const { return openEditor_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Leaves an editor alone that already shows the cell's text (it wrote it), so the cursor
    // does not jump while the user types.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool editorKeyPress(QWidget* editor, QKeyEvent* event);

    ItemGrid& grid_;
    mutable QPointer<QWidget> openEditor_;
};

}  // namespace korslenta
