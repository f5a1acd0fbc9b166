#pragma once

#include <QByteArray>
#include <QStringView>

namespace korslenta {

// True when the text is one complete JSON value (blanks around it allowed) as a real parser reads
// it; no tree is built. A register's table answer must pass before any value is taken from it: a
// compressed, cut-off or foreign answer would otherwise read as a table of fewer items or none.
// An array of a quarter of a megabyte or more is read in two halves at once (isWholeJsonInHalves).
bool isWholeJson(QStringView text);
bool isWholeJson(const QByteArray& utf8);

// The same answer for any bytes, the parser reading a top-level array as two arrays on two
// threads: the part up to a comma between two of its elements, closed with "]", and the part
// after it, opened with "[". Both are whole exactly when the array is, as long as neither part is
// left empty (checked), since joined again at that comma they make the array back; any other
// text is read whole.
bool isWholeJsonInHalves(const QByteArray& utf8);

}  // namespace korslenta
