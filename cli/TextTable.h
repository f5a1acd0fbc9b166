#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "workbook/WorkbookGrid.h"

namespace korslenta {
class ItemTable;
}

namespace korslenta::cli {

// The header line and item rows 1..items of the table as tab-separated text in UTF-8, lines
// ended by LF, a field between quotes (its quotes doubled) when it holds a tab, a quote, CR or LF.
QByteArray tableToTsv(const ItemTable& table, int items);
// The same written to out (UTF-8) a block of lines at a time, so that a table of long texts is
// never held twice.
void writeTsv(QIODevice& out, const ItemTable& table, int items);
// The same as comma-separated values (RFC 4180 quoting), UTF-8 with a byte-order mark so that
// spreadsheet programs recognise the encoding; Russian Excel splits fields at ";" instead.
void writeCsv(QIODevice& out, const ItemTable& table, int items, QChar separator = u',');

// Tab-separated text with a header line (as tableToTsv writes it) as a grid: row 0 is the header
// line, fields of a line beyond the header's width widen the grid; quoted fields as tableToTsv
// writes them. CR before LF is dropped; a last line without LF counts; empty lines at the end do
// not. Throws std::runtime_error when the text holds no line at all or text follows a field's
// closing quote.
WorkbookGrid tsvToGrid(const QString& text);

}  // namespace korslenta::cli
