#include "workbook/WorkbookFormat.h"

#include <QString>

#include <algorithm>
#include <array>

#include "workbook/LittleEndian.h"
#include "workbook/WorkbookError.h"
#include "workbook/xml2003/SpreadsheetXmlImport.h"
#include "workbook/zip/XmlPart.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

constexpr std::string_view kOle2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kContentTypes =
    "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kManifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

struct Signature {
    std::string_view bytes;
    const char16_t* what;
};

// What a technician may be handed instead of a workbook, named so that the mistake is plain.
constexpr std::array kSignatures{
    Signature{{"\x89PNG\r\n\x1A\n", 8}, u"это рисунок PNG"},
    Signature{{"\xFF\xD8\xFF", 3}, u"это рисунок JPEG"},
    Signature{{"GIF87a", 6}, u"это рисунок GIF"},
    Signature{{"GIF89a", 6}, u"это рисунок GIF"},
    Signature{{"%PDF-", 5}, u"это документ PDF"},
    Signature{{"{\\rtf", 5}, u"это документ RTF"},
    Signature{{"Rar!\x1A\x07", 6}, u"это архив RAR"},
    Signature{{"7z\xBC\xAF\x27\x1C", 6}, u"это архив 7z"},
    Signature{{"\x1F\x8B", 2}, u"это архив gzip"},
    Signature{{"MZ", 2}, u"это программа"},
    Signature{{"\x7F"
               "ELF",
               4},
              u"это программа"},
};

bool isOdsSpreadsheet(const ZipArchive& package) {
    const ZipArchive::Entry* mimetype = package.find("mimetype");
    if (!mimetype || mimetype->size > 256) return false;
    const std::string type = package.read(*mimetype);
    return type == "application/vnd.oasis.opendocument.spreadsheet" ||
           type == "application/vnd.oasis.opendocument.spreadsheet-template";
}

// An OpenDocument package encrypts its parts with a password and says so in its manifest.
bool isEncryptedOdf(const ZipArchive& package) {
    const ZipArchive::Entry* manifest = package.find("META-INF/manifest.xml");
    if (!manifest) return false;
    XmlPart xml(package, *manifest);
    struct Finder : XmlHandler {
        XmlPart& xml;
        const XmlName ns = xml.name(kManifest), encryption = xml.name("encryption-data");
        bool found = false;
        explicit Finder(XmlPart& part) : xml(part) {}
        void start(const XmlElement& element) override {
            if (!element.is(ns, encryption)) return;
            found = true;
            xml.stop();
        }
    } finder(xml);
    xml.read(finder);
    return finder.found;
}

// The content type of the package's main part, from [Content_Types].xml; empty when it has none
// of its own (a writer may leave it at the default for .xml).
QString officeDocumentType(const ZipArchive& package) {
    const ZipArchive::Entry* types = package.find("[Content_Types].xml");
    if (!types) return {};
    XmlPart xml(package, *types);
    struct Finder : XmlHandler {
        XmlPart& xml;
        const XmlName ns = xml.name(kContentTypes), override_ = xml.name("Override"),
                      contentType = xml.name("ContentType");
        QString type;
        explicit Finder(XmlPart& part) : xml(part) {}
        void start(const XmlElement& element) override {
            if (!element.is(ns, override_)) return;
            const std::string_view value = element.attribute(contentType);
            const QString found = QString::fromUtf8(value.data(), qsizetype(value.size()));
            // The binary workbook's main part is no XML and says so by its type's missing suffix.
            if (!found.endsWith(u".main+xml") && !found.endsWith(u".binary.macroEnabled.main"))
                return;
            type = found;
            xml.stop();
        }
    } finder(xml);
    xml.read(finder);
    return finder.type;
}

// A workbook (.xlsx), its template (.xltx), and both with macros (.xlsm, .xltm): one sheet format
// under four main-part types. An add-in (.xlam) holds no worksheet to read.
bool isSpreadsheetXml(const QString& type) {
    return type.contains(u"spreadsheetml") ||
           type == u"application/vnd.ms-excel.sheet.macroEnabled.main+xml" ||
           type == u"application/vnd.ms-excel.template.macroEnabled.main+xml";
}

WorkbookFormat zipFormat(std::string_view content) {
    const ZipArchive package(content);
    if (isOdsSpreadsheet(package)) {
        if (isEncryptedOdf(package))
            throw WorkbookError::notAWorkbook(QStringLiteral("книга защищена паролем"));
        return WorkbookFormat::Ods;
    }
    if (package.find("mimetype") && isEncryptedOdf(package))
        throw WorkbookError::notAWorkbook(QStringLiteral("это документ, защищённый паролем"));
    const QString type = officeDocumentType(package);
    if (isSpreadsheetXml(type)) return WorkbookFormat::Xlsx;
    if (type.contains(u".binary.") || (type.isEmpty() && package.find("xl/workbook.bin")))
        throw WorkbookError(
            WorkbookError::Kind::NotAWorkbook,
            QStringLiteral("формат .xlsb не поддерживается: сохраните книгу как .xlsx"));
    if (type.contains(u"wordprocessingml"))
        throw WorkbookError::notAWorkbook(QStringLiteral("это документ Word"));
    if (type.contains(u"presentationml"))
        throw WorkbookError::notAWorkbook(QStringLiteral("это презентация PowerPoint"));
    // No type of its own: the workbook reader follows the package's relationships and says
    // what is missing.
    if (type.isEmpty() && package.find("_rels/.rels")) return WorkbookFormat::Xlsx;
    throw WorkbookError::notAWorkbook(QStringLiteral("архив, но не книга"));
}

// The BOF record that opens a bare Excel 2.x, 3.0 or 4.0 worksheet or workbook file.
bool isOldBiff(std::string_view content) {
    const auto type = littleEndianAt(content, 0, 2);
    const auto length = littleEndianAt(content, 2, 2);
    const auto kind = littleEndianAt(content, 6, 2);
    if (!type || !length || !kind) return false;
    const bool bof = *type == 0x0009 || *type == 0x0209 || *type == 0x0409;
    return bof && *length >= 4 && *length <= 16 &&
           (*kind == 0x0010 || *kind == 0x0020 || *kind == 0x0040 || *kind == 0x0100);
}

// Markup, whatever it holds, starts with "<" after its byte order mark and blanks; no delimited
// text a spreadsheet program writes does.
bool startsWithMarkup(std::string_view content) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t step = 1, at = 0, unit = 0;  // UTF-16: the byte of each unit that tells
    if (content.starts_with("\xEF\xBB\xBF")) {
        at = 3;
    } else if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) {
        step = 2;
        at = 2;
        unit = content[0] == '\xFF' ? 0 : 1;
    }
    for (; at + step <= content.size(); at += step) {
        if (step == 2 && content[at + 1 - unit] != 0) return false;
        const char c = content[at + unit];
        if (!blank(c)) return c == '<';
    }
    return false;
}

// Text has no control characters but tab, line feed, carriage return, form feed and the old
// end-of-file mark; a UTF-16 text is known by its byte order mark.
struct ControlBytes {
    bool byte[0x100] = {};
    constexpr ControlBytes() {
        for (int c = 0; c < 0x20; ++c)
            byte[c] = c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
    }
};
constexpr ControlBytes kNoText;

bool looksLikeText(std::string_view content) {
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) return true;
    return std::none_of(content.begin(), content.end(),
                        [](char c) { return kNoText.byte[static_cast<unsigned char>(c)]; });
}

}  // namespace

WorkbookFormat detectWorkbookFormat(std::string_view content) {
    if (content.empty())
        throw WorkbookError(WorkbookError::Kind::NotAWorkbook, QStringLiteral("файл пуст"));
    if (content.starts_with(kOle2)) return WorkbookFormat::Xls;
    if (looksLikeZip(content)) return zipFormat(content);
    if (isOldBiff(content))
        throw WorkbookError(
            WorkbookError::Kind::NotAWorkbook,
            QStringLiteral("формат Excel 2.x–4.0 не поддерживается: сохраните книгу как .xlsx"));
    for (const Signature& signature : kSignatures)
        if (content.starts_with(signature.bytes))
            throw WorkbookError::notAWorkbook(QString::fromUtf16(signature.what));
    if (startsWithMarkup(content))
        return isSpreadsheetXml(content) ? WorkbookFormat::SpreadsheetXml : WorkbookFormat::Html;
    if (looksLikeText(content)) return WorkbookFormat::Csv;
    throw WorkbookError::notAWorkbook();
}

}  // namespace korslenta
