#include "workbook/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>

#include <string_view>

#include "workbook/csv/CsvImport.h"
#include "workbook/ods/OdsImport.h"
#include "workbook/xls/XlsImport.h"
#include "workbook/xlsx/XlsxImport.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

const QByteArray oleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

std::string_view viewOf(const QByteArray& content) {
    return {content.constData(), static_cast<size_t>(content.size())};
}

bool isOdsSpreadsheet(const ZipArchive& package) {
    const ZipArchive::Entry* mimetype = package.find("mimetype");
    if (!mimetype || mimetype->size > 256) return false;
    const std::string type = package.read(*mimetype);
    return type == "application/vnd.oasis.opendocument.spreadsheet" ||
           type == "application/vnd.oasis.opendocument.spreadsheet-template";
}

WorkbookFormat zipFormat(const ZipArchive& package) {
    if (isOdsSpreadsheet(package)) return WorkbookFormat::Ods;
    if (package.find("_rels/.rels")) return WorkbookFormat::Xlsx;
    throw WorkbookError::notAWorkbook(QStringLiteral("архив, но не книга"));
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    if (!QFileInfo::exists(path)) throw WorkbookError::notFound();
    if (QFileInfo(path).isDir())
        throw WorkbookError(WorkbookError::Kind::NotFound, QStringLiteral("это папка, а не файл"));
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(WorkbookError::Kind::NotFound, QStringLiteral("файл не открывается"));
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw WorkbookError(WorkbookError::Kind::NotFound, QStringLiteral("файл не читается"));
    return content;
}

}  // namespace

WorkbookFormat detectWorkbookFormat(const QByteArray& content) {
    if (content.startsWith(oleSignature)) return WorkbookFormat::Xls;
    if (!looksLikeZip(viewOf(content))) return WorkbookFormat::Csv;
    return zipFormat(ZipArchive(viewOf(content)));
}

WorkbookGrid readWorkbookContent(const QByteArray& content, const ValueTextFormat& format) {
    const std::string_view bytes = viewOf(content);
    // The format test walks only the zip directory, so walking it again here costs next to
    // nothing; the parts themselves are inflated once, by the reader.
    switch (detectWorkbookFormat(content)) {
        case WorkbookFormat::Xls:
            return readXls(bytes, format);
        case WorkbookFormat::Csv:
            return readDelimitedText(bytes);
        case WorkbookFormat::Ods:
            return readOds(ZipArchive(bytes), format);
        case WorkbookFormat::Xlsx:
            return readXlsx(ZipArchive(bytes), format);
    }
    throw WorkbookError::notAWorkbook();
}

WorkbookGrid readWorkbook(const QString& path) {
    return readWorkbook(path, ValueTextFormat::system());
}

WorkbookGrid readWorkbook(const QString& path, const ValueTextFormat& format) {
    return readWorkbookContent(fileContent(path), format);
}

}  // namespace korslenta
