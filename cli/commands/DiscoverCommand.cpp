#include "cli/DiscoverCommand.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>
#include <cstdio>

#include "cli/AddressRanges.h"
#include "cli/Discover.h"
#include "cli/PrintLine.h"
#include "cli/Progress.h"

namespace korslenta::cli {

namespace {

constexpr int kExitFound = 0;
constexpr int kExitNoneFound = 1;
constexpr int kExitUsage = 2;

// A value may span lines or hold tabs (the patterns take what the register sends); the text
// output keeps one register a line and three fields.
QString field(QString value) {
    for (QChar& c : value)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    return value;
}

}  // namespace

DiscoverCommand::DiscoverCommand(CLI::App& app) {
    command_ = app.add_subcommand(
        "discover",
        "Find the registers in address ranges: ADDRESS<TAB>MODEL<TAB>SERIAL for each, in "
        "address order");
    // The global options may follow the ranges: "discover 10.0.0.0/24 -v --json".
    command_->fallthrough();
    command_
        ->add_option("RANGE", ranges_,
                     "192.168.0.0/24 (CIDR), 192.168.0.10-60, 10.0.0.5-10.0.1.20 or one address; "
                     "repeatable")
        ->required();
    command_->add_option("--port", port_, "Port asked at every address")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    command_->add_flag("--force", force_, "Allow more than 65536 addresses (at most a /8)");
    command_->footer(
        "Here -j is 64, --connect-timeout 0.5 and --read-timeout 2 unless given.\n"
        "Each address gets the GET /cgi/state of the state command; a challenge is answered\n"
        "with --user and --password. -v names on standard error the addresses that answered\n"
        "HTTP but are no register, and why.\n"
        "Exit status: 0 when a register was found, 1 when none, 2 for usage errors.\n"
        "Scan only networks you are responsible for.\n"
        "Examples:\n"
        "  korslenta-cli discover 192.168.0.0/24\n"
        "  korslenta-cli discover 10.0.0.5-10.0.1.20 --port 8080 --json\n"
        "  korslenta-cli discover 192.168.0.0/24 | cut -f1 > regs.txt\n"
        "  korslenta-cli -A regs.txt read -o items.xlsx");
}

int DiscoverCommand::run(const Globals& globals) const {
    if (globals.addressesGiven) {
        printLine(stderr, QStringLiteral("discover берёт адреса из RANGE; -a и -A к нему не "
                                         "относятся"));
        return kExitUsage;
    }
    QStringList ranges;
    for (const std::string& r : ranges_) ranges << QString::fromStdString(r);
    QStringList addresses;
    try {
        addresses = discoveryAddresses(ranges, port_, force_);
    } catch (const AddressRangeError& e) {
        printLine(stderr, QString::fromUtf8(e.what()));
        return kExitUsage;
    }

    RegisterSettings settings = globals.settings;
    if (!globals.connectTimeoutGiven) settings.connectTimeout = kConnectTimeout;
    if (!globals.readTimeoutGiven) settings.readTimeout = kReadTimeout;
    Progress progress(isatty(STDERR_FILENO) != 0);
    const std::vector<ProbeResult> results =
        discoverRegisters(addresses, settings, globals.jobs > 0 ? globals.jobs : kJobs, &progress);
    progress.clear();

    int found = 0;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const ProbeResult& r = results[std::size_t(i)];
        if (r.kind == ProbeResult::Kind::notRegister && globals.verbose)
            printLine(stderr, addresses[i] + QStringLiteral(": не РРО: ") + r.reason);
        if (r.kind != ProbeResult::Kind::cashRegister) continue;
        ++found;
        if (globals.json) {
            const QJsonObject o{{QStringLiteral("address"), addresses[i]},
                                {QStringLiteral("model"), r.model},
                                {QStringLiteral("serial"), r.serial}};
            printLine(stdout, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        } else {
            printLine(stdout, addresses[i] + u'\t' + field(r.model) + u'\t' + field(r.serial));
        }
    }
    std::fflush(stdout);
    if (globals.verbose)
        printLine(stderr, QStringLiteral("опрошено адресов: %1, найдено РРО: %2")
                              .arg(addresses.size())
                              .arg(found));
    return found > 0 ? kExitFound : kExitNoneFound;
}

}  // namespace korslenta::cli
