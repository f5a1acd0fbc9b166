// Price lists as other programs write them: the header row found by its names, the columns mapped
// by them, title, group and total rows left out, numbers written as text read as numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <stdexcept>

#include "table/Columns.h"
#include "tests/workbook/GridRows.h"
#include "tests/workbook/QtPrinters.h"
#include "workbook/ColumnMapping.h"
#include "workbook/ColumnNames.h"
#include "workbook/PriceList.h"
#include "workbook/PriceListMemory.h"
#include "workbook/WorkbookReader.h"

namespace korslenta {
namespace {

// Builds a grid as wide as the widest row; cells a shorter row lacks stay empty. An empty row {}
// still takes its place, so row numbers in the tests match the order of the literal.
WorkbookGrid gridOf(const Rows& rows) {
    int cols = 0;
    for (const auto& row : rows) cols = std::max(cols, int(row.size()));
    WorkbookGrid grid(int(rows.size()), cols);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) grid.at(int(r), int(c)) = rows[r][c];
    return grid;
}

TEST(PriceList, HeaderNamesInThreeLanguages) {
    const struct {
        const char16_t* header;
        int column;  // -1: names no column
    } cases[] = {
        {u"код", kCodeColumn},
        {u"  Код товара ", kCodeColumn},
        {u"Код\nтовара", kCodeColumn},
        {u"PLU", kCodeColumn},
        {u"Code", kCodeColumn},
        {u"Наименование", kNameColumn},
        {u"НАИМЕНОВАНИЕ ТОВАРА", kNameColumn},
        {u"Найменування", kNameColumn},
        {u"Назва", kNameColumn},
        {u"Товар", kNameColumn},
        {u"Name", kNameColumn},
        {u"Цена, руб.", kPriceColumn},
        {u"Цена (руб.)", kPriceColumn},
        {u"Цена руб.", kPriceColumn},
        {u"Цена:", kPriceColumn},
        {u"Ціна, грн", kPriceColumn},
        {u"Price, $", kPriceColumn},
        {u"Price$", kPriceColumn},
        {u"Розничная цена, ₽", kPriceColumn},
        {u"Цена за ед.", kPriceColumn},
        {u"Отдел", kDepartmentColumn},
        {u"Відділ", kDepartmentColumn},
        {u"Dep", kDepartmentColumn},
        {u"Группа", kGroupColumn},
        {u"Група", kGroupColumn},
        {u"Налог", kTaxColumn},
        {u"Податок", kTaxColumn},
        {u"Ставка НДС, %", kTaxColumn},
        {u"Tax", kTaxColumn},
        {u"Кол-во", kQuantityColumn},
        {u"Кол-во, шт.", kQuantityColumn},
        {u"Количество шт", kQuantityColumn},
        {u"Кількість", kQuantityColumn},
        {u"Qty", kQuantityColumn},
        {u"Признак", kFlagsColumn},
        {u"Ознака", kFlagsColumn},
        {u"Flag", kFlagsColumn},
        {u"Ёд.", -1},
        {u"Ед.", -1},
        {u"Штрихкод", -1},
        {u"№", -1},
        {u"Сумма", -1},
        {u"руб.", -1},
        {u"", -1},
        {u"Прайс-лист ООО «Ромашка» на 15.03.2024", -1},
        {u"Цены указаны в рублях, с НДС", -1},
    };
    for (const auto& c : cases) {
        const QString header = QString::fromUtf16(c.header);
        SCOPED_TRACE(header.toStdString());
        // The header goes in as written, with its case, line breaks, currency signs and units, so
        // the lookup has to normalise it. Title lines that merely contain a word for price or a
        // date must give no column.
        const std::optional<int> column = registerColumnNamed(header);
        if (c.column < 0)
            EXPECT_FALSE(column.has_value()) << *column;
        else
            EXPECT_EQ(column, c.column);
    }
    // The key drops the outer blanks, the case and the unit after the comma, even with a no-break
    // space between comma and unit.
    EXPECT_EQ(headerKey(u"  Цена,\u00A0руб. "), QStringLiteral("цена"));
}

TEST(PriceList, HeaderRowAndRegisterLayout) {
    const struct {
        const char* what;
        Rows sheet;
        int headerRow;  // -1: none found
        bool registerLayout;
    } cases[] = {
        {"the export's own headers",
         {{"код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"}, {"1"}},
         0,
         true},
        {"the first columns only, extra columns without headers",
         {{"код", "название", "цена", "", "", "", "", "", "x"}},
         0,
         true},
        {"the first three in place, the others read by position as before",
         {{"код", "название", "цена", "признак", "Ед."}},
         0,
         true},
        {"another order", {{"Наименование", "Код", "Цена"}}, 0, false},
        {"a column before them", {{"№", "Код", "Название", "Цена"}}, 0, false},
        {"title rows above", {{"Прайс-лист"}, {}, {"Код", "Наименование", "Цена"}}, 2, false},
        {"no price", {{"Код", "Наименование", "Ед."}}, -1, false},
        {"letters", {{"a", "b", "c"}, {"1", "2", "3"}}, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookGrid sheet = gridOf(c.sheet);
        const std::optional<ColumnMapping> found = findHeaderRow(sheet);
        ASSERT_EQ(found.has_value(), c.headerRow >= 0);
        if (!found) continue;
        EXPECT_EQ(found->headerRow, c.headerRow);
        EXPECT_EQ(isRegisterLayout(*found), c.registerLayout);
        // The two answers exclude each other: a sheet in the register's own layout gets no list
        // mapping and is read by position, while the other header rows found here yield one.
        // Columns shifted by one, as when № stands first, are enough to need a mapping.
        EXPECT_EQ(listMapping(sheet).has_value(), !c.registerLayout);
    }

    // The filler takes up indexes 0 to kHeaderSearchRows - 1, so the real header stands on the
    // first row past the search and is not found.
    Rows late(kHeaderSearchRows, {"заголовок"});
    late.push_back({"Код", "Название", "Цена"});
    EXPECT_FALSE(findHeaderRow(gridOf(late)));
}

// Several tests rely on these positions. The header is at index 3, with name, code and price in
// columns B, C and E. Sheet rows 5, 8 and 10 hold no code: a group, a group written in the name
// column, and the total.
Rows priceList() {
    return {{"Прайс-лист ООО «Ромашка» на 15.03.2024"},
            {"Цены указаны в рублях, с НДС"},
            {},
            {"№", "Наименование", "Код", "Ед.", "Цена, руб.", "Штрихкод"},
            {"Напитки"},
            {"1", "Вода \"Родник\"\n0,5 л", "000123", "шт", "1\u00A0234,50", "4600000000012"},
            {"2", "Сок", " 42 ", "шт", "99", "4600000000029"},
            {"", "Молочные продукты"},
            {"3", "Сыр", "7", "кг", "без цены", ""},
            {"", "Итого", "", "", "1 333,50"}};
}

TEST(PriceList, ItemsOfAMappedList) {
    PriceListOptions options;
    options.fill[kDepartmentColumn] = QStringLiteral("01");
    options.fill[kTaxColumn] = QStringLiteral("1");
    const PriceList list = readPriceList(gridOf(priceList()), options);
    ASSERT_TRUE(list.mapped);
    // Codes lose their leading zeros and outer blanks, and the price 1 234,50 loses its no-break
    // space and gets a decimal point, giving 1234.50. The line break in a name becomes a space. A
    // price that is no number, as for item 7, stays as its text and the row is kept.
    EXPECT_EQ(rowsOf(list.items),
              (Rows{{"код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"},
                    {"123", "Вода \"Родник\" 0,5 л", "1234.50", "1", "", "1", "", ""},
                    {"42", "Сок", "99", "1", "", "1", "", ""},
                    {"7", "Сыр", "без цены", "1", "", "1", "", ""}}));
    // Numbers count from one as a spreadsheet shows them, so the rows at indexes 4, 7 and 9 are
    // listed. The title rows above the header lack a code too but are not counted.
    EXPECT_EQ(list.skippedRows, (std::vector<int>{5, 8, 10}));
    // A filled column is shown with its value and an absent one by its name alone; the department
    // appears as 1, the cleaned form of the fill 01.
    EXPECT_EQ(mappingLine(list),
              QStringLiteral("столбцы: код ← «Код» (C), название ← «Наименование» (B), цена ← "
                             "«Цена, руб.» (E); нет в файле: отдел = 1, группа, налог = 1, "
                             "кол-во, признак"));
    EXPECT_EQ(skippedRowsLine(list),
              QStringLiteral("пропущено строк без кода: 3 (строки 5, 8, 10)"));

    // Named outright: the header row is still the one the names give.
    options = {};
    // F is the barcode column, against what the headers say, which shows that explicit columns win
    // over names. The names still serve to find where the items begin.
    options.columns = parseColumnList(u"код=C, название=F, цена=E");
    const PriceList named = readPriceList(gridOf(priceList()), options);
    EXPECT_EQ(named.mapping.headerRow, 3);
    EXPECT_EQ(named.items.at(1, kNameColumn), QStringLiteral("4600000000012"));
}

TEST(PriceList, SheetsReadByPositionStayAsRead) {
    const Rows exported = {
        {"код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"},
        {"0042", "  Хлеб ", "1 234,50", "", "", "", "", ""},
        {"", "без кода", "", "", "", "", "", ""}};
    const Rows letters = {{"a", "b"}, {"0042", "x"}};
    // Positional sheets pass through untouched: the zeros of 0042, the blanks around a name, the
    // comma in a price and even the row without a code stay, since the clean-up for mapped lists
    // does not apply.
    for (const Rows& rows : {exported, letters}) {
        const PriceList list = readPriceList(gridOf(rows));
        EXPECT_FALSE(list.mapped);
        EXPECT_EQ(rowsOf(list.items), rows);
    }
    // A fill maps a positional sheet in its own order.
    PriceListOptions options;
    // One fill is enough to turn a positional sheet into a mapped one. Its columns keep their
    // order, the first row gives way to the register's headers, and 0042 is now cleaned to 42.
    options.fill[kFlagsColumn] = QStringLiteral("0");
    const PriceList filled = readPriceList(gridOf(letters), options);
    EXPECT_EQ(rowsOf(filled.items),
              (Rows{{"код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"},
                    {"42", "x", "", "", "", "", "", "0"}}));
}

TEST(PriceList, RefusedOptions) {
    PriceListOptions options;
    options.fill[kPriceColumn] = QStringLiteral("1");
    EXPECT_THROW(readPriceList(gridOf(priceList()), options), std::invalid_argument);
    // The refusals in turn: no code column, code given twice, no letter, an unknown name, a digit,
    // a cell address, a dollar sign, an empty list.
    for (const char16_t* list : {u"название=A", u"код=B,код=C", u"код", u"цвет=A,код=B", u"код=1",
                                 u"код=A1", u"код=$A", u""}) {
        SCOPED_TRACE(QString::fromUtf16(list).toStdString());
        EXPECT_THROW(parseColumnList(list), std::invalid_argument);
    }
    // Names and letters are read in either case, and indexes count from zero: AA is the 27th
    // column, so 26.
    const ColumnMapping mapping = parseColumnList(u"КОД=b,кол-во=AA");
    EXPECT_EQ(mapping.source[kCodeColumn], 1);
    EXPECT_EQ(mapping.source[kQuantityColumn], 26);
}

// One shop's price list as openpyxl, LibreOffice and iconv wrote it: every form gives the same
// items, the title, group and total rows left out.
TEST(PriceList, EveryFormOfOneShopsList) {
    const Rows items = {{"123", "Вода «Родник» 0,5 л", "1234.50"},
                        {"124", "Сок яблочный прямого отжима", "89.90"},
                        {"7", "Молоко 3,2%", "65.5"},
                        {"45", "Сыр «Российский», весовой", "12345.00"}};
    for (const char* file :
         {"price_list.xlsx", "price_list.xls", "price_list.ods", "price_list_html.xls",
          "price_list_1251.csv", "price_list_title_comma_1251.csv"}) {
        SCOPED_TRACE(file);
        const PriceList list = readPriceList(readWorkbook(fixture(file), russianStyle()));
        ASSERT_TRUE(list.mapped);
        EXPECT_EQ(list.mapping.headerRow, 3);
        Rows got;
        for (int r = 1; r < list.items.rows; ++r)
            got.push_back({list.items.at(r, kCodeColumn), list.items.at(r, kNameColumn),
                           list.items.at(r, kPriceColumn)});
        EXPECT_EQ(got, items);
        // Four items fill rows 6, 7, 9 and 10 here, so the total lands on row 11, not on 10 as in
        // priceList().
        EXPECT_EQ(skippedRowsLine(list),
                  QStringLiteral("пропущено строк без кода: 3 (строки 5, 8, 11)"));
    }
}

// Every workbook and text made for the import before price lists were read by their headers is
// read by position still, whatever its headers say ("признак" in column G, "время" in column B).
TEST(PriceList, EarlierFilesAreReadByPosition) {
    const QDir folder(QStringLiteral(KORSLENTA_WORKBOOK_FIXTURES));
    int read = 0;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (name.startsWith(QStringLiteral("price_list")) || name.endsWith(QStringLiteral(".py")))
            continue;
        SCOPED_TRACE(name.toStdString());
        WorkbookGrid sheet;
        try {
            sheet = readWorkbook(folder.filePath(name), russianStyle());
        } catch (const std::exception&) {
            continue;  // the files of failures
        }
        ++read;
        EXPECT_FALSE(listMapping(sheet));
        EXPECT_EQ(rowsOf(readPriceList(sheet).items), rowsOf(sheet));
    }
    // Files that throw are passed over, so without this floor the test would pass even if reading
    // failed for every one of them.
    EXPECT_GE(read, 15);
}

TEST(PriceList, MappingsKeptUnderTheirHeaders) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("korslenta.ini"));
    const WorkbookGrid sheet = gridOf(priceList());
    // The key joins the header texts at index 3 with tabs, keeping case, units and punctuation,
    // unlike the free headerKey, which reduces a single name for comparison.
    const QString headers = PriceListMemory::headerKey(sheet, 3);
    EXPECT_EQ(headers, QStringLiteral("№\tНаименование\tКод\tЕд.\tЦена, руб.\tШтрихкод"));
    PriceListOptions options;
    options.columns = parseColumnList(u"код=C,название=F,цена=E");
    options.fill[kTaxColumn] = QStringLiteral("1");
    {
        // The block destroys the first QSettings, whose destructor writes pending changes, before
        // a second one is opened on the same file, so the recall does not depend on the first
        // memory object.
        QSettings settings(file, QSettings::IniFormat);
        PriceListMemory memory(settings);
        EXPECT_FALSE(memory.recall(headers));
        memory.keep(headers, options);
    }
    QSettings settings(file, QSettings::IniFormat);
    const PriceListMemory memory(settings);
    const std::optional<PriceListOptions> recalled = memory.recall(headers);
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->columns, options.columns);
    EXPECT_EQ(recalled->fill, options.fill);
    EXPECT_EQ(columnListText(*recalled->columns), QStringLiteral("код=C,название=F,цена=E"));
    // One more header makes another key: a mapping is recalled for the same whole row of headers,
    // since its letters could point elsewhere in a changed sheet.
    EXPECT_FALSE(memory.recall(headers + QStringLiteral("\tОстаток")));
}

TEST(PriceList, SkippedRowsLineNamesTheFirstTen) {
    PriceList list;
    list.skippedRows = {4};
    EXPECT_EQ(skippedRowsLine(list), QStringLiteral("пропущено строк без кода: 1 (строка 4)"));
    // Eleven rows are one over the ten that are named: the count still says 11, and an ellipsis
    // stands for row 12.
    list.skippedRows = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(
        skippedRowsLine(list),
        QStringLiteral("пропущено строк без кода: 11 (строки 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, …)"));
    list.skippedRows = {};
    EXPECT_EQ(skippedRowsLine(list), QString());
}

}  // namespace
}  // namespace korslenta
