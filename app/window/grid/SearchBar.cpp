/*
 * Searches the item table as the user types and moves the grid's current cell from match to match.
 * Typing runs search, which fills matches_ and jumps to the first; Enter and the buttons go
 * through step, which picks an index for go. Table changes only set stale_, and the list is
 * rebuilt when the bar is next opened or stepped, so a run of cell changes costs one search.
 * current_ is -1 or an index into matches_, so code that replaces the list must set it too. Event
 * filters on the field and the grid handle keys and keep the bar in place.
 */
#include "app/window/grid/SearchBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "app/window/grid/ItemGrid.h"
#include "app/window/grid/ItemTableModel.h"

namespace korslenta {

namespace {

const QColor kNothingFoundColour(255, 200, 200);
constexpr int kFieldWidth = 190;
constexpr int kStatusWidth = 80;
constexpr int kMargin = 4;  // from the grid's cells to the bar

QToolButton* makeButton(QWidget* bar, const char* name, QStyle::StandardPixmap icon,
                        const QString& tip) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The focus stays in the field, where Enter and Esc mean what the bar says.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

SearchBar::SearchBar(ItemGrid& grid, QWidget* parent) : QFrame(parent), grid_(grid) {
    setObjectName(QStringLiteral("searchBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setPlaceholderText(QStringLiteral("Код или название"));
    field_->setFixedWidth(kFieldWidth);
    field_->setClearButtonEnabled(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("searchStatus"));
    status_->setMinimumWidth(kStatusWidth);
    previous_ = makeButton(this, "searchPrevious", QStyle::SP_ArrowUp,
                           QStringLiteral("Предыдущее (Shift+F3)"));
    next_ = makeButton(this, "searchNext", QStyle::SP_ArrowDown, QStringLiteral("Следующее (F3)"));
    close_ = makeButton(this, "searchClose", QStyle::SP_TitleBarCloseButton,
                        QStringLiteral("Закрыть (Esc)"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(field_);
    row->addWidget(status_);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(close_);
    // followGrid places the bar by its width, so the size has to be settled before the first open.
    adjustSize();
    hide();

    connect(field_, &QLineEdit::textChanged, this, &SearchBar::search);
    connect(previous_, &QToolButton::clicked, this, &SearchBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &SearchBar::findNext);
    connect(close_, &QToolButton::clicked, this, &SearchBar::close);
    field_->installEventFilter(this);
    grid_.installEventFilter(this);
    const auto changed = [this] { stale_ = true; };
    connect(&grid_.table(), &ItemTable::cellChanged, this, changed);
    connect(&grid_.table(), &ItemTable::countsChanged, this, changed);
    connect(&grid_.table(), &ItemTable::reset, this, changed);
}

void SearchBar::open() {
    followGrid();
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (stale_) refresh();
    showStatus();
}

void SearchBar::close() {
    hide();
    grid_.setFocus(Qt::OtherFocusReason);
}

void SearchBar::findNext() {
    step(1);
}

void SearchBar::findPrevious() {
    step(-1);
}

void SearchBar::search() {
    matches_ = findItems(grid_.table(), field_->text());
    stale_ = false;
    current_ = -1;
    if (matches_.empty())
        showStatus();
    else
        go(0);
}

// The matches found again; the place among them is the grid's current cell, if it is one.
void SearchBar::refresh() {
    matches_ = findItems(grid_.table(), field_->text());
    stale_ = false;
    const ItemMatch here{grid_.currentCol(), grid_.currentRow()};
    const auto found = std::find(matches_.begin(), matches_.end(), here);
    // -1 when the current cell is no match: the next step then starts from the first or last
    // match, not from the nearest one.
    current_ = found == matches_.end() ? -1 : static_cast<int>(found - matches_.begin());
}

void SearchBar::step(int by) {
    // isHidden tells a bar that was closed from one whose window is merely not shown. A closed bar
    // only opens here; moving takes another press.
    if (isHidden() || field_->text().isEmpty()) {
        open();
        return;
    }
    if (stale_) refresh();
    const int count = static_cast<int>(matches_.size());
    if (count == 0) {
        showStatus();
        return;
    }
    // Without a table change, stepping goes on from the match last visited, even if the user has
    // since clicked elsewhere. Adding count keeps the remainder from going negative: with 3
    // matches, back from index 0 gives (0 - 1 + 3) % 3 = 2, and on from 2 gives (2 + 1 + 3) % 3 =
    // 0.
    if (current_ < 0)
        go(by > 0 ? 0 : count - 1);
    else
        go((current_ + by + count) % count);
}

// index must lie within matches_. Moving the grid's current cell also switches editing on, but the
// focus stays where it was.
void SearchBar::go(int index) {
    current_ = index;
    const ItemMatch& match = matches_[index];
    grid_.moveCurrent(match.col, match.row);
    grid_.scrollTo(grid_.itemModel().index(match.row, match.col),
                   QAbstractItemView::PositionAtCenter);
    showStatus();
}

void SearchBar::showStatus() {
    const bool nothing = !field_->text().isEmpty() && matches_.empty();
    QPalette palette = field_->palette();
    // Base is set in both cases, so the red goes away once there is a match or the text is empty.
    palette.setColor(QPalette::Base,
                     nothing ? kNothingFoundColour : grid_.palette().color(QPalette::Base));
    field_->setPalette(palette);
    if (field_->text().isEmpty())
        status_->clear();
    else if (nothing)
        status_->setText(QStringLiteral("Не найдено"));
    else if (current_ < 0)
        status_->setText(QStringLiteral("найдено: %1").arg(matches_.size()));
    else
        status_->setText(QStringLiteral("%1 из %2").arg(current_ + 1).arg(matches_.size()));
}

// Over the top right corner of the cells, below the headers, beside the scroll bar.
void SearchBar::followGrid() {
    const QRect cells = grid_.viewport()->geometry();
    const QPoint corner = grid_.mapTo(parentWidget(), cells.topRight());
    // QRect's right edge is its last pixel, hence the + 1: with cells from x 0 to 599 and a bar
    // 300 wide, the bar starts at 599 - 300 - 4 + 1 = 296 and ends at 595, leaving 4 pixels free.
    move(corner.x() - width() - kMargin + 1, corner.y() + kMargin);
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &grid_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) followGrid();
        return QFrame::eventFilter(watched, event);
    }
    if (watched != field_) return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool esc = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (event->type() == QEvent::ShortcutOverride) {
            // The field takes Esc before any shortcut of the window can.
            if (!esc) return false;
            // Accepting the override makes Qt deliver Esc as an ordinary KeyPress instead of
            // firing a shortcut; that second event closes the bar below.
            event->accept();
            return true;
        }
        if (esc) {
            close();
            return true;
        }
        if (isEnter(*key)) {
            step(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace korslenta
