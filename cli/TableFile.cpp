/*
 * Writes an item table to a file in the format its suffix asks for, and supplies the file names,
 * JSON rows and error sentences that go with it. Failures to write become exceptions in
 * throwUnlessWritten, which every branch of saveTable passes through.
 */
#include "cli/TableFile.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include "cli/TextTable.h"
#include "cli/Texts.h"
#include "core/FileAccess.h"
#include "core/FileErrors.h"
#include "register/AddressTag.h"
#include "table/ItemTable.h"
#include "workbook/WorkbookError.h"
#include "workbook/write/WorkbookWriter.h"

namespace korslenta::cli {

namespace {

// Both texts go in with one arg() call, so a file name holding "%2" stays as it is. toStdString()
// keeps the message in UTF-8.
void throwUnlessWritten(const QString& fileName, const FileResult& written) {
    if (!written)
        throw std::runtime_error(
            ru(text::kFileNotWrittenBecause).arg(fileName, written.logText()).toStdString());
}

}  // namespace

void saveTable(const ItemTable& table, int items, const QString& fileName, const QString& sheetName,
               QChar csvSeparator) {
    // Lower case makes "ITEMS.CSV" a CSV file too; suffix() takes what follows the last dot.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Line by line: a table of long texts is never held whole a second time.
    if (suffix == u"csv")
        return throwUnlessWritten(fileName, writeWholeFile(fileName, [&](QIODevice& out) {
                                      writeCsv(out, table, items, csvSeparator);
                                  }));
    if (suffix == u"tsv" || suffix == u"txt")
        return throwUnlessWritten(fileName, writeWholeFile(fileName, [&](QIODevice& out) {
                                      writeTsv(out, table, items);
                                  }));
    // A workbook holds the header and the items only, not the table's empty rows.
    throwUnlessWritten(fileName, saveGridToWorkbook(table, sheetName, fileName, items + 1));
}

// The pointer form of dynamic_cast gives null for other exceptions, which then pass 0 as the error
// number.
QString readFailureText(const std::exception& error) {
    const auto* workbook = dynamic_cast<const WorkbookError*>(&error);
    return withSystemErrorName(exceptionText(error), workbook ? workbook->errorNumber() : 0);
}

// Starts at 1 because row 0 is the header. With items at 0 the array is empty.
QJsonArray tableRows(const ItemTable& table, int items) {
    QJsonArray rows;
    for (int row = 1; row <= items; ++row) {
        QJsonArray cells;
        for (int col = 0; col < ItemTable::kDefaultColCount; ++col)
            cells.append(table.text(col, row));
        rows.append(cells);
    }
    return rows;
}

// completeBaseName() cuts at the last dot only, so "a.b.xlsx" becomes "a.b-TAG.xlsx", and "out"
// without a suffix becomes "out-TAG". A name given without a folder stays bare, while "./out.xlsx"
// keeps its "./".
QString perRegisterFileName(const QString& fileName, const QString& address) {
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName() + u'-' + addressTag(address);
    const QString name = info.suffix().isEmpty() ? base : base + u'.' + info.suffix();
    return info.path() == u"." && !fileName.startsWith(u"./") ? name : info.dir().filePath(name);
}

}  // namespace korslenta::cli
