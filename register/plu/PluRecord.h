#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

#include "core/JsonWriter.h"
#include "table/Columns.h"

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

// A value pattern: a key, then the shortest text up to the first terminator after it.
struct ValuePattern {
    QStringView key;
    QStringView terminator;
};

inline constexpr ValuePattern kCodePattern{u"\"Code\":", u","};
inline constexpr ValuePattern kNamePattern{u"\"Name\":\"", u"\","};
inline constexpr ValuePattern kPricePattern{u"\"Price\":", u","};
inline constexpr ValuePattern kDepPattern{u"\"Dep\":", u","};
inline constexpr ValuePattern kGrpPattern{u"\"Grp\":", u","};
inline constexpr ValuePattern kTaxPattern{u"\"Tax\":", u","};
inline constexpr ValuePattern kQtyPattern{u"\"Qty\":", u","};
inline constexpr ValuePattern kFlgPattern{u"\"Flg\":", u"}"};
inline constexpr ValuePattern kErrorPattern{u"\"e\":\"", u"\""};

// The member patterns in column order (kCodeColumn Code ... kFlagsColumn Flg).
inline constexpr ValuePattern kMemberPatterns[kColumnCount] = {
    kCodePattern, kNamePattern, kPricePattern, kDepPattern,
    kGrpPattern,  kTaxPattern,  kQtyPattern,   kFlgPattern};

// Every value the pattern captures in the text, in order. Matching is case-sensitive, values may
// span lines, matches never overlap (each search starts where the previous match ended), and a
// value is taken exactly as it stands. Linear in the length of the text.
QStringList memberValues(QStringView text, const ValuePattern& pattern);

// memberValues of each of the eight member patterns, in column order, found in one walk over the
// text instead of eight: every member key starts with a double quote followed by a letter no
// other member key starts with, so each quote tells which pattern, if any, may match there.
using MemberColumns = std::array<QStringList, kColumnCount>;
MemberColumns allMemberValues(QStringView text);

// The same values handed one by one to `take` as they stand in the text, the columns interleaved
// (each column's values still in their order).
void forEachMemberValue(QStringView text,
                        const std::function<void(int column, QString&& value)>& take);

}  // namespace korslenta
