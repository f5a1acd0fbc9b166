/*
 * Runs the save and load commands from end to end on real files in a temporary folder, with a
 * recording ui in place of message boxes and the log. A load replaces the table's items, keeps its
 * header row and sorts by code; a failure has to leave the table, or the file on disk, as it was.
 * Tables are compared through snapshots that cover texts, marks and counts, so a partial change
 * shows up too. Boxes and log lines pile up in one ui object, so checks after several commands
 * list them all in order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "table/ItemTable.h"
#include "tests/support/RecordingUi.h"
#include "tests/workbook/QtPrinters.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookCommands.h"
#include "workbook/WorkbookReader.h"
#include "workbook/write/WorkbookWriter.h"

namespace korslenta {
namespace {

using testing::RecordingUi;
using Box = RecordingUi::Box;

// Text first, then caption. Comparing whole boxes catches an extra box as well as a wrong one.
const Box kSaved{QStringLiteral("Данные записаны"), QStringLiteral("Корс-Лента")};
const Box kLoaded{QStringLiteral("Данные считаны"), QStringLiteral("Корс-Лента")};
// One box captioned "Ошибка" that says what failed, then why.
bool failedBox(const std::vector<Box>& boxes, const QString& what) {
    // The 2 is the length of the colon and space, so the last condition demands a reason after
    // them and not just the prefix.
    return boxes.size() == 1 && boxes[0].caption == QStringLiteral("Ошибка") &&
           boxes[0].text.startsWith(what + QStringLiteral(": ")) &&
           boxes[0].text.size() > what.size() + 2;
}

// The folder is a macro set by the build and joined to the slash as adjacent literals, so it has
// to expand to a string literal.
QString fixture(const char* name) {
    return QStringLiteral(KORSLENTA_WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

// Everything an import may change: counts, the fixed row, and every text and mark of the rows
// within the row count, in every column that has storage.
struct TableState {
    int rows = 0, cols = 0, fixedRows = 0;
    std::vector<QString> texts;
    std::vector<bool> marks;
    bool operator==(const TableState&) const = default;
};

TableState stateOf(const ItemTable& table) {
    TableState state{table.rowCount(), table.colCount(), table.fixedRows(), {}, {}};
    // Columns can hold texts beyond the current column count. Taking the larger of the two numbers
    // includes them, so a change hidden by a narrowed table is still noticed.
    for (int c = 0; c < std::max(table.storedColumns(), table.colCount()); ++c)
        for (int r = 0; r < table.rowCount(); ++r) {
            state.texts.push_back(table.text(c, r));
            state.marks.push_back(table.marked(c, r));
        }
    return state;
}

// The first list goes to table row 1, since row 0 holds the headers. An empty or short list leaves
// the remaining cells untouched instead of clearing them.
void fillRows(ItemTable& table, const std::vector<std::vector<QString>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            table.setText(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
}

// A table as a technician leaves it: items, an edit mark, the usual counts.
void fillOldItems(ItemTable& table, int count) {
    appendHeaders(table);
    for (int i = 1; i <= count; ++i) {
        // Codes start at 1001, apart from those the imports bring, so a leftover row cannot pass
        // for an imported one.
        table.setText(0, i, QString::number(1000 + i));
        table.setText(1, i, QStringLiteral("старый товар %1").arg(i));
        table.setMarked(2, i, true);
    }
}

class WorkbookCommands : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so files and recorded boxes do not
    // carry over between tests.
    QTemporaryDir dir;
    RecordingUi ui;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(WorkbookCommands, ExportThenImportGivesTheSameTableBack) {
    ItemTable source;
    appendHeaders(source);
    // Many of these look like numbers, dates, booleans or formulas. They must return as the exact
    // text: 0042 keeps its zeros, 1E5 is not worked out and =1+1 is not calculated.
    fillRows(source, {
                         {"7", "Молоко 3,2% \"Домик\"", "", "1", "", "1", "0", "0"},
                         {"0042", "=1+1", "12,5", "2", "1", "", "1,5", ""},
                         {"101", "Хлеб; белый [нарезка] & <лаваш>\tсвежий", "0012.50", "", "3", "2",
                          "", "1"},
                         {"2000000000001", " ", "1E5", "TRUE", "15.03.2024", "-0", "=A1", "'07"},
                     });
    saveWorkbook(ui, source, path("KL .xlsx"));
    EXPECT_EQ(ui.boxes, std::vector<Box>{kSaved});

    ItemTable target;
    // Nine old items against four imported, so rows the import does not overwrite would show.
    fillOldItems(target, 9);
    loadWorkbook(ui, target, path("KL .xlsx"));
    EXPECT_EQ(ui.boxes, (std::vector<Box>{kSaved, kLoaded}));
    EXPECT_EQ(ui.logLines,
              (QStringList{QStringLiteral("запись файла"), QStringLiteral("чтение файла")}));
    // The old rows 5..9 and every mark are gone: the import replaces the items.
    EXPECT_EQ(stateOf(target), stateOf(source));
}

TEST_F(WorkbookCommands, ImportOfAForeignWorkbookSortsByCodeUnderTheOwnHeaders) {
    ItemTable table;
    fillOldItems(table, 10);
    // A header changed by the user, to prove that the import keeps the table's own header row and
    // does not take the file's.
    table.setText(0, 0, QStringLiteral("код*"));
    loadWorkbook(ui, table, fixture("typed.xlsx"));
    ASSERT_EQ(ui.boxes, std::vector<Box>{kLoaded});

    // Typed cells are written in the system's regional format during the import, so the expected
    // texts are made with the same settings instead of being spelled out.
    const ValueTextFormat system = ValueTextFormat::system();
    ItemTable expected;
    // Zero items give the headers alone, with no marks, so the comparison also requires the old
    // marks to be gone.
    fillOldItems(expected, 0);
    expected.setText(0, 0, QStringLiteral("код*"));
    // The empty sheet row has the key 0 and sorts first.
    fillRows(expected,
             {
                 {},
                 {"7", "Молоко", QDate(2024, 3, 15).toString(system.shortDateFormat), "3", "1", "1",
                  "", "False"},
                 {"0042", "Сыр \"Российский\"", numberText(1234567.891, system), "2", "3", "2",
                  numberText(0.5, system), "0"},
                 {"101", "Хлеб белый", numberText(12.5, system), "1", "1", "1", "0", "True"},
             });
    // Codes sort by their numeric value: 7, 0042, 101. Compared as strings, 0042 would come before
    // 7.
    EXPECT_EQ(stateOf(table), stateOf(expected));
}

TEST_F(WorkbookCommands, SheetsWithoutItemRowsFailAndLeaveTheTableAsItWas) {
    ItemTable headersOnly;
    appendHeaders(headersOnly);
    // Leaves the header row as the sheet's whole content.
    headersOnly.setRowCount(1);
    ASSERT_TRUE(saveGridToWorkbook(headersOnly, QStringLiteral("Лист1"), path("headers.xlsx")));
    ItemTable blank;
    ASSERT_TRUE(saveGridToWorkbook(blank, QStringLiteral("Лист1"), path("empty.xlsx")));
    QFile csv(path("headers.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The second line has a separator but no values, so a row that exists and is blank must not
    // count as an item.
    csv.write("код;название\r\n;\r\n");
    csv.close();

    for (const QString& file : {path("headers.xlsx"), path("empty.xlsx"), path("headers.csv"),
                                fixture("error_formula.xlsx"), path("missing.xlsx")}) {
        SCOPED_TRACE(file.toStdString());
        ItemTable table;
        fillOldItems(table, 5);
        // An unusual column count, so an import that reset the table before failing would differ
        // from the snapshot.
        table.setColCount(5);
        const TableState before = stateOf(table);
        // A new ui for each file, because failedBox accepts exactly one box.
        RecordingUi failing;
        loadWorkbook(failing, table, file);
        EXPECT_TRUE(failedBox(failing.boxes, QStringLiteral("Файл не прочитан")));
        EXPECT_EQ(failing.steps(), QStringList{QStringLiteral("чтение файла")});
        EXPECT_EQ(stateOf(table), before);
    }
}

TEST_F(WorkbookCommands, ThirtyColumnImportExportsAgain) {
    ItemTable table;
    appendHeaders(table);
    loadWorkbook(ui, table, fixture("wide30.ods"));
    ASSERT_EQ(table.colCount(), 30);
    saveWorkbook(ui, table, path("wide.xlsx"));
    EXPECT_EQ(ui.boxes, (std::vector<Box>{kLoaded, kSaved}));

    // The fixture is read again directly, so the export is checked against the source file and not
    // against the table in between.
    const WorkbookGrid source = readWorkbook(fixture("wide30.ods"));
    const WorkbookGrid exported = readWorkbook(path("wide.xlsx"));
    ASSERT_EQ(exported.cols, 30);
    ASSERT_EQ(exported.rows, source.rows);
    EXPECT_EQ(exported.at(0, 0), QStringLiteral("код"));
    EXPECT_EQ(exported.at(0, 8), QString());  // columns past the eighth have no header
    // Starts below the headers, which come from the table. Rows are matched by position although
    // the import sorts, so the fixture's rows have to stand in code order already.
    for (int r = 1; r < source.rows; ++r)
        for (int c = 0; c < source.cols; ++c)
            EXPECT_EQ(exported.at(r, c), source.at(r, c)) << r << "," << c;
}

TEST_F(WorkbookCommands, FailedSaveSaysSoAndKeepsTheOldFile) {
    ItemTable table;
    fillOldItems(table, 3);
    // A path that cannot be written is reported by returning false, with no exception.
    EXPECT_FALSE(
        saveGridToWorkbook(table, QStringLiteral("Лист1"), path("no/such/folder/KL.xlsx")));

    // A folder standing where the file should go: the rename at the end fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.xlsx/inside")));
    // The folder inside keeps the target from being empty, so it cannot simply be replaced by the
    // finished file.
    saveWorkbook(ui, table, path("taken.xlsx"));
    EXPECT_EQ(ui.steps(), QStringList{QStringLiteral("запись файла")});
    EXPECT_TRUE(failedBox(ui.boxes, QStringLiteral("Файл не записан")));
    // Hidden entries are listed too, so a temporary file with a dot name would also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("taken.xlsx")});  // no temporary file left behind
}

TEST_F(WorkbookCommands, SheetNameTheFormatRefusesShowsTheBoxBeforeSaving) {
    ItemTable table;
    fillOldItems(table, 3);
    QFile old(path("KL.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Plain text is enough here: the file is compared byte for byte and not opened as a workbook.
    old.write("the workbook saved before");
    old.close();

    // Thirty-two characters is one more than a sheet name may have; the others hold a forbidden
    // character or are empty.
    for (const QString& name : {QString(32, u'Ж'), QStringLiteral("ЗН/123"), QStringLiteral("a:b"),
                                QStringLiteral("[1]"), QString()}) {
        RecordingUi refused;
        // The command takes the sheet name from the ui's serial, so a bad serial is how a refused
        // name reaches the writer.
        refused.serial = name;
        saveWorkbook(refused, table, path("KL.xlsx"));
        EXPECT_TRUE(failedBox(refused.boxes, QStringLiteral("Файл не записан")))
            << name.toStdString();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the workbook saved before"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("KL.xlsx")});

    RecordingUi accepted;
    // Thirty-one characters is the longest name accepted. Each Ж takes two bytes in UTF-8, so the
    // limit counts characters and not bytes. This save also replaces the old file that the
    // refusals left alone.
    accepted.serial = QString(31, u'Ж');
    saveWorkbook(accepted, table, path("KL.xlsx"));
    EXPECT_EQ(accepted.boxes, std::vector<Box>{kSaved});
}

}  // namespace
}  // namespace korslenta
