#pragma once

#include <QFrame>

#include <vector>

#include "table/ItemSearch.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace korslenta {

class ItemGrid;

// The search bar over the grid's top right corner: finds a code or a name as it is typed (see
// findItems), Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the previous one,
// round from the last to the first; no match turns the field red and says so. Esc in the bar
// closes it and gives the focus back to the grid, and does nothing else: it never reaches the
// window's own Esc (the cancel of a running register command).
class SearchBar : public QFrame {
    Q_OBJECT
public:
    SearchBar(ItemGrid& grid, QWidget* parent);

    // Shows the bar with the focus in its field, the text there selected.
    void open();
    void close();
    // The next and the previous match; the bar opens when it is closed or has nothing to find.
    void findNext();
    void findPrevious();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void refresh();
    void step(int by);
    void go(int index);
    void showStatus();
    void followGrid();

    ItemGrid& grid_;
    QLineEdit* field_;
    QLabel* status_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* close_;
    std::vector<ItemMatch> matches_;
    int current_ = -1;
    bool stale_ = false;  // the table changed since the matches were found
};

}  // namespace korslenta
