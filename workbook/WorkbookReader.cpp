#include "workbook/WorkbookReader.h"

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>

#include <QFile>

#include <stdexcept>

#include "workbook/CompoundDirectory.h"
#include "workbook/CsvImport.h"
#include "workbook/IsolatedRead.h"
#include "workbook/OrcusImport.h"
#include "workbook/XlsImport.h"
#include "workbook/ZipClaims.h"

namespace korslenta {

namespace {

const QByteArray zipSignature("PK\x03\x04", 4);
const QByteArray oleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool isDelimitedText(const QByteArray& content) {
    return !content.startsWith(oleSignature) && !content.startsWith(zipSignature);
}

}  // namespace

WorkbookFormat detectWorkbookFormat(const QByteArray& content) {
    if (content.startsWith(oleSignature)) return WorkbookFormat::Xls;
    if (isDelimitedText(content)) return WorkbookFormat::Csv;
    checkZipClaims(std::string_view(content.constData(), static_cast<size_t>(content.size())));
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.constData());
    const auto size = static_cast<size_t>(content.size());
    // The OpenDocument test looks at the package's mimetype entry, the OOXML one at its parts.
    if (orcus::orcus_ods::detect(bytes, size)) return WorkbookFormat::Ods;
    if (orcus::orcus_xlsx::detect(bytes, size)) return WorkbookFormat::Xlsx;
    throw std::runtime_error("a zip package that is no spreadsheet");
}

WorkbookGrid readWorkbook(const QString& path) {
    return readWorkbook(path, ValueTextFormat::system());
}

namespace {

QByteArray fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the file cannot be opened");
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) throw std::runtime_error("the file cannot be read");
    return content;
}

WorkbookGrid readContent(const QString& path, const QByteArray& content,
                         const ValueTextFormat& format) {
    const std::string_view view(content.constData(), static_cast<size_t>(content.size()));
    switch (detectWorkbookFormat(content)) {
        case WorkbookFormat::Xlsx:
            return readZipSpreadsheet(view, ZipSpreadsheetKind::Xlsx, format);
        case WorkbookFormat::Ods:
            return readZipSpreadsheet(view, ZipSpreadsheetKind::Ods, format);
        case WorkbookFormat::Xls:
            checkCompoundDirectory(view);
            return readLegacyWorkbook(path, format);
        case WorkbookFormat::Csv:
            return readDelimitedText(view);
    }
    throw std::logic_error("unhandled workbook format");
}

}  // namespace

WorkbookGrid readWorkbook(const QString& path, const ValueTextFormat& format) {
    const QByteArray content = fileContent(path);
    // Delimited text is cut by our own code and the CSV parser, which report every fault; the
    // spreadsheet libraries may stop the process on a malformed file, so they run in a child.
    if (isDelimitedText(content)) return readContent(path, content, format);
    return readInChildProcess([&] { return readContent(path, content, format); });
}

WorkbookGrid readWorkbookInProcess(const QString& path, const ValueTextFormat& format) {
    return readContent(path, fileContent(path), format);
}

}  // namespace korslenta
