#include "register/plu/PluRecord.h"

#include "table/ItemTable.h"
#include "table/NumberText.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace korslenta {

// For example "1,234,5" becomes "1.234,5"; a text without a comma comes back unchanged.
QString applyCommaRule(const QString& text) {
    QString out = text;
    if (const qsizetype comma = out.indexOf(u','); comma >= 0) out[comma] = u'.';
    return out;
}

namespace {

// The members of a record in column order; every one but Name is a number.
constexpr std::string_view kMemberNames[kColumnCount] = {"Code", "Name", "Price", "Dep",
                                                         "Grp",  "Tax",  "Qty",   "Flg"};
// The column headers the messages name a cell by.
const QString kColumnNames[kColumnCount] = {QStringLiteral("код"),    QStringLiteral("название"),
                                            QStringLiteral("цена"),   QStringLiteral("отдел"),
                                            QStringLiteral("группа"), QStringLiteral("налог"),
                                            QStringLiteral("кол-во"), QStringLiteral("признак")};

}  // namespace

QString notANumberText(const NotANumber& cell) {
    // Column name and cell text go in through one two-argument arg() call, so a "%3" typed into
    // the cell is not taken for a placeholder.
    return QStringLiteral("строка %1, %2 «%3»: не число")
        .arg(cell.row)
        .arg(kColumnNames[cell.column], cell.text);
}

QList<NotANumber> cellsNotNumbers(const ItemTable& table, int rows) {
    QList<NotANumber> cells;
    for (int row = 1; row <= rows; ++row)
        for (int col = 0; col < kColumnCount; ++col)
            if (col != kNameColumn && !isJsonNumberAsWritten(table.textRef(col, row)) &&
                !jsonNumberText(table.textRef(col, row)))
                cells.append({row, col, table.text(col, row)});
    return cells;
}

// With 23 cells the result is 20 lines and then "и ещё 3"; with exactly 20 there is no closing
// line.
QStringList listedCells(const QList<NotANumber>& cells) {
    QStringList lines;
    for (qsizetype i = 0; i < cells.size() && i < kListedCells; ++i)
        lines << notANumberText(cells[i]);
    if (cells.size() > kListedCells)
        lines << QStringLiteral("и ещё %1").arg(cells.size() - kListedCells);
    return lines;
}

QString sentCode(QStringView cell) {
    return jsonNumberText(cell).value_or(cell.toString());
}

QString sentCode(const QString& cell) {
    return isJsonNumberAsWritten(cell) ? cell : sentCode(QStringView(cell));
}

void writeRecord(JsonWriter& writer, const ItemTable& table, int row) {
    writer.beginObject();
    for (int col = 0; col < kColumnCount; ++col) {
        writer.key(kMemberNames[col]);
        const QString& cell = table.textRef(col, row);
        if (col == kNameColumn) {
            writer.string(cell);
            continue;
        }
        if (isJsonNumberAsWritten(cell)) {
            writer.number(cell);
            continue;
        }
        const std::optional<QString> number = jsonNumberText(cell);
        if (!number) throw std::invalid_argument(notANumberText({row, col, cell}).toStdString());
        writer.number(*number);
    }
    writer.endObject();
}

void RecordArray::append(const ItemTable& table, int row) {
    // The bracket is opened by the first record only, which lets close() answer "[]" for an empty
    // array without touching the writer.
    if (count_++ == 0) writer_.beginArray();
    writeRecord(writer_, table, row);
}

QByteArray RecordArray::close() {
    if (count_ == 0) return QByteArrayLiteral("[]");
    writer_.endArray();
    // Back to zero, so that the next append opens a new array.
    count_ = 0;
    return writer_.take();
}

}  // namespace korslenta
