#include "cli/commands/FleetCommand.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>
#include <cstdio>
#include <mutex>

#include "cli/GlobalOptions.h"
#include "cli/PrintLine.h"
#include "cli/Texts.h"
#include "core/FileErrors.h"

namespace korslenta::cli {

namespace {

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
            std::fwrite(r.table.constData(), 1, std::size_t(r.table.size()), stdout);
            const QByteArray out = r.output.toUtf8();
            std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        }
        for (const QString& n : r.notes)
            printLine(stderr, ru(text::kRegisterLine).arg(r.address, n));
        for (const QString& e : r.errors)
            printLine(stderr, ru(text::kRegisterLine).arg(r.address, e));
    }
    if (const std::optional<QString> failure = standardOutputFailure()) {
        printLine(stderr, ru(text::kStdoutNotWritten).arg(*failure));
        status = kExitRegisterFailed;
    }
    return status;
}

}  // namespace

int FleetCommand::run(const GlobalOptions& globals) {
    QStringList addresses;
    RegisterSettings settings;
    try {
        addresses = globals.registerAddresses();
        settings = globals.settings();
    } catch (const std::runtime_error& e) {
        printLine(stderr, exceptionText(e));
        return kExitUsage;
    }
    printEnvironmentProblems(settings);
    if (addresses.isEmpty()) {
        printLine(stderr, ru(text::kNoAddressesInFiles));
        return kExitUsage;
    }
    if (const std::optional<Stop> stop = prepare(addresses, globals)) {
        printLine(stderr, stop->line);
        return stop->exitStatus;
    }

    std::mutex logMutex;
    JobEnvironment env;
    env.backup = backupSettings();
    env.settings = settings;
    env.json = globals.json();
    env.onlyJob = addresses.size() == 1;
    Progress progress(showsProgress() && isatty(STDERR_FILENO) && !globals.verbose());
    env.progress = &progress;
    if (globals.verbose()) {
        const bool prefix = addresses.size() > 1;
        env.log = [&logMutex, prefix](const QString& address, const QString& line) {
            std::lock_guard lock(logMutex);
            printLine(stderr, prefix ? ru(text::kRegisterLine).arg(address, line) : line);
        };
    }
    const std::vector<RegisterResult> results =
        runOnRegisters(addresses, globals.jobs(), [&](const QString& a) { return runOn(a, env); });
    progress.clear();
    return report(results, globals.json());
}

}  // namespace korslenta::cli
