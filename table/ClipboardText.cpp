#include "table/ClipboardText.h"

namespace korslenta {

QString copyText(const ItemTable& table, const Selection& selection) {
    QString out;
    for (int row = selection.top; row <= selection.bottom; ++row) {
        for (int col = selection.left; col <= selection.right; ++col) {
            out += table.text(col, row);
            if (col != selection.right) out += u'\t';
        }
        out += u"\r\n";
    }
    return out;
}

void pasteText(ItemTable& table, int left, int top, const QString& clipboard) {
    QStringView rest(clipboard);
    if (const qsizetype nul = rest.indexOf(QChar(u'\0')); nul >= 0) rest = rest.left(nul);

    ItemTable::BulkUpdate bulk(table);
    for (qint64 row = top; !rest.isEmpty(); ++row) {
        // Text copied on Linux ends its lines with LF alone, and a single value often has no line
        // end at all: either ends a line as CR LF does, and the last line is pasted too.
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != u'\r' && rest[end] != u'\n') ++end;
        const QStringView line = rest.left(end);
        const qsizetype lineEnd = rest.mid(end).startsWith(u"\r\n") ? 2 : 1;
        rest = end < rest.size() ? rest.mid(end + lineEnd) : QStringView();

        if (row > table.rowCount() - 1) break;  // this line and every later one are dropped
        qint64 col = left;
        qsizetype start = 0;
        for (;;) {
            const qsizetype tab = line.indexOf(u'\t', start);
            const QStringView field = tab < 0 ? line.mid(start) : line.mid(start, tab - start);
            if (col <= table.colCount() - 1) table.setText(int(col), int(row), field.toString());
            if (tab < 0) break;
            start = tab + 1;
            ++col;
        }
    }
}

}  // namespace korslenta
