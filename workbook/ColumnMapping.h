#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

#include "table/Columns.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// Where a sheet keeps the item table's columns: the sheet row of its headers and, per item
// table column, the sheet column that holds it (from 0), -1 for one the sheet lacks.
struct ColumnMapping {
    int headerRow = 0;
    std::array<int, kColumnCount> source = {-1, -1, -1, -1, -1, -1, -1, -1};

    bool has(int column) const { return source[size_t(column)] >= 0; }
    bool operator==(const ColumnMapping&) const = default;
};

// A header row lies within the sheet's first rows; title lines above it are few.
inline constexpr int kHeaderSearchRows = 20;

// The header row of a price list: the first of the sheet's first 20 rows whose headers name the
// code, the name and the price columns (registerColumnNamed). Every item table column goes to the
// leftmost sheet column naming it; headers naming none are left out. Nothing when no row names
// those three.
std::optional<ColumnMapping> findHeaderRow(const WorkbookGrid& sheet);

// True when the sheet begins as the item table's own layout does, as the export writes it, so
// that the import reads it by position, as it always did: the header row is the sheet's first
// row and names the code, the name and the price in its columns A, B and C. Whatever follows
// them is read by position too, however it is headed.
bool isRegisterLayout(const ColumnMapping& mapping);

// The item table column a register column header names ("код", "кол-во", case aside).
std::optional<int> registerColumnByHeader(QStringView header);

// A fill as "кол-во=0" gives it: the item table column by its header and the value after the
// first "=", trimmed (empty when none follows). Nothing for a text that names no column so.
struct ColumnValue {
    int column = 0;
    QString value;
};
std::optional<ColumnValue> parseColumnValue(QStringView text);

// The mapping "код=B,название=A,цена=D" names: item table column headers with sheet column
// letters, separated by commas. The header row is left at 0. Throws std::invalid_argument with a
// Russian sentence for a text that is not such a list, names a column twice or leaves out the
// code.
ColumnMapping parseColumnList(QStringView text);

// The other way round: "код=C,название=B,цена=E", the columns the sheet has in the item table's
// order.
QString columnListText(const ColumnMapping& mapping);

// The header row for a mapping named outright: the one findHeaderRow finds, else the first of
// the sheet's first 20 rows with a text in every named column, else the first row.
int headerRowFor(const WorkbookGrid& sheet, const ColumnMapping& mapping);

}  // namespace korslenta
