/*
 * Tables built in memory are written as tab-separated text or CSV, and the exact characters are
 * compared or the text is read back into a grid and matched cell by cell. Row 0 of a table holds
 * the headers and items start at row 1, so the count handed to the writers leaves the header out.
 * The later tests run a job over several addresses on a limited number of threads and derive one
 * file name per address.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <atomic>
#include <thread>

#include "cli/Fleet.h"
#include "cli/TableFile.h"
#include "cli/TextTable.h"
#include "table/ItemTable.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;
using namespace korslenta::cli;

TEST(CliText, TableToTsvAndCsv) {
    ItemTable t;
    appendHeaders(t);
    const QStringList row = {"12", "Хлеб, \"белый\"", "10,5", "1", "", "2", "0", "0"};
    for (int c = 0; c < 8; ++c) t.setText(c, 1, row[c]);
    // A tab-separated line quotes the name for its inner quotes, which are doubled, while 10,5
    // stays bare because a comma separates nothing here.
    EXPECT_EQ(tableToTsv(t, 1),
              "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n12\t\"Хлеб, "
              "\"\"белый\"\"\"\t10,5\t1\t\t2\t0\t0\n");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, t, 1);
    const QByteArray csv = buffer.data();
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // With the comma as separator the price needs quotes too, and the empty fifth cell leaves two
    // commas side by side.
    EXPECT_TRUE(csv.endsWith(QString("12,\"Хлеб, \"\"белый\"\"\",\"10,5\",1,,2,0,0\n").toUtf8()));
}

// Every file we write reads back as it was, through the workbook import and, for the text on
// standard output, through the write's own reading.
TEST(CliText, WhatWeWriteReadsBackEqual) {
    const QStringList names = {
        "\"Российский\" в начале",
        "в конце \"",
        "\"",
        "\"\"",
        "таб\tв середине",
        "точка; с запятой",
        "запятая, тоже",
        "строка\nвторая",
        "\nс переноса",
        "cr\rодин",
        "  пробелы  ",
        "=1+1",
        "'апостроф",
        "\"a\"\tb;c,d\ne",
    };
    ItemTable t;
    appendHeaders(t);
    for (int r = 0; r < names.size(); ++r) {
        t.setText(0, r + 1, QString::number(r + 1));
        t.setText(1, r + 1, names[r]);
        // Taken from the other end of the list: of 14 names, row 1 gets the first in column 1 and
        // the fourteenth here, so no row holds the same text twice.
        t.setText(7, r + 1, names[names.size() - 1 - r]);  // the line's last field too
    }
    const int items = int(names.size());
    const auto check = [&](const WorkbookGrid& grid, const char* what) {
        SCOPED_TRACE(what);
        // A wrong row count leaves only this lambda, before any cell is looked up, and the
        // remaining formats are still checked.
        ASSERT_EQ(grid.rows, items + 1);
        for (int r = 0; r <= items; ++r)
            for (int c = 0; c < 8; ++c) EXPECT_EQ(grid.at(r, c), t.text(c, r)) << r << ":" << c;
    };
    const auto written = [&](auto write) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        return buffer.data();
    };
    const ValueTextFormat format;
    // The reader is handed bytes and a value format but no separator, so it has to tell tabs,
    // commas and semicolons apart from the content itself.
    check(readWorkbookContent(written([&](QIODevice& out) { writeTsv(out, t, items); }), format),
          "tsv");
    check(readWorkbookContent(written([&](QIODevice& out) { writeCsv(out, t, items); }), format),
          "csv ,");
    check(readWorkbookContent(written([&](QIODevice& out) { writeCsv(out, t, items, u';'); }),
                              format),
          "csv ;");
    check(tsvToGrid(QString::fromUtf8(tableToTsv(t, items))), "standard output");
}

TEST(CliText, TsvToGridKeepsHeaderRowAndWidensRaggedLines) {
    // The widest line, 1 with its four fields, sets the width; the shorter ones read as empty
    // beyond their end, and the blank last line adds no row.
    const WorkbookGrid g = tsvToGrid("код\tназвание\r\n1\tA\t\textra\n2\n\n");
    ASSERT_EQ(g.rows, 3);
    ASSERT_EQ(g.cols, 4);
    EXPECT_EQ(g.at(0, 1), "название");
    EXPECT_EQ(g.at(1, 3), "extra");
    EXPECT_EQ(g.at(2, 0), "2");
    EXPECT_EQ(g.at(2, 1), "");
    EXPECT_THROW(tsvToGrid("\n\n"), std::runtime_error);
}

TEST(CliFleet, RunsInParallelKeepsOrderAndTurnsExceptionsIntoErrors) {
    std::atomic<int> running{0}, peak{0};
    const QStringList addresses = {"a", "b", "c", "d", "e"};
    const auto results = runOnRegisters(addresses, 3, [&](const QString& a) {
        const int now = ++running;
        peak = std::max(peak.load(), now);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Counted down before the throw, or the failing address would stay in the count and push
        // the peak up for those after it.
        --running;
        if (a == "c") throw std::runtime_error("сломался");
        RegisterResult r;
        r.output = a;
        return r;
    });
    ASSERT_EQ(results.size(), 5u);
    // The job fills in only the output, so the address comes from runOnRegisters, also for the job
    // that threw.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(results[i].address, addresses[i]);
    EXPECT_FALSE(results[2].ok);
    EXPECT_EQ(results[2].errors, QStringList{"сломался"});
    EXPECT_EQ(results[4].output, "e");
    EXPECT_LE(peak.load(), 3);
    EXPECT_GE(peak.load(), 2);
}

TEST(CliFileNames, OneFilePerRegister) {
    EXPECT_EQ(perRegisterFileName("out.xlsx", "10.0.0.5:8080"), "out-10.0.0.5_8080.xlsx");
    EXPECT_EQ(perRegisterFileName("/tmp/x/table.csv", "host"), "/tmp/x/table-host.csv");
}
