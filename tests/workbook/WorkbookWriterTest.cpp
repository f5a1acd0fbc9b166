#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

#include "table/ItemTable.h"
#include "tests/workbook/QtPrinters.h"
#include "workbook/WorkbookReader.h"
#include "workbook/write/WorkbookWriter.h"
#include "workbook/write/WorksheetXml.h"
#include "workbook/zip/ZipArchive.h"
#include "workbook/zip/ZipPackage.h"

namespace korslenta {
namespace {

std::string entryOf(const std::string& package, const char* name) {
    const ZipArchive archive(package);
    const ZipArchive::Entry* entry = archive.find(name);
    if (!entry) throw std::runtime_error("no such entry");
    return archive.read(*entry);
}

TEST(ZipPackage, EntriesComeBackWhetherDeflatedOrStored) {
    std::string worksheet;
    for (int i = 0; i < 20000; ++i) worksheet += "<c r=\"A" + std::to_string(i) + "\"><v>1</v></c>";
    const std::string noise = "\x01\xff\x7f";  // too short to shrink: stored
    ZipPackage package;
    package.add("xl/worksheets/sheet1.xml", worksheet);
    package.add("empty", "");
    package.add("noise", noise);
    const std::string bytes = package.finish();

    EXPECT_LT(bytes.size(), worksheet.size() / 4);
    EXPECT_EQ(entryOf(bytes, "xl/worksheets/sheet1.xml"), worksheet);
    EXPECT_EQ(entryOf(bytes, "noise"), noise);
    EXPECT_EQ(entryOf(bytes, "empty"), "");
}

// An entry made in pieces side by side is its pieces joined, one deflate stream however they cut
// it (an empty piece among them); a piece that cannot shrink stores the whole entry, and what a
// piece throws reaches the caller.
TEST(ZipPackage, AnEntryMadeInPiecesIsItsPiecesJoined) {
    std::string worksheet;
    for (int i = 0; i < 20000; ++i) worksheet += "<c r=\"A" + std::to_string(i) + "\"><v>1</v></c>";
    const std::vector<std::string> cut = {worksheet.substr(0, 100001), "",
                                          worksheet.substr(100001, 7), worksheet.substr(100008)};
    const std::vector<std::string> noise = {"\x01\xff", "\x7f"};
    ZipPackage package;
    package.addInPieces("sheet", 4, 1000, [&](int n, std::string& out) { out += cut[n]; });
    package.addInPieces("noise", 2, 1, [&](int n, std::string& out) { out += noise[n]; });
    EXPECT_THROW(package.addInPieces("failed", 3, 1,
                                     [](int n, std::string&) {
                                         if (n == 1) throw std::length_error("piece 1");
                                     }),
                 std::length_error);
    const std::string bytes = package.finish();
    EXPECT_LT(bytes.size(), worksheet.size() / 4);
    EXPECT_EQ(entryOf(bytes, "sheet"), worksheet);
    EXPECT_EQ(entryOf(bytes, "noise"), "\x01\xff\x7f");
    EXPECT_THROW(entryOf(bytes, "failed"), std::runtime_error);
}

class WorkbookWriter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// Texts the XML of a worksheet cannot carry as they are: each must come back unchanged.
TEST_F(WorkbookWriter, TextsThatNeedEscapingComeBackUnchanged) {
    const std::vector<QString> texts = {
        QStringLiteral("Хлеб & <лаваш> \"свежий\" 'белый'"),
        QStringLiteral("  пробелы по краям  "),
        QStringLiteral("\tтабуляция\nи перевод строки\n"),
        QStringLiteral("возврат\rкаретки"),
        QString::fromUtf16(u"управляющие\u0001\u000B\u001F"),
        QStringLiteral("_x0041_ как текст, _x00 и _xZZZZ_"),
        QString::fromUtf16(u"эмодзи \U0001F600, знак №, гривна Ґ"),
        QString::fromUtf16(u"\uFFFF\uFFFE"),
        QString(32767, u'Ж'),
    };
    ItemTable table;
    table.setRowCount(static_cast<int>(texts.size()));
    table.setColCount(1);
    for (int r = 0; r < static_cast<int>(texts.size()); ++r) table.setText(0, r, texts[r]);
    ASSERT_TRUE(saveGridToWorkbook(table, QStringLiteral("Лист & <1>"), path("escapes.xlsx")));

    const WorkbookGrid grid = readWorkbook(path("escapes.xlsx"));
    ASSERT_EQ(grid.rows, static_cast<int>(texts.size()));
    for (int r = 0; r < grid.rows; ++r) EXPECT_EQ(grid.at(r, 0), texts[r]) << "row " << r;
}

// The bytes of a text in the XML, with what needs care at the start, in the middle after plain
// text (Latin and Cyrillic) and at the end.
TEST(WorksheetText, EscapesWhatNeedsItWhereverItStands) {
    struct Case {
        const char16_t* text;
        bool forAttribute;
        const char* xml;
    };
    const Case cases[] = {
        {u"", false, ""},
        {u"Хлеб 1", false, "\xD0\xA5\xD0\xBB\xD0\xB5\xD0\xB1 1"},
        {u"a&b<c>d", false, "a&amp;b&lt;c&gt;d"},
        {u"\"q\"", false, "\"q\""},
        {u"\"q\"", true, "&quot;q&quot;"},
        {u"ж_x0041_", false, "\xD0\xB6_x005F_x0041_"},
        {u"ж_x00_", false, "\xD0\xB6_x00_"},
        {u"_", false, "_"},
        {u"ab\u0001", false, "ab_x0001_"},
        {u"a\tb\nc", false, "a\tb\nc"},
        {u"ЖЖ\U0001F600", false, "\xD0\x96\xD0\x96\xF0\x9F\x98\x80"},
        {u"Ж\xD800Ж", false, "\xD0\x96\xEF\xBF\xBD\xD0\x96"},
        {u"№\uFFFE\uFFFF\uFFFD", false, "\xE2\x84\x96_xFFFE__xFFFF_\xEF\xBF\xBD"},
        {u"\u07FF\u0800", false, "\xDF\xBF\xE0\xA0\x80"},
    };
    for (const Case& c : cases) {
        std::string out = "<";
        appendXmlText(out, QStringView(c.text), c.forAttribute);
        EXPECT_EQ(out, std::string("<") + c.xml) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(WorkbookWriter, ALoneSurrogateBecomesTheReplacementCharacter) {
    ItemTable table;
    table.setRowCount(1);
    table.setColCount(1);
    table.setText(0, 0, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
    ASSERT_TRUE(saveGridToWorkbook(table, QStringLiteral("PLU"), path("surrogate.xlsx")));
    EXPECT_EQ(readWorkbook(path("surrogate.xlsx")).at(0, 0), QString::fromUtf16(u"a\uFFFDb"));
}

TEST_F(WorkbookWriter, WhatTheFormatCannotHoldThrowsBeforeTheFileIsTouched) {
    QFile old(path("KL.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();

    ItemTable longCell;
    longCell.setText(3, 5, QString(32768, u'x'));
    EXPECT_THROW(saveGridToWorkbook(longCell, QStringLiteral("PLU"), path("KL.xlsx")),
                 std::length_error);
    ItemTable tooWide;
    tooWide.setColCount(16385);
    EXPECT_THROW(saveGridToWorkbook(tooWide, QStringLiteral("PLU"), path("KL.xlsx")),
                 std::length_error);
    ItemTable table;
    EXPECT_THROW(saveGridToWorkbook(table, QString::fromUtf16(u"ЗН\u0007"), path("KL.xlsx")),
                 std::invalid_argument);

    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
}

// The used range starts where the first text is: a workbook of cells far from A1 reads back
// with its empty rows and columns in place.
// A worksheet of megabytes is made and packed in pieces side by side: read back, every cell is in
// its place, about where one piece ends and the next begins too, and the part is the one made
// whole.
TEST_F(WorkbookWriter, ALargeSheetMadeInPiecesReadsBackCellForCell) {
    ItemTable table;
    appendHeaders(table);
    for (int r = 1; r < table.rowCount(); ++r) {
        table.setText(0, r, QString::number(r));
        table.setText(
            1, r,
            r % 97 ? QStringLiteral("Хлеб %1").arg(r) : QStringLiteral(" & <%1> _x0041_").arg(r));
        for (int c = 2; c < 8; ++c) table.setText(c, r, QString::number(r % (c + 3)));
    }
    ASSERT_GT(WorksheetXml(table).pieces(8), 1);
    ASSERT_TRUE(saveGridToWorkbook(table, QStringLiteral("PLU"), path("large.xlsx")));
    const WorkbookGrid grid = readWorkbook(path("large.xlsx"));
    ASSERT_EQ(grid.rows, table.rowCount());
    ASSERT_EQ(grid.cols, table.colCount());
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c)
            ASSERT_EQ(grid.at(r, c), table.text(c, r)) << r << ":" << c;
    QFile file(path("large.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(entryOf(file.readAll().toStdString(), "xl/worksheets/sheet1.xml"),
              worksheetXml(table));
}

TEST_F(WorkbookWriter, CellsAwayFromTheCornerKeepTheirPlaces) {
    ItemTable table;
    table.setRowCount(40);
    table.setColCount(30);
    table.setText(27, 3, QStringLiteral("AB4"));
    table.setText(2, 38, QStringLiteral("C39"));
    ASSERT_TRUE(saveGridToWorkbook(table, QStringLiteral("PLU"), path("sparse.xlsx")));
    const WorkbookGrid grid = readWorkbook(path("sparse.xlsx"));
    ASSERT_EQ(grid.rows, 39);
    ASSERT_EQ(grid.cols, 28);
    EXPECT_EQ(grid.at(3, 27), QStringLiteral("AB4"));
    EXPECT_EQ(grid.at(38, 2), QStringLiteral("C39"));
    EXPECT_EQ(grid.at(0, 0), QString());
}

}  // namespace
}  // namespace korslenta
