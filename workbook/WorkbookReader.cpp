/*
 * Turns a workbook of one of six formats into a grid of texts. Both path overloads load the file's
 * bytes and end in readWorkbookContent, which picks one reader by the detected format. The bytes
 * are passed on as a view, so their buffer must outlive the reading.
 */
#include "workbook/WorkbookReader.h"

#include <QFileInfo>

#include <string_view>

#include "core/FileAccess.h"
#include "workbook/WorkbookFormat.h"
#include "workbook/csv/CsvImport.h"
#include "workbook/html/HtmlTableImport.h"
#include "workbook/ods/OdsImport.h"
#include "workbook/xls/XlsImport.h"
#include "workbook/xlsx/XlsxImport.h"
#include "workbook/xml2003/SpreadsheetXmlImport.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

std::string_view viewOf(const QByteArray& content) {
    // The explicit size keeps zero bytes inside binary content from ending the view early.
    return {content.constData(), static_cast<size_t>(content.size())};
}

QByteArray fileContent(const QString& path) {
    // Tested before reading, so a missing file gets its own error instead of the general
    // unreadable one.
    if (!QFileInfo::exists(path)) throw WorkbookError::notFound();
    FileContent content = readWholeFile(path);
    if (!content.result) throw WorkbookError::unreadable(content.result);
    return std::move(content.bytes);
}

}  // namespace

WorkbookGrid readWorkbookContent(const QByteArray& content, const ValueTextFormat& format) {
    const std::string_view bytes = viewOf(content);
    // The format test walks only the zip directory, so walking it again here costs next to
    // nothing; the parts themselves are inflated once, by the reader.
    switch (detectWorkbookFormat(bytes)) {
        case WorkbookFormat::Xls:
            return readXls(bytes, format);
        case WorkbookFormat::SpreadsheetXml:
            return readSpreadsheetXml(bytes, format);
        case WorkbookFormat::Html:
            return readHtmlTable(bytes);
        case WorkbookFormat::Csv:
            return readDelimitedText(bytes);
        case WorkbookFormat::Ods:
            // The temporary archive lives until readOds returns.
            return readOds(ZipArchive(bytes), format);
        case WorkbookFormat::Xlsx:
            return readXlsx(ZipArchive(bytes), format);
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    throw WorkbookError::notAWorkbook();
}

WorkbookGrid readWorkbook(const QString& path) {
    return readWorkbook(path, ValueTextFormat::system());
}

WorkbookGrid readWorkbook(const QString& path, const ValueTextFormat& format) {
    // The temporary byte array lasts through the whole call, which keeps the view into it valid.
    return readWorkbookContent(fileContent(path), format);
}

}  // namespace korslenta
