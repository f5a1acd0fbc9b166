// Writes the worksheet part and XML character data of the .xlsx the export makes.
#pragma once

#include <QStringView>

#include <string>

namespace korslenta {

class ItemTable;

// Appends text as UTF-8 XML character data: "&", "<" and ">" as entities; characters XML cannot
// carry (control characters other than tab and line feed, U+FFFE, U+FFFF) as the format's
// _xHHHH_ escapes, and a "_" that would start such an escape as _x005F_, so that a reader gives
// back exactly the text written; a lone surrogate becomes U+FFFD. With forAttribute, '"' goes as
// "&quot;" too.
void appendXmlText(std::string& out, QStringView text, bool forAttribute = false);

// The worksheet part of an .xlsx package: every non-empty cell of the table's rows 0 .. rowCount
// - 1 (only the first rowLimit rows when rowLimit is positive) and columns 0 .. colCount - 1 as
// an inline string in sheet row r + 1, column c + 1. Throws std::length_error for a table larger
// than a worksheet or a cell text longer than a worksheet cell can hold.
std::string worksheetXml(const ItemTable& table, int rowLimit = 0);

}  // namespace korslenta
