#pragma once

#include <QJsonArray>
#include <QString>

#include <exception>

namespace korslenta {
class ItemTable;
}

namespace korslenta::cli {

// Writes the header and item rows 1..items of the table to the file, by its suffix: .csv (fields
// split at csvSeparator), .tsv or .txt as text, anything else as an .xlsx workbook with the sheet
// name. Replaces the file in one step. Throws std::runtime_error with a Russian sentence when it
// cannot.
void saveTable(const ItemTable& table, int items, const QString& fileName, const QString& sheetName,
               QChar csvSeparator = u',');

// Why a file of items could not be read (what readWorkbook threw), for standard error: the
// cause in words, with the errno's name when the operating system gave one.
QString readFailureText(const std::exception& error);

// Item rows 1..items as JSON arrays of the eight cell texts.
QJsonArray tableRows(const ItemTable& table, int items);

// The file a register's table is written to when several registers are read into one name:
// "out.xlsx" for 10.0.0.5:8080 becomes "out-10.0.0.5_8080.xlsx".
QString perRegisterFileName(const QString& fileName, const QString& address);

}  // namespace korslenta::cli
