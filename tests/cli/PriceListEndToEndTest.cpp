// Price lists in a shop program's layout, written to a register with the values of the columns
// they lack, as a technician runs the tool on them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/cli/CliProcess.h"
#include "tests/support/EmulatorProcess.h"

using namespace korslenta::testing;
using korslenta::emulator::testing::EmulatorProcess;

namespace {

QString fixture(const char* name) {
    return QStringLiteral(KORSLENTA_WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

// The emulator's address is a std::string, while the command line is built from QString.
QString at(const EmulatorProcess& reg) {
    return QString::fromStdString(reg.address());
}

// The five columns the price lists lack. Each value needs its own --fill in front of it, so the
// list can be appended as it is to any command line.
const QStringList kFill = {"--fill",  "отдел=1", "--fill",   "группа=2", "--fill",
                           "налог=1", "--fill",  "кол-во=0", "--fill",   "признак=0"};

// Six files in different formats and encodings must end up as the same four items, so one expected
// text serves them all.
TEST(PriceListEndToEnd, EveryFormWritesExactlyTheListsItems) {
    // As the register gives its numbers back: 1234.50 went out, 1234.5 is what it holds.
    const QString items = QStringLiteral(
        "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n"
        "7\tМолоко 3,2%\t65.5\t1\t2\t1\t0\t0\n"
        "45\tСыр «Российский», весовой\t12345.0\t1\t2\t1\t0\t0\n"
        "123\tВода «Родник» 0,5 л\t1234.5\t1\t2\t1\t0\t0\n"
        "124\tСок яблочный прямого отжима\t89.9\t1\t2\t1\t0\t0\n");
    for (const char* file :
         {"price_list.xlsx", "price_list.xls", "price_list.ods", "price_list_html.xls",
          "price_list_1251.csv", "price_list_title_comma_1251.csv"}) {
        SCOPED_TRACE(file);
        // A new emulator for each file: items left by the previous file could otherwise make a
        // write that did nothing look right.
        EmulatorProcess reg({});
        const CliRun write =
            runCli(QStringList{"-a", at(reg), "write", "--no-backup", fixture(file)} + kFill);
        // ASSERT leaves the whole test, so after a failed write the remaining files are not tried.
        ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
        // The mapping goes to standard error. It names the header and the letter found for code,
        // name and price, then the filled columns with their values.
        EXPECT_TRUE(write.err.contains(QStringLiteral(
            "столбцы: код ← «Код» (C), название ← «Наименование» (B), цена ← «Цена» (E); нет в "
            "файле: отдел = 1, группа = 2, налог = 1, кол-во = 0, признак = 0")))
            << write.err.toStdString();
        EXPECT_TRUE(
            write.err.contains(QStringLiteral("пропущено строк без кода: 3 (строки 5, 8, 11)")));
        // The whole output is compared, so an item too many, such as one made from a skipped row,
        // fails as surely as a missing one.
        EXPECT_EQ(runCli({"-a", at(reg), "read"}).out, items);
    }
}

// The first half converts without any register; the second plans a write against one.
TEST(PriceListEndToEnd, ColumnsNamedOutrightAndTheDryRun) {
    // The barcode taken for the name: the mapping is the technician's, not the headers'.
    const CliRun convert = runCli({"convert", fixture("price_list.xlsx"), "--columns",
                                   "код=C,название=F,цена=E", "--fill", "отдел=3"});
    ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    // Only отдел got a value here, so the other four absent columns are listed by name alone.
    EXPECT_TRUE(convert.err.contains(QStringLiteral(
        "столбцы: код ← «Код» (C), название ← «Штрихкод» (F), цена ← «Цена» (E); нет в файле: "
        "отдел = 3, группа, налог, кол-во, признак")))
        << convert.err.toStdString();
    // No register is involved, so the price keeps the file's spelling 1234.50. The four tabs after
    // 3 stand before the four columns left empty.
    EXPECT_TRUE(convert.out.contains(QStringLiteral("\n123\t4600000000012\t1234.50\t3\t\t\t\t\n")))
        << convert.out.toStdString();

    EmulatorProcess reg({"--items", "2"});
    // The skipped rows are reported for a dry run too, and the plan itself comes on standard
    // output.
    const CliRun plan = runCli(
        QStringList{"-a", at(reg), "write", "--dry-run", fixture("price_list_1251.csv")} + kFill);
    EXPECT_EQ(plan.exitCode, 0) << plan.err.toStdString();
    EXPECT_TRUE(plan.err.contains(QStringLiteral("пропущено строк без кода: 3")));
    EXPECT_TRUE(plan.out.contains(QStringLiteral("123"))) << plan.out.toStdString();
}

// Each case is refused before any output: exit code 2, the reason on standard error, nothing on
// standard output.
TEST(PriceListEndToEnd, OptionsItCannotTake) {
    // A fill is refused for a column the file has, for an unknown column, for the code and for an
    // empty value. Отдел after отдел counts as the same column given twice, so case doesn't
    // matter, and the message quotes the second spelling.
    const struct {
        QStringList options;
        const char* reason;
    } cases[] = {
        {{"--fill", "цена=5"}, "значение для столбца «цена» не нужно: он есть в файле (E)"},
        {{"--fill", "цвет=5"}, "--fill цвет=5: нужно СТОЛБЕЦ=ЗНАЧЕНИЕ"},
        {{"--fill", "код=5"}, "код каждого товара берётся только из файла"},
        {{"--fill", "отдел="}, "--fill отдел=: нет значения"},
        {{"--fill", "отдел=1", "--fill", "Отдел=2"}, "значение столбца «Отдел» задано дважды"},
        {{"--columns", "название=B"}, "--columns не указано, в каком столбце файла код"},
        {{"--columns", "код=7"}, "«7»: столбец файла указывается буквами"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const CliRun run = runCli(QStringList{"convert", fixture("price_list.ods")} + c.options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

}  // namespace
