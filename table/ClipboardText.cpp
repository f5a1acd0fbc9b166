#include "table/ClipboardText.h"

#include "table/DelimitedText.h"

namespace korslenta {

namespace {

// Copy ends every line with CR LF; paste takes any line end, CR alone too, and no quotes.
const DelimitedTextRules kClipboard{u'\t', u"\r\n", true, false};

}  // namespace

QString copyText(const ItemTable& table, const Selection& selection) {
    DelimitedTextWriter out(kClipboard);
    for (int row = selection.top; row <= selection.bottom; ++row) {
        for (int col = selection.left; col <= selection.right; ++col)
            out.field(table.text(col, row));
        out.endLine();
    }
    return out.take();
}

void pasteText(ItemTable& table, int left, int top, const QString& clipboard) {
    QStringView text(clipboard);
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) text = text.left(nul);

    ItemTable::BulkUpdate bulk(table);
    // Fields beyond the last column and lines beyond the last row are dropped.
    forEachDelimitedField(text, kClipboard, [&](qsizetype line, qsizetype field, QStringView f) {
        const qint64 row = top + qint64(line);
        const qint64 col = left + qint64(field);
        if (row <= table.rowCount() - 1 && col <= table.colCount() - 1)
            table.setText(int(col), int(row), f.toString());
    });
}

}  // namespace korslenta
