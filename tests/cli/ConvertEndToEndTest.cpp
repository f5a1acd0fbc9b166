// korslenta-cli convert: the table an import gives, without a register.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/cli/CliProcess.h"

using namespace korslenta::testing;

namespace {

QString fixture(const char* name) {
    return QStringLiteral(KORSLENTA_WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Convert, RoundTripsThroughEveryOutputAndSortsLikeTheImport) {
    QTemporaryDir dir;
    const CliRun tsv = runCli({"convert", fixture("ru_excel_1251.csv")});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err.toStdString();
    EXPECT_EQ(tsv.out,
              QStringLiteral("код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n"
                             "7\t\"Сыр\nРоссийский\"\t\t\t\t\t\t\n"
                             "0042\tМолоко, 1 л\t89\t\t\t\t\t\n"
                             "101\t\"Хлеб \"\"Бородинский\"\"; нарезка\"\t45,5\t\t\t\t\t\n"));
    // A line break inside a cell survives .xlsx, .csv and .tsv, the latter two between quotes.
    const QString xlsx = dir.filePath(QStringLiteral("items.xlsx"));
    ASSERT_EQ(runCli({"convert", fixture("ru_excel_1251.csv"), "-o", xlsx}).exitCode, 0);
    EXPECT_EQ(runCli({"convert", xlsx}).out, tsv.out);
    // xlsx -> tsv -> xlsx: the same table.
    const CliRun original = runCli({"convert", fixture("openpyxl.xlsx")});
    ASSERT_EQ(original.exitCode, 0) << original.err.toStdString();
    const QString tsvFile = dir.filePath(QStringLiteral("items.tsv"));
    ASSERT_EQ(runCli({"convert", fixture("openpyxl.xlsx"), "-o", tsvFile}).exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(contentOf(tsvFile)), original.out);
    const QString again = dir.filePath(QStringLiteral("again.xlsx"));
    ASSERT_EQ(runCli({"convert", tsvFile, "-o", again}).exitCode, 0);
    EXPECT_EQ(runCli({"convert", again}).out, original.out);
    // CSV as Russian Excel reads it: UTF-8 with its mark, ";" between fields.
    const QString csv = dir.filePath(QStringLiteral("items.csv"));
    ASSERT_EQ(runCli({"convert", xlsx, "-o", csv}).exitCode, 0);
    EXPECT_TRUE(contentOf(csv).startsWith("\xEF\xBB\xBF\xD0\xBA\xD0\xBE\xD0\xB4;"));
    EXPECT_EQ(runCli({"convert", csv}).out, tsv.out);
}

TEST(Convert, ExitCodesAndReasonsAsTheWriteGivesThem) {
    QTemporaryDir dir;
    const QString png = writeFile(dir.filePath(QStringLiteral("picture.xlsx")),
                                  QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    const CliRun picture = runCli({"convert", png});
    EXPECT_EQ(picture.exitCode, 2);
    EXPECT_TRUE(
        picture.err.contains(QStringLiteral("файл не прочитан: файл не является книгой: "
                                            "это рисунок PNG")))
        << picture.err.toStdString();
    // A row without a code stops a write: the table is shown, the reason given, exit 1.
    const CliRun gap = runCli({"convert", fixture("typed.xls")});
    EXPECT_EQ(gap.exitCode, 1);
    EXPECT_TRUE(gap.out.startsWith(QStringLiteral("код\t")));
    EXPECT_TRUE(gap.err.contains(QStringLiteral("нет кода"))) << gap.err.toStdString();
    const CliRun unknown =
        runCli({"convert", fixture("typed.xlsx"), "-o", dir.filePath(QStringLiteral("x.pdf"))});
    EXPECT_EQ(unknown.exitCode, 2);
}

}  // namespace
