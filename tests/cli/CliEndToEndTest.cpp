/*
 * Runs the built command-line tool as a child process and checks its exit status, standard output
 * and standard error. Tests that need a register start their own emulators, pass each address to
 * -a through at(), and read the table back with another run of the tool to see what the register
 * really holds. Status 0 stands for finished work, 1 for a register or table content that failed,
 * 2 for arguments or files refused up front. A table is printed with a header line, so expected
 * line counts are the number of items plus one. No test depends on another having run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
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
    // Port 0 lets the system choose a free port. The address text is built while the server still
    // listens; its destructor then closes the socket, so a later connection finds nobody there.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("127.0.0.1:%1").arg(s.serverPort());
}

QStringList lines(const QString& text) {
    // Skipping empty parts drops the piece after the final newline, so "a\nb\n" counts as two
    // lines, not three.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

// One register gives one line of address, model and serial, separated by tabs, wherever the
// options stand.
TEST(CliEndToEnd, StateNamesModelAndSerial) {
    EmulatorProcess reg({"--model", "Лента-Т", "--serial", "ПБ00000042"});
    // Global options go before or after the command.
    for (const QStringList& args : {QStringList{"-a", at(reg), "state"},
                                    QStringList{"state", "-a", at(reg), "--connect-timeout", "2"},
                                    // A register named twice is asked once.
                                    QStringList{"-a", at(reg), "-a", at(reg), "state"}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The whole output is compared, so a repeated line for the address given twice would fail
        // the third case.
        EXPECT_EQ(run.out, at(reg) + "\tЛента-Т\tПБ00000042\n");
    }
}

TEST(CliEndToEnd, WrittenItemsReadBackIdentical) {
    EmulatorProcess source({"--items", "300"});
    const CliRun read = runCli({"-a", at(source), "read"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    // 300 items and the header. This is an ASSERT because everything below feeds on this text.
    ASSERT_EQ(lines(read.out).size(), 301);

    // A write leaves items that are missing from its input in place, so the tables can only match
    // if the target holds none of its own.
    EmulatorProcess target({});
    // The argument "-" takes the table from standard input; runCli writes the bytes and closes the
    // channel, which gives the tool its end of input.
    const CliRun write = runCli({"-a", at(target), "write", "-"}, read.out.toUtf8());
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_EQ(write.out, at(target) + "\tзавершено\n");

    const CliRun back = runCli({"-a", at(target), "read"});
    // Comparing the text rather than the count also covers row order, number format and the
    // header.
    EXPECT_EQ(back.out, read.out);

    // Through a workbook file as well.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("items.xlsx");
    ASSERT_EQ(runCli({"-a", at(target), "read", "-o", file}).exitCode, 0);
    // A fresh register, so whatever it reads back can only have come from the workbook.
    EmulatorProcess third({});
    ASSERT_EQ(runCli({"-a", at(third), "write", file}).exitCode, 0);
    EXPECT_EQ(runCli({"-a", at(third), "read"}).out, read.out);
}

TEST(CliEndToEnd, OneDeadRegisterFailsOnlyItself) {
    EmulatorProcess a({"--items", "5"});
    EmulatorProcess b({"--items", "7"});
    // The dead address goes between the two live ones, so a run that stopped at the first failure
    // would never reach the last.
    const QString dead = deadAddress();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("t.tsv");
    const CliRun run = runCli(
        {"--connect-timeout", "1", "-a", at(a), "-a", dead, "-a", at(b), "read", "-o", file});
    // One failed register is enough for status 1, even though the others were read.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(dead + ": Нет связи с РРО")) << run.err.toStdString();
    // Error lines start with the address and a colon, so this shows that the live register has no
    // complaint against it.
    EXPECT_FALSE(run.err.contains(at(a) + ":"));
    QFile fa(QDir(dir.path()).filePath("t-" + QString(at(a)).replace(':', '_') + ".tsv"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(lines(QString::fromUtf8(fa.readAll())).size(), 6);
}

TEST(CliEndToEnd, DeleteAllNeedsYes) {
    EmulatorProcess reg({"--items", "3"});
    const CliRun refused = runCli({"-a", at(reg), "delete-all"});
    EXPECT_EQ(refused.exitCode, 2);
    // Still three items and the header: the refusal left the table alone.
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 4);
    EXPECT_EQ(runCli({"-a", at(reg), "delete-all", "--yes"}).exitCode, 0);
    // Only the header is left once the deletion is confirmed.
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 1);
}

TEST(CliEndToEnd, DigestProtectedRegister) {
    EmulatorProcess reg({"--auth", "digest", "--user", "4", "--password", "5", "--items", "2"});
    // The baseline: with the right password the read works, so the failure below is due to the
    // password alone.
    EXPECT_EQ(runCli({"-a", at(reg), "--user", "4", "--password-file", passwordFile("5"), "read"})
                  .exitCode,
              0);
    const CliRun wrong =
        runCli({"-a", at(reg), "--user", "4", "--password-file", passwordFile("6"), "read"});
    // Status 1 and not 2: the arguments are well formed, and it is the register that turns the
    // password down.
    EXPECT_EQ(wrong.exitCode, 1);
    // The password from the first line of standard input, the items from its rest.
    const CliRun bothFromStdin =
        runCli({"-a", at(reg), "--user", "4", "--password-file", "-", "write", "-"},
               "5\nкод\tназвание\tцена\tотдел\tгруппа\tналог\tкол-"
               "во\tпризнак\n902\tСок\t3\t1\t1\t1\t0\t0\n");
    EXPECT_EQ(bothFromStdin.exitCode, 0) << bothFromStdin.err.toStdString();
    // The password from standard input, the items from a file.
    QTemporaryDir dir;
    const QString items =
        writeFile(QDir(dir.path()).filePath("items.csv"),
                  "код,название,цена,отдел,группа,налог,кол-во,признак\n901,Кофе,7,1,1,1,0,0\n");
    // Standard input holds nothing but the password here, since the items are named by path.
    const CliRun fromStdin =
        runCli({"-a", at(reg), "--user", "4", "--password-file", "-", "write", items}, "5\n");
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err.toStdString();
    // Zero is the lowest pause the option accepts; the refusals test below shows its range as 0 to
    // 60000.
    const CliRun write = runCli(
        {"-a", at(reg), "--user", "4", "--password-file", passwordFile("5"), "--digest-pause", "0",
         "write", "-"},
        "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n900\tЧай\t5\t1\t1\t1\t0\t0\n");
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
}

// Secrets stay off the command line, and an address is an address: each refusal comes before
// anything is sent, as a usage error that says why.
TEST(CliEndToEnd, RefusalsBeforeAnythingIsSent) {
    EmulatorProcess reg({"--items", "2"});
    // passwordFile() makes the file readable by its owner only; the next call widens it to group
    // and others, which is what the tool must refuse.
    const QString open = passwordFile("0");
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    struct Case {
        QStringList arguments;
        // A fragment expected somewhere in standard error, not the whole message.
        const char* says;
    };
    const Case cases[] = {
        {{"-a", at(reg), "--password", "0", "read"}, "(ps)"},
        {{"--password", "0", "discover", "127.0.0.1"}, "(ps)"},
        {{"-a", at(reg), "--password-file", open, "read"}, "chmod 600"},
        {{"-a", at(reg), "--password-file", "/nonexistent/password", "read"},
         "файл пароля /nonexistent/password не прочитан: нет такого файла или папки"},
        {{"-A", "/nonexistent/registers", "state"}, "нет такого файла или папки"},
        {{"-a", at(reg), "--password-file", passwordFile(""), "read"}, "пароль пуст"},
        {{"-a", at(reg), "--read-timeout", "1e300", "read"}, "нужно число секунд от 0,1"},
        {{"-a", at(reg), "--connect-timeout", "inf", "read"}, "нужно число секунд от 0,1"},
        {{"-a", at(reg), "--answer-timeout", "nan", "read"}, "нужно число секунд от 0,1"},
        {{"-a", at(reg), "--digest-pause", "-1", "write", "-"}, "от 0 до 60000"},
        {{"-a", "127.1:" + QString::number(reg.port()), "read"}, "неверный адрес РРО: 127.1:"},
        {{"-a", at(reg) + "/x", "read"}, "неверный адрес РРО: "},
        {{"-a", "127.0.0.1:99999", "read"}, "неверный порт: 99999"},
        {{"-a", "[::1]:0", "state"}, "неверный порт: 0"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        // The expected fragments are UTF-8 bytes with Cyrillic in them, hence the explicit
        // conversion.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
    QTemporaryDir dir;
    const QString list =
        writeFile(QDir(dir.path()).filePath("regs.txt"), at(reg).toUtf8() + "\n192.168.1:80\n");
    const CliRun fromFile = runCli({"-A", list, "state"});
    EXPECT_EQ(fromFile.exitCode, 2);
    EXPECT_TRUE(fromFile.err.contains("строка 2: неверный адрес РРО: 192.168.1:80"))
        << fromFile.err.toStdString();
    // The good first register printed no state either: the whole list is checked before any
    // register is asked.
    EXPECT_EQ(fromFile.out, "");
}

// A register that stops answering in the middle of a write: the write ends after two silent
// batches, says how far it got and which adds may have arrived, and exits 1.
TEST(CliEndToEnd, ADeadRegisterEndsTheWriteSoon) {
    // Two requests are answered before the silence: the write's own read of the table and its
    // first batch. The --no-backup below matters, because a backup would use up one of them.
    EmulatorProcess reg({"--fault", "hang", "--fault-after", "2"});
    QByteArray items = "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n";
    // 1000 rows make the 10 batches named in the progress message, 100 rows each.
    for (int code = 1; code <= 1000; ++code)
        items += QByteArray::number(code) + "\tТовар\t1\t1\t1\t1\t0\t0\n";
    QElapsedTimer timer;
    timer.start();
    const CliRun run =
        runCli({"-a", at(reg), "--read-timeout", "0.5", "write", "--no-backup", "-"}, items);
    EXPECT_LT(timer.elapsed(), 5000);  // two read limits and the start, not eight more batches
    EXPECT_EQ(run.exitCode, 1);
    // This word is what a completed write prints, so it must not appear after a partial one.
    EXPECT_FALSE(run.out.contains("завершено")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("РРО перестал отвечать: записано пакетов 1 из 10"));
    // A batch without an answer may still have been stored, so the message must leave that open
    // and point to a way to find out.
    EXPECT_TRUE(run.err.contains("ответ РРО на пакет не получен: записи могли быть добавлены"));
    EXPECT_TRUE(run.err.contains("write --verify")) << run.err.toStdString();
}

TEST(CliEndToEnd, BadFileIsRefusedBeforeAnythingIsSent) {
    EmulatorProcess reg({"--items", "1"});
    QTemporaryDir dir;
    // The bytes begin with the ZIP signature that a real .xlsx has, so the refusal has to come
    // from reading the content, not from a look at the first bytes.
    const QString file =
        writeFile(QDir(dir.path()).filePath("broken.xlsx"), "PK\x03\x04 this is not a workbook");
    const CliRun run = runCli({"-a", at(reg), "write", file});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("broken.xlsx")) << run.err.toStdString();
    // The one item and the header, as before the refused write.
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 2);
    EXPECT_EQ(runCli({"-a", at(reg), "frobnicate"}).exitCode, 2);
}

TEST(CliEndToEnd, FileThatWouldSendNothingFailsAndNamesTheRow) {
    EmulatorProcess reg({"--items", "1"});
    // The address after the command leaves the file to it.
    const CliRun run =
        runCli({"write", "-a", at(reg), "-"}, "код\tназвание\n5\tЧай\n\tКофе без кода\n7\tСахар\n");
    // The rows with codes 5 and 7 are good, yet one row without a code stops the whole write.
    EXPECT_EQ(run.exitCode, 1);
    // Rows are counted as in the file, header included: the header is 1, code 5 is 2, the row
    // without a code is 3.
    EXPECT_TRUE(run.err.contains("в строке 3 файла нет кода")) << run.err.toStdString();
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 2);  // nothing was sent
}

TEST(CliEndToEnd, RefusedRecordsGiveExitOne) {
    // Room for a single item: code 1 fills the table and code 2 is refused.
    EmulatorProcess reg({"--max-items", "1"});
    const QByteArray two =
        "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n"
        "1\tЧай\t1\t1\t1\t1\t0\t0\n2\tКофе\t1\t1\t1\t1\t0\t0\n";
    const CliRun run = runCli({"-a", at(reg), "--json", "write", "-"}, two);
    // A partly accepted write still counts as failed.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("\"ok\":false")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Ошибка ( x3E )")) << run.out.toStdString();
    // The refusal is tied to the code of its item, so a script can tell which row did not get in.
    EXPECT_TRUE(run.out.contains("\"refusals\":[{\"code\":\"2\",\"error\":\"x3E\"}]"))
        << run.out.toStdString();
    // A number cell holding no number sends nothing and names the cell.
    const QByteArray bad =
        "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n3\tЧай\tabc\t1\t1\t1\t0\t0\n";
    const CliRun stopped = runCli({"-a", at(reg), "write", "--no-backup", "-"}, bad);
    EXPECT_EQ(stopped.exitCode, 1);
    // This message counts table rows without the header, so the only item is row 1.
    EXPECT_TRUE(stopped.err.contains("строка 1, цена «abc»: не число"))
        << stopped.err.toStdString();
    // Code 1 from the first write and the header; neither the refused code 2 nor the stopped code
    // 3 is there.
    EXPECT_EQ(lines(runCli({"-a", at(reg), "read"}).out).size(), 2);
}

TEST(CliEndToEnd, HelpAndUsageErrorsSpeakRussian) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Программирует таблицу товаров")) << help.out.toStdString();
    // The last label also fixes the range and the default of 8 shown for --jobs.
    for (const char* label : {"Использование: korslenta-cli [ПАРАМЕТРЫ] КОМАНДА",
                              "Параметры:", "Команды:", "-j,--jobs ЧИСЛО, от 1 до 256=8"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(label))) << label;
    const CliRun writeHelp = runCli({"write", "--help"});
    EXPECT_TRUE(writeHelp.out.contains("ФАЙЛ ТЕКСТ обязательно")) << writeHelp.out.toStdString();

    // Each kind of usage error: exit status 2, one Russian line and where the help is.
    struct Case {
        QStringList arguments;
        // The complete first line of standard error, compared for equality.
        const char* line;
    };
    // No register is named in these cases, as the arguments are refused before one is needed.
    // Options are reported by their long names even when given short: -o appears as --output, -j
    // as --jobs.
    const Case cases[] = {
        {{"state", "--bogus"}, "korslenta-cli: неизвестный параметр --bogus"},
        {{"state", "extra"}, "korslenta-cli: лишний аргумент extra"},
        {{"frobnicate"}, "korslenta-cli: неизвестная команда frobnicate"},
        {{}, "korslenta-cli: не указана команда"},
        {{"read", "-o"}, "korslenta-cli: у параметра --output нет значения"},
        {{"write"}, "korslenta-cli: не указан обязательный аргумент ФАЙЛ"},
        {{"-j", "300", "state"},
         "korslenta-cli: значение параметра --jobs вне допустимого: нужно число от 1 до 256, а "
         "дано «300»"},
        {{"--connect-timeout", "-1", "state"},
         "korslenta-cli: значение параметра --connect-timeout вне допустимого: нужно число "
         "секунд от 0,1 до 86400, а дано «-1»"},
        {{"discover", "10.0.0.1", "--port", "x"},
         "korslenta-cli: значение параметра --port вне допустимого: нужно число от 1 до 65535, "
         "а дано «x»"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.line;
        EXPECT_EQ(run.out, "");
        const QStringList err = lines(run.err);
        // ASSERT rather than EXPECT, since both lines are indexed below.
        ASSERT_EQ(err.size(), 2) << run.err.toStdString();
        EXPECT_EQ(err[0], QString::fromUtf8(c.line));
        EXPECT_TRUE(err[1].startsWith("Справка: korslenta-cli")) << err[1].toStdString();
    }

    // Refusals before anything is sent are Russian too.
    const CliRun several = runCli({"-a", "127.0.0.1:1", "-a", "127.0.0.1:2", "read"});
    EXPECT_EQ(several.exitCode, 2);
    // Two tables on one standard output could not be told apart, so a file or --json is required.
    // This refusal is a single line, without the program name or the pointer to the help.
    EXPECT_EQ(several.err, "чтение нескольких РРО требует -o ФАЙЛ (или --json)\n");
}
