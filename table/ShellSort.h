#pragma once

#include <QChar>
#include <QString>

namespace korslenta {

class ItemTable;

// The key of a row: the cell's text read as a decimal number with the given decimal separator
// (blanks at the ends ignored, optional sign, digits with an optional fraction, optional exponent).
// Anything else, an empty text and a number out of range give 0.
long double sortKey(const QString& text, QChar decimalSeparator);

// The decimal separator of the system's regional settings.
QChar systemDecimalSeparator();

// Shell sort with halving gaps of rows firstRow..lastRow by the number in the given column. Row
// moves carry every column within the column count, marks included. The order of equal keys is the
// one this exact procedure gives (it is not stable).
void sortRowsByNumber(ItemTable& table, int column, int firstRow, int lastRow);
void sortRowsByNumber(ItemTable& table, int column, int firstRow, int lastRow,
                      QChar decimalSeparator);

}  // namespace korslenta
