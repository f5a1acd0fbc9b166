#include "cli/commands/DiscoverCommand.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>
#include <atomic>
#include <cstdio>

#include "cli/GlobalOptions.h"
#include "cli/PrintLine.h"
#include "cli/Progress.h"
#include "cli/RussianParser.h"
#include "cli/Texts.h"
#include "core/FileErrors.h"
#include "register/discover/AddressRanges.h"
#include "register/discover/Discover.h"

namespace korslenta::cli {

namespace {

// Gives the general statuses their meaning for a scan: finding nothing ends with 1.
constexpr int kExitFound = kExitOk;
constexpr int kExitNoneFound = kExitRegisterFailed;

// A value may span lines or hold tabs (the patterns take what the register sends); the text
// output keeps one register a line and three fields.
QString field(QString value) {
    // Replaces one character by one space, so CR LF becomes two spaces and the length stays the
    // same.
    for (QChar& c : value)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    return value;
}

// Why an address that answered HTTP is no register, for -v.
QString refusalText(const ProbeResult& r) {
    switch (r.refusal) {
        case ProbeResult::Refusal::credentials:
            return ru(text::kProbeCredentials);
        case ProbeResult::Refusal::digestAlgorithm:
            return ru(text::kProbeDigestAlgorithm).arg(r.detail);
        case ProbeResult::Refusal::status:
            return ru(text::kProbeStatus).arg(r.status);
        case ProbeResult::Refusal::noState:
            return ru(text::kProbeNoState);
        case ProbeResult::Refusal::none:
            break;
    }
    return {};
}

}  // namespace

DiscoverCommand::DiscoverCommand(CLI::App& app)
    : Command(app, "discover", text::kDiscover, text::kDiscoverFooter) {
    // The global options may follow the ranges: "discover 10.0.0.0/24 -v --json".
    command_->fallthrough();
    command_->add_option(text::kRangeArgument, ranges_, text::kDiscoverRange)->required();
    // capture_default_str copies the present value of port_ into the help, so the member needs its
    // default before this point.
    command_->add_option("--port", port_, text::kDiscoverPort)
        ->check(numberRange(1, 65535))
        ->capture_default_str();
    command_->add_flag("--force", force_, text::kDiscoverForce);
}

int DiscoverCommand::run(const GlobalOptions& globals) {
    if (globals.addressesGiven()) {
        printLine(stderr, ru(text::kDiscoverNoAddresses));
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

    RegisterSettings settings;
    try {
        settings = globals.settings();
    } catch (const std::runtime_error& e) {
        printLine(stderr, exceptionText(e));
        return kExitUsage;
    }
    printEnvironmentProblems(settings);
    settings = discoverSettings(settings);
    if (!globals.connectTimeoutGiven()) settings.connectTimeout = kDiscoverConnectTimeout;
    if (!globals.readTimeoutGiven()) settings.readTimeout = kDiscoverReadTimeout;
    Progress progress(isatty(STDERR_FILENO) != 0);
    const QString progressLabel = ru(text::kDiscoverProgress);
    progress.setTotal(progressLabel, int(addresses.size()));
    std::atomic<int> done{0};
    const std::vector<ProbeResult> results = discoverRegisters(
        addresses, settings, globals.jobsGiven() ? globals.jobs() : kDiscoverJobs,
        [&](qsizetype, const ProbeResult&) { progress.update(progressLabel, ++done); });
    progress.clear();

    int found = 0;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const ProbeResult& r = results[std::size_t(i)];
        if (r.kind == ProbeResult::Kind::notRegister && globals.verbose())
            printLine(stderr, ru(text::kNotRegister).arg(addresses[i], refusalText(r)));
        if (r.kind == ProbeResult::Kind::basicLogin) {
            // Maybe a register behind a login: listed, but not asked with the password.
            ++found;
            if (globals.json()) {
                const QJsonObject o{{QStringLiteral("address"), addresses[i]},
                                    {QStringLiteral("login"), QStringLiteral("Basic")}};
                printLine(stdout,
                          QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
            } else {
                printLine(stdout, addresses[i] + u'\t' + ru(text::kProbeBasic));
            }
            continue;
        }
        if (r.kind != ProbeResult::Kind::cashRegister) continue;
        ++found;
        if (globals.json()) {
            const QJsonObject o{{QStringLiteral("address"), addresses[i]},
                                {QStringLiteral("model"), r.model},
                                {QStringLiteral("serial"), r.serial}};
            printLine(stdout, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        } else {
            printLine(stdout, addresses[i] + u'\t' + field(r.model) + u'\t' + field(r.serial));
        }
    }
    if (const std::optional<QString> failure = standardOutputFailure()) {
        printLine(stderr, ru(text::kStdoutNotWritten).arg(*failure));
        return kExitNoneFound;
    }
    if (globals.verbose())
        printLine(stderr, ru(text::kDiscoverTotals).arg(addresses.size()).arg(found));
    return found > 0 ? kExitFound : kExitNoneFound;
}

}  // namespace korslenta::cli
