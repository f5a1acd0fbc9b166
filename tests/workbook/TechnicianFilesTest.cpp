// Files a technician is handed that no one here wrote: the values they hold, the text encodings
// Russian Excel and its neighbours use, and the reason given for a file that is no workbook.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/workbook/GridRows.h"
#include "tests/workbook/QtPrinters.h"
#include "workbook/WorkbookFormat.h"
#include "workbook/WorkbookReader.h"
#include "workbook/xls/FormulaTokens.h"
#include "workbook/zip/ZipPackage.h"

namespace korslenta {
namespace {

Rows formulaResults() {
    return {{"код", "название", "цена", "признак"},
            {"1", "Молоко", "12", "True"},
            {"2", "", QString(5000, u'Ж'), "False"},
            {"3", "3x", QStringLiteral("ab").repeated(4500) + u'!', "обычный"}};
}

Rows items() {
    return {{"код", "название", "цена"},
            {"101", "Хлеб \"Бородинский\"; нарезка", "45,5"},
            {"0042", "Молоко, 1 л", "89"},
            {"7", "Сыр\nРоссийский", ""}};
}

TEST(TechnicianFiles, ValuesOfOtherProgramsFiles) {
    const struct {
        const char* file;
        Rows expected;
    } cases[] = {
        // Text, empty text and boolean results of formulas; long texts continued over records,
        // with the width byte (LibreOffice) and without it, cut inside a character (Gnumeric).
        {"formula_text.xls", formulaResults()},
        {"formula_text_gnumeric.xls", formulaResults()},
        // t="d" as openpyxl writes it: a time of day, a date-time, a date, midnight.
        {"iso_dates.xlsx",
         {{"код", "время", "момент", "дата"},
          {"1", "10:10:10", "05.03.2024 08:15:30", "05.03.2024"},
          {"2", "00:00:00", "05.03.2024", "23:59:59"}}},
        {"empty_shared_string.xlsx", {{"код", "название", "цена"}, {"1", "", ""}}},
        {"ru_excel_1251.csv", items()},
        {"ru_excel_utf16.txt", items()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(rowsOf(readWorkbook(fixture(c.file), russianStyle())), c.expected);
    }
}

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

TEST(TechnicianFiles, DelimitedTextEncodingsAndSeparators) {
    const QString utf16 = QStringLiteral("код;название\r\n1;\"Хлеб; белый\"\r\n");
    QByteArray utf16le("\xFF\xFE");
    utf16le.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    QByteArray utf16be("\xFE\xFF");
    for (QChar ch : utf16) utf16be.append(char(ch.unicode() >> 8)).append(char(ch.unicode()));
    const Rows bread = {{"код", "название"}, {"1", "Хлеб; белый"}};
    const struct {
        QByteArray content;
        Rows expected;
    } cases[] = {
        {"\xEA\xEE\xE4;\xED\xE0\xE7\r\n1;\xF5\xEB\xE5\xE1\r\n", {{"код", "наз"}, {"1", "хлеб"}}},
        {"\xEF\xBB\xBF\xD0\xBA\xD0\xBE\xD0\xB4;\xD0\xBD\xD0\xB0\xD0\xB7\n", {{"код", "наз"}}},
        {utf16le, bread},
        {utf16be, bread},
        // The separator is the one that splits the most lines in a row into the same number of
        // fields, outside quotes; a title line above the table does not decide it.
        {"\xD6\xE5\xED\xFB, \xF0\xF3\xE1\n\xB9;\xCA\xEE\xE4;\xD6\xE5\xED\xE0\n1;000123;1 "
         "234,50\n2;7;5,5\n",
         {{"Цены, руб", "", ""},
          {"№", "Код", "Цена"},
          {"1", "000123", "1 234,50"},
          {"2", "7", "5,5"}}},
        {"a,b\nx;y;z\n1;2;3\n", {{"a,b", "", ""}, {"x", "y", "z"}, {"1", "2", "3"}}},
        {"a,\"b;c;d\",e\n1,2,3\n", {{"a", "b;c;d", "e"}, {"1", "2", "3"}}},
        {"a;b,c;d\n1;2,5;3\n", {{"a", "b,c", "d"}, {"1", "2,5", "3"}}},
        {"a\tb;c\td\n1\t2\n", {{"a", "b;c", "d"}, {"1", "2", ""}}},
        // RFC 4180: doubled quotes, separators and line ends inside quotes.
        {"a;b\r\n\"x\"\"y\";\"1\r\n2\"\r\n", {{"a", "b"}, {"x\"y", "1\n2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        EXPECT_EQ(rowsOf(readWorkbookContent(c.content, russianStyle())), c.expected);
    }
}

std::string package(std::initializer_list<std::pair<const char*, const char*>> parts) {
    ZipPackage zip;
    for (const auto& [name, content] : parts) zip.add(name, content);
    return zip.finish();
}

TEST(TechnicianFiles, TheFormatAndTheReasonComeFromTheContent) {
    std::string random(100000, '\0');
    unsigned state = 1;
    for (char& c : random) c = char((state = state * 1103515245 + 12345) >> 16);
    const std::string encryptedOds =
        package({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                 {"content.xml", "\x93\x11\xC2\x7F"},
                 {"META-INF/manifest.xml",
                  "<manifest:manifest "
                  "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                  "<manifest:file-entry manifest:full-path=\"content.xml\" "
                  "manifest:media-type=\"text/xml\">"
                  "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>"
                  "</manifest:file-entry></manifest:manifest>"}});
    const std::string twice = package(
        {{"_rels/.rels", "<a/>"}, {"xl/workbook.xml", "<a/>"}, {"XL/Workbook.xml", "<b/>"}});
    const std::string word = package(
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"}});
    const std::string doctype = package(
        {{"_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
          "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          "<!DOCTYPE workbook [<!ENTITY a \"aaaaaaaa\">]><workbook "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">&a;</workbook>"}});
    const struct {
        std::string content;
        const char* reason;
    } cases[] = {
        {"", "файл пуст"},
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
         "файл не является книгой: это рисунок PNG"},
        {"%PDF-1.7\n", "файл не является книгой: это документ PDF"},
        {random, "файл не является книгой"},
        // BOF records of Excel 2.1, 3.0 and 4.0 worksheets.
        {std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8),
         "формат Excel 2.x–4.0 не поддерживается"},
        {std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00", 10), "формат Excel 2.x–4.0"},
        {std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10), "формат Excel 2.x–4.0"},
        {encryptedOds, "файл не является книгой: книга защищена паролем"},
        {twice, "книга повреждена: часть XL/Workbook.xml повторяется"},
        {doctype, "книга повреждена: часть xl/workbook.xml содержит объявление DTD"},
        {word, "файл не является книгой: это документ Word"},
        {package({{"readme.txt", "hello"}}), "файл не является книгой: архив, но не книга"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            readWorkbookContent(bytes(c.content), russianStyle());
            ADD_FAILURE() << "read without failure";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.reason().startsWith(QString::fromUtf8(c.reason))) << e.what();
        }
    }
}

// An OpenDocument spreadsheet of one table whose content.xml is the given XML.
std::string odsWithContent(const std::string& content) {
    ZipPackage zip;
    zip.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    zip.add("content.xml", content);
    return zip.finish();
}

TEST(TechnicianFiles, SheetXmlIsReadByNamespaceAndLocalName) {
    const std::string office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    const std::string table = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
    const std::string text = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    // The usual prefixes, declared on the root.
    const auto document = [&](const std::string& cells) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
               "xmlns:office=\"" +
               office + "\" xmlns:table=\"" + table + "\" xmlns:text=\"" + text +
               "\"><office:body><office:spreadsheet><table:table><table:table-row>" + cells +
               "</table:table-row></table:table></office:spreadsheet></office:body>" +
               "</office:document-content>";
    };
    const auto cell = [](const std::string& attributes, const std::string& paragraph) {
        return "<table:table-cell " + attributes + "><text:p>" + paragraph +
               "</text:p></table:table-cell>";
    };
    const struct {
        std::string content;
        Rows expected;
    } cases[] = {
        // References in attribute values and in text, and a CDATA section.
        {document(cell("office:value-type=\"string\" office:string-value=\"A &amp; B &#38; "
                       "&lt;C&gt; &quot;&#x416;&quot;\"",
                       "") +
                  cell("", "x &amp; y &#38; &lt;z&gt; <![CDATA[<&>]]>")),
         {{"A & B & <C> \"Ж\"", "x & y & <z> <&>"}}},
        // Other prefixes, the table's namespace as the default one, and a prefix that names
        // another namespace: only the namespace counts.
        {"<o:document-content xmlns:o=\"" + office + "\" xmlns:text=\"" + table + "\" xmlns:p=\"" +
             text + "\"><o:body><o:spreadsheet><table xmlns=\"" + table +
             "\"><table-row><table-cell><p:p>a</p:p></table-cell><text:table-cell><p:p>b</p:p>"
             "</text:table-cell><table-cell xmlns=\"urn:other\"><p:p>c</p:p></table-cell>"
             "</table-row></table></o:spreadsheet></o:body></o:document-content>",
         {{"a", "b"}}},
        // A declared encoding other than UTF-8 does not change how the bytes are read.
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>" +
             document(cell("", "Хлеб")).substr(document("").find('\n') + 1),
         {{"Хлеб"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(rowsOf(readWorkbookContent(bytes(odsWithContent(c.content)), russianStyle())),
                  c.expected);
    }
    // A part of megabytes is inflated and parsed ahead of its reader: read to its end, and
    // refused where it breaks near the end.
    std::string rows;
    for (int i = 0; i < 20000; ++i)
        rows += cell("office:value-type=\"float\" office:value=\"" + std::to_string(i) + "\"",
                     std::to_string(i)) +
                cell("", "Товар номер " + std::to_string(i)) +
                "</table:table-row><table:table-row>";
    const WorkbookGrid large =
        readWorkbookContent(bytes(odsWithContent(document(rows))), russianStyle());
    ASSERT_EQ(large.rows, 20000);
    EXPECT_EQ(large.at(19999, 0), QStringLiteral("19999"));
    EXPECT_EQ(large.at(19999, 1), QStringLiteral("Товар номер 19999"));
    // The reader stops at the end of the first table, long before the end of the part.
    std::string firstThenLarge = document(cell("", "first"));
    const std::string tableEnd = "</table:table>";
    firstThenLarge.insert(
        firstThenLarge.find(tableEnd) + tableEnd.size(),
        "<table:table><table:table-row>" + rows + "</table:table-row>" + tableEnd);
    EXPECT_EQ(rowsOf(readWorkbookContent(bytes(odsWithContent(firstThenLarge)), russianStyle())),
              (Rows{{"first"}}));
    const struct {
        std::string content;
        const char* reason;
    } refused[] = {
        {document(cell("", "a"))
             .replace(document("").find("<table:table>"), 13, "<table:table>\n<x:a/>"),
         "книга повреждена: часть content.xml не разбирается как XML (строка 3)"},
        {document(cell("", "a &ent; b")),
         "книга повреждена: часть content.xml не разбирается как XML (строка 2)"},
        {"<!DOCTYPE d SYSTEM \"http://127.0.0.1:9/d.dtd\">" + document(cell("", "a")),
         "книга повреждена: часть content.xml содержит объявление DTD"},
        {document(cell("", "a")).substr(0, 300),
         "книга повреждена: часть content.xml не разбирается как XML"},
        {document(rows + "\n<x:a/>"),
         "книга повреждена: часть content.xml не разбирается как XML (строка 3)"},
        {document(rows).substr(0, 2000000),
         "книга повреждена: часть content.xml не разбирается как XML"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.reason);
        try {
            readWorkbookContent(bytes(odsWithContent(c.content)), russianStyle());
            ADD_FAILURE() << "read without failure";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.reason().startsWith(QString::fromUtf8(c.reason))) << e.what();
        }
    }
    // Bytes that do not match their part's checksum break its XML long before the end, where the
    // checksum is compared: the package's fault is the one told.
    std::string mismatched = odsWithContent(document(cell("", "a") + "<x:a/>" + rows));
    const std::string part = "content.xml";
    for (std::size_t at = 0; (at = mismatched.find(part, at)) != std::string::npos;
         at += part.size()) {
        // The checksum stands 16 bytes before the name in a local header, 30 in the directory.
        const bool local = mismatched.compare(at - 30, 4, "PK\x03\x04") == 0;
        mismatched[local ? at - 16 : at - 30] ^= 1;
    }
    try {
        readWorkbookContent(bytes(mismatched), russianStyle());
        ADD_FAILURE() << "read without failure";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(
            e.reason(),
            QStringLiteral("книга повреждена: часть архива не сходится с контрольной суммой"));
    }
}

TEST(TechnicianFiles, ANumberKeptForAFormulaThatGivesTextIsNoResult) {
    // LibreOffice saves the cells it has not calculated with the result 0.
    try {
        readWorkbook(fixture("formula_text_stale.xls"), russianStyle());
        ADD_FAILURE() << "read without failure";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::NoCachedValue);
        EXPECT_EQ(e.cell(), QStringLiteral("B2"));
    }
    const struct {
        std::string tokens;
        bool text;
    } cases[] = {
        {std::string("\x17\x02\x00"
                     "ab"
                     "\x17\x01\x00"
                     "c"
                     "\x08",
                     10),
         true},                                                               // "ab"&"c"
        {std::string("\x24\x01\x00\x00\xC0\x41\x30\x00", 8), true},           // TEXT(A2)
        {std::string("\x19\x40\x00\x01\x42\x02\x50\x01", 8), true},           // CONCATENATE(,)
        {std::string("\x1E\x07\x00\x41\x30\x00\x19\x01\x00\x00", 10), true},  // volatile
        {std::string("\x24\x01\x00\x00\xC0", 5), false},                      // =A2
        {std::string("\x1D\x01\x17\x01\x00"
                     "a"
                     "\x17\x01\x00"
                     "b"
                     "\x42\x03\x01\x00",
                     14),
         false},  // IF
        {std::string("\x17\x09\x00"
                     "ab",
                     5),
         false},  // cut short
        {std::string("\x18\x00\x17\x01\x00"
                     "a",
                     6),
         false},  // a token not walked
    };
    for (const auto& c : cases) EXPECT_EQ(formulaGivesText(c.tokens), c.text) << c.tokens;
}

}  // namespace
}  // namespace korslenta
