// Workbooks beyond the plain .xlsx, .ods and .xls: macro-enabled books and templates, Excel's XML
// spreadsheet and web-page tables, each read by its content whatever it is called.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/workbook/GridRows.h"
#include "tests/workbook/QtPrinters.h"
#include "workbook/WorkbookReader.h"

namespace korslenta {
namespace {

Rows smallSheet(const char* price) {
    return {
        {"код", "название", "цена"},
        {"101", "Хлеб & <булка> \"бел\"", price},
        {"0042", "строка 1\nстрока 2", "3"},
        {"7", "Молоко на два", ""},
    };
}

TEST(OtherWorkbookKinds, GiveTheirCellTexts) {
    const struct {
        const char* file;
        Rows expected;
    } cases[] = {
        {"small.xlsm", smallSheet("12,5")},
        {"small.xltx", smallSheet("12,5")},
        {"small.xltm", smallSheet("12,5")},
        // A page holds the texts as shown; the merged cell's text stays in its first column.
        {"small_libreoffice.html", smallSheet("12.5")},
        // Gaps by ss:Index, a spanned empty row, a cell merged across, rich text without its
        // comment, every value type; the second worksheet is not read.
        {"spreadsheet2003.xls",
         {{"код", "название", "цена", "", "признак"},
          {"101", "Хлеб белый", "", "True", ""},
          {"", "", "", "", ""},
          {"", "", "", "", ""},
          {"0042", "строка 1\nстрока 2 & <3>", "1,5", "15.03.2024", "False"},
          {"", "", "", "", ""},
          {"", "1234567,891", "15.03.2024 10:30:00", "", ""}}},
        // Windows-1251 without a declared charset; a table without cells, a script and a second
        // table are passed over; rowspan, colspan, <br>, entities, cells left open.
        {"page1251.html",
         {{"код", "название", "цена"},
          {"101", "Хлеб\u00A0& булка", "12,50"},
          {"0042", "", "3"},
          {"Молоко\nна два", "", ""},
          {"7", "<без> закрытия", "8"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(rowsOf(readWorkbook(fixture(c.file), russianStyle())), c.expected);
    }
}

TEST(OtherWorkbookKinds, MarkupIsNeverReadAsDelimitedText) {
    QTemporaryDir dir;
    const struct {
        QByteArray content;
        Rows expected;  // empty: refused as a document
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<note><to>код;название</to></note>\n", {}},
        {"\xEF\xBB\xBF  \r\n<html><body><p>нет;таблицы</p></body></html>", {}},
        {"<!DOCTYPE html><html><body><table><caption>a;b</caption></table></body></html>", {}},
        {"<table><tr><td>a</td><td>b</td></tr></table>", {{"a", "b"}}},
        {QByteArray("\xFF\xFE<\0t\0a\0b\0l\0e\0>\0<\0t\0d\0>\0\x16\x04", 26), {{"Ж"}}},
        // A spreadsheet with a document type is refused, not read around it.
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"код\">]>"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        QFile file(dir.filePath(QStringLiteral("price.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        if (!c.expected.empty()) {
            EXPECT_EQ(rowsOf(readWorkbook(file.fileName(), russianStyle())), c.expected);
            continue;
        }
        try {
            readWorkbook(file.fileName(), russianStyle());
            ADD_FAILURE() << "read without failure";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), WorkbookError::Kind::NotAWorkbook);
            EXPECT_EQ(e.reason(), QStringLiteral("файл не является книгой: это документ XML/HTML"));
        }
    }
}

// The byte Windows-1251 leaves unassigned (0x98): a page in that code page is read whole, the byte
// kept as the character Windows makes of it; a spreadsheet that says it is in that code page is
// refused as the XML it is not. Either way libxml2 writes nothing of its own to standard error.
TEST(OtherWorkbookKinds, TheByteWindows1251LeavesUnassigned) {
    QTemporaryDir dir;
    const struct {
        QByteArray content;
        Rows expected;  // empty: refused as damaged
    } cases[] = {
        {"<html><body><table><tr><td>\xC0\x98</td><td>b</td></tr></table>",
         {{QStringLiteral(u"А\u0098"), "b"}}},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row>"
         "<Cell><Data>\x98</Data></Cell></Row></Table></Worksheet></Workbook>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        QFile file(dir.filePath(QStringLiteral("price.xls")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        ::testing::internal::CaptureStderr();
        try {
            const Rows rows = rowsOf(readWorkbook(file.fileName(), russianStyle()));
            EXPECT_EQ(rows, c.expected);
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(c.expected.empty()) << e.what();
            EXPECT_EQ(e.kind(), WorkbookError::Kind::Damaged);
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST(OtherWorkbookKinds, RefusalsNameTheRealReason) {
    using Kind = WorkbookError::Kind;
    const struct {
        const char* file;
        Kind kind;
        const char* cell;
        const char* reason;
    } cases[] = {
        {"small.xlsb", Kind::NotAWorkbook, "",
         "формат .xlsb не поддерживается: сохраните книгу как .xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            readWorkbook(fixture(c.file), russianStyle());
            ADD_FAILURE() << "read without failure";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.cell(), QString::fromUtf8(c.cell));
            EXPECT_EQ(e.reason(), QString::fromUtf8(c.reason));
        }
    }
}

}  // namespace
}  // namespace korslenta
