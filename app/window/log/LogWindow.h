#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace korslenta {

class LogPane;

// The window "Журнал": the log's lines, kept up to date while the program runs, to read, copy
// and search (Ctrl+F, then Enter or F3 for the next match). The log pane of the main window lies
// behind the item table; this is where a technician reads why a command failed. Its "Отмена"
// stops a running command.
class LogWindow : public QWidget {
public:
    LogWindow(QWidget* owner, QAction* cancelCommand);

    // The log so far, when the window is first made.
    void setLog(const QString& text);
    void appendLine(const QString& line);
    // Shows the window (centred on its owner the first time) and raises it.
    void open();

    LogPane& view() const { return *view_; }

private:
    void findNext();

    LogPane* view_;
    QLineEdit* search_;
    QLabel* notFound_;
    bool placed_ = false;
};

}  // namespace korslenta
