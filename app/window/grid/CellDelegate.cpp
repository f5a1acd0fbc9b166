/*
 * Paints marked cells over the standard drawing and ties an open cell editor to the grid. Text the
 * user types goes to the model at once through commitData, and setEditorData then skips the text
 * coming back. Key presses in the editor pass through the event filter to the grid's rules; the
 * outcome decides whether the key is swallowed, the grid closes the editor, or the editor acts on
 * the key itself.
 */
#include "app/window/grid/CellDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "app/window/grid/ItemGrid.h"
#include "app/window/grid/ItemTableModel.h"
#include "app/window/grid/TypedCharacter.h"

namespace korslenta {

namespace {

constexpr int kSelectionFrame = 2;

}  // namespace

CellDelegate::CellDelegate(ItemGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(ItemTableModel::MarkRole).toBool()) return;
    // Marked cells stay yellow with black text whether selected, current or neither; a selected
    // one is framed in the selection's colour, or a mark the search found could not be told.
    painter->save();
    painter->fillRect(option.rect, kMarkColour);
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), kSelectionFrame));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the line, so an inset of 1 keeps a frame 2 wide inside the cell:
        // in a cell 64 wide starting at x 0, the sides cover 0 to 1 and 62 to 63.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        auto* self = const_cast<CellDelegate*>(this);
        // textEdited fires for the user's changes only, not for setText, so text loaded by
        // setEditorData is not committed as a pending edit.
        connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
    }
    openEditor_ = editor;
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->text() == index.data(Qt::EditRole).toString()) return;
    QStyledItemDelegate::setEditorData(editor, index);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    // While forwardingKey_ is set, the grid's keyPressEvent has already run the rules for this
    // key; running them here would apply it twice.
    if (editor && event->type() == QEvent::KeyPress && !grid_.forwardingKey_)
        return editorKeyPress(editor, static_cast<QKeyEvent*>(event));
    return QStyledItemDelegate::eventFilter(object, event);
}

bool CellDelegate::editorKeyPress(QWidget* editor, QKeyEvent* event) {
    const bool plainModifiers = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainModifiers && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        grid_.tabInEditor(editor, event->key() == Qt::Key_Tab);
        return true;
    }
    const QString characters = typedCharacters(*event);
    if (characters.isEmpty()) return QStyledItemDelegate::eventFilter(editor, event);

    const QChar first = characters[0];
    const bool confirms = characters.size() == 1 && (first == QChar(13) || first == QChar(9));
    // Read before applyRules, which uses the pending edit up. When true, Enter closes the editor
    // without committing again; when false, enterInEditor commits its text first.
    const bool usesPendingEdit = confirms && grid_.table().editedCol() != -1;
    const KeyPressOutcome outcome = grid_.applyRules(characters);
    if (!outcome.passes) return true;
    if (first == QChar(13)) {
        grid_.enterInEditor(editor, usesPendingEdit, outcome);
        return true;
    }
    // Esc has switched editing off, which closed the editor; Ctrl+I did its marking.
    if (first == QChar(27) || first == QChar(9)) return true;
    return false;  // the editor acts on it (Ctrl+V pastes in the name column)
}

}  // namespace korslenta
