// korslenta-cli: the register commands of the window for scripts and for many registers at once.
#include <CLI/CLI.hpp>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "cli/AddressFile.h"
#include "cli/ConvertCommand.h"
#include "cli/DiscoverCommand.h"
#include "cli/Fleet.h"
#include "cli/PrintLine.h"
#include "cli/Progress.h"
#include "cli/RegisterJobs.h"
#include "cli/TextTable.h"
#include "core/Settings.h"
#include "startup/HeapReserve.h"
#include "table/ItemTable.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;
using namespace korslenta::cli;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRegisterFailed = 1;
constexpr int kExitUsage = 2;

struct Options {
    std::vector<std::string> addresses;
    std::vector<std::string> addressFiles;
    std::string user;
    std::string password;
    double connectTimeout = 0;
    double readTimeout = 0;
    double answerTimeout = 0;
    int jobs = 8;
    bool verbose = false;
    bool json = false;
    std::string outputFile;
    std::string inputFile;
    bool yes = false;
    bool dryRun = false;
    bool verify = false;
    bool noBackup = false;
    int keep = 0;
    std::string restoreFile;
};

RegisterSettings settingsFrom(const Options& o) {
    RegisterSettings s = RegisterSettings::fromEnvironment();
    if (!o.user.empty()) s.user = QString::fromStdString(o.user);
    if (!o.password.empty()) s.password = QString::fromStdString(o.password);
    if (o.connectTimeout > 0)
        s.connectTimeout =
            std::chrono::milliseconds(static_cast<long long>(o.connectTimeout * 1000));
    if (o.readTimeout > 0)
        s.readTimeout = std::chrono::milliseconds(static_cast<long long>(o.readTimeout * 1000));
    if (o.answerTimeout > 0)
        s.answerTimeout = std::chrono::milliseconds(static_cast<long long>(o.answerTimeout * 1000));
    return s;
}

QStringList addressesFrom(const Options& o) {
    QStringList list;
    for (const std::string& a : o.addresses) list << QString::fromStdString(a);
    for (const std::string& f : o.addressFiles) list << readAddressFile(QString::fromStdString(f));
    if (list.isEmpty() && o.addressFiles.empty()) list << readAddress(QDir::currentPath());
    return list;
}

// The items to write: a workbook or CSV file as the window's import reads it, or tab-separated
// text with a header line on standard input.
WorkbookGrid loadItems(const std::string& input) {
    if (input == "-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw std::runtime_error("standard input cannot be read");
        return tsvToGrid(QString::fromUtf8(in.readAll()));
    }
    return readWorkbook(QString::fromStdString(input));
}

int report(const std::vector<RegisterResult>& results, bool json) {
    int status = kExitOk;
    for (const RegisterResult& r : results) {
        if (!r.ok) status = kExitRegisterFailed;
        if (json) {
            QJsonObject o = r.json;
            o[QStringLiteral("address")] = r.address;
            o[QStringLiteral("ok")] = r.ok;
            o[QStringLiteral("errors")] = QJsonArray::fromStringList(r.errors);
            o[QStringLiteral("notes")] = QJsonArray::fromStringList(r.notes);
            printLine(stdout, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        } else {
            const QByteArray out = r.output.toUtf8();
            std::fwrite(out.constData(), 1, out.size(), stdout);
        }
        for (const QString& n : r.notes) printLine(stderr, r.address + QStringLiteral(": ") + n);
        for (const QString& e : r.errors) printLine(stderr, r.address + QStringLiteral(": ") + e);
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    reserveHeapForTables();
    Options o;

    CLI::App app{"Programs the PLU table of fiscal cash registers (РРО) over their HTTP interface.",
                 "korslenta-cli"};
    app.require_subcommand(1);
    // The global options are taken after the subcommand too ("state -a 10.0.0.5").
    app.fallthrough();
    app.footer(
        "Global options go before or after the command: both of these work.\n"
        "  korslenta-cli -a 192.168.0.2 state\n"
        "  korslenta-cli state -a 192.168.0.2\n"
        "Examples:\n"
        "  korslenta-cli -a 10.0.0.5 -a 10.0.0.6 write items.xlsx\n"
        "  korslenta-cli -a 10.0.0.5:8080 read -o table.xlsx\n"
        "Exit status: 0 when every register did everything, 1 when a register failed or refused "
        "records,\n"
        "2 for usage errors or a file that cannot be read (nothing is sent then).");
    app.add_option("-a,--address", o.addresses,
                   "Register address (host or host:port); repeat for several registers. Default: "
                   "IP of prog.ini "
                   "in the current directory, else 192.168.0.2")
        // One address per -a, so that "write -a HOST FILE" leaves FILE to the command.
        ->allow_extra_args(false);
    app.add_option("-A,--address-file", o.addressFiles,
                   "File of register addresses, one a line (# comments; - for standard input), "
                   "as discover prints them; repeatable, adds to -a")
        ->allow_extra_args(false);
    app.add_option("--user", o.user,
                   "User name for the register's authentication (default: KORSLENTA_USER or 1)");
    app.add_option("--password", o.password,
                   "Password for the register's authentication (default: KORSLENTA_PASSWORD or 0)");
    app.add_option("--connect-timeout", o.connectTimeout,
                   "Seconds to wait for a connection (default 5)")
        ->check(CLI::PositiveNumber);
    app.add_option("--read-timeout", o.readTimeout, "Seconds to wait for answer bytes (default 30)")
        ->check(CLI::PositiveNumber);
    app.add_option("--answer-timeout", o.answerTimeout,
                   "Seconds a whole answer may take, however it trickles in (default 120)")
        ->check(CLI::PositiveNumber);
    app.add_option("-j,--jobs", o.jobs, "Registers handled at once")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_flag("-v,--verbose", o.verbose, "Every log line on standard error");
    app.add_flag("--json", o.json, "One JSON object per register on standard output");

    auto* state = app.add_subcommand(
        "state", "Model and serial number of each register: ADDRESS<TAB>MODEL<TAB>SERIAL");
    state->footer("Example:\n  korslenta-cli -a 192.168.0.2 -a 192.168.0.3 state");
    auto* read = app.add_subcommand("read", "Read the PLU table");
    read->add_option("-o,--output", o.outputFile,
                     "Write the table to FILE (.xlsx, .csv, .tsv); with several registers each "
                     "gets FILE-ADDRESS.ext. "
                     "Without it: tab-separated text on standard output (one register only)");
    read->footer(
        "Examples:\n  korslenta-cli -a 192.168.0.2 read > items.tsv\n  korslenta-cli -a "
        "192.168.0.2 read -o items.xlsx");
    auto* write = app.add_subcommand(
        "write", "Write items from FILE to the PLU table (new items added, held ones updated)");
    write
        ->add_option("FILE", o.inputFile,
                     "Workbook (.xlsx, .xls, .ods, .csv), or - for tab-separated text with a "
                     "header line on standard input")
        ->required();
    write->add_flag("--dry-run", o.dryRun,
                    "Read the register and print what the write would do; send nothing");
    write->add_flag("--verify", o.verify,
                    "After the write read the table back and compare every item sent; exit 1 on "
                    "any difference");
    write->footer(
        "Before the first change the register's table is saved as backups/SERIAL-DATE-TIME.xlsx "
        "(KORSLENTA_BACKUP_DIR: another folder).\n"
        "Examples:\n  korslenta-cli -a 192.168.0.2 write items.xlsx\n  korslenta-cli -a "
        "192.168.0.2 write --dry-run items.xlsx\n  korslenta-cli -a "
        "192.168.0.2 read | korslenta-cli -a 192.168.0.3 write -");
    auto* deleteAll = app.add_subcommand("delete-all", "Empty the PLU table of each register");
    deleteAll->add_flag("--yes", o.yes, "Confirm: every item of the register is deleted");
    deleteAll->footer("Example:\n  korslenta-cli -a 192.168.0.2 delete-all --yes");
    auto* restore = app.add_subcommand(
        "restore", "Put a backup back: back up the table held now, delete all, write, verify");
    restore->add_option("BACKUP", o.restoreFile, "A backup workbook (backups/*.xlsx)")->required();
    restore->add_flag("--yes", o.yes, "Confirm: the register's table is replaced by the backup");
    restore->footer(
        "Example:\n  korslenta-cli -a 192.168.0.2 restore "
        "backups/ЭМ00000001-20260101-120000.xlsx --yes");
    for (CLI::App* changing : {write, deleteAll}) {
        changing->add_flag("--no-backup", o.noBackup,
                           "No backup of the register's table before the change");
        changing
            ->add_option("--keep", o.keep,
                         "Keep only the newest N backups of each register (default: all)")
            ->check(CLI::PositiveNumber);
    }
    restore
        ->add_option("--keep", o.keep,
                     "Keep only the newest N backups of each register (default: all)")
        ->check(CLI::PositiveNumber);
    auto* registerPc = app.add_subcommand(
        "register", "Enter this PC into each register's permitted addresses; print the list");
    registerPc->footer("Example:\n  korslenta-cli -a 192.168.0.2 register");
    auto* unregisterPc = app.add_subcommand(
        "unregister", "Remove this PC from each register's permitted addresses; print the list");
    unregisterPc->footer("Example:\n  korslenta-cli -a 192.168.0.2 unregister");
    const DiscoverCommand discover(app);
    const ConvertCommand convert(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    if (convert.parsed()) return convert.run();
    if (discover.parsed())
        return discover.run({settingsFrom(o), o.connectTimeout > 0, o.readTimeout > 0,
                             app.get_option("--jobs")->count() > 0 ? o.jobs : 0, o.verbose, o.json,
                             !o.addresses.empty() || !o.addressFiles.empty()});

    QStringList addresses;
    try {
        addresses = addressesFrom(o);
    } catch (const std::runtime_error& e) {
        printLine(stderr, QString::fromUtf8(e.what()));
        return kExitUsage;
    }
    if (addresses.isEmpty()) {
        printLine(stderr, QStringLiteral("в файлах -A нет ни одного адреса"));
        return kExitUsage;
    }
    if (deleteAll->parsed() && !o.yes) {
        printLine(
            stderr,
            QStringLiteral(
                "delete-all empties the PLU table of every register named; add --yes to confirm"));
        return kExitUsage;
    }
    if (restore->parsed() && !o.yes) {
        printLine(stderr, QStringLiteral("restore replaces the PLU table of every register named "
                                         "with the backup; add --yes to confirm"));
        return kExitUsage;
    }
    if (read->parsed() && o.outputFile.empty() && addresses.size() > 1 && !o.json) {
        printLine(stderr, QStringLiteral("read of several registers needs -o FILE (or --json)"));
        return kExitUsage;
    }

    WorkbookGrid items;
    if (write->parsed()) {
        try {
            items = loadItems(o.inputFile);
        } catch (const std::exception& e) {
            printLine(stderr,
                      QStringLiteral("%1: файл не прочитан: %2")
                          .arg(QString::fromStdString(o.inputFile), QString::fromUtf8(e.what())));
            return kExitUsage;
        }
        // A dry run shows the same in its plan, and sends nothing anyway.
        const std::optional<QString> nothing = o.dryRun ? std::nullopt : nothingToWrite(items);
        if (nothing) {
            printLine(stderr,
                      QString::fromStdString(o.inputFile) + QStringLiteral(": ") + *nothing);
            return kExitRegisterFailed;
        }
    }

    if (restore->parsed()) {
        const QString file = QString::fromStdString(o.restoreFile);
        try {
            items = readWorkbook(file);
            ItemTable probe;
            try {
                importGrid(probe, items);
            } catch (const std::invalid_argument&) {
            }
            if (probe.text(0, 1).isEmpty()) throw std::runtime_error("в файле нет товаров");
        } catch (const std::exception& e) {
            printLine(stderr,
                      QStringLiteral("%1: восстановление отменено, ничего не отправлено: %2")
                          .arg(file, QString::fromUtf8(e.what())));
            return kExitUsage;
        }
    }

    std::mutex logMutex;
    JobEnvironment env;
    if (!o.noBackup) env.backup = BackupSettings{backupFolder(QDir::currentPath()), o.keep};
    env.settings = settingsFrom(o);
    env.json = o.json;
    Progress progress((read->parsed() || write->parsed()) && isatty(STDERR_FILENO) && !o.verbose);
    env.progress = &progress;
    if (o.verbose) {
        const bool prefix = addresses.size() > 1;
        env.log = [&logMutex, prefix](const QString& address, const QString& line) {
            std::lock_guard lock(logMutex);
            printLine(stderr, prefix ? address + QStringLiteral(": ") + line : line);
        };
    }

    RegisterJob job;
    if (state->parsed()) job = [&](const QString& a) { return stateJob(a, env); };
    if (read->parsed()) {
        const QString file = QString::fromStdString(o.outputFile);
        job = [&, file](const QString& a) {
            return readJob(
                a, env,
                file.isEmpty() || addresses.size() == 1 ? file : perRegisterFileName(file, a));
        };
    }
    if (write->parsed())
        job = [&](const QString& a) {
            return o.dryRun ? dryRunJob(a, env, items) : writeJob(a, env, items, o.verify);
        };
    if (restore->parsed()) {
        const QString file = QString::fromStdString(o.restoreFile);
        job = [&, file](const QString& a) { return restoreJob(a, env, items, file); };
    }
    if (deleteAll->parsed()) job = [&](const QString& a) { return deleteAllJob(a, env); };
    if (registerPc->parsed())
        job = [&](const QString& a) { return registrationJob(a, env, false); };
    if (unregisterPc->parsed())
        job = [&](const QString& a) { return registrationJob(a, env, true); };

    const std::vector<RegisterResult> results = runOnRegisters(addresses, o.jobs, job);
    progress.clear();
    return report(results, o.json);
}
