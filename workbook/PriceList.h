#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "table/Columns.h"
#include "workbook/ColumnMapping.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// What the technician says about a list that is not in the item table's layout.
struct PriceListOptions {
    // The columns named outright; without it they are found by their headers.
    std::optional<ColumnMapping> columns;
    // Per item table column, the value every item gets where the file lacks the column.
    std::array<std::optional<QString>, kColumnCount> fill;

    bool anyFill() const;
};

// A sheet made ready for the import (importGrid).
struct PriceList {
    // Row 0 a header row, items below. A sheet read by position is here as it was read; a mapped
    // one in the item table's layout: eight columns under the item table's headers, one row per
    // item in the sheet's order.
    WorkbookGrid items;
    bool mapped = false;
    ColumnMapping mapping;
    // The sheet's texts in the header row, per item table column ("" for a column the sheet lacks).
    std::array<QString, kColumnCount> headers;
    std::array<std::optional<QString>, kColumnCount> fill;
    // The rows below the header row left out for an empty code cell, from 1 as a sheet counts.
    std::vector<int> skippedRows;
};

// The mapping by headers of a sheet that has a header row naming the code, name and price columns
// (findHeaderRow) and is not in the item table's layout; nothing for a sheet read by position.
std::optional<ColumnMapping> listMapping(const WorkbookGrid& sheet);

// Reads a sheet as a price list. A sheet listMapping finds a mapping for is mapped: the rows down
// to the header row are left out, and so is every row whose code cell is empty (a group heading, a
// blank line, a total); number texts are read by the number rule ("000123" is 123, "1 234,50" is
// 1234.50, jsonNumberText), others are kept trimmed; a name's line breaks become spaces, as a
// receipt prints it on one line; a fill goes into its column in every item. Any other sheet is
// left as it is read, to be read by position, unless options name columns or fills, which map
// it with its first row as the header row and each column in its own place.
//
// Throws std::invalid_argument with a Russian sentence for a fill of a column the file has.
PriceList readPriceList(WorkbookGrid sheet, const PriceListOptions& options = {});

// "столбцы: код ← «Код» (C), название ← «Наименование» (B), цена ← «Цена» (E); нет в файле:
// отдел = 1, группа, налог, кол-во, признак": the mapping a list was read by, fills with their
// values.
QString mappingLine(const PriceList& list);

// "пропущено строк без кода: 4 (строки 5, 9, 15, 16)", the first ten row numbers named; empty
// when none was left out.
QString skippedRowsLine(const PriceList& list);

}  // namespace korslenta
