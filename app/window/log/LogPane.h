#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

namespace korslenta {

class AppendLayout;

// The log pane: a plain text box with word wrap that shows its last line after every append.
//
// A register's answer is logged as one line of more than a megabyte. Laying such a line out for
// its word wrap shapes every character, and the text box would do it at once, while the line is
// appended, only to learn how high the last block is; that took most of a read of the whole
// table, and the pane lies beneath the grid at the window's sizes. So a long line is appended
// without being laid out, until something needs its real geometry (painting, the cursor,
// scrolling by the user), and the pane keeps to its end when the height then found grows the
// scroll range.
//
// The pane keeps the newest kKeptCharacters of the log (whole lines, and always the last line
// whatever its size): a window left open all day reads and writes whole tables hundreds of times,
// and every answer would stay in memory. The log file keeps every line.
class LogPane : public QPlainTextEdit {
public:
    static constexpr int kKeptCharacters = 4'000'000;
    // A folding pane shows a line longer than this as several blocks of at most this length.
    static constexpr int kFoldedLength = 4096;

    // A folding pane (the log window's) shows a long line as blocks of kFoldedLength characters:
    // to show the end of an answer it lays out those blocks that can be seen, not the whole
    // answer. text() gives the lines as they were logged.
    explicit LogPane(QWidget* parent = nullptr, int keptCharacters = kKeptCharacters,
                     bool folding = false);

    // One new last line; a text with line breaks spans several lines.
    void appendLine(const QString& text);
    // Replaces the log by these lines (one line a line break).
    void setLines(const QString& text);
    // The lines as logged: the blocks of a folded line joined again.
    QString text() const;

private:
    void followRange(int max);
    void dropOldestLines();

    void insertLine(QTextCursor& cursor, const QString& line);

    AppendLayout* layout_;
    int keptCharacters_;
    bool folding_;
    bool atEnd_ = true;
};

}  // namespace korslenta
