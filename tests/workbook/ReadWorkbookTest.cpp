#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <vector>

#include "table/ItemTable.h"
#include "tests/workbook/GridRows.h"
#include "tests/workbook/QtPrinters.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

namespace korslenta {
namespace {

// The sheet every typed fixture holds: numbers stored as numbers, a code with leading zeros
// stored as text, a date, a formula (=1+2), a boolean in H2 and H5 and an empty row 3.
Rows typedSheet(const QString& yes, const QString& no) {
    return {
        {"код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"},
        {"101", "Хлеб белый", "12,5", "1", "1", "1", "0", yes},
        {"", "", "", "", "", "", "", ""},
        {"0042", "Сыр \"Российский\"", "1234567,891", "2", "3", "2", "0,5", "0"},
        {"7", "Молоко", "15.03.2024", "3", "1", "1", "", no},
    };
}

TEST(ReadWorkbook, FixturesOfOtherSpreadsheetProgramsGiveTheirCellTexts) {
    Rows constants = typedSheet("True", "False");
    constants[3][4] = "xy";  // a formula with a text result
    // Delimited text carries no types: every field stays the text it is.
    Rows delimited = typedSheet("TRUE", "FALSE");
    delimited[1][2] = "12.5";
    delimited[3][2] = "1234567.891";
    delimited[3][6] = "0.5";
    const struct {
        const char* file;
        Rows expected;
    } cases[] = {
        {"typed.xlsx", typedSheet("True", "False")},  // boolean formula results
        {"boolean_constants.xlsx", constants},
        // LibreOffice keeps booleans as numbers shown TRUE/FALSE; the value is the number.
        {"typed.ods", typedSheet("1", "0")},
        {"typed.xls", typedSheet("1", "0")},
        // Its book in a file that ends inside the stream's last sector, where the stream ends.
        {"short_last_sector.xls", typedSheet("1", "0")},
        {"typed_comma.csv", delimited},
        {"typed_semicolon_bom.csv", delimited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(rowsOf(readWorkbook(fixture(c.file), russianStyle())), c.expected);
    }
}

// The same item sheet as LibreOffice saves it in each of its formats: every kind of value a
// cell holds (currency, percentage, date, time, date-time, formulas with number, text and
// boolean results, an array formula, a text of 10000 characters, blanks kept) and the texts the
// import makes of them.
Rows libreOfficeSheet() {
    QString longText;
    for (int i = 0; i < 500; ++i)
        longText += QStringLiteral("Длинный текст %1. ").arg(i, 4, 10, QChar(u'0'));
    return {
        {"код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"},
        {"101", "  Хлеб  белый", "12,5", "0,15", "05.03.2024", "10:30:00", "05.03.2024 08:15:30",
         "True"},
        {"0042", "строка 1\nстрока 2", "xy", "ab", "3", "False", "-1234567,891", "1E20"},
        {"7", longText, "202", "1,2345E-5", "", "3", "0,1", "0"},
    };
}

Rows openpyxlSheet() {
    return {
        {"код", "название", "цена", "дата", "время", "момент", "признак"},
        {"101", "Хлеб", "12,5", "05.03.2024", "10:30:00", "05.03.2024 08:15:30", "True"},
        {"0042", "Сыр", "0,15", "", "", "", "False"},
    };
}

TEST(ReadWorkbook, WorkbooksOfOtherProgramsGiveEveryCellsText) {
    const struct {
        const char* file;
        Rows expected;
    } cases[] = {
        {"foreign.xlsx", libreOfficeSheet()},
        {"foreign.ods", libreOfficeSheet()},
        {"foreign.xls", libreOfficeSheet()},
        // E3's formula under the record id of BIFF4.
        {"formula_0406.xls", libreOfficeSheet()},
        // Encrypted with Excel's default password, which opens them without asking: the older
        // RC4 (LibreOffice) and CryptoAPI's (Apache POI), over many blocks of 1024 bytes.
        {"default_password_rc4.xls", libreOfficeSheet()},
        {"default_password_cryptoapi.xls", libreOfficeSheet()},
        // Absolute part names, dates as numbers under date formats; the same in the 1904 system.
        {"openpyxl.xlsx", openpyxlSheet()},
        {"openpyxl_1904.xlsx", openpyxlSheet()},
        // x:-prefixed XML, cells without addresses and addressed "a5", "$B$5" and "C05", rich
        // text, a phonetic reading, _xHHHH_ escapes, t="str", t="d" and boolean formulas, array
        // and dynamic array formulas, shared formulas, a chart sheet before the worksheet,
        // relative and absolute targets.
        {"handmade.xlsx",
         {{"код", "название", "цена"},
          {"101", "Сыр \"Российский\"", "a\tb_x0041_c"},
          {"True", "xy\nz", "05.03.2024 10:30:00"},
          {"101", "05.03.2024", "05.03.2024 10:30:00"},
          {"202", "102", ""},
          {"", "", "shared"}}},
        // Other prefixes, blanks collapsed and spelled out, tab, line break, paragraphs, an
        // annotation, a covered cell, repeats, a time past 24 hours, empty rows to the end.
        {"handmade.ods",
         {{"a", "b", "c", "d", "e"},
          {"  Хлеб  белый\tx\ny", "один\nдва", "5", "", "после"},
          {"1", "1", "", "", ""},
          {"1", "1", "", "", ""},
          {"31.12.1899 12:00:00", "", "", "", ""}}},
    };
    const ValueTextFormat russian =
        ValueTextFormat::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(rowsOf(readWorkbook(fixture(c.file), russian)), c.expected);
    }
    // Under the C locale only the decimal separator changes.
    const WorkbookGrid c =
        readWorkbook(fixture("foreign.xls"), ValueTextFormat::fromLocale(QLocale::c()));
    EXPECT_EQ(c.at(1, 2), QStringLiteral("12.5"));
    EXPECT_EQ(c.at(2, 6), QStringLiteral("-1234567.891"));
}

TEST(ReadWorkbook, FailuresSayWhyInRussian) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.xlsx"));
    QDir().mkpath(folder);
    using Kind = WorkbookError::Kind;
    const struct {
        QString path;
        Kind kind;
        const char* cell;
        const char* reason;
    } cases[] = {
        {fixture("error_formula.xlsx"), Kind::ErrorValue, "C2",
         "ячейка C2 содержит значение ошибки #DIV/0!"},
        {fixture("error_formula.ods"), Kind::ErrorValue, "C2",
         "ячейка C2 содержит значение ошибки #DIV/0!"},
        {fixture("error_formula.xls"), Kind::ErrorValue, "C2",
         "ячейка C2 содержит значение ошибки #DIV/0!"},
        {fixture("openpyxl_formula.xlsx"), Kind::NoCachedValue, "B2", "ячейка B2 содержит формулу"},
        // xlwt keeps an empty text for every formula; =1+1 cannot give one.
        {fixture("xlwt_formulas.xls"), Kind::NoCachedValue, "C2",
         "ячейка C2 содержит формулу без сохранённого результата"},
        {dir.filePath(QStringLiteral("missing.xlsx")), Kind::NotFound, "", "файл не найден"},
        // Encrypted as the default-password books are, with a password of the user's.
        {fixture("other_password_rc4.xls"), Kind::NotAWorkbook, "",
         "файл не является книгой: книга защищена паролем"},
        {fixture("other_password_cryptoapi.xls"), Kind::NotAWorkbook, "",
         "файл не является книгой: книга защищена паролем"},
        {folder, Kind::NotFound, "", "это папка"},
        {QStringLiteral(KORSLENTA_BAD_FILES "/document.docx"), Kind::NotAWorkbook, "",
         "файл не является книгой"},
        {QStringLiteral(KORSLENTA_BAD_FILES "/encrypted.xlsx"), Kind::NotAWorkbook, "",
         "файл не является книгой: книга защищена паролем"},
        {QStringLiteral(KORSLENTA_BAD_FILES "/claims_4gib.xlsx"), Kind::Damaged, "",
         "книга повреждена: "},
        {QStringLiteral(KORSLENTA_BAD_FILES "/inflates_256mib.xlsx"), Kind::TooLarge, "",
         "книга слишком велика: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            readWorkbook(c.path, russianStyle());
            ADD_FAILURE() << "read without failure";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.cell(), QString::fromUtf8(c.cell));
            EXPECT_TRUE(e.reason().startsWith(QString::fromUtf8(c.reason))) << e.what();
        }
    }
}

TEST(ReadWorkbook, WideSheetKeepsAllThirtyColumns) {
    const WorkbookGrid grid = readWorkbook(fixture("wide30.ods"), russianStyle());
    ASSERT_EQ(grid.rows, 4);
    ASSERT_EQ(grid.cols, 30);
    EXPECT_EQ(grid.at(0, 29), QStringLiteral("к30"));
    EXPECT_EQ(grid.at(3, 29), QStringLiteral("r3c30"));
}

// A sheet a few rows deep and thousands of columns wide: the columns beyond the eight hold
// storage only down to their texts, before and after the sort, not the table's 15000 rows each.
TEST(ReadWorkbook, WideSheetColumnsHoldOnlyTheirTexts) {
    WorkbookGrid grid(3, 3000);
    for (int c = 0; c < grid.cols; ++c) {
        grid.at(0, c) = QStringLiteral("к%1").arg(c + 1);
        grid.at(1, c) = QStringLiteral("%1").arg(200 + c);
        if (c % 2 == 0) grid.at(2, c) = QStringLiteral("%1").arg(100 + c);  // sorts first
    }
    ItemTable table;
    appendHeaders(table);
    importGrid(table, grid);
    ASSERT_EQ(table.colCount(), 3000);
    EXPECT_EQ(table.text(0, 1), QStringLiteral("100"));
    EXPECT_EQ(table.text(2999, 1), QString());
    EXPECT_EQ(table.text(2999, 2), QStringLiteral("3199"));
    EXPECT_EQ(table.text(2998, 1), QStringLiteral("3098"));
    for (int c = ItemTable::kDefaultColCount; c < table.colCount(); ++c)
        ASSERT_LE(table.storedRows(c), 3) << c;
}

TEST(ReadWorkbook, FormatIsTakenFromTheContentNotTheName) {
    QTemporaryDir dir;
    const QString disguised = dir.filePath(QStringLiteral("items.csv"));
    ASSERT_TRUE(QFile::copy(fixture("typed.xlsx"), disguised));
    EXPECT_EQ(rowsOf(readWorkbook(disguised, russianStyle())), typedSheet("True", "False"));
}

TEST(ReadWorkbook, DelimitedTextAsSpreadsheetProgramsWriteIt) {
    QTemporaryDir dir;
    const struct {
        const char* content;
        Rows expected;
    } cases[] = {
        {"code\tname\r\n0042\t\"a\tb\"\r\n", {{"code", "name"}, {"0042", "a\tb"}}},
        {"a;b;;\n1;\"x;\"\"y\"\"\nz\";;\n\n", {{"a", "b"}, {"1", "x;\"y\"\nz"}}},
        {"a,b\n,\n1,=1+1", {{"a", "b"}, {"", ""}, {"1", "=1+1"}}},
        // Blanks after a closing quote are dropped; a tab is a delimiter, not a blank, in TSV.
        {"a,b\n\"x\"  ,y\n", {{"a", "b"}, {"x", "y"}}},
        {"a\tb\n\"x\"\t \n", {{"a", "b"}, {"x", " "}}},
        // A quote that never closes takes the rest of the text, as spreadsheet programs do.
        {"a;b\n1;\"open\n2;3\n", {{"a", "b"}, {"1", "open\n2;3\n"}}},
        // A byte order mark written twice goes whole; letters beyond the basic plane, and texts
        // longer than a name, keep every character.
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a;b\n\xF0\x9F\x8D\x9E;\"\xD0\xA5\r\n\xD0\xBB\"\n",
         {{"a", "b"}, {"🍞", "Х\nл"}}},
    };
    const QString longName = QString(300, QChar(u'Ж')) + QStringLiteral("🍞1");
    const std::string longLine = "a;" + longName.toStdString() + "\n";
    {
        QFile file(dir.filePath(QStringLiteral("long.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(longLine.data(), qint64(longLine.size()));
        file.close();
        EXPECT_EQ(rowsOf(readWorkbook(file.fileName(), russianStyle())), (Rows{{"a", longName}}));
    }
    for (const auto& c : cases) {
        QFile file(dir.filePath(QStringLiteral("items.tsv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(rowsOf(readWorkbook(file.fileName(), russianStyle())), c.expected) << c.content;
    }
}

TEST(ReadWorkbook, DelimitedTextInOneEncodingWithALineInAnother) {
    QTemporaryDir dir;
    const QByteArray utf8 = QStringLiteral("код;название\n1;Хлеб\n").toUtf8();
    const QByteArray windows1251Line = "2;\xD1\xFB\xF0\n";  // "2;Сыр"
    const struct {
        QByteArray content;
        const char* reason;  // empty: read, as Windows-1251
    } cases[] = {
        {utf8 + windows1251Line + "3;x\n", "строка 3 текста не в кодировке UTF-8"},
        {"\xEF\xBB\xBF" + utf8 + windows1251Line, "строка 3 текста не в кодировке UTF-8"},
        // A Windows-1251 text with a line that happens to be UTF-8 ("Д«" is "ī" there).
        {"\xEA\xEE\xE4;\xED\xE0\xE7\xE2\xE0\xED\xE8\xE5\n1;\xC4\xAB\n" + windows1251Line, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        QFile file(dir.filePath(QStringLiteral("items.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        if (*c.reason == 0) {
            EXPECT_EQ(rowsOf(readWorkbook(file.fileName(), russianStyle())),
                      (Rows{{"код", "название"}, {"1", "Д«"}, {"2", "Сыр"}}));
            continue;
        }
        try {
            readWorkbook(file.fileName(), russianStyle());
            ADD_FAILURE() << "read without failure";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), WorkbookError::Kind::Damaged);
            EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reason))) << e.what();
        }
    }
}

TEST(ReadWorkbook, FailuresThrow) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString cases[] = {
        fixture("error_formula.xlsx"),
        fixture("error_formula.ods"),
        dir.filePath(QStringLiteral("missing.xlsx")),
        write("quote.csv", QByteArrayLiteral("a;b\n\"x\"y;1\n")),
        write("notasheet.zip", QByteArrayLiteral("PK\x03\x04 this is no spreadsheet")),
        write("broken.xls", QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 truncated")),
    };
    for (const QString& path : cases)
        EXPECT_ANY_THROW(readWorkbook(path, russianStyle())) << path.toStdString();
}

}  // namespace
}  // namespace korslenta
