#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "tests/cli/CliProcess.h"
#include "tests/support/EmulatorProcess.h"

using namespace korslenta::testing;
using korslenta::emulator::testing::EmulatorProcess;

namespace {

// The emulator's address as the command line takes it.
QString at(const EmulatorProcess& reg) {
    return QString::fromStdString(reg.address());
}

}  // namespace

namespace {

// An address where nothing listens: a port taken and released again.
QString deadAddress() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("127.0.0.1:%1").arg(s.serverPort());
}

QStringList lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST(CliEndToEnd, StateNamesModelAndSerial) {
    EmulatorProcess reg({"--model", "Лента-Т", "--serial", "ПБ00000042"});
    // Global options go before or after the command.
    for (const QStringList& args :
         {QStringList{"-a", at(reg), "state"},
          QStringList{"state", "-a", at(reg), "--connect-timeout", "2"}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, at(reg) + "\tЛента-Т\tПБ00000042\n");
    }
}

TEST(CliEndToEnd, WrittenItemsReadBackIdentical) {
    EmulatorProcess source({"--items", "300"});
    const CliRun read = runCli({"-a", at(source), "read"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    ASSERT_EQ(lines(read.out).size(), 301);

    EmulatorProcess target({});
    const CliRun write = runCli({"-a", at(target), "write", "-"}, read.out.toUtf8());
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_EQ(write.out, at(target) + "\tзавершено\n");

    const CliRun back = runCli({"-a", at(target), "read"});
    EXPECT_EQ(back.out, read.out);

    // Through a workbook file as well.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("items.xlsx");
    ASSERT_EQ(runCli({"-a", at(target), "read", "-o", file}).exitCode, 0);
    EmulatorProcess third({});
    ASSERT_EQ(runCli({"-a", at(third), "write", file}).exitCode, 0);
    EXPECT_EQ(runCli({"-a", at(third), "read"}).out, read.out);
}

TEST(CliEndToEnd, OneDeadRegisterFailsOnlyItself) {
    EmulatorProcess a({"--items", "5"});
    EmulatorProcess b({"--items", "7"});
    const QString dead = deadAddress();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("t.tsv");
    const CliRun run = runCli(
        {"--connect-timeout", "1", "-a", at(a), "-a", dead, "-a", at(b), "read", "-o", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(dead + ": Нет связи с РРО")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(at(a) + ":"));
    QFile fa(QDir(dir.path()).filePath("t-" + QString(at(a)).replace(':', '_') + ".tsv"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(lines(QString::fromUtf8(fa.readAll())).size(), 6);
}

TEST(CliEndToEnd, DeleteAllNeedsYes) {
    EmulatorProcess reg({"--items", "3"});
    const CliRun refused = runCli({"-a", at(reg), "delete-all"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 4);
    EXPECT_EQ(runCli({"-a", at(reg), "delete-all", "--yes"}).exitCode, 0);
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 1);
}

TEST(CliEndToEnd, DigestProtectedRegister) {
    EmulatorProcess reg({"--auth", "digest", "--user", "4", "--password", "5", "--items", "2"});
    EXPECT_EQ(runCli({"-a", at(reg), "--user", "4", "--password", "5", "read"}).exitCode, 0);
    const CliRun wrong = runCli({"-a", at(reg), "--user", "4", "--password", "6", "read"});
    EXPECT_EQ(wrong.exitCode, 1);
    const CliRun write = runCli(
        {"-a", at(reg), "--user", "4", "--password", "5", "write", "-"},
        "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n900\tЧай\t5\t1\t1\t1\t0\t0\n");
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
}

TEST(CliEndToEnd, BadFileIsRefusedBeforeAnythingIsSent) {
    EmulatorProcess reg({"--items", "1"});
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("broken.xlsx");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 this is not a workbook");
    f.close();
    const CliRun run = runCli({"-a", at(reg), "write", file});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("broken.xlsx")) << run.err.toStdString();
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 2);
    EXPECT_EQ(runCli({"-a", at(reg), "frobnicate"}).exitCode, 2);
}

TEST(CliEndToEnd, FileThatWouldSendNothingFailsAndNamesTheRow) {
    EmulatorProcess reg({"--items", "1"});
    // The address after the command leaves the file to it.
    const CliRun run =
        runCli({"write", "-a", at(reg), "-"}, "код\tназвание\n5\tЧай\n\tКофе без кода\n7\tСахар\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("в строке 3 файла нет кода")) << run.err.toStdString();
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 2);  // nothing was sent
}

TEST(CliEndToEnd, RefusedRecordsGiveExitOne) {
    EmulatorProcess reg({});
    const QByteArray bad =
        "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n1\tЧай\tabc\t1\t1\t1\t0\t0\n";
    const CliRun run = runCli({"-a", at(reg), "--json", "write", "-"}, bad);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("\"ok\":false")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Неверный параметр")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\"refusals\":[{\"code\":\"1\",\"error\":\"xC2\"}]"))
        << run.out.toStdString();
}
