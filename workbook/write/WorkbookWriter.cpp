// Writes the item table as an .xlsx workbook, replacing the file in one step.
#include "workbook/write/WorkbookWriter.h"

#include <QDateTime>
#include <QIODevice>

#include <stdexcept>
#include <string>

#include "core/SideBySide.h"

#include "workbook/write/WorksheetXml.h"
#include "workbook/zip/ZipPackage.h"

namespace korslenta {

namespace {

// Puts the small package parts together as strings, has WorksheetXml make the sheet, zips
// everything in memory and hands the finished bytes to writeWholeFile. The parts refer to each
// other by path and by relationship id, and those strings are repeated by hand: a part renamed in
// saveGridToWorkbook must also be renamed in contentTypes and in the relationships that target it.
// An id counts only within its own .rels part, so rId1 is the workbook in one and the worksheet in
// the other. The sheet name must pass checkSheetName before it goes into the parts.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The Override paths start with a slash while the names given to package.add do not:
// /xl/styles.xml here is xl/styles.xml there. A new .xml part without an Override would count as
// plain application/xml, which is what the Default gives it.
std::string contentTypes() {
    return std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/"
           ">"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "</Types>";
}

// Targets are relative to the package root, because this part is stored as _rels/.rels. A reader
// starts here: the officeDocument relationship is how it finds the workbook part.
std::string packageRelationships() {
    return std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "officeDocument\" Target=\"xl/workbook.xml\"/>"
           "<Relationship Id=\"rId2\" "
           "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
           "core-properties\" Target=\"docProps/core.xml\"/>"
           "<Relationship Id=\"rId3\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "extended-properties\" Target=\"docProps/app.xml\"/>"
           "</Relationships>";
}

// The count of 1 in the heading pair and the titles vector of size 1 both describe the single
// worksheet, so they have to change together with the list of names.
std::string applicationProperties(const QString& sheetName) {
    std::string xml =
        std::string(kXmlHead) +
        "<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Microsoft "
        "Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
        "<HeadingPairs><vt:vector size=\"2\" "
        "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
        "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
        "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>";
    // The name is element content here, so an ampersand becomes an entity but a double quote can
    // stay as it is.
    appendXmlText(xml, sheetName);
    xml +=
        "</vt:lpstr></vt:vector></TitlesOfParts><LinksUpToDate>false</LinksUpToDate>"
        "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>"
        "<AppVersion>12.0000</AppVersion></Properties>";
    return xml;
}

std::string coreProperties() {
    // One clock reading serves both stamps, so created and modified are equal. The final Z is
    // literal text in the format and is true only because the time is taken in UTC.
    const std::string now = QDateTime::currentDateTimeUtc()
                                .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
                                .toStdString();
    return std::string(kXmlHead) +
           "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
           now +
           "</dcterms:created>"
           "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" +
           now +
           "</dcterms:modified>"
           "</cp:coreProperties>";
}

// The sheet's r:id must equal the worksheet's Id in workbookRelationships, as that is what ties
// the name to its cells.
std::string workbookPart(const QString& sheetName) {
    std::string xml =
        std::string(kXmlHead) +
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
        "windowHeight=\"9660\"/></bookViews>"
        "<sheets><sheet name=\"";
    // checkSheetName lets a double quote through, and unescaped it would end the name attribute
    // early, hence the attribute form.
    appendXmlText(xml, sheetName, true);
    xml +=
        "\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"124519\" "
        "fullCalcOnLoad=\"1\"/></workbook>";
    return xml;
}

// Targets are relative to the folder of the workbook part, not to the package root:
// worksheets/sheet1.xml means xl/worksheets/sheet1.xml.
std::string workbookRelationships() {
    return std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
           "Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
           "Target=\"styles.xml\"/>"
           "</Relationships>";
}

// WorksheetXml writes its cells without a style index, so they take cellXfs entry 0, and that
// entry must stay. It points to font, fill and border 0, and each count has to match the elements
// listed. The two fills, none and gray125, are the ones spreadsheet readers expect in the first
// two places.
std::string styles() {
    return std::string(kXmlHead) +
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name "
           "val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill></fills>"
           "<borders "
           "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
           "builtinId=\"0\"/></cellStyles>"
           "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
           "defaultPivotStyle=\"PivotStyleLight16\"/>"
           "</styleSheet>";
}

}  // namespace

// The tests stop at the first that fails, so a name with several faults gets the message of the
// earliest. Length is counted in UTF-16 units; as surrogates are refused further down, an accepted
// name has one unit for each code point.
void checkSheetName(const QString& sheetName) {
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    // Has to come before the apostrophe test, since front() and back() need a non-empty string.
    if (sheetName.isEmpty()) throw std::invalid_argument("пустое имя листа");
    if (sheetName.size() > 31) throw std::invalid_argument("имя листа длиннее 31 знака");
    for (QChar ch : sheetName) {
        if (forbidden.contains(ch))
            throw std::invalid_argument("в имени листа есть один из знаков []:*?/\\");
        // An attribute of the workbook part cannot carry them.
        if (ch.unicode() < 0x20 || ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF ||
            ch.isSurrogate())
            throw std::invalid_argument("в имени листа есть управляющий знак");
    }
    // Only the ends matter: an apostrophe inside, as in "it's", is accepted. Formulas put
    // apostrophes around a sheet name, and one at an edge would run into that quoting.
    if (sheetName.front() == u'\'' || sheetName.back() == u'\'')
        throw std::invalid_argument("имя листа начинается или кончается апострофом");
}

// The worksheet's estimated size decides the number of pieces: 1,300,000 bytes give 1,300,000 /
// 524,288 + 1 = 3, unless the thread figure or the number of used rows is smaller. pieces() gives
// at least 1, so the division for the size hint holds for an empty table too. The table must not
// change until the pieces are made, as they read its texts again after the constructor has
// measured them.
FileResult saveGridToWorkbook(const ItemTable& table, const QString& sheetName,
                              const QString& fileName, int rowLimit) {
    // Goes before any part is made, so a refused name throws without the table having been walked.
    checkSheetName(sheetName);
    // The whole package is made before the file is touched: what the format cannot hold throws
    // here, and a failed write below is only ever a failed save.
    ZipPackage package;
    package.add("[Content_Types].xml", contentTypes());
    package.add("_rels/.rels", packageRelationships());
    package.add("docProps/app.xml", applicationProperties(sheetName));
    package.add("docProps/core.xml", coreProperties());
    package.add("xl/workbook.xml", workbookPart(sheetName));
    package.add("xl/_rels/workbook.xml.rels", workbookRelationships());
    package.add("xl/styles.xml", styles());
    // The worksheet, nearly all of the package, is made and packed in pieces side by side.
    const WorksheetXml sheet(table, rowLimit);
    // Each piece ends its deflate stream's history: pieces of half a megabyte lose a few
    // hundred bytes of a full table's 700 KB.
    const int pieces = sheet.pieces(sideBySideThreads(8));
    package.addInPieces("xl/worksheets/sheet1.xml", pieces, sheet.size() / std::size_t(pieces),
                        [&sheet, pieces](int n, std::string& out) { sheet.piece(n, pieces, out); });

    // The lambda below holds these bytes by reference, so they stay in a local that outlasts the
    // call to writeWholeFile.
    const std::string bytes = package.finish();
    return writeWholeFile(fileName, [&bytes](QIODevice& file) {
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    });
}

}  // namespace korslenta
