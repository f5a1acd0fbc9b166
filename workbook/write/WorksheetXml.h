// Writes the worksheet part and XML character data of the .xlsx the export makes.
#pragma once

#include <QStringView>

#include <cstddef>
#include <string>
#include <vector>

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
// an inline string in sheet row r + 1, column c + 1, made in pieces of rows that can be made
// apart, on threads of their own (the table is only read, and must not change meanwhile). The
// constructor walks the table once for the used range and the sizes, and throws
// std::length_error for a table larger than a worksheet or a cell text longer than a worksheet
// cell can hold.
class WorksheetXml {
public:
    WorksheetXml(const ItemTable& table, int rowLimit = 0);

    // How many pieces the part is made in: about half a megabyte each, at most `most`.
    int pieces(int most) const;
    // The part's size, about.
    std::size_t size() const { return size_; }
    // Appends piece n of `count`: its share of the rows, the part's head before the first and
    // its tail after the last. The pieces joined in order are the whole part.
    void piece(int n, int count, std::string& out) const;

    // A few bytes of a cell's name (a column's letters, a row's number), copied eight at a time.
    struct NamePart {
        char bytes[8] = {};
        std::size_t size = 0;
    };

private:
    const ItemTable& table_;
    int cols_ = 0;
    std::vector<NamePart> letters_;  // of every column: a cell's name is letters and digits
    int firstRow_ = -1, lastRow_ = -1, firstCol_ = 0, lastCol_ = -1;
    std::size_t size_ = 0;  // the part's size, about
};

// The whole part in one piece.
std::string worksheetXml(const ItemTable& table, int rowLimit = 0);

}  // namespace korslenta
