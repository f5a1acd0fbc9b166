#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/JsonWriter.h"

namespace korslenta {

class ItemTable;

// The first "," becomes "." (a decimal comma in the table, a decimal point on the wire); later
// commas stay.
QString applyCommaRule(const QString& text);

// A cell of a number member (every member but Name) whose text is no number: jsonNumberText
// finds none in it.
struct NotANumber {
    int row = 0;
    int column = 0;
    QString text;
};
// "строка 5, цена «12 руб»: не число"
QString notANumberText(const NotANumber& cell);
// Every such cell of the item rows 1 to `rows`, in row order and column order within a row.
QList<NotANumber> cellsNotNumbers(const ItemTable& table, int rows);
// How many of them a message lists before "и ещё N".
inline constexpr int kListedCells = 20;
// The first kListedCells of them, one a line, then "и ещё N" for the rest.
QStringList listedCells(const QList<NotANumber>& cells);

// The code a row sends: its number (jsonNumberText), or the cell's text when it holds none.
// The register's codes are compared in this form, so "012" in a row is the register's 12.
QString sentCode(QStringView cell);
// The same for a cell's own text, shared where it is the number already.
QString sentCode(const QString& cell);

// The record of one table row, written as JSON: the name a string, every other member the number
// jsonNumberText gives for its cell. Throws std::invalid_argument for a number cell that holds
// none: a write checks its rows with cellsNotNumbers before it sends anything.
void writeRecord(JsonWriter& writer, const ItemTable& table, int row);

// The records of one request: a JSON array of writeRecord records.
class RecordArray {
public:
    void append(const ItemTable& table, int row);
    bool isEmpty() const { return count_ == 0; }
    // The array's text, leaving it empty.
    QByteArray close();

private:
    JsonWriter writer_;
    int count_ = 0;
};

}  // namespace korslenta
